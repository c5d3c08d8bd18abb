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

# Each libFuzzer target for FUZZ_SECONDS under AddressSanitizer and UndefinedBehaviorSanitizer
# (needs clang), from its seeds in fuzz/corpus/; what a run adds stays in $(FUZZ_BUILD). Ends
# with the executions of each target.
FUZZ_TARGETS := draw input session dos_names sauce archive formats cell_deflate
fuzz_args_draw := -dict=fuzz/draw.dict -max_len=8192
fuzz_args_session := -max_len=512
fuzz_args_dos_names := -max_len=1024
fuzz_args_archive := -max_len=4096
fuzz_args_formats := -max_len=16384
fuzz_args_cell_deflate := -max_len=4096

define run_fuzz_target
	@mkdir -p $(FUZZ_BUILD)/corpus-$(1) $(FUZZ_BUILD)/crashes
	@echo "fuzzing $(1) for $(FUZZ_SECONDS) s"
	@$(FUZZ_BUILD)/fuzz/kib_fuzz_$(1) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/crashes/$(1)- $(fuzz_args_$(1)) \
	  $(FUZZ_BUILD)/corpus-$(1) fuzz/corpus/$(1) > $(FUZZ_BUILD)/fuzz-$(1).log 2>&1 \
	  || { tail -40 $(FUZZ_BUILD)/fuzz-$(1).log; exit 1; }

endef

fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DKIB_FUZZ=ON -DKIB_TESTS=OFF -DKIB_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix kib_fuzz_,$(FUZZ_TARGETS))
	$(foreach target,$(FUZZ_TARGETS),$(call run_fuzz_target,$(target)))
	@for target in $(FUZZ_TARGETS); do \
	  printf '%-13s %s executions\n' $$target \
	    "$$(sed -n 's/^stat::number_of_executed_units: *//p' $(FUZZ_BUILD)/fuzz-$$target.log)"; \
	done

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
