# SPDX-License-Identifier: MIT
# The two commands: `make run` and `make test`. Everything else is for developers.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
BENCH_BUILD ?= build-bench
WINDOWS_BUILD ?= build-windows
CMAKE_FLAGS ?=
CTEST_FLAGS ?= --output-on-failure
FUZZ_SECONDS ?= 60
# Where `make install` puts the program. The build is configured for it, because the program
# knows its installed folders; a build tree remembers it, and a new one starts at /usr/local.
PREFIX ?=
PREFIX_FLAG = $(if $(PREFIX),-DCMAKE_INSTALL_PREFIX=$(PREFIX),$(if $(wildcard $(BUILD)/CMakeCache.txt),,-DCMAKE_INSTALL_PREFIX=/usr/local))
DESTDIR ?=
# The Debian packages each target needs (scripts/install-deps); the prerequisites inherit it.
LAYERS = run

.PHONY: all deps configure build run test test-sanitize bench fuzz soak package install uninstall clean \
        windows windows-configure windows-package windows-test

all: build

deps:
	@scripts/install-deps $(LAYERS)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(PREFIX_FLAG) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

# Only the program: the tests are built by `make test`.
run: configure
	@cmake --build $(BUILD) --target kestrova
	$(BUILD)/kestrova

# The suite includes building and checking the Debian package.
test: LAYERS = test package
test: build
	cd $(BUILD) && ctest $(CTEST_FLAGS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: LAYERS = test
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD)
	cd $(SANITIZE_BUILD) && ctest $(CTEST_FLAGS)

bench: LAYERS = bench
bench: deps
	@cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_BENCH=ON -DKESTROVA_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_BUILD)
	bash bench/run.sh $(BENCH_BUILD)

fuzz: LAYERS = fuzz
fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_FUZZ=ON -DKESTROVA_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) --target kestrova_fuzz_all
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

soak: LAYERS = bench
soak: build
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) --target kestrova_soak
	bash bench/soak.sh $(BUILD) $(SANITIZE_BUILD)

# dpkg-buildpackage on a copy of the tree inside $(BUILD); the .deb lands in $(BUILD).
package: LAYERS = package
package: deps
	@scripts/build-deb $(BUILD)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# Removes the files the last `make install` from $(BUILD) wrote, and the program's own folders.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "uninstall: no $(BUILD)/install_manifest.txt (nothing installed from $(BUILD))"; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do \
	  rm -fv "$(DESTDIR)$$f"; \
	  case $$f in */kestrova/*) rmdir --ignore-fail-on-non-empty "$(DESTDIR)$${f%/*}" ;; esac; \
	done < $(BUILD)/install_manifest.txt

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(WINDOWS_BUILD)

# Windows: kestrova.exe cross-built with mingw-w64 against a static Qt that
# scripts/build-qt-windows prepares once per user (the ready one from ../shared/toolchains when
# there, else built from Debian's source). One executable needing only Windows' own DLLs.
windows-configure: LAYERS = windows
windows-configure: deps
	@qt=$$(scripts/build-qt-windows | tail -n 1) && \
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$$qt/lib/cmake/Qt6/qt.toolchain.cmake \
	  -DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS) >/dev/null

windows: windows-configure
	@cmake --build $(WINDOWS_BUILD) --target kestrova
	@echo "$(WINDOWS_BUILD)/kestrova.exe"

# kestrova-VERSION-win64.zip and the installer kestrova-VERSION-setup.exe, in $(WINDOWS_BUILD).
windows-package: windows-configure
	@cmake --build $(WINDOWS_BUILD) --target kestrova_package

# The Windows unit tests and the end-to-end test, under Wine (part of `make test` as well).
windows-test: windows-configure
	@cmake --build $(WINDOWS_BUILD)
	@cmake --build $(WINDOWS_BUILD) --target kestrova_package
	cd $(WINDOWS_BUILD) && ctest $(CTEST_FLAGS)
