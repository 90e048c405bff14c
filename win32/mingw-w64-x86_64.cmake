# Toolchain: Windows x86-64 (PE32+) programs with Debian's mingw-w64.
set(KORVO_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
