# corvina: `make demo` runs the program, `make test` the whole suite; both install and build first.
JOBS ?= $(shell nproc)
SANITIZE ?=
ifeq ($(SANITIZE),)
BUILD ?= build
else
BUILD ?= build-$(subst $(comma),-,$(SANITIZE))
endif
comma := ,
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=

.PHONY: setup configure build test demo bench fuzz clean

setup:
	@bash scripts/setup-debian.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVINA_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp $$TSAN_OPTIONS" ctest --output-on-failure -j $(JOBS)

demo: build
	@$(BUILD)/src/app/corvina --demo

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

# libFuzzer builds (clang); run one target by hand, e.g. build-fuzz/fuzz/room_socket_fuzz -max_total_time=60
fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DCORVINA_FUZZ=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target corvina_fuzzers

clean:
	rm -rf build build-* 
