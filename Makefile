# SPDX-License-Identifier: MIT
# The front door: make run, make test. Everything builds under build/ with CMake.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build run test test-sanitize fuzz bench bench-iconv install deb deps clean

all: build

deps:
	@tools/ensure-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/kibview ]; then cd art && exec ../$(BUILD)/kibview; \
	else echo "kibview: the viewer is not there yet; kibrender is built in $(BUILD)/"; fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DKIB_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKIB_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest --output-on-failure -j $(JOBS)

# Draws fuzzed byte streams, then decodes fuzzed terminal input, for FUZZ_SECONDS each under
# AddressSanitizer (needs clang).
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DKIB_FUZZ=ON -DKIB_TESTS=OFF -DKIB_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target kib_fuzz_draw kib_fuzz_input
	mkdir -p $(FUZZ_BUILD)/corpus-draw $(FUZZ_BUILD)/corpus-input
	$(FUZZ_BUILD)/fuzz/kib_fuzz_draw -max_total_time=$(FUZZ_SECONDS) -max_len=8192 $(FUZZ_BUILD)/corpus-draw art
	$(FUZZ_BUILD)/fuzz/kib_fuzz_input -max_total_time=$(FUZZ_SECONDS) $(FUZZ_BUILD)/corpus-input

bench: build
	$(BUILD)/bench/kib_bench

bench-iconv: build
	bench/against_iconv.py $(BUILD) --callgrind

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# The Debian package, as $(BUILD)/kibview_<version>_<arch>.deb.
deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
