# Linux on 32-bit ARM (soft float) with Debian's cross compiler; tests run
# under qemu-user on an ARM926, the ARMv5TE baseline of Debian's armel.
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(PELMAR_CROSS_TRIPLET arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu arm926 -L /usr/arm-linux-gnueabi
    CACHE STRING "The command that runs the target's programs" FORCE)
