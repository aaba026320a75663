# The two commands: `make run` and `make test`. Everything they need is
# installed by scripts/bootstrap.sh first.
JOBS ?= $(shell nproc)
# Wine processes at once for the Windows tests: at most 8, as most of
# them wait on Wine's one server anyway.
WINE_JOBS ?= $(shell n=$$(nproc); [ $$n -gt 8 ] && n=8; echo $$n)

# How long each fuzz target runs in `make fuzz` (seconds); `make test` runs
# each for 30.
FUZZ_SECONDS ?= 600

.PHONY: run test demo bench fuzz bootstrap native windows fuzz-build test-native test-windows test-fuzz clean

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

# The libFuzzer targets (native, clang), both at once.
fuzz-build: bootstrap
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

test-fuzz: fuzz-build
	ctest --preset fuzz -j 2

test: test-native test-windows test-fuzz

# A longer fuzz run by hand: FUZZ_SECONDS per target, both at once.
fuzz: fuzz-build
	NOMVANE_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j 2 --timeout $$(( $(FUZZ_SECONDS) + 300 ))

run: windows
	@scripts/run.sh

demo: windows
	@scripts/demo.sh

# Speed of the pass (native release build).
bench: bootstrap
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target nv_pass_bench
	build/bench/bench/nv_pass_bench

clean:
	rm -rf build
