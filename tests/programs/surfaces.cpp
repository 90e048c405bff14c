// surfaces.cpp: the probe's surface commands: windows that paint through a DC,
// and surfaces forged on the probe's own connection.
#include <windows.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstring>
#include "probe.h"
#include "protocol/frame.h"

namespace probe {
namespace {

void cmdPaintWindow(Line& l) {
    // A visible popup window of this size at the screen's top left.
    HWND h = CreateWindowExW(0, u"ProbeWindow", u"paint", WS_VISIBLE | WS_POPUP, 0, 0, static_cast<int>(num(l.arg(1))),
                             static_cast<int>(num(l.arg(2))), nullptr, nullptr, Instance, nullptr);
    l.r += " " + hex(h);
}

void cmdResize(Line& l) {
    l.r += " " + std::to_string(SetWindowPos(window(l.arg(1)), nullptr, 0, 0, static_cast<int>(num(l.arg(2))),
                                             static_cast<int>(num(l.arg(3))), SWP_NOMOVE | SWP_NOZORDER));
}

void cmdFill(Line& l) {
    // GetDC, FillRect of L T R B with a solid brush of 0xRRGGBB, ReleaseDC.
    HWND h = window(l.arg(1));
    RECT r{static_cast<LONG>(num(l.arg(2))), static_cast<LONG>(num(l.arg(3))), static_cast<LONG>(num(l.arg(4))),
           static_cast<LONG>(num(l.arg(5)))};
    long long rgb = num(l.arg(6));
    SetLastError(0);
    HDC dc = GetDC(h);
    if (!dc) {
        l.r += " 0 " + std::to_string(GetLastError());
        return;
    }
    HBRUSH b = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    int filled = FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(h, dc);
    l.r += " " + std::to_string(filled != 0);
}

// The probe's connection to the device: its one Unix-domain socket.
int deviceSocket() {
    for (int fd = 3; fd < 256; ++fd) {
        char link[64], target[64] = {};
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        if (readlink(link, target, sizeof target - 1) > 0 && std::strncmp(target, "socket:", 7) == 0) return fd;
    }
    return -1;
}

void cmdForgeSurface(Line& l) {
    // An AttachSurface of HWND at W x H written straight into the connection,
    // with KIND beside it: "none" (no descriptor), "pipe", "unsealed" (a
    // memfd anyone may shrink), "small" (a sealed memfd of half the size) or
    // "sound" (a sealed memfd of the size). Its reply, which nothing waits
    // for, is passed over by the runtime.
    uint32_t hwnd = static_cast<uint32_t>(num(l.arg(1)));
    uint32_t w = static_cast<uint32_t>(num(l.arg(3))), h = static_cast<uint32_t>(num(l.arg(4)));
    std::string kind = l.arg(2);
    proto::SurfaceReq req{hwnd, w, h, w * 4};
    size_t bytes = size_t(w) * 4 * h;
    int fd = -1, other = -1;
    if (kind == "pipe") {
        int p[2];
        if (pipe(p) == 0) {
            fd = p[0];
            other = p[1];
        }
    } else if (kind != "none") {
        fd = memfd_create("forged", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (ftruncate(fd, static_cast<off_t>(kind == "small" ? bytes / 2 : bytes)) != 0) l.r += " truncate-failed";
        if (kind != "unsealed") fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW);
    }
    int sock = deviceSocket();
    bool sent = fd >= 0 ? proto::writeFrameWithFd(sock, proto::Op::AttachSurface, 0, proto::encode(req), fd)
                        : proto::writeFrame(sock, proto::Op::AttachSurface, 0, proto::encode(req));
    if (fd >= 0) close(fd);
    if (other >= 0) close(other);
    l.r += sent ? " 1" : " 0";
}

const Command kCommands[] = {
    {"paintwindow", cmdPaintWindow, "paintwindow|W|H: a visible popup window of that size at (0, 0)"},
    {"resize", cmdResize, "resize|HWND|W|H: SetWindowPos without a move"},
    {"dcfill", cmdFill, "dcfill|HWND|L|T|R|B|0xRRGGBB: FillRect through GetDC and ReleaseDC; 0 and the error when no DC"},
    {"forgesurface", cmdForgeSurface,
     "forgesurface|HWND|none|pipe|unsealed|small|sound|W|H: an AttachSurface written into the connection"},
};

}  // namespace

std::span<const Command> surfacesCommands() { return kCommands; }

}  // namespace probe
