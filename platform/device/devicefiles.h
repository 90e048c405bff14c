// devicefiles.h: the device's files as the automation interface puts them
// in and takes them out (push, pull, ls, rm). Every path comes from outside:
// it is held to ce::devicePathFault and mapped by ce::mapDevicePath, so that
// nothing outside the root is reached (no "..", no symbolic link on the way
// or at the end, no drive or device name), and a file's size to
// kMaxFileBytes (apiroutes.h). The calls touch only the host's file system, so they run on
// the web's threads, not the device's loop.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "common/apiroutes.h"
#include "device/answers.h"

namespace dev {

using ce::api::kMaxFileBytes;

// The host path of a device path inside `root`, or why it is refused.
Answer<std::string> hostPathFromOutside(const std::string& root, std::u16string_view path);

// A folder's entries.
Answer<FolderListing> listFolder(const std::string& root, std::u16string_view path);
// A file's bytes.
Answer<std::string> readDeviceFile(const std::string& root, std::u16string_view path);
// Writes a file whole (replacing one that is there, never a folder), into a
// folder that exists: the bytes go to a new file that then takes the name,
// so a program running from the old file keeps it and nobody reads half.
Answer<FileStored> writeDeviceFile(const std::string& root, std::u16string_view path, std::string_view bytes);
// Removes a file or an empty folder (never the root).
Answer<Done> removeDeviceFile(const std::string& root, std::u16string_view path);

}  // namespace dev
