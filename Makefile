# Front door. `make test`, `make run` and `make package` do all the set-up themselves.
BUILD_DIR ?= build
JOBS      ?= $(shell nproc)

# The builds below are make runs of their own: without this every one of them
# says which folder it enters and leaves.
MAKEFLAGS += --no-print-directory
# Builds from here print their warnings and errors only, no line per target or file.
QUIET_BUILD = -DCMAKE_RULE_MESSAGES=OFF -DCMAKE_TARGET_MESSAGES=OFF

.PHONY: all setup configure build test format-check test-sanitized test-windows windows fuzz run package clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(QUIET_BUILD) >/dev/null

build: configure
	@echo "build: $(BUILD_DIR)/ (the first build takes some minutes)"
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build format-check
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 180
	@$(MAKE) --no-print-directory test-sanitized
	@$(MAKE) --no-print-directory test-windows

# Every C and C++ file as .clang-format has it (scripts/format-check.sh --fix formats them).
format-check: setup
	@bash scripts/format-check.sh

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Any leak or undefined behaviour in our code ends its test with a failure; only
# leaks of third-party code listed in the suppressions file are tolerated.
SANITIZE_DIR ?= build-asan
# The options themselves are those scripts/fuzz.sh uses as well.
include scripts/sanitizers.env
SANITIZER_ENV = ASAN_OPTIONS=$(SANITIZER_ASAN_OPTIONS) \
	UBSAN_OPTIONS=$(SANITIZER_UBSAN_OPTIONS) \
	LSAN_OPTIONS=suppressions=$(CURDIR)/$(SANITIZER_LSAN_SUPPRESSIONS):print_suppressions=0

test-sanitized: setup
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILLVANE_SANITIZE=ON $(QUIET_BUILD) >/dev/null
	@echo "build: $(SANITIZE_DIR)/ with the sanitizers"
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) --timeout 300

# The libraries cross-built for Windows (x86_64 and i686) into $(WINDOWS_DIR)/bin and
# packed into a zip there. Their tests run under Wine, against the native terminal-sim;
# the 32-bit builds are checked by their export tables only.
WINDOWS_DIR ?= build-windows

windows: build
	@bash scripts/windows.sh $(WINDOWS_DIR) $(BUILD_DIR) $(JOBS)

test-windows: windows
	@for arch in x86_64 i686; do \
		(cd $(WINDOWS_DIR)/$$arch && ctest --output-on-failure -j $(JOBS) --timeout 300) || exit 1; \
	done

# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS over
# its committed seeds; a crash, leak or sanitizer report stops with a failure.
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz: setup
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILLVANE_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@bash scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

# build/tillvane_<version>_amd64.deb
package: build
	@cmake --build $(BUILD_DIR) --target package

clean:
	rm -rf $(BUILD_DIR) build-*
