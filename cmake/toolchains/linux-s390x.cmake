# Linux on s390x (big-endian) with Debian's cross compiler; tests run under
# qemu-user on qemu's default CPU (its older models do not run emulated).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(PELMAR_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu
    CACHE STRING "The command that runs the target's programs" FORCE)
