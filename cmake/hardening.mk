# Sanitizer and fuzzing runs, each in a build folder of its own, with clang. Included from
# the Makefile.
SANITIZE_DIR ?= build-sanitize
FUZZ_DIR ?= build-fuzz
# How long `make fuzz` runs, and in how many processes.
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 1

# Reports fail the run; leaks found at exit too, but for those in tests/sanitize/lsan.supp.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/sanitize/ubsan.supp

.PHONY: test-sanitize fuzz

$(SANITIZE_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DROLVANE_SANITIZE=ON

test-sanitize: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

$(FUZZ_DIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DROLVANE_FUZZ=ON

fuzz: deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target rolvane_fuzz_scene
	scripts/fuzz-scene $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_WORKERS)
