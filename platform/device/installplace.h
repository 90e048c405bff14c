// installplace.h: where the device's own files are, found from the folder
// cedevice runs from, so that a build tree and an installed SDK (any
// prefix) work alike: bin/cedevice beside lib/libceruntime.so and the
// image (image/ in a build tree, share/cedevice/image under a prefix).
#pragma once
#include <string>

namespace dev {

// The folder holding libceruntime.so, given to programs as their
// LD_LIBRARY_PATH: device programs carry no path to the runtime themselves.
std::string runtimeDir();
// The device image a new device's ROM files come from.
std::string defaultImageDir();

}  // namespace dev
