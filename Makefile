# The two commands for users: `make run` and `make test`; `make bench` for the figures,
# `make fuzz` and `make longrun` for the reliability runs; `make package` for a .deb.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
FRAMES ?= 1000000

.PHONY: run test bench fuzz longrun package build clean

build:
	@scripts/deps build
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DWIREDEMO_TESTS=OFF -DWIREDEMO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	cd data && ../build/release/app/wiredemo

test:
	@scripts/deps test
	@cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

bench:
	@scripts/deps bench
	@cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DWIREDEMO_TESTS=OFF >/dev/null
	@cmake --build build/bench -j $(JOBS)
	bench/run build/bench

# Every fuzz target for FUZZ_SECONDS seconds under libFuzzer, ASan and UBSan (clang).
fuzz:
	@scripts/deps fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run

# FRAMES frames of the demo's scene without pauses: time, memory and the matrices' drift.
longrun:
	@scripts/deps bench
	@cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DWIREDEMO_TESTS=OFF >/dev/null
	@cmake --build build/bench -j $(JOBS) --target long_run
	build/bench/bench/long_run $(FRAMES)

# The Debian package, built for /usr: build/package/wiredemo_VERSION_ARCH.deb.
package:
	@scripts/deps package
	@cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DWIREDEMO_TESTS=OFF -DWIREDEMO_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB

clean:
	rm -rf build
