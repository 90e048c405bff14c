// main.cpp: cedevice, the emulated handheld.
#include "device/cli.h"

int main(int argc, char** argv) { return dev::runCedevice(argc, argv); }
