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
