# Kestrov — cross-building the Windows program with Debian's MinGW-w64.
#
# The posix thread model of the compiler gives the standard library its
# threads and locks; -static keeps the compiler's runtime inside each .exe,
# which then needs Windows' own DLLs only. Built programs run under Wine, in a prefix inside
# the build folder, through scripts/wine-run.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESTROV_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTROV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTROV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTROV_MINGW}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${KESTROV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run the .exe files through Wine in the build folder's own prefix.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH KESTROV_SOURCE_ROOT)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTROV_SOURCE_ROOT}/scripts/wine-run;${CMAKE_BINARY_DIR}/wine-prefix)
