// paths.h: device paths and their place in the host's file system.
//
// A device path uses '\' or '/' as separators, has no drive letter and is
// always taken from the device's root folder, a folder on the host. Names
// are case-insensitive and case-preserving, as on the device.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "common/casefold.h"

namespace ce {

// The path's names, without empty and "." parts; ".." removes the name
// before it and never climbs above the root.
std::vector<std::u16string> splitDevicePath(std::u16string_view path);

// The longest device path the interface takes (MAX_PATH less its
// terminator) and the longest name in it, in UTF-16 units.
constexpr size_t kMaxDevicePath = 259;
constexpr size_t kMaxDeviceName = 255;

// Why a device path given from outside (the automation interface) is
// refused, or nothing when it may be used: an empty path, a ".." (it would
// climb), a drive or device ("C:", "COM1:") or any other ':' , a device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension), a
// character no file name may hold (control characters and < > " | ? *), a
// name over kMaxDeviceName or a path over kMaxDevicePath. What mapDevicePath
// refuses besides (a symbolic link on the way) is its own to say.
std::optional<std::string> devicePathFault(std::u16string_view path);

// The host path (UTF-8) for a device path, inside hostRoot. Every name that
// exists is matched against its folder's entries without regard to case (an
// exact match wins); names that do not exist yet are used as given, so that
// new files can be created. Null when hostRoot is empty, when a name holds a
// '\0' or a lone surrogate (which has no UTF-8 form, so two such names would
// meet in one host file), or when an existing name is a symbolic link: nothing
// outside the root can be reached.
std::optional<std::string> mapDevicePath(const std::string& hostRoot, std::u16string_view devicePath);

// Case-insensitive match with '*' (any run) and '?' (one character). As on
// Win32, a pattern ending in ".*" also matches names without an extension
// ("*.*" matches every name) and a pattern ending in "." matches only names
// without an extension ("*.").
bool wildcardMatch(std::u16string_view pattern, std::u16string_view name);

// The device path of a host path inside hostRoot, with backslashes; "\" for
// the root itself, empty when hostPath is not inside hostRoot.
std::u16string devicePathOfHost(const std::string& hostRoot, const std::string& hostPath);

}  // namespace ce
