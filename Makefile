# The two commands: `make run` and `make test`. Everything they need is
# installed by scripts/bootstrap.sh first.
JOBS ?= $(shell nproc)
# Wine processes at once for the Windows tests: at most 8, as most of
# them wait on Wine's one server anyway.
WINE_JOBS ?= $(shell n=$$(nproc); [ $$n -gt 8 ] && n=8; echo $$n)

.PHONY: run test demo bench bootstrap native windows lint test-native test-windows clean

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

# The static checks: clang-tidy and cppcheck over every file that the two
# builds compile (scripts/lint.py; .clang-tidy, .cppcheck-suppressions).
lint: native windows
	scripts/lint.py -j $(JOBS)

test: lint test-native test-windows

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
