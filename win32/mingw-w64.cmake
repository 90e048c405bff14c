# What both mingw-w64 toolchains share: the compilers, the resource compiler
# and the target's own headers and libraries, never the host's.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${KORVO_MINGW_TRIPLET})
set(CMAKE_C_COMPILER ${KORVO_MINGW_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVO_MINGW_TRIPLET}-g++)
set(CMAKE_RC_COMPILER ${KORVO_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
