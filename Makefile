# Thin wrapper over CMake: `make run` and `make test` are the README's two commands.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
# Extra CMake options, e.g. CMAKE_FLAGS=-DKIVORA_WERROR=ON (CI's warnings as errors).
CMAKE_FLAGS ?=

.PHONY: all build run test deps test-deps clean install uninstall package bench

all: build

# What building and running need; the print server and the test tools come
# with `make test`.
deps:
	@scripts/install-deps.sh run

test-deps:
	@scripts/install-deps.sh test

# Configures $(BUILD): RelWithDebInfo the first time, then as the cache says.
# The tests are configured only for `make test`: they need the test packages.
CONFIGURE = cmake -S . -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DCMAKE_BUILD_TYPE=RelWithDebInfo) $(CMAKE_FLAGS)

build:
	$(CONFIGURE) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DKIVORA_TESTS=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target kivora kivora_documents

run: deps build
	$(BUILD)/kivora

test: deps test-deps
	$(CONFIGURE) -DKIVORA_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# The same files as the package (CMakeLists.txt installs them), stripped.
# uninstall removes what the last install put in place.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --strip --prefix "$(PREFIX)"

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing installed from $(BUILD)" >&2; exit 1; }
	xargs -d '\n' rm -f < $(BUILD)/install_manifest.txt

# The Debian package (CPack), made from the same installation as
# `make install`; the .deb is left in $(BUILD). The program's code is ordered
# by bench/code_order.ld where the linker reads it (CMakeLists.txt checks).
package: deps
	@scripts/install-deps.sh package
	$(CONFIGURE) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DKIVORA_TESTS=OFF) -DKIVORA_CODE_ORDER=ON
	cmake --build $(BUILD) -j $(JOBS) --target kivora kivora_documents
	cd $(BUILD) && cpack -G DEB

# The terminal benchmark against the peer program dialog (bench/README.md):
# its own Release-with-debug-info build directory, figures as a table.
BENCH_BUILD ?= build-bench
bench:
	@scripts/install-deps.sh run && EXTRA_PACKAGES="dialog" scripts/install-deps.sh test
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVORA_BENCH=ON -DKIVORA_CODE_ORDER=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target kivora terminal_bench print_bench
	$(BENCH_BUILD)/bench/terminal_bench
	$(BENCH_BUILD)/bench/print_bench
