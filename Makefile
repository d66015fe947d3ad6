# make demo: build and turn the bundled example package into an installer.
# make test: build both programs (Linux and Windows) and run every test.
# make install [PREFIX=/usr/local] [DESTDIR=]: the Linux program installed; make deb: its Debian
# packages, packwright and its dialog packwright-gui. make windows-zip: the download for Windows users.
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
CMAKE_QUIET = -Wno-dev --log-level=WARNING
PREFIX ?= /usr/local
# What the Linux program needs to run (the dialog module comes with the program); no tests.
PROGRAM_TARGETS = packwright pwinspect PackageInstaller man-pages desktop-icons
# What the Windows download holds, and its name, with the version of the top CMakeLists.txt.
WINDOWS_ZIP_TARGETS = Packwright PackwrightConsole PackageInstaller Tessel
VERSION := $(shell sed -n "s/^project.Packwright VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)
WINDOWS_ZIP = build/dist/packwright-$(VERSION)-windows-x64.zip

.PHONY: all deps linux programs windows windows-zip asan fuzz test test-linux test-windows test-cross test-asan \
  test-fuzz test-large demo bench install deb clean

all: linux windows

deps:
	@sh scripts/install-deps.sh

linux: deps
	@cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_QUIET)
	@cmake --build build/linux -j$(JOBS)

programs: deps
	@cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_QUIET)
	@cmake --build build/linux -j$(JOBS) --target $(PROGRAM_TARGETS) -- --no-print-directory

windows: deps
	@cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_QUIET)
	@cmake --build build/windows -j$(JOBS)

# Unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	@cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DPACKWRIGHT_SANITIZE=ON -DPACKWRIGHT_GUI=OFF $(CMAKE_QUIET)
	@cmake --build build/asan -j$(JOBS)

# libFuzzer targets, built with clang.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DPACKWRIGHT_FUZZ=ON \
	  -DPACKWRIGHT_GUI=OFF $(CMAKE_QUIET)
	@cmake --build build/fuzz -j$(JOBS)

test-linux: linux
	@cd build/linux && ctest --output-on-failure -j$(JOBS) -LE fuzz

# One at a time: every Windows program of a prefix shares the user's temporary folder
# and the machine-wide single-instance mutex, as on a real Windows desktop.
# A test that fails under wine gets one more try: wine on a loaded machine now and then loses a
# start-up race of its own (a program that ends at once with no output), which says nothing of ours.
test-windows: windows
	@cd build/windows && ctest --output-on-failure --repeat until-pass:2

test-asan: asan
	@cd build/asan/bin && ./packwright_tests --gtest_brief=1

test-fuzz: fuzz
	@cd build/fuzz && ctest --output-on-failure -j$(JOBS) -L fuzz

# What needs both builds at once: the two generators make the same installers, and the Windows
# download works when unpacked; after the other suites, whose wine tests it would otherwise slow.
test-cross: test-windows test-linux windows-zip
	@python3 tests/cross/same_installers.py build/linux build/windows build/cross
	@sh tests/cross/windows-zip-test.sh $(WINDOWS_ZIP) build/cross

test: test-fuzz test-asan test-windows test-linux test-cross

# An installer carrying the largest package allowed, extracted under wine: about 7 GiB of disk for
# a minute or two, so not part of make test.
test-large: linux
	@sh scripts/large-package-check.sh

demo: programs
	@sh scripts/demo.sh

install: programs
	@DESTDIR="$(DESTDIR)" cmake --install build/linux --prefix "$(PREFIX)"

# A build of its own, so that the package never carries what a test build left behind.
deb: deps
	@cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=Release $(CMAKE_QUIET)
	@cmake --build build/deb -j$(JOBS) --target $(PROGRAM_TARGETS)
	@sh scripts/make-deb.sh build/deb build/deb

# A Release build of its own with only the programs the download holds.
windows-zip: deps
	@cmake -S . -B build/windows-release -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release $(CMAKE_QUIET)
	@cmake --build build/windows-release -j$(JOBS) --target $(WINDOWS_ZIP_TARGETS) -- --no-print-directory
	@python3 scripts/make-windows-zip.py build/windows-release $(WINDOWS_ZIP)

bench: linux
	@sh scripts/bench.sh
	@sh scripts/bench-run.sh

clean:
	rm -rf build out
