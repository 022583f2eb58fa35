# Linux on aarch64 with Debian's cross compiler; tests run under qemu-user on
# a Cortex-A53, the ARMv8.0 baseline of Debian's arm64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PELMAR_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -cpu cortex-a53 -L /usr/aarch64-linux-gnu
    CACHE STRING "The command that runs the target's programs" FORCE)
