# Linux on 64-bit RISC-V with Debian's cross compiler; tests run under
# qemu-user on qemu's default CPU, which has Debian's RV64GC baseline.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(PELMAR_CROSS_TRIPLET riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/riscv64-linux-gnu
    CACHE STRING "The command that runs the target's programs" FORCE)
