# The two commands: `make run` and `make test`. Everything they need is
# installed by scripts/bootstrap.sh first.
JOBS ?= $(shell nproc)
# Wine processes at once for the Windows tests: at most 8, as most of
# them wait on Wine's one server anyway.
WINE_JOBS ?= $(shell n=$$(nproc); [ $$n -gt 8 ] && n=8; echo $$n)

.PHONY: run test demo bench bench-inprocess bootstrap native windows test-native test-windows clean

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

# Speed of the pass: whole processes beside other renamers and C programs,
# natively and under Wine; writes the table to bench/README.md. Sizes and
# limits through the environment (SIZES, WINE_SIZES, PASS_LIMIT: see
# bench/run.sh). bench/run.sh installs its own packages.
bench:
	JOBS=$(JOBS) bench/run.sh

# The pass in process (Google Benchmark), outside the table.
bench-inprocess: bootstrap
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target nv_pass_bench
	build/bench/bench/nv_pass_bench

clean:
	rm -rf build
