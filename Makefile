# SPDX-License-Identifier: MIT
# The front door: make run, make test. Everything builds under build/ with CMake.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build programs run test test-sanitize fuzz bench bench-iconv install deb deps clean

all: build

# Everything every target needs; each target itself asks tools/ensure-deps for its own group.
deps:
	@tools/ensure-deps all

# A new build tree holds the two programs only (and the pictures kibrender draws for kibview at
# build time); the targets that need the tests or the benchmarks turn them on in it, so that
# configuring never looks for GoogleTest or Google Benchmark when they are not wanted.
configure = @[ -f $(BUILD)/CMakeCache.txt ] || \
  cmake -S . -B $(BUILD) -DKIB_TESTS=OFF -DKIB_BENCH=OFF $(CMAKE_FLAGS)
# Turns the CMake option $(1) on in the build tree when it is off.
enable = @grep -q '^$(1):BOOL=ON$$' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -D$(1)=ON

# Whatever the build tree is configured with.
build:
	@tools/ensure-deps run
	$(configure)
	cmake --build $(BUILD) -j $(JOBS)

programs:
	@tools/ensure-deps run
	$(configure)
	cmake --build $(BUILD) -j $(JOBS) --target kibview kibrender

run: programs
	cd art && exec ../$(BUILD)/kibview

test:
	@tools/ensure-deps test
	$(configure)
	$(call enable,KIB_TESTS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	@tools/ensure-deps test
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

fuzz:
	@tools/ensure-deps fuzz
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DKIB_FUZZ=ON -DKIB_TESTS=OFF -DKIB_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addprefix kib_fuzz_,$(FUZZ_TARGETS))
	$(foreach target,$(FUZZ_TARGETS),$(call run_fuzz_target,$(target)))
	@for target in $(FUZZ_TARGETS); do \
	  printf '%-13s %s executions\n' $$target \
	    "$$(sed -n 's/^stat::number_of_executed_units: *//p' $(FUZZ_BUILD)/fuzz-$$target.log)"; \
	done

bench:
	@tools/ensure-deps bench
	$(configure)
	$(call enable,KIB_BENCH)
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/kib_bench

bench-iconv:
	@tools/ensure-deps bench
	$(configure)
	cmake --build $(BUILD) -j $(JOBS) --target kibrender
	bench/against_iconv.py $(BUILD) --callgrind

install:
	@tools/ensure-deps run
	$(configure)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# The Debian package, as $(BUILD)/kibview_<version>_<arch>.deb.
deb:
	@tools/ensure-deps deb
	$(configure)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
