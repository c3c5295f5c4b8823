# Thin wrapper over the CMake presets; every target installs what is missing first.
JOBS ?= $(shell nproc)
PLEXA := build/default/apps/plexa/plexa

.PHONY: all deps build demo test asan-test tsan-test bench fuzz resources clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# The main job: a sample store, a shopping list, and pictures of its route in demo/.
# Builds the tool alone: a newcomer sees the pictures before the test suite is compiled.
demo: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target plexa_tool
	$(PLEXA) demo demo

test: build
	ctest --preset default -j $(JOBS)

asan-test: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

tsan-test: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@python3 bench/make_large_project.py build/bench/large-project.xml
	build/bench/bench/parser_benchmark build/bench/large-project.xml
	@test -f build/bench/store-2k.zip || build/bench/apps/plexa/plexa make-sample build/bench/store-2k.zip --floors 2 --size 8192x6144 --zip
	build/bench/bench/bundle_benchmark build/bench/store-2k.zip
	@test -d build/bench/store-default || build/bench/apps/plexa/plexa make-sample build/bench/store-default
	build/bench/bench/routing_benchmark build/bench/store-default build/bench/large-project.xml
	build/bench/bench/route_drawing_benchmark build/bench/store-default
	build/bench/bench/snapshot_benchmark build/bench/store-default
	build/bench/bench/tour_benchmark
	@test -d build/bench/store-large || build/bench/apps/plexa/plexa make-sample build/bench/store-large --floors 6 --size 16384x12288
	build/bench/bench/scale_benchmark build/bench/store-default build/bench/store-large
	build/bench/bench/import_benchmark build/bench/import-benchmark

# Redraws the images in Resources; the same sources give the same bytes.
resources: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS) --target plexa_resource_generator
	build/default/Resources/generator/plexa_resource_generator Resources

# Runs each fuzz target for FUZZ_SECONDS (default 60), growing its corpus in build/fuzz.
FUZZ_SECONDS ?= 60
FUZZ_RUN = -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=2048 -artifact_prefix=build/fuzz/
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@mkdir -p build/fuzz/corpus/parser build/fuzz/corpus/archive build/fuzz/corpus/tile
	build/fuzz/fuzz/parser_fuzzer $(FUZZ_RUN) -max_len=65536 -dict=fuzz/parser.dict build/fuzz/corpus/parser fuzz/corpus/parser
	build/fuzz/fuzz/archive_fuzzer $(FUZZ_RUN) -max_len=16384 build/fuzz/corpus/archive fuzz/corpus/archive
	build/fuzz/fuzz/tile_fuzzer $(FUZZ_RUN) -max_len=65536 build/fuzz/corpus/tile fuzz/corpus/tile

clean:
	rm -rf build
