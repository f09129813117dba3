# Zelvora: `make run` plays the game, `make test` runs every test. Both first
# install the Debian packages that are missing and build into build/.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

# What building and running the game needs, from Debian's archive.
RUN_PACKAGES := cmake g++ make pkg-config qt6-base-dev libx11-dev libxcb1-dev libfontconfig-dev qt6-wayland zlib1g-dev \
	qt6-translations-l10n fonts-arphic-uming fonts-dejavu-core
# What building and checking the Debian package needs (its build runs the
# unit tests).
PACKAGE_PACKAGES := $(RUN_PACKAGES) debhelper dpkg-dev libgtest-dev lintian appstream desktop-file-utils file git
# The browser page is built with emscripten; its test serves it with
# Python's http.server and drives it in chromium.
WEB_PACKAGES := emscripten
# What the tests need besides: the benchmark library, the desktops the window
# is tried on, the tools that drive and photograph it, autopkgtest, which
# runs the package's own tests against it installed (xvfb-run needs xauth),
# and the page with what its test drives it with.
TEST_PACKAGES := $(PACKAGE_PACKAGES) libbenchmark-dev xvfb xauth xdotool imagemagick valgrind \
	openbox weston wmctrl x11-utils qt6-svg-dev autopkgtest $(WEB_PACKAGES) chromium python3 \
	libfaketime

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
CMAKE_BUILD = cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory

# Only the fuzzer needs clang and its runtime.
FUZZ_PACKAGES := clang libclang-rt-14-dev
# The video of the demo, and the benchmarks of raw frames piped into an
# encoder, need ffmpeg.
VIDEO_PACKAGES := ffmpeg
# Only the start-up measurement needs perf.
MEASURE_PACKAGES := linux-perf

.PHONY: all deps test-deps install-packages build build-game web web-serve measure-web test run dist deb check-reproducible deb-arm64 check-deb-arm64 cross-deb-deps check-arm64-guard cross-check \
	screenshot video bench test-sanitize fuzz memcheck measure measure-startup clean

all: build

deps:
	@$(MAKE) --no-print-directory install-packages WANTED="$(RUN_PACKAGES)"

test-deps:
	@$(MAKE) --no-print-directory install-packages WANTED="$(TEST_PACKAGES)"

install-packages:
	@missing="$$(for p in $(WANTED); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done)"; \
	if [ -n "$$missing" ]; then \
		echo "Installing missing packages:" $$missing; \
		$(SUDO) apt-get update -qq && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

# The game and its simulator, without the tests and benchmarks.
build-game: deps
	@cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=OFF >/dev/null
	@$(CMAKE_BUILD) zelvora zelvora-sim

build: test-deps
	@cmake -S . -B $(BUILD_DIR) -DBUILD_TESTING=ON >/dev/null
	@$(CMAKE_BUILD)

# The browser page, in build-web/page/: the world, the session and the
# frame built to WebAssembly by Debian's emscripten, without Qt. Its
# Node.js finds the emscripten's own acorn only through NODE_PATH.
WEB_DIR := build-web
WEB_PORT ?= 8000
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
web:
	@$(MAKE) --no-print-directory install-packages WANTED="$(WEB_PACKAGES)"
	@$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_DIR) -DCMAKE_BUILD_TYPE=Release -DZELVORA_WINDOW=OFF >/dev/null
	@$(EMSCRIPTEN_ENV) cmake --build $(WEB_DIR) -j $(JOBS) -- --no-print-directory

# The page on this machine alone, from any static web server; this one is
# Python's.
web-serve: web
	@echo "Zelvora: http://127.0.0.1:$(WEB_PORT)/index.html"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_DIR)/page $(WEB_PORT)

# The page's work per tick beside the browser's floor, in headless
# chromium, and what the page transfers.
measure-web: web
	@$(MAKE) --no-print-directory install-packages WANTED="chromium python3"
	tools/measure-web $(WEB_DIR) 600

test: build web
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

run: build-game
	$(BUILD_DIR)/app/zelvora

# The README's picture, rendered by the simulator from a committed script,
# and the metainfo's photograph of the real window, framed by openbox.
screenshot: build
	@rm -rf $(BUILD_DIR)/screenshot
	$(BUILD_DIR)/tools/zelvora-sim --check --frames $(BUILD_DIR)/screenshot tools/screenshot.script
	mkdir -p docs
	cp "$$(ls $(BUILD_DIR)/screenshot/frame-*.png | tail -n 1)" docs/screenshot.png
	tools/window-screenshot $(BUILD_DIR)/app/zelvora docs/window.png

# The README's video: tools/demo.script played by the simulator and
# encoded as VP9 in 4:2:0, which every browser and player shows; bitexact
# leaves the date and a random identifier out, so the same build makes the
# same file.
video: build-game
	@$(MAKE) --no-print-directory install-packages WANTED="$(VIDEO_PACKAGES)"
	@$(CMAKE_BUILD) zelvora-sim
	mkdir -p docs
	$(BUILD_DIR)/tools/zelvora-sim --frames - tools/demo.script | ffmpeg -loglevel error -y -f rawvideo \
		-pixel_format rgb24 -video_size 800x600 -framerate 10 -i - -c:v libvpx-vp9 -pix_fmt yuv420p -b:v 0 -crf 32 \
		-fflags +bitexact docs/demo.webm

# The upstream tarball, build-dist/zelvora-<version>.tar.xz, from the
# tracked files.
dist:
	@$(MAKE) --no-print-directory install-packages WANTED="xz-utils"
	tools/dist build-dist

# The source package (.dsc, .orig.tar.xz, .debian.tar.xz), the binary
# packages and the .changes in build-deb/:
# sudo apt install ./build-deb/zelvora_*.deb
deb:
	@$(MAKE) --no-print-directory install-packages WANTED="$(PACKAGE_PACKAGES)"
	tools/build-deb build-deb

# The binary packages for arm64 in build-deb-arm64/, cross-built with
# Debian's tools against the arm64 libraries that debian/control names,
# installed beside the native ones (multiarch).
CROSS_DEB_PACKAGES := $(PACKAGE_PACKAGES) crossbuild-essential-arm64
cross-deb-deps:
	@dpkg --print-foreign-architectures | grep -qx arm64 || $(SUDO) dpkg --add-architecture arm64
	@$(MAKE) --no-print-directory install-packages WANTED="$(CROSS_DEB_PACKAGES) $(CROSS_DEB_CHECK_PACKAGES)"
	@dpkg-checkbuilddeps -a arm64 -P cross,nocheck debian/control 2>/dev/null || { $(SUDO) apt-get update -qq && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends \
			-a arm64 -P cross,nocheck ./; }
deb-arm64: cross-deb-deps
	tools/build-deb build-deb-arm64 arm64

# The arm64 packages built as above in a scratch folder and checked:
# lintian, and the packaged simulator and game under qemu-user beside the
# native build, on a bare X server.
CROSS_DEB_CHECK_PACKAGES := qemu-user xvfb xauth xdotool imagemagick x11-utils
check-deb-arm64: build cross-deb-deps
	sh tests/e2e/package-arm64-test.sh $(CURDIR) $(BUILD_DIR)

# Two package builds in different folders, with different time zones,
# umasks and parallelism, give the same files byte for byte.
check-reproducible:
	@$(MAKE) --no-print-directory install-packages WANTED="$(PACKAGE_PACKAGES)"
	sh tests/e2e/reproducible-test.sh $(CURDIR)

# The row loops' x86-only clone stays behind its guard: the drawing code
# compiles for arm64 too.
CROSS_PACKAGES := crossbuild-essential-arm64
check-arm64-guard:
	@$(MAKE) --no-print-directory install-packages WANTED="$(CROSS_PACKAGES)"
	aarch64-linux-gnu-g++ -std=c++20 -Wall -Wextra -Werror -O2 -I. -c -o /dev/null platform/Surface.cpp

# The simulator and all it is made of (the world, the frames, the session)
# built for arm64 with Debian's cross compiler, zlib for arm64 through
# multiarch, and run under qemu-user: its state lines, digest checks and
# frames must be the native build's, byte for byte.
CROSS_CHECK_PACKAGES := $(CROSS_PACKAGES) zlib1g-dev:arm64 qemu-user
cross-check: build
	@dpkg --print-foreign-architectures | grep -qx arm64 || $(SUDO) dpkg --add-architecture arm64
	@$(MAKE) --no-print-directory install-packages WANTED="$(CROSS_CHECK_PACKAGES)"
	@cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DZELVORA_WINDOW=OFF >/dev/null
	@cmake --build build-arm64 -j $(JOBS) --target zelvora-sim -- --no-print-directory
	sh tests/e2e/cross-check.sh $(BUILD_DIR)/tools/zelvora-sim build-arm64/tools/zelvora-sim $(CURDIR)

# Google Benchmark figures, with the ratios that matter printed last: the
# paint and the step, then the simulator's frames as a user waits for them,
# each beside what the machine allows for the same bytes, the runs of all
# of them interleaved.
bench: build
	@$(MAKE) --no-print-directory install-packages WANTED="$(VIDEO_PACKAGES)"
	@cmake -S . -B $(BUILD_DIR) -DZELVORA_BENCHMARKS=ON >/dev/null
	@$(CMAKE_BUILD) zelvora-bench zelvora-tool-bench
	$(BUILD_DIR)/bench/zelvora-bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
	$(BUILD_DIR)/bench/zelvora-tool-bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
		--benchmark_report_aggregates_only=true $(BUILD_DIR)/tools/zelvora-sim tools/demo.script

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer:
# what the tests run, without the benchmarks and tools they do not.
SANITIZED_TARGETS := zelvora zelvora-sim zelvora-floor zelvora-frame-match zelvora_model_tests zelvora_tool_tests \
	zelvora_program_tests zelvora_shell_tests
test-sanitize: test-deps
	@cmake -S . -B build-sanitize -DZELVORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build-sanitize -j $(JOBS) --target $(SANITIZED_TARGETS) -- --no-print-directory
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

# libFuzzer on the script file read, replayed at the window's pace and
# painted, on the BMP and icon decoders and on the profile read and saved
# with Qt's GUI types: FUZZ_SECONDS in all, shared between them. Real
# recordings and a profile of every value type seed them.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := replay bmp profile
fuzz: test-deps
	@$(MAKE) --no-print-directory install-packages WANTED="$(FUZZ_PACKAGES)"
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZELVORA_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS) $(addprefix --target zelvora-fuzz-,$(FUZZ_TARGETS))
	mkdir -p build-fuzz/corpus/replay build-fuzz/corpus/bmp build-fuzz/corpus/profile
	cp tools/demo.script tools/fuzz/seeds/replay/* build-fuzz/corpus/replay/
	cp res/bitmaps/132*.bmp res/icons/*.ico build-fuzz/corpus/bmp/
	printf '[Recent%%20File%%20List]\nFile1=/home/player/game.zel\n' >build-fuzz/corpus/profile/Zelvora.ini
	cp tools/fuzz/seeds/profile/* build-fuzz/corpus/profile/
	for target in $(FUZZ_TARGETS); do \
		QT_QPA_PLATFORM=offscreen build-fuzz/tools/zelvora-fuzz-$$target -max_total_time=$$(($(FUZZ_SECONDS) / 3)) \
			-max_len=8192 -rss_limit_mb=4096 build-fuzz/corpus/$$target || exit 1; \
	done

# valgrind's memcheck over a 2,000-step simulator run that writes frames.
memcheck: build
	tools/memcheck-simulator $(BUILD_DIR)/tools/zelvora-sim 2000

# CPU, memory, start-up and tick timing of the real game under Xvfb.
measure: build
	tools/measure-runtime $(BUILD_DIR)/app/zelvora

# The CPU of all threads until the first frame, and the time to it, of the
# game, of the same window with nothing of the game in it and of the bare Qt
# floor, in 51 interleaved rounds.
measure-startup: build
	@$(MAKE) --no-print-directory install-packages WANTED="$(MEASURE_PACKAGES)"
	tools/measure-startup 51 game=$(BUILD_DIR)/app/zelvora window=$(BUILD_DIR)/tools/zelvora-window-floor \
		floor=$(BUILD_DIR)/tools/zelvora-floor

clean:
	rm -rf $(BUILD_DIR) $(WEB_DIR) build-sanitize build-fuzz build-dist build-deb build-deb-arm64 build-arm64
