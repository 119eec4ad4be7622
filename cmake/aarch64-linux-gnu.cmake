# Cross-building velmora for AArch64 (64-bit ARM) Linux on a Debian x86-64
# machine, with Debian's cross compiler (g++-aarch64-linux-gnu):
#
#   cmake -S . -B build-aarch64/tree --toolchain cmake/aarch64-linux-gnu.cmake \
#         -DVELMORA_AARCH64_SYSROOT=$PWD/build-aarch64/sysroot
#
# The C and C++ runtime come with the cross compiler. Everything else the
# target links (Allegro's and GoogleTest's development files) comes from
# VELMORA_AARCH64_SYSROOT, a folder where the arm64 development packages are
# unpacked (never installed: liballegro4-dev:arm64 would replace the machine's
# own liballegro4-dev). The shared libraries those need at link time and at run
# time are Debian's arm64 runtime packages, installed beside the native ones
# (dpkg --add-architecture arm64) in /usr/lib/aarch64-linux-gnu. Programs built
# here run under qemu-aarch64, which ctest uses by itself.
# scripts/test-aarch64.sh sets all this up.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# GCC's cross compiler unless told otherwise (clang: -DCMAKE_C_COMPILER=clang
# -DCMAKE_CXX_COMPILER=clang++, which this file then points at the target).
if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)

set(VELMORA_AARCH64_SYSROOT "" CACHE PATH "Folder with the arm64 development packages unpacked")
if(NOT VELMORA_AARCH64_SYSROOT OR NOT IS_DIRECTORY "${VELMORA_AARCH64_SYSROOT}/usr")
  message(FATAL_ERROR "Set VELMORA_AARCH64_SYSROOT to a folder with the arm64 development "
                      "packages unpacked (scripts/test-aarch64.sh makes one)")
endif()
# The check compiles of CMake's own (try_compile) read this file again: they need it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_AARCH64_SYSROOT)

# Headers, libraries and CMake packages only from the cross compiler's folder
# and the unpacked packages; programs (pkg-config, qemu) from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu "${VELMORA_AARCH64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the arm64 .pc files and puts the unpacked folder before
# every path they give.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VELMORA_AARCH64_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${VELMORA_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${VELMORA_AARCH64_SYSROOT}/usr/share/pkgconfig")

# The libraries that the unpacked ones depend on (Allegro's X11 libraries) are
# the installed arm64 runtime packages.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
       " -Wl,-rpath-link,/usr/lib/aarch64-linux-gnu:/lib/aarch64-linux-gnu")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT
       " -Wl,-rpath-link,/usr/lib/aarch64-linux-gnu:/lib/aarch64-linux-gnu")

# ctest (and gtest_discover_tests) run the programs under user-mode emulation;
# the arm64 dynamic loader and libraries are those of the runtime packages.
find_program(VELMORA_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VELMORA_QEMU_AARCH64}")
