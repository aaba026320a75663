# The two commands: `make run` and `make test`. Everything they need is
# installed by scripts/bootstrap.sh first.
JOBS ?= $(shell nproc)
# Wine processes at once for the Windows tests: at most 8, as most of
# them wait on Wine's one server anyway.
WINE_JOBS ?= $(shell n=$$(nproc); [ $$n -gt 8 ] && n=8; echo $$n)
# What the demo runs: the program and the driver that works its window.
DEMO_TARGETS = nomvane nv_demo_driver

# How long each fuzz target runs in `make fuzz` (seconds); `make test` runs
# each for 30.
FUZZ_SECONDS ?= 600
# Where make install puts nomvane-cli and its manual page.
PREFIX ?= /usr/local
VERSION := $(shell sed -n 's/.*NOMVANE_ABOUT_LINE "Nomvane Version \(.*\)"/\1/p' res/version.h)

.PHONY: run test demo docs bench bench-inprocess fuzz lint bootstrap bootstrap-cli native windows windows-config fuzz-build test-native test-windows test-fuzz install dist deb clean

bootstrap:
	@scripts/bootstrap.sh

# Only what the command line builds with natively (make install, make deb).
bootstrap-cli:
	@scripts/bootstrap.sh cli

native: bootstrap
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS)

windows-config: bootstrap
	JOBS=$(JOBS) scripts/onig-mingw.sh
	JOBS=$(JOBS) scripts/exif-mingw.sh
	cmake --preset windows >/dev/null

windows: windows-config
	cmake --build --preset windows -j $(JOBS)

test-native: native
	ctest --preset native -j $(JOBS)

test-windows: windows
	scripts/with-display.sh ctest --preset windows -j $(WINE_JOBS)

# The libFuzzer targets (native, clang), both at once.
fuzz-build: bootstrap
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# The static checks: clang-tidy and cppcheck over every file that the two
# builds compile (scripts/lint.py; .clang-tidy, .cppcheck-suppressions).
lint: native windows
	scripts/lint.py -j $(JOBS)


test-fuzz: fuzz-build
	ctest --preset fuzz -j 2

test: lint test-native test-windows test-fuzz

# A longer fuzz run by hand: FUZZ_SECONDS per target, both at once.
fuzz: fuzz-build
	NOMVANE_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j 2 --timeout $$(( $(FUZZ_SECONDS) + 300 ))

# Builds only what it starts: the program, and without a display (where
# scripts/run.sh runs the demo instead) the demo's driver too.
run: windows-config
	cmake --build --preset windows -j $(JOBS) --target nomvane $(if $(DISPLAY),,nv_demo_driver)
	@scripts/run.sh

# The demo's screenshots go to build/demo/; only `make docs` refreshes
# the pictures in docs/.
demo: windows-config
	cmake --build --preset windows -j $(JOBS) --target $(DEMO_TARGETS)
	@scripts/demo.sh

docs: windows-config
	cmake --build --preset windows -j $(JOBS) --target $(DEMO_TARGETS)
	@scripts/demo.sh --docs

# Speed of the pass: whole processes beside other renamers and C programs,
# natively and under Wine; writes the table to bench/README.md. Sizes and
# limits through the environment (SIZES, WINE_SIZES, PASS_LIMIT: see
# bench/run.sh; WINE_SIZES= natively only). bench/run.sh installs its own
# packages: natively only, no Wine and no cross compiler.
bench:
	JOBS=$(JOBS) bench/run.sh

# The pass in process (Google Benchmark), outside the table.
bench-inprocess: bootstrap
	cmake --preset bench -DNOMVANE_TESTS=ON >/dev/null
	cmake --build --preset bench -j $(JOBS) --target nv_pass_bench nomvane-cli
	build/bench/bench/nv_pass_bench

# nomvane-cli (a release build) and nomvane-cli.1 under PREFIX: bin/ and
# share/man/man1/. PREFIX=~/.local installs for one user. Installs only
# the packages that the command line builds with.
install: bootstrap-cli
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	cmake --install build/release --component cli --strip --prefix $(PREFIX)

# The two Windows programs, the EXIF library's DLL beside nomvane-cli.exe,
# the README and a plain-text read-me for Windows users
# (README-Windows.txt) in one zip.
dist: windows
	scripts/make-dist.sh build/windows build/nomvane-$(VERSION)-windows.zip

# nomvane-cli's Debian package (build/nomvane-cli_VERSION_ARCH.deb), built
# with Debian's build flags; `apt install ./build/nomvane-cli_….deb`
# installs it. lintian checks it in make test (CliPackage).
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: bootstrap-cli
	cmake -S . -B build/deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DNOMVANE_SANITIZE=OFF -DNOMVANE_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_C_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" >/dev/null
	cmake --build build/deb -j $(JOBS) --target nomvane-cli
	@echo "deb: $$(scripts/make-deb.sh build/deb build)"

clean:
	rm -rf build
