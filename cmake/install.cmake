# SPDX-License-Identifier: MIT
# Installing Kestrova as a desktop program. The Debian package (debian/) installs exactly
# this, through dh_auto_install.
set(KESTROVA_APP_ID io.github.kestrova.Kestrova)

install(TARGETS kestrova RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/ReadMe.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES resources/kestrova.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The recorder without a window, its manual and its systemd user service.
if(TARGET kestrova-record)  # not in a fuzzing build
  install(TARGETS kestrova-record RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES resources/kestrova-record.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
configure_file(resources/kestrova-record.service.in ${CMAKE_BINARY_DIR}/kestrova-record.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/kestrova-record.service DESTINATION lib/systemd/user)
install(FILES resources/kestrova.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${KESTROVA_APP_ID}.desktop)
install(FILES resources/${KESTROVA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/kestrova.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The default warning sound, made at build time (see CMakeLists.txt).
install(FILES ${CMAKE_BINARY_DIR}/sound.wav DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrova)

# The raster icons are drawn by the same code as the window's icon, at build time.
add_executable(kestrova_make_icons tools/make_icons.cpp)
target_link_libraries(kestrova_make_icons PRIVATE kestrova_core Qt6::Gui)
set(KESTROVA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KESTROVA_ICON_FILES)
foreach(size ${KESTROVA_ICON_SIZES})
  list(APPEND KESTROVA_ICON_FILES ${CMAKE_BINARY_DIR}/icons/${size}/kestrova.png)
endforeach()
add_custom_command(OUTPUT ${KESTROVA_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:kestrova_make_icons> ${CMAKE_BINARY_DIR}/icons ${KESTROVA_ICON_SIZES}
  DEPENDS kestrova_make_icons VERBATIM)
add_custom_target(kestrova_icons ALL DEPENDS ${KESTROVA_ICON_FILES})
foreach(size ${KESTROVA_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}/kestrova.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
