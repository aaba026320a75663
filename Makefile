# The two commands: `make run` and `make test`. Everything they need is
# installed by scripts/bootstrap.sh first.
JOBS ?= $(shell nproc)
# Wine processes at once for the Windows tests: at most 8, as most of
# them wait on Wine's one server anyway.
WINE_JOBS ?= $(shell n=$$(nproc); [ $$n -gt 8 ] && n=8; echo $$n)

# Where make install puts nomvane-cli and its manual page.
PREFIX ?= /usr/local
VERSION := $(shell sed -n 's/.*NOMVANE_ABOUT_LINE "Nomvane Version \(.*\)"/\1/p' res/version.h)

.PHONY: run test demo bench bootstrap native windows test-native test-windows install dist clean

bootstrap:
	@scripts/bootstrap.sh

native: bootstrap
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS)

windows: bootstrap
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

test-native: native
	ctest --preset native -j $(JOBS)

test-windows: windows
	scripts/with-display.sh ctest --preset windows -j $(WINE_JOBS)

test: test-native test-windows

run: windows
	@scripts/run.sh

demo: windows
	@scripts/demo.sh

# Speed of the pass (native release build).
bench: bootstrap
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target nv_pass_bench nomvane-cli
	build/bench/bench/nv_pass_bench

# nomvane-cli (a release build) and nomvane-cli.1 under PREFIX: bin/ and
# share/man/man1/. PREFIX=~/.local installs for one user.
install: bootstrap
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	cmake --install build/release --component cli --strip --prefix $(PREFIX)

# The two Windows programs and the README in one zip.
dist: windows
	rm -f build/nomvane-$(VERSION)-windows.zip
	zip -q -j build/nomvane-$(VERSION)-windows.zip build/windows/app/nomvane.exe build/windows/cli/nomvane-cli.exe README.md
	@echo "dist: build/nomvane-$(VERSION)-windows.zip"

clean:
	rm -rf build
