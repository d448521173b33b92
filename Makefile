# The two commands for users: `make run` and `make test`; `make bench` for the figures,
# `make fuzz` and `make longrun` for the reliability runs; `make package` for a .deb;
# `make web` and `make serve` for the demo in a web page.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
FRAMES ?= 1000000
WEB_PORT ?= 8000
# V=1 shows every line of make test's steps.
V ?= 0
export V
# Emscripten's JavaScript optimiser needs Debian's node modules, which a node of another origin
# on the path does not look for.
WEB_ENV = NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))

.PHONY: run test bench fuzz longrun package web web-page web-single serve build clean

build:
	@scripts/deps build
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DWIREDEMO_TESTS=OFF -DWIREDEMO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	cd data && ../build/release/app/wiredemo

# Quiet unless V=1: the package manager's and the build's own lines go to build/test.log, which
# is named with its last lines when a step fails; the tests show their summary and each failure
# in full (all of ctest's lines in build/test/ctest.log).
test:
	@mkdir -p build && rm -f build/test.log
	@scripts/quietly build/test.log scripts/deps test
	@if scripts/quietly --may-fail build/test.log scripts/deps web; then \
	  scripts/quietly build/test.log $(MAKE) --no-print-directory web-page; \
	else echo "make test: the page's tests are skipped: Emscripten cannot be installed here" >&2; fi
	@cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@scripts/quietly build/test.log cmake --build build/test -j $(JOBS) -- --no-print-directory
	@cd build/test && ../../scripts/test-summary ctest.log $(JOBS)

bench:
	@scripts/deps bench
	@if scripts/deps web; then $(MAKE) --no-print-directory web-page; \
	else echo "make bench: the page is not measured: Emscripten cannot be installed here" >&2; fi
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
	@cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release -DWIREDEMO_TESTS=OFF -DWIREDEMO_BENCH=OFF -DWIREDEMO_SOURCE_MODELS=OFF -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS) >/dev/null
	@cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB

# The demo as a web page: build/web/index.html, wiredemo.js, wiredemo.wasm and sw.js (and the
# single file build/web-single/wiredemo.html).
web:
	@scripts/deps web
	@$(MAKE) --no-print-directory web-page

web-page:
	@scripts/meshoptimizer-source build/meshoptimizer-src
	@$(WEB_ENV) emcmake cmake -S . -B build/wasm -DCMAKE_BUILD_TYPE=Release -DWIREDEMO_WEB_DIR=$(CURDIR)/build/web -DWIREDEMO_WEB_SINGLE=$(CURDIR)/build/web-single >/dev/null
	@$(WEB_ENV) cmake --build build/wasm -j $(JOBS)

# The page as one file that opens from disk: build/web-single/wiredemo.html.
web-single: web
	@echo "The single-file page: build/web-single/wiredemo.html"

# The page on http://127.0.0.1:WEB_PORT/ until Ctrl+C.
serve: web
	python3 web/serve.py build/web $(WEB_PORT)

clean:
	rm -rf build
