# Builds for 64-bit ARM Linux with Debian's cross compiler
# (crossbuild-essential-arm64). Libraries are the arm64 packages installed
# beside the native ones (multiarch, e.g. zlib1g-dev:arm64), found in
# /usr/lib/aarch64-linux-gnu and never in the native folder. It builds the
# part without the window, which needs no Qt for arm64 (make cross-check):
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DZELVORA_WINDOW=OFF
# The whole game for arm64 is built as Debian cross-builds it (make deb-arm64).
# Its programs run under qemu-user: qemu-aarch64 -L /usr/aarch64-linux-gnu PROGRAM
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The build runs one of its own programs, the bitmap decoder (tools/pixels),
# so it runs it the same way.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
