# What every Linux cross toolchain here shares: Debian's cross compiler for
# the triplet in PELMAR_CROSS_TRIPLET, with headers and libraries from its
# sysroot only, and the build machine's own programs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${PELMAR_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${PELMAR_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${PELMAR_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
