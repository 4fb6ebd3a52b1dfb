# SPDX-License-Identifier: MIT
# Kestrova for 64-bit Windows: cross-compiled with mingw-w64 against a static Qt, one executable
# that needs nothing beyond Windows' own DLLs. Included from CMakeLists.txt instead of the Linux
# build; scripts/build-qt-windows prepares the Qt it is configured with (see `make windows`).
# No X11, D-Bus, libcanberra or /proc code is compiled here, and the headless recorder stays a
# Linux program.
enable_language(RC)
find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network Test)
if(KESTROVA_SANITIZE OR KESTROVA_FUZZ OR KESTROVA_BENCH)
  message(FATAL_ERROR "The Windows build has no sanitizer, fuzzing or benchmark variant")
endif()

add_compile_options(-Wall -Wextra)
if(KESTROVA_WERROR)
  add_compile_options(-Werror)
endif()
# One executable: the C and C++ runtimes and winpthread go into it, as Qt does.
add_link_options(-static -static-libgcc -static-libstdc++)
# UNICODE: every Win32 call names its wide form, as the code spells it out anyway.
add_compile_definitions(KESTROVA_VERSION="${PROJECT_VERSION}"
                        KESTROVA_DOCDIR="the folder of kestrova.exe"
                        QT_NO_KEYWORDS UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                        _WIN32_WINNT=0x0A00)

# Tests and the build's own helpers run under Wine, each build with a Wine prefix of its own.
find_program(KESTROVA_WINE NAMES wine wine64)
if(KESTROVA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/windows/wine-run
      --prefix=${CMAKE_BINARY_DIR}/wine)
endif()

# The pure core as on Linux. The record line is appended through the C runtime's POSIX-like
# calls; the shim opens the file in binary mode, so CR LF is written as such and not doubled.
file(GLOB CORE_SOURCES CONFIGURE_DEPENDS src/core/*.cpp)
add_library(kestrova_core STATIC ${CORE_SOURCES})
target_include_directories(kestrova_core PUBLIC src)
target_link_libraries(kestrova_core PUBLIC Qt6::Core Qt6::Gui)
set_property(SOURCE src/core/record_file_line.cpp APPEND PROPERTY COMPILE_OPTIONS
  -include ${CMAKE_SOURCE_DIR}/src/system/windows/posix_file_windows.h)

file(GLOB SYSTEM_SOURCES CONFIGURE_DEPENDS src/system/*.cpp src/system/windows/*.cpp
     src/system/windows/*.h)
add_library(kestrova_system STATIC ${SYSTEM_SOURCES})
target_link_libraries(kestrova_system PUBLIC kestrova_core Qt6::Core Qt6::Gui
  PRIVATE Qt6::Widgets Qt6::Network winmm shell32 ole32 uuid)

file(GLOB FORMS_SOURCES CONFIGURE_DEPENDS src/forms/*.cpp src/forms/*.h src/app/*.cpp src/app/*.h)
add_library(kestrova_forms STATIC ${FORMS_SOURCES})
target_link_libraries(kestrova_forms PUBLIC kestrova_system kestrova_core Qt6::Widgets Qt6::PrintSupport)
target_precompile_headers(kestrova_forms PRIVATE <QtWidgets/QtWidgets>)

# Icon, version information and the manifest (DPI awareness, common controls 6).
set(KESTROVA_WINDOWS_RESOURCES ${CMAKE_SOURCE_DIR}/packaging/windows)
configure_file(${KESTROVA_WINDOWS_RESOURCES}/kestrova.rc.in ${CMAKE_BINARY_DIR}/kestrova.rc @ONLY)
add_executable(kestrova WIN32 src/main.cpp ${CMAKE_BINARY_DIR}/kestrova.rc)
target_link_libraries(kestrova PRIVATE kestrova_forms)
set_target_properties(kestrova PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The Windows platform and its native style; nothing else of Qt's plugins is used.
qt_import_plugins(kestrova
  INCLUDE_BY_TYPE platforms Qt6::QWindowsIntegrationPlugin
  INCLUDE_BY_TYPE styles Qt6::QWindowsVistaStylePlugin
  EXCLUDE_BY_TYPE imageformats EXCLUDE_BY_TYPE generic EXCLUDE_BY_TYPE tls)

configure_file(resources/ReadMe.txt ${CMAKE_BINARY_DIR}/ReadMe.txt COPYONLY)
# The default warning sound, made by our own code: under Wine, since it is a Windows program
# here. Not part of `all`, so kestrova.exe builds without Wine; the package asks for it.
add_executable(kestrova_make_sound tools/make_sound.cpp)
target_link_libraries(kestrova_make_sound PRIVATE kestrova_core)
qt_import_plugins(kestrova_make_sound EXCLUDE_BY_TYPE platforms EXCLUDE_BY_TYPE imageformats
  EXCLUDE_BY_TYPE generic EXCLUDE_BY_TYPE styles)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sound.wav
  COMMAND kestrova_make_sound ${CMAKE_BINARY_DIR}/sound.wav
  DEPENDS kestrova_make_sound VERBATIM)
add_custom_target(kestrova_sound DEPENDS ${CMAKE_BINARY_DIR}/sound.wav)

if(KESTROVA_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()

# kestrova-VERSION-win64.zip (the portable layout: settings and records beside the exe) and the
# installer kestrova-VERSION-setup.exe, made with NSIS.
find_program(KESTROVA_MAKENSIS makensis)
find_program(KESTROVA_ZIP zip)
set(KESTROVA_PACKAGE_NAME kestrova-${PROJECT_VERSION}-win64)
set(KESTROVA_STAGE ${CMAKE_BINARY_DIR}/package/${KESTROVA_PACKAGE_NAME})
add_custom_target(kestrova_package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTROVA_STAGE}
  # No symbols in what users download; the build's own exe keeps them.
  COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:kestrova> ${KESTROVA_STAGE}/kestrova.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/ReadMe.txt ${CMAKE_BINARY_DIR}/sound.wav
          ${KESTROVA_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${KESTROVA_STAGE}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/${KESTROVA_PACKAGE_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
          ${KESTROVA_ZIP} -q -r -X ${CMAKE_BINARY_DIR}/${KESTROVA_PACKAGE_NAME}.zip ${KESTROVA_PACKAGE_NAME}
  COMMAND ${KESTROVA_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSOURCE=${KESTROVA_STAGE}
          -DICON=${KESTROVA_WINDOWS_RESOURCES}/kestrova.ico
          -DOUTFILE=${CMAKE_BINARY_DIR}/kestrova-${PROJECT_VERSION}-setup.exe
          ${KESTROVA_WINDOWS_RESOURCES}/kestrova.nsi
  COMMAND ${CMAKE_COMMAND} -E echo
          "${CMAKE_BINARY_DIR}/${KESTROVA_PACKAGE_NAME}.zip, ${CMAKE_BINARY_DIR}/kestrova-${PROJECT_VERSION}-setup.exe"
  DEPENDS kestrova kestrova_sound VERBATIM)
