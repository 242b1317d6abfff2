# Cross-compiles the 64-bit Windows build with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# A missing cross compiler stops the configuration with the package to install.
find_program(MINGW_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
if(NOT MINGW_CXX_COMPILER)
  message(FATAL_ERROR "x86_64-w64-mingw32-g++-posix is missing: install the Debian package "
                      "g++-mingw-w64-x86-64-posix (scripts/setup installs every package the build needs).")
endif()
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Tests and tools run through Wine; scripts/wine-env sets the prefix and display.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
