# Zelvora: `make run` plays the game, `make test` runs every test. Both first
# install the Debian packages that are missing and build into build/.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

# Everything the build and the tests need, from Debian's archive.
PACKAGES := cmake g++ make pkg-config libgtest-dev libbenchmark-dev \
	qt6-base-dev qt6-translations-l10n fonts-arphic-uming fonts-dejavu-core \
	xvfb xdotool imagemagick x11-xkb-utils

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build test run clean

all: build

deps:
	@missing="$$(for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done)"; \
	if [ -n "$$missing" ]; then \
		echo "Installing missing packages:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

run: build
	$(BUILD_DIR)/app/zelvora

clean:
	rm -rf $(BUILD_DIR)
