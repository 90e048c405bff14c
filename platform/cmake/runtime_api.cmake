# runtime_api.cmake: the list of what the runtime gives device programs,
# made from the SDK's headers and the runtime's own exports so that it
# stays true: every function the headers declare, by header, marked with
# whether libceruntime.so exports it.
#   cmake -DHEADERS=dir -DLIB=libceruntime.so -DNM=nm -DOUT=file [-DCHECK=ON] -P runtime_api.cmake
# With CHECK the list is compared with OUT instead of written: a difference
# fails, naming the command that writes it anew.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -D --defined-only ${LIB} OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIB}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [TW] [A-Za-z_0-9]+" exported "${nm_out}")
list(TRANSFORM exported REPLACE "^[0-9a-f]+ [TW] " "")

file(GLOB headers RELATIVE ${HEADERS} ${HEADERS}/*.h)
list(SORT headers)
set(text "# What the runtime provides

Generated from the SDK's headers (platform/include) and the exports of
libceruntime.so by platform/cmake/runtime_api.cmake; the unit test
`sdk_runtime_api` fails when it is out of date (`cmake --build build
--target runtime_api` writes it anew). Each function a header declares is
listed under it; one that the runtime does not export (provided by a DLL
such as AYGSHELL.DLL, or not yet provided) is marked so. Besides these:
the messages, styles and constants of the same headers, `tchar.h`'s
generic-text names, `windowsx.h`'s message crackers and control macros, and
the `ListView_` and `TreeView_` macros of `commctrl.h`.
")
set(total 0)
set(provided 0)
foreach(h IN LISTS headers)
  file(READ ${HEADERS}/${h} body)
  string(REGEX MATCHALL "WINAPIV? [A-Za-z_][A-Za-z_0-9]*\\(" decls "${body}")
  list(TRANSFORM decls REPLACE "^WINAPIV? " "")
  list(TRANSFORM decls REPLACE "\\($" "")
  list(REMOVE_ITEM decls WinMain DllMain)
  list(REMOVE_DUPLICATES decls)
  list(SORT decls)
  if(NOT decls)
    continue()
  endif()
  string(APPEND text "\n## ${h}\n\n")
  foreach(f IN LISTS decls)
    math(EXPR total "${total} + 1")
    if(f IN_LIST exported)
      math(EXPR provided "${provided} + 1")
      string(APPEND text "- `${f}`\n")
    else()
      string(APPEND text "- `${f}` (not in the runtime)\n")
    endif()
  endforeach()
endforeach()
string(APPEND text "\n${provided} of the ${total} functions declared are in the runtime.\n")

if(CHECK)
  file(READ ${OUT} old)
  if(NOT old STREQUAL text)
    message(FATAL_ERROR "${OUT} is out of date: cmake --build <build> --target runtime_api writes it anew")
  endif()
else()
  file(WRITE ${OUT} "${text}")
endif()
