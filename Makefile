# Thin wrapper over CMake: `make run` and `make test` are the README's two commands.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all build run test deps clean install uninstall bench

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: deps build
	$(BUILD)/kivora

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

install: build
	install -d $(DESTDIR)$(PREFIX)/bin $(DESTDIR)$(PREFIX)/share/man/man1
	install -m 755 $(BUILD)/kivora $(DESTDIR)$(PREFIX)/bin/kivora
	install -m 644 kivora.1 $(DESTDIR)$(PREFIX)/share/man/man1/kivora.1

uninstall:
	rm -f $(DESTDIR)$(PREFIX)/bin/kivora $(DESTDIR)$(PREFIX)/share/man/man1/kivora.1

# The terminal benchmark against the peer program dialog (bench/README.md):
# its own Release-with-debug-info build directory, figures as a table.
BENCH_BUILD ?= build-bench
bench:
	@EXTRA_PACKAGES="dialog" scripts/install-deps.sh
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKIVORA_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target kivora terminal_bench print_bench
	$(BENCH_BUILD)/bench/terminal_bench
	$(BENCH_BUILD)/bench/print_bench
