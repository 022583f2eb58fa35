# Linux on 64-bit little-endian POWER with Debian's cross compiler; tests run
# under qemu-user on a POWER8, the baseline of Debian's ppc64el.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(PELMAR_CROSS_TRIPLET powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le -cpu power8 -L /usr/powerpc64le-linux-gnu
    CACHE STRING "The command that runs the target's programs" FORCE)
