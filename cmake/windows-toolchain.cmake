# Cross-compiling for 64-bit Windows with mingw-w64, against the dependencies that
# scripts/setup-windows builds. Windows programs run under wine through scripts/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR /usr/bin/x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

# The scripts' own default (or the environment's TV_WINDOWS_DEPS or TV_WINDOWS_CACHE).
if(NOT TV_WINDOWS_DEPS)
  execute_process(
    COMMAND bash -c ". '${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/windows.sh' && printf %s \"$TV_WINDOWS_DEPS\""
    OUTPUT_VARIABLE TV_WINDOWS_DEPS COMMAND_ERROR_IS_FATAL ANY)
endif()
file(REAL_PATH "${TV_WINDOWS_DEPS}" TV_WINDOWS_DEPS)
set(TV_WINDOWS_DEPS "${TV_WINDOWS_DEPS}" CACHE PATH "Windows dependencies from scripts/setup-windows")
# try_compile projects see the cache variable through this.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TV_WINDOWS_DEPS)

foreach(lib libsodium libarchive qtbase openssl)
  file(REAL_PATH "${TV_WINDOWS_DEPS}/${lib}" dir)
  list(APPEND CMAKE_FIND_ROOT_PATH "${dir}")
endforeach()
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's tools (moc, rcc, uic) come from the host's Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
