# CeDeviceSdk.cmake: the SDK a program author installs (cmake --install, or
# the Debian package CPack makes): the Win32 headers, the runtime, the
# start-up objects, Quillet's header and import library, cedevice and cectl
# with the device image, and the CMake package CeDevice, whose
# ce_add_program and ce_add_dll are this project's own (CeModules.cmake).
# Under the prefix:
#   bin/                      cedevice, cectl
#   lib/                      libceruntime.so (the device hands its folder
#                             to the programs it starts)
#   lib/cedevice/             the start-up objects, Quillet's import library
#   include/cedevice/         windows.h and the rest, Quillet.h
#   lib/cmake/CeDevice/       the package
#   share/cedevice/image/     the device's ROM files (\Windows)
#   share/cedevice/windows/   the Windows side: toolchain files, and per
#                             architecture the headers, Quillet.dll and its
#                             import library (where mingw-w64 built them)
set(CE_SDK_CMAKE_DIR lib/cmake/CeDevice)
set(CE_SDK_WINDOWS_DIR share/cedevice/windows)

set_target_properties(ceruntime PROPERTIES EXPORT_NAME runtime)
set_target_properties(ce_crt_program PROPERTIES EXPORT_NAME crt_program)
set_target_properties(ce_crt_dll PROPERTIES EXPORT_NAME crt_dll)
install(TARGETS cedevice cectl RUNTIME DESTINATION bin)
install(TARGETS ceruntime ce_crt_program ce_crt_dll Quillet_imports EXPORT CeDeviceTargets
  LIBRARY DESTINATION lib ARCHIVE DESTINATION lib/cedevice)
install(EXPORT CeDeviceTargets NAMESPACE CeDevice:: DESTINATION ${CE_SDK_CMAKE_DIR})

install(DIRECTORY ${CMAKE_SOURCE_DIR}/platform/include/ DESTINATION include/cedevice)
install(FILES ${CMAKE_SOURCE_DIR}/platform/runtime/module_abi.h ${CMAKE_SOURCE_DIR}/lib/include/Quillet.h
  DESTINATION include/cedevice)
install(DIRECTORY ${CMAKE_BINARY_DIR}/image/ DESTINATION share/cedevice/image USE_SOURCE_PERMISSIONS)

include(CMakePackageConfigHelpers)
configure_package_config_file(${CMAKE_SOURCE_DIR}/platform/cmake/CeDeviceConfig.cmake.in
  ${CMAKE_BINARY_DIR}/sdk/CeDeviceConfig.cmake INSTALL_DESTINATION ${CE_SDK_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/sdk/CeDeviceConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/sdk/CeDeviceConfig.cmake ${CMAKE_BINARY_DIR}/sdk/CeDeviceConfigVersion.cmake
  ${CMAKE_SOURCE_DIR}/platform/cmake/CeModules.cmake ${CMAKE_SOURCE_DIR}/platform/cmake/bytes_to_inc.cmake
  ${CMAKE_SOURCE_DIR}/win32/WinModules.cmake ${CMAKE_SOURCE_DIR}/win32/ordinal_def.cmake
  DESTINATION ${CE_SDK_CMAKE_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/win32/mingw-w64.cmake ${CMAKE_SOURCE_DIR}/win32/mingw-w64-x86_64.cmake
  ${CMAKE_SOURCE_DIR}/win32/mingw-w64-i686.cmake DESTINATION ${CE_SDK_WINDOWS_DIR})

# The Windows side of one architecture, from the mingw-w64 build in DIR
# (tests/wine makes it): what a program built with the SDK's toolchain file
# links, and Quillet.dll to run beside it.
function(ce_sdk_install_windows ARCH DIR)
  set(dest ${CE_SDK_WINDOWS_DIR}/${ARCH})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/win32/include/ DESTINATION ${dest}/include)
  install(FILES ${CMAKE_SOURCE_DIR}/lib/include/Quillet.h DESTINATION ${dest}/include)
  install(FILES ${DIR}/lib/libQuillet_imports.a ${DIR}/win32/libce_win32_compat.a
    DESTINATION ${dest}/lib)
  install(FILES ${DIR}/win32/CMakeFiles/ce_win32_winmain.dir/winmain.cpp.obj DESTINATION ${dest}/lib
    RENAME winmain.obj)
  install(FILES ${DIR}/image/Windows/Quillet.dll DESTINATION ${dest}/bin)
endfunction()

# The Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME cedevice-sdk)
set(CPACK_PACKAGE_VENDOR "Korvo")
set(CPACK_PACKAGE_CONTACT "Korvo developers <korvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Emulated Windows CE handheld and the SDK to write programs for it")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the runtime and the device load, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cmake, g++, binutils-mingw-w64-x86-64")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "g++-mingw-w64-x86-64, wine")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
include(CPack)
