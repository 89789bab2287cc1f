# The two everyday commands are `make run` and `make test`; both install what is
# missing first, so a fresh Debian machine needs nothing else.

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Where ccache is installed, rebuilds and second checkouts reuse what was compiled
# (JUCE above all); CI's fresh machine has none and builds as before.
CCACHE := $(shell command -v ccache 2>/dev/null)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Builds run with a home of their own (below), so the cache is named here, in the real
# home; paths are hashed relative to the checkout, so every checkout shares it.
ifneq ($(CCACHE),)
export CCACHE_DIR ?= $(HOME)/.cache/ccache
export CCACHE_BASEDIR ?= $(CURDIR)
endif
STANDALONE = $(BUILD_DIR)/Quenmara_artefacts/Release/Standalone/Quenmara
VST3_BUNDLE = $(BUILD_DIR)/Quenmara_artefacts/Release/VST3/Quenmara.vst3
LV2_BUNDLE = $(BUILD_DIR)/Quenmara_artefacts/Release/LV2/Quenmara.lv2
# Several people (or terminals) may build at once on one tree: take turns.
# Generating the LV2 manifest loads the plug-in, which sets up its data folder in
# HOME; a build should leave the real one alone, so it gets a home of its own.
LOCK = HOME=$(abspath $(BUILD_DIR))/build-home flock $(BUILD_DIR)/.build-lock

TSAN_DIR ?= build-tsan

# The fuzzers build in a folder of their own with clang and the sanitizers.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_CMAKE_FLAGS ?=
FUZZ_LOCK = HOME=$(abspath $(FUZZ_BUILD_DIR))/build-home flock $(FUZZ_BUILD_DIR)/.build-lock
# Seconds each harness runs: `make fuzz` for a real search, `make fuzz-smoke` in CI.
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 10

.PHONY: deps configure build build-hosting build-tests run test test-cpp test-page tsan bench install skin clean \
	build-fuzz fuzz fuzz-smoke fuzz-seeds

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	@mkdir -p $(BUILD_DIR)
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: $(BUILD_DIR)/CMakeCache.txt

build: deps configure
	$(LOCK) cmake --build $(BUILD_DIR) -j$(JOBS)

# Loads the built bundles the way hosts do: through JUCE's hosting, which compiles a
# JUCE of its own with plug-in hosting switched on, and through lilv; only `make test`
# asks for them.
build-hosting: build
	$(LOCK) cmake --build $(BUILD_DIR) -j$(JOBS) --target QuenmaraHostingTests QuenmaraLv2HostTests

# Only what the C++ tests need: quicker while working on one subsystem.
build-tests: configure
	$(LOCK) cmake --build $(BUILD_DIR) -j$(JOBS) --target QuenmaraTests QuenmaraThreadTests QuenmaraRenderTests $(if $(wildcard tests/style/*.cpp tests/editor/*.cpp),QuenmaraGuiTests)

run: deps configure
	$(LOCK) cmake --build $(BUILD_DIR) -j$(JOBS) --target Quenmara_Standalone
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display found (DISPLAY is not set)."; \
		echo "Start it from a desktop session, or try: xvfb-run -a $(STANDALONE)"; \
		exit 1; \
	fi
	$(STANDALONE)

test: build build-hosting test-cpp test-page

test-cpp:
	cd $(BUILD_DIR) && ctest --output-on-failure -j$(JOBS)

test-page:
	@if [ -f package.json ]; then npm run --silent test:page; fi

# The threading test built with ThreadSanitizer, in a build folder of its own: any
# report fails it.
# Light optimisation and line tables only: the build is for finding races, and JUCE
# compiles much faster so.
tsan: deps
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENMARA_THREAD_SANITIZER=ON \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
		-DQUENMARA_BUILD_BENCHMARKS=OFF $(TSAN_CMAKE_FLAGS)
	HOME=$(abspath $(TSAN_DIR))/build-home cmake --build $(TSAN_DIR) -j$(JOBS) --target QuenmaraThreadTests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 $(TSAN_OPTIONS)" $(TSAN_DIR)/QuenmaraThreadTests

# The engine and editor figures, then ours against Debian's delays through JUCE's
# hosting. The editor benchmarks open a window: without a display they get a virtual one.
bench: deps configure
	$(LOCK) cmake --build $(BUILD_DIR) -j$(JOBS) --target QuenmaraBench QuenmaraHostedBench QuenmaraRenderBench
	$(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1920x1200x24") $(BUILD_DIR)/QuenmaraBench --benchmark_counters_tabular=true
	$(BUILD_DIR)/QuenmaraHostedBench --benchmark_counters_tabular=true
	$(BUILD_DIR)/QuenmaraRenderBench --benchmark_counters_tabular=true

install: build
	mkdir -p $(HOME)/.vst3 $(HOME)/.lv2
	rm -rf $(HOME)/.vst3/Quenmara.vst3 $(HOME)/.lv2/Quenmara.lv2
	cp -R $(VST3_BUNDLE) $(HOME)/.vst3/
	cp -R $(LV2_BUNDLE) $(HOME)/.lv2/
	mkdir -p $(HOME)/.local/bin
	install -m 755 $(BUILD_DIR)/quenmara-render $(HOME)/.local/bin/quenmara-render
	@echo "Installed Quenmara.vst3 to $(HOME)/.vst3, Quenmara.lv2 to $(HOME)/.lv2 and quenmara-render to $(HOME)/.local/bin"

# Redraws resources/QuenmaraSkin.png from tools/skin/.
skin: configure
	$(LOCK) cmake --build $(BUILD_DIR) -j$(JOBS) --target QuenmaraSkinGenerator
	$(BUILD_DIR)/QuenmaraSkinGenerator resources/QuenmaraSkin.png
	$(BUILD_DIR)/QuenmaraSkinGenerator resources/QuenmaraSkin2x.png 2

# libFuzzer harnesses for the deck loader and merge, presets, the plug-in state and the
# settings file (tests/fuzz). Each runs on its committed seeds plus what earlier runs found
# (kept in $(FUZZ_BUILD_DIR)); a finding stops it and leaves the input in
# $(FUZZ_BUILD_DIR)/fuzz-artifacts. One harness: `make fuzz FUZZERS=deck`.
$(FUZZ_BUILD_DIR)/CMakeCache.txt:
	@mkdir -p $(FUZZ_BUILD_DIR)
	cmake -S . -B $(FUZZ_BUILD_DIR) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENMARA_BUILD_FUZZERS=ON $(FUZZ_CMAKE_FLAGS)

build-fuzz: deps $(FUZZ_BUILD_DIR)/CMakeCache.txt
	$(FUZZ_LOCK) cmake --build $(FUZZ_BUILD_DIR) -j$(JOBS)

fuzz: build-fuzz
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZERS)

fuzz-smoke: build-fuzz
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD_DIR) $(FUZZ_SMOKE_SECONDS) $(FUZZERS)

# Rewrites the seeds that come from the plug-in's own code (tests/fuzz/SeedWriter.cpp).
fuzz-seeds: build-fuzz
	$(FUZZ_BUILD_DIR)/tests/fuzz/QuenmaraFuzzSeeds tests/fuzz/corpus

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR) $(FUZZ_BUILD_DIR)
