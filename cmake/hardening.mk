# Sanitizer and fuzzing runs, each in a build folder of its own, with clang. Included from
# the Makefile.
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
# How long `make fuzz` runs, and in how many processes.
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 1

# The GL driver that SDL loads for a window and unloads again when it closes. Once unloaded,
# what its globals still hold looks leaked and its frames have no name to suppress; kept
# loaded, it holds its memory as it does in the game, and what it really leaks is named.
# Full paths of those present: a name the loader cannot find would print a warning into
# every process's output.
SANITIZE_PRELOAD = $(firstword $(wildcard /usr/lib/*/libEGL_mesa.so.0)) \
	$(firstword $(wildcard /usr/lib/*/dri/swrast_dri.so))

# Reports fail the run; leaks found at exit too, but for those in tests/sanitize/lsan.supp.
SANITIZE_ENV = LD_PRELOAD="$(SANITIZE_PRELOAD)" \
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/sanitize/ubsan.supp

.PHONY: test-sanitize fuzz

$(SANITIZE_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DROLVANE_SANITIZE=ON

# What the tests run and nothing else: the benchmarks are not run here.
test-sanitize: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target rolvane_test_targets
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

$(FUZZ_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DROLVANE_FUZZ=ON

fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target rolvane_fuzz_scene
	scripts/fuzz-scene $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_WORKERS)
