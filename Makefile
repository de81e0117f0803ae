# Set-up and everyday commands. Each one installs what is missing, then builds
# incrementally into build/, only what the command needs.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps configure build run test bench install format clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

# Everything: the game, the tests and the benchmarks.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The game alone, so the window opens as soon as it can.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target rolvane
	$(BUILD_DIR)/rolvane $(ARGS)

# What the tests run, then the tests.
test: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target rolvane_test_targets
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target rolvane_bench
	$(BUILD_DIR)/rolvane_bench $(ARGS)

# The game, its assets, a desktop entry and an icon under PREFIX (DESTDIR for packages).
install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target rolvane
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

format:
	find src tests tools bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)

include cmake/hardening.mk
