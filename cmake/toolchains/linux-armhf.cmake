# Linux on 32-bit ARM (hard float) with Debian's cross compiler; tests run
# under qemu-user on a Cortex-A7, the ARMv7 baseline of Debian's armhf (the
# Raspberry Pi 2). Code chosen at run time by CPU feature is also tested on
# qemu's CPU with every feature (PELMAR_FEATURE_EMULATOR), and on an ARMv7
# CPU with VFPv3-D16 and without NEON, as Debian's armhf baseline allows
# (PELMAR_FEWER_FEATURES_EMULATOR), where the portable row writer is the one
# taken.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(PELMAR_CROSS_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu cortex-a7 -L /usr/arm-linux-gnueabihf
    CACHE STRING "The command that runs the target's programs" FORCE)
set(PELMAR_FEATURE_EMULATOR qemu-arm -cpu max -L /usr/arm-linux-gnueabihf
    CACHE STRING "The command that runs them on a CPU with every feature" FORCE)
set(PELMAR_FEWER_FEATURES_EMULATOR qemu-arm -cpu cortex-r5f -L /usr/arm-linux-gnueabihf
    CACHE STRING "The command that runs them on a CPU without the fastest writer's feature" FORCE)
set(PELMAR_FEWER_FEATURES_ROW_WRITER portable
    CACHE STRING "The row writer taken there" FORCE)
