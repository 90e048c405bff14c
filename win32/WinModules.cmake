# WinModules.cmake: Korvo for Windows. The same ce_add_program and ce_add_dll
# as the device's build (platform/cmake/CeModules.cmake), building real
# Windows programs and DLLs with mingw-w64 against its own Windows headers;
# the compatibility layer in win32/ supplies what only Windows CE has.
#
#   ce_add_dll(NAME DEF file.def OUTPUT File.dll RC file.rc SOURCES ... [DEST dir])
#     a DLL whose export table (names and ordinals) comes from the .def file,
#     and an import library NAME_imports that binds its exports by ordinal.
#   ce_add_program(NAME OUTPUT File.exe [RC file.rc] [IMPORTS lib_imports...]
#                  SOURCES ... [DEST dir])
#     a Windows GUI program whose entry point is the Windows CE WinMain.
#
# The files land as on the device: DEST below the build folder (default
# image/Windows). They link the compiler's runtime statically, so they need
# nothing beyond Windows' own DLLs. An imported library whose CE_DLL_FILE
# names its DLL (the installed SDK's Quillet) has the DLL copied beside
# the program.
#
# In this tree the compatibility layer comes from win32/; the installed
# CeDeviceConfig.cmake sets CE_WIN32_INCLUDE, CE_WIN32_WINMAIN and
# CE_WIN32_MODULES_DIR and imports CeDevice::win32_compat.

enable_language(RC)
if(NOT CE_WIN32_INCLUDE)
  set(CE_WIN32_INCLUDE ${CMAKE_SOURCE_DIR}/win32/include)
  set(CE_WIN32_WINMAIN $<TARGET_OBJECTS:ce_win32_winmain>)
  set(CE_WIN32_MODULES_DIR ${CMAKE_SOURCE_DIR}/win32)
endif()
find_program(CE_DLLTOOL ${KORVO_MINGW_TRIPLET}-dlltool REQUIRED)
find_program(CE_NM ${KORVO_MINGW_TRIPLET}-nm REQUIRED)

function(ce_win32_target_common TARGET RC)
  target_include_directories(${TARGET} BEFORE PRIVATE ${CE_WIN32_INCLUDE})
  target_include_directories(${TARGET} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${TARGET} PRIVATE UNICODE _UNICODE)
  target_link_options(${TARGET} PRIVATE -municode -static-libgcc -static-libstdc++)
  target_link_libraries(${TARGET} PRIVATE CeDevice::win32_compat comctl32 comdlg32 shell32 gdi32 msimg32 advapi32)
  if(RC)
    get_filename_component(rc_abs ${RC} ABSOLUTE)
    get_filename_component(rc_dir ${rc_abs} DIRECTORY)
    target_sources(${TARGET} PRIVATE ${rc_abs})
    # windres looks for the files that the script names (icons) in its
    # include folders.
    target_include_directories(${TARGET} PRIVATE ${rc_dir})
  endif()
endfunction()

function(ce_add_dll NAME)
  cmake_parse_arguments(A "" "DEF;OUTPUT;RC;DEST" "SOURCES" ${ARGN})
  if(NOT A_DEST)
    set(A_DEST image/Windows)
  endif()
  get_filename_component(def_abs ${A_DEF} ABSOLUTE)
  add_library(${NAME} SHARED ${A_SOURCES} ${def_abs})
  ce_win32_target_common(${NAME} "${A_RC}")
  # On x86 the exports are stdcall functions: the table names them as the
  # .def does, without their @n suffix.
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    target_link_options(${NAME} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
  get_filename_component(stem ${A_OUTPUT} NAME_WE)
  get_filename_component(ext ${A_OUTPUT} LAST_EXT)
  set_target_properties(${NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${ext}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${A_DEST})

  # The import library binds by ordinal alone: its definitions are the
  # .def's exports marked NONAME (win32/ordinal_def.cmake), made after the
  # DLL's objects, whose symbols name the exports on x86.
  set(ord_def ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_ordinals.def)
  set(implib ${CMAKE_CURRENT_BINARY_DIR}/lib${NAME}_imports.a)
  add_custom_command(OUTPUT ${implib}
    COMMAND ${CMAKE_COMMAND} -DDEF=${def_abs} -DOUT=${ord_def} -DNM=${CE_NM}
            -P ${CE_WIN32_MODULES_DIR}/ordinal_def.cmake "$<TARGET_OBJECTS:${NAME}>"
    COMMAND ${CE_DLLTOOL} -d ${ord_def} -D ${A_OUTPUT} -l ${implib}
    DEPENDS ${NAME} ${def_abs} ${CE_WIN32_MODULES_DIR}/ordinal_def.cmake
    COMMAND_EXPAND_LISTS
    COMMENT "ordinal import library of ${A_OUTPUT}")
  add_custom_target(${NAME}_implib DEPENDS ${implib})
  add_library(${NAME}_imports INTERFACE)
  target_link_libraries(${NAME}_imports INTERFACE ${implib})
  add_dependencies(${NAME}_imports ${NAME}_implib ${NAME})
endfunction()

function(ce_add_program NAME)
  cmake_parse_arguments(A "" "OUTPUT;RC;DEST" "SOURCES;IMPORTS" ${ARGN})
  if(NOT A_DEST)
    set(A_DEST image/Windows)
  endif()
  add_executable(${NAME} WIN32 ${A_SOURCES} ${CE_WIN32_WINMAIN})
  ce_win32_target_common(${NAME} "${A_RC}")
  target_link_libraries(${NAME} PRIVATE ${A_IMPORTS})
  get_filename_component(stem ${A_OUTPUT} NAME_WE)
  get_filename_component(ext ${A_OUTPUT} LAST_EXT)
  set_target_properties(${NAME} PROPERTIES OUTPUT_NAME ${stem} SUFFIX ${ext}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${A_DEST})
  foreach(lib IN LISTS A_IMPORTS)
    if(TARGET ${lib})
      get_target_property(dll ${lib} CE_DLL_FILE)
      if(dll)
        add_custom_command(TARGET ${NAME} POST_BUILD
          COMMAND ${CMAKE_COMMAND} -E copy_if_different ${dll} $<TARGET_FILE_DIR:${NAME}>)
      endif()
    endif()
  endforeach()
endfunction()
