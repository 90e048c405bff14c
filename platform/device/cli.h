// cli.h: cedevice's command line, kept in the device's library so that it
// compiles with the device's other files; main() only calls it.
#pragma once

namespace dev {

// Parses the options, boots the device and serves it until it ends; the
// process's exit code.
int runCedevice(int argc, char** argv);

}  // namespace dev
