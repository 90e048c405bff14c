# Toolchain: Windows x86 (PE32) programs with Debian's mingw-w64.
set(KORVO_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
