# The two commands of the README: `make run` and `make test`. Both install what they need.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# `make sanitize`: every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_DIR ?= build-sanitize
# The fuzz targets run with the options of scripts/run-sanitized-tests.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# `make fuzz`: each libFuzzer target for FUZZ_SECONDS, built by clang in its own folder.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_CXX ?= clang++-16

.PHONY: all deps configure build run test test-unit test-desktop bench sanitize fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts the app; without QUORBELLE_BACKEND_URL it talks to the local stand-in backend.
run: build
	@scripts/run-app $(BUILD_DIR)

# The layer check first: an include against the layers fails the run before any test.
test: build
	@scripts/check-layers
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -LE desktop
	@scripts/with-test-display sh -c 'cd $(BUILD_DIR) && ctest --output-on-failure -L desktop'

sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DQUORBELLE_SANITIZE=ON -DQUORBELLE_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@scripts/run-sanitized-tests $(SANITIZE_DIR) $(JOBS)

fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DQUORBELLE_FUZZ=ON \
		-DQUORBELLE_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	@$(SANITIZER_ENV) scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
