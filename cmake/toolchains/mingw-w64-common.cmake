# Cross-compiling for Windows with Debian's mingw-w64. The including file sets
# TILLVANE_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR first.
#
# The posix thread flavour of the compilers is used: it brings std::thread and
# std::mutex. Its runtime (libstdc++, libgcc, winpthreads) is linked statically,
# so the libraries and test programs need no DLL beyond those of Windows itself.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TILLVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TILLVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TILLVANE_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TILLVANE_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TILLVANE_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${TILLVANE_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TILLVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages come from the prefix of cross-built dependencies (CMAKE_PREFIX_PATH) too.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
