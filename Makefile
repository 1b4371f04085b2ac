# corvina. `make` lists the targets; `make demo` builds and runs the program, `make test` the
# whole suite. Every target checks the Debian packages first and configures the build once.
JOBS ?= $(shell nproc)
SANITIZE ?=
comma := ,
ifeq ($(SANITIZE),)
BUILD ?= build
else
BUILD ?= build-$(subst $(comma),-,$(SANITIZE))
endif
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=
# Passed to the demo or the try-out, e.g. `make demo ARGS=--verbose`, `make try ARGS="--home ~/try"`.
ARGS ?=
# The order each test program's cases run in (GoogleTest's shuffle seed); 0 draws a new one.
TEST_SEED ?= 54918
# Passed to each benchmark program, e.g. `make bench BENCH_ARGS=--benchmark_min_time=0`.
BENCH_ARGS ?=

.DEFAULT_GOAL := help
.PHONY: help setup configure build test demo try bench bench-build fuzz format format-check clean

help:
	@echo "corvina: the client of a live video and voice chat-room service"
	@echo
	@echo "  make demo     build the program alone and run 'corvina --demo' (ARGS=--verbose shows the log)"
	@echo "  make try      build the program alone and run 'corvina --try': use it yourself against a live"
	@echo "                loopback service (ARGS=\"--home DIR\" keeps what you did between runs)"
	@echo "  make test     build everything (tests, fuzz replays, benchmarks but not with SANITIZE) and run the suite"
	@echo "  make bench    build the benchmark programs and run each, one line per case"
	@echo "  make bench-build  build the program and the benchmark programs without running anything"
	@echo "  make fuzz     build the libFuzzer targets with clang into $(FUZZ_BUILD)/fuzz/"
	@echo "  make build    build everything without running anything"
	@echo "  make setup    check (and install with apt-get) the Debian packages the build needs"
	@echo "  make format   rewrite the C++ sources in the style of .clang-format"
	@echo "  make format-check  list the sources not in that style, and fail when there is one"
	@echo "  make clean    remove build/ and build-*/"
	@echo
	@echo "Variables: SANITIZE=address,undefined or SANITIZE=thread (builds into build-<sanitizers>/),"
	@echo "JOBS=<n> (default: $(JOBS)), CMAKE_FLAGS=<more cmake options>,"
	@echo "TEST_SEED=<n> (the shuffled order of each test program's cases; 0 draws one),"
	@echo "BENCH_ARGS=<options for each benchmark program>."

setup:
	@bash scripts/setup-debian.sh

# Configures once; afterwards the build re-runs cmake by itself when a CMakeLists.txt changes.
# CMAKE_FLAGS always configure again.
configure: setup
	@if [ ! -f $(BUILD)/build.ninja ] || [ -n "$(CMAKE_FLAGS)" ]; then \
	  echo "configure: cmake into $(BUILD)/ (Release$(if $(SANITIZE),$(comma) sanitizers $(SANITIZE)))"; \
	  mkdir -p $(BUILD); \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVINA_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS) \
	    > $(BUILD)/configure.log 2>&1 || { cat $(BUILD)/configure.log; exit 1; }; \
	fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Each test program runs whole, its cases shuffled in the order TEST_SEED gives. A program that
# fails runs once more: what one case leaves for the next fails again in the same order, while a
# time bound missed beside many busy programs does not.
test: build
	@cd $(BUILD) && GTEST_RANDOM_SEED=$(TEST_SEED) TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp $$TSAN_OPTIONS" \
	  UBSAN_OPTIONS="print_stacktrace=1$${UBSAN_OPTIONS:+:$$UBSAN_OPTIONS}" \
	  ctest --output-on-failure --repeat until-pass:2 -j $(JOBS)

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target corvina
	@$(BUILD)/src/app/corvina --demo $(ARGS)

try: configure
	@cmake --build $(BUILD) -j $(JOBS) --target corvina
	@$(BUILD)/src/app/corvina --try $(ARGS)

# The benchmark programs are the executables in $(BUILD)/bench/. Each prints one line per case
# (repeated cases as their median); what the code under test logs goes to <program>.log there.
# A program that fails or reports an error fails the target, after every program has run. The
# desktop benchmarks run in an X server of their own.
BENCH_TARGETS = $$(ninja -C $(BUILD) -t targets all | sed -n 's|^\(bench/[^/:]*\): CXX_EXECUTABLE_LINKER.*|\1|p')
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(BENCH_TARGETS)
	@failed=0; for b in $(BUILD)/bench/*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$(basename $$b)"; \
	  runner=; case "$$(basename $$b)" in desktop_*) runner=tests/platform/desktop/run-in-xvfb.sh;; esac; \
	  if $$runner "$$b" --benchmark_color=false --benchmark_report_aggregates_only=true $(BENCH_ARGS) > "$$b.out" 2> "$$b.log" \
	     && ! grep -q 'ERROR OCCURRED' "$$b.out"; then \
	    awk '/^-+$$/ { table = 1 } table && !/_(mean|stddev|cv)( |$$)/' "$$b.out"; \
	  else echo "   failed; see $$b.log and $$b.out"; failed=1; fi; \
	done; exit $$failed

# The program and the benchmark programs (what a release needs compiled), nothing else.
bench-build: configure
	@cmake --build $(BUILD) -j $(JOBS) --target corvina $(BENCH_TARGETS)

# libFuzzer builds (clang); run one target by hand on a copy of its seeds, e.g.
# cp -r fuzz/protocol/framing/corpus /tmp/c && build-fuzz/fuzz/framing_fuzz -max_total_time=60 /tmp/c
# (page_lines_fuzz, whose faults hide in long lines, takes -max_len=4096 -len_control=0 unless given others.)
fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DCORVINA_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target corvina_fuzzers

format: setup
	@JOBS=$(JOBS) bash scripts/format.sh

format-check: setup
	@JOBS=$(JOBS) bash scripts/format.sh --check

clean:
	rm -rf build build-*
