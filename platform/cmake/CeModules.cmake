# CeModules.cmake: building device programs and DLLs, for this project and
# (installed with the SDK, through find_package(CeDevice)) for any other.
#
#   ce_add_dll(NAME DEF file.def OUTPUT File.dll RC file.rc SOURCES ... [DEST dir])
#     a device DLL (a host shared object named like the device file), its
#     export table from the .def file, and an import library NAME_imports
#     whose stubs bind by ordinal when a program starts.
#   ce_add_program(NAME OUTPUT File.exe [RC file.rc] [IMPORTS lib_imports...]
#                  SOURCES ... [DEST dir])
#     a device program (a host executable started by the device).
#
# DEST is a folder below the build tree (default image/Windows); tests use
# testimage/. In this project whatever lands in image/ is part of the target
# device_image: the device, cectl, the runtime and every program and DLL a
# new device's ROM holds (what scripts/run-device builds).
#
# What the functions build on, set by whoever includes this file (the
# project's platform/ or the installed CeDeviceConfig.cmake):
#   CE_PLATFORM_INCLUDE    the Win32 headers
#   CE_MODULE_ABI_INCLUDE  module_abi.h, which a DLL's export table includes
#   CeDevice::runtime, CeDevice::crt_program, CeDevice::crt_dll  (targets)

set(CE_MODULES_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(CE_WINDRES NAMES x86_64-w64-mingw32-windres windres REQUIRED)

# A module built into this project's device image becomes part of device_image.
function(ce_image_module NAME DEST)
  if(TARGET device_image AND DEST MATCHES "^image/")
    add_dependencies(device_image ${NAME})
  endif()
endfunction()
file(GLOB CE_PLATFORM_HEADERS CONFIGURE_DEPENDS ${CE_PLATFORM_INCLUDE}/*.h ${CE_PLATFORM_INCLUDE}/*.rh)

# Compile an .rc file with windres into RES (a build-time output).
function(ce_compile_rc RC RES)
  get_filename_component(rc_abs ${RC} ABSOLUTE)
  get_filename_component(rc_dir ${rc_abs} DIRECTORY)
  file(GLOB rc_inputs ${rc_dir}/*)
  add_custom_command(OUTPUT ${RES}
    COMMAND ${CE_WINDRES} --preprocessor=cpp --preprocessor-arg=-E
            --preprocessor-arg=-xc-header --preprocessor-arg=-DRC_INVOKED
            -I ${CE_PLATFORM_INCLUDE} -I ${rc_dir} -O res ${rc_abs} ${RES}
    DEPENDS ${rc_inputs} ${CE_PLATFORM_HEADERS}
    WORKING_DIRECTORY ${rc_dir}
    COMMENT "windres ${RC}")
endfunction()

# Compile an .rc file into a C array initializer (the bytes of the .res,
# "0x00, 0x01, ...") written to INC at build time, for tests that read a
# .res as data.
function(ce_rc_bytes RC INC)
  get_filename_component(stem ${INC} NAME_WE)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${stem}.res)
  ce_compile_rc(${RC} ${res})
  add_custom_command(OUTPUT ${INC}
    COMMAND ${CMAKE_COMMAND} -DIN=${res} -DOUT=${INC} -P ${CE_MODULES_DIR}/bytes_to_inc.cmake
    DEPENDS ${res} ${CE_MODULES_DIR}/bytes_to_inc.cmake
    COMMENT "bytes of ${RC}")
endfunction()

# Compile an .rc file with windres into a .res and embed it in TARGET.
function(ce_embed_resources TARGET RC)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}.res)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_res.S)
  ce_compile_rc(${RC} ${res})
  file(WRITE ${asm}
"    .section .rodata.ce_res,\"a\",@progbits
    .balign 16
    .globl ce_res_data
    .hidden ce_res_data
ce_res_data:
    .incbin \"${res}\"
.Lce_res_end:
    .balign 8
    .globl ce_res_size
    .hidden ce_res_size
ce_res_size:
    .quad .Lce_res_end - ce_res_data
    .section .note.GNU-stack,\"\",@progbits
")
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${res} LANGUAGE ASM)
  target_sources(${TARGET} PRIVATE ${asm} ${res})
endfunction()

# Read a .def file: fills <prefix>_NAMES, <prefix>_ORDINALS, <prefix>_NONAME.
function(ce_read_def DEF prefix)
  file(STRINGS ${DEF} lines)
  set(in_exports OFF)
  set(names) 
  set(ords)
  set(noname)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ";.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^EXPORTS")
      set(in_exports ON)
      continue()
    endif()
    if(in_exports AND line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]*@[ \t]*([0-9]+)(.*)$")
      list(APPEND names ${CMAKE_MATCH_1})
      list(APPEND ords ${CMAKE_MATCH_2})
      if(CMAKE_MATCH_3 MATCHES "NONAME")
        list(APPEND noname 1)
      else()
        list(APPEND noname 0)
      endif()
    endif()
  endforeach()
  set(${prefix}_NAMES ${names} PARENT_SCOPE)
  set(${prefix}_ORDINALS ${ords} PARENT_SCOPE)
  set(${prefix}_NONAME ${noname} PARENT_SCOPE)
endfunction()

function(ce_export_table TARGET DEF)
  ce_read_def(${DEF} def)
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_exports.cpp)
  set(decls "")
  set(rows "")
  list(LENGTH def_NAMES n)
  if(n GREATER 0)
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
      list(GET def_NAMES ${i} name)
      list(GET def_ORDINALS ${i} ord)
      list(GET def_NONAME ${i} nn)
      string(APPEND decls "extern \"C\" void ${name}();\n")
      if(nn)
        string(APPEND rows "    {${ord}, nullptr, reinterpret_cast<void*>(&${name})},\n")
      else()
        string(APPEND rows "    {${ord}, \"${name}\", reinterpret_cast<void*>(&${name})},\n")
      endif()
    endforeach()
  endif()
  file(WRITE ${src}.tmp "// Generated from ${DEF}: the export table by ordinal.
#include \"module_abi.h\"
${decls}
extern \"C\" __attribute__((visibility(\"hidden\"))) const CeExportEntry ce_export_table[] = {
${rows}};
extern \"C\" __attribute__((visibility(\"hidden\"))) const size_t ce_export_count = ${n};
")
  configure_file(${src}.tmp ${src} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DEF})
  target_sources(${TARGET} PRIVATE ${src})
endfunction()

# The import library: one stub object per export, so that a program's
# import table lists only what it calls, as a linker does with an import
# library on the device.
function(ce_import_library LIB DLLNAME DEF)
  ce_read_def(${DEF} def)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${LIB})
  file(MAKE_DIRECTORY ${dir})
  set(files)
  list(LENGTH def_NAMES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE ${last})
    list(GET def_NAMES ${i} name)
    list(GET def_ORDINALS ${i} ord)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
      set(jump "    adrp x16, .Lslot\n    ldr x16, [x16, :lo12:.Lslot]\n    br x16\n")
    else()
      set(jump "    jmp *.Lslot(%rip)\n")
    endif()
    file(WRITE ${dir}/${name}.S.tmp
"    .section .text.ce_imp.${name},\"ax\",@progbits
    .globl ${name}
    .type ${name},@function
${name}:
${jump}    .size ${name},.-${name}
    .section .data.ce_iat.${name},\"aw\",@progbits
    .balign 8
.Lslot:
    .quad 0
    .section .rodata.ce_impstr.${name},\"a\",@progbits
.Ldll:
    .asciz \"${DLLNAME}\"
.Lname:
    .asciz \"${name}\"
    .section ce_imports,\"aw\",@progbits
    .balign 8
    .quad .Ldll
    .quad ${ord}
    .quad .Lslot
    .quad .Lname
    .section .note.GNU-stack,\"\",@progbits
")
    configure_file(${dir}/${name}.S.tmp ${dir}/${name}.S COPYONLY)
    set_source_files_properties(${dir}/${name}.S PROPERTIES LANGUAGE ASM)
    list(APPEND files ${dir}/${name}.S)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DEF})
  add_library(${LIB} STATIC ${files})
  set_target_properties(${LIB} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Device modules carry no RUNPATH: the device gives its programs the
# runtime's folder (LD_LIBRARY_PATH), wherever the build or the SDK is.
function(ce_device_target_common TARGET)
  target_include_directories(${TARGET} PRIVATE ${CE_PLATFORM_INCLUDE} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${TARGET} PRIVATE CeDevice::runtime)
  set_target_properties(${TARGET} PROPERTIES SKIP_BUILD_RPATH ON INSTALL_RPATH "")
endfunction()

function(ce_add_dll NAME)
  cmake_parse_arguments(A "" "DEF;OUTPUT;RC;DEST" "SOURCES" ${ARGN})
  if(NOT A_DEST)
    set(A_DEST image/Windows)
  endif()
  add_library(${NAME} SHARED ${A_SOURCES})
  target_link_libraries(${NAME} PRIVATE CeDevice::crt_dll)
  ce_device_target_common(${NAME})
  # The descriptor is what the runtime looks up; nothing else refers to it.
  target_link_options(${NAME} PRIVATE "LINKER:--undefined=ce_dll_descriptor" "LINKER:--no-undefined")
  get_filename_component(def_abs ${A_DEF} ABSOLUTE)
  ce_export_table(${NAME} ${def_abs})
  target_include_directories(${NAME} PRIVATE ${CE_MODULE_ABI_INCLUDE})
  if(A_RC)
    ce_embed_resources(${NAME} ${A_RC})
  endif()
  get_filename_component(stem ${A_OUTPUT} NAME_WE)
  get_filename_component(ext ${A_OUTPUT} LAST_EXT)
  set_target_properties(${NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${ext}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${A_DEST}
    CXX_VISIBILITY_PRESET hidden)
  target_compile_options(${NAME} PRIVATE -fno-exceptions)
  ce_import_library(${NAME}_imports ${A_OUTPUT} ${def_abs})
  ce_image_module(${NAME} ${A_DEST})
endfunction()

function(ce_add_program NAME)
  cmake_parse_arguments(A "" "OUTPUT;RC;DEST" "SOURCES;IMPORTS" ${ARGN})
  if(NOT A_DEST)
    set(A_DEST image/Windows)
  endif()
  add_executable(${NAME} ${A_SOURCES})
  # The start-up object first: it calls into the runtime.
  target_link_libraries(${NAME} PRIVATE CeDevice::crt_program ${A_IMPORTS})
  ce_device_target_common(${NAME})
  if(A_RC)
    ce_embed_resources(${NAME} ${A_RC})
  endif()
  get_filename_component(stem ${A_OUTPUT} NAME_WE)
  get_filename_component(ext ${A_OUTPUT} LAST_EXT)
  set_target_properties(${NAME} PROPERTIES OUTPUT_NAME ${stem} SUFFIX ${ext}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${A_DEST})
  ce_image_module(${NAME} ${A_DEST})
  # With the installed SDK: NAME_run puts the program into \Program Files
  # of the running device (CEDEVICE_STATE, ~/.cedevice by default) and
  # starts it there.
  if(CECTL_EXECUTABLE)
    set(state "$ENV{HOME}/.cedevice")
    if(CEDEVICE_STATE)
      set(state ${CEDEVICE_STATE})
    endif()
    add_custom_target(${NAME}_run
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${NAME}> "${state}/root/Program Files/${A_OUTPUT}"
      COMMAND ${CECTL_EXECUTABLE} --state ${state} launch "\\Program Files\\${A_OUTPUT}"
      DEPENDS ${NAME} VERBATIM
      COMMENT "${A_OUTPUT} on the device in ${state}")
  endif()
endfunction()
