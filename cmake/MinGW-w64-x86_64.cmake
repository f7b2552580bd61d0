# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix threads
# variant, which std::thread and GoogleTest need). Programs are linked
# statically, so that orventila.exe runs with no DLL beside it; the tests run
# under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
find_program(ORVENTILA_WINE NAMES wine wine64)
if(ORVENTILA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVENTILA_WINE})
endif()
# GCC 12 warns wrongly about overlapping copies inside std::string's
# operator+ when it inlines it (GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
