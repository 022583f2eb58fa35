# Linux on i686 (32-bit) with Debian's cross compiler; tests run under
# qemu-user on a Pentium II, the P6 baseline of Debian's i386. Code chosen at
# run time by CPU feature is also tested on qemu's CPU with every feature
# (PELMAR_FEATURE_EMULATOR), and on a Core Duo, which has SSE2 and no SSSE3
# (PELMAR_FEWER_FEATURES_EMULATOR), where the SSE2 row writer is the one taken.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PELMAR_CROSS_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
# The libraries come from the cross sysroot, ahead of the loader's cache: on a
# host with its own 32-bit libraries (libc6-i386) the cache names those, and
# the sysroot's loader with another build's libc hangs in fork() and
# pthread_create().
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -cpu pentium2 -L /usr/i686-linux-gnu
    -E LD_LIBRARY_PATH=/usr/i686-linux-gnu/lib
    CACHE STRING "The command that runs the target's programs" FORCE)
set(PELMAR_FEATURE_EMULATOR qemu-i386 -cpu max -L /usr/i686-linux-gnu
    -E LD_LIBRARY_PATH=/usr/i686-linux-gnu/lib
    CACHE STRING "The command that runs them on a CPU with every feature" FORCE)
set(PELMAR_FEWER_FEATURES_EMULATOR qemu-i386 -cpu coreduo -L /usr/i686-linux-gnu
    -E LD_LIBRARY_PATH=/usr/i686-linux-gnu/lib
    CACHE STRING "The command that runs them on a CPU without the fastest writer's feature" FORCE)
set(PELMAR_FEWER_FEATURES_ROW_WRITER sse2
    CACHE STRING "The row writer taken there" FORCE)
