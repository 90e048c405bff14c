// gdi.cpp: the probe's drawing commands: a canvas (a DIB section in a
// memory DC) that the commands draw into and read back a row at a time, a
// window DC's pixels, and the rules of GDI's objects.
#include <windows.h>
#include <cstdio>
#include "probe.h"

namespace probe {
namespace {

HDC gCanvasDc;
HBITMAP gCanvas;
HGDIOBJ gFirstBitmap;
int gWidth, gHeight;

COLORREF color(const std::string& hex) {
    unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);  // RRGGBB
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

std::string hex(COLORREF c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

int n(const Line& l, size_t i) { return static_cast<int>(num(l.arg(i))); }
RECT rectAt(const Line& l, size_t i) { return RECT{n(l, i), n(l, i + 1), n(l, i + 2), n(l, i + 3)}; }

void dropCanvas() {
    if (!gCanvasDc) return;
    DeleteObject(SelectObject(gCanvasDc, GetStockObject(WHITE_BRUSH)));
    DeleteObject(SelectObject(gCanvasDc, GetStockObject(BLACK_PEN)));
    SelectObject(gCanvasDc, gFirstBitmap);
    DeleteDC(gCanvasDc);
    DeleteObject(gCanvas);
    gCanvasDc = nullptr;
}

// canvas|W|H|BPP: a new white canvas.
void cmdCanvas(Line& l) {
    dropCanvas();
    gWidth = n(l, 1);
    gHeight = n(l, 2);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = gWidth;
    info.bmiHeader.biHeight = -gHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(l.arg(3).empty() ? 32 : n(l, 3));
    void* bits = nullptr;
    gCanvas = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    gCanvasDc = CreateCompatibleDC(nullptr);
    gFirstBitmap = SelectObject(gCanvasDc, gCanvas);
    RECT all{0, 0, gWidth, gHeight};
    FillRect(gCanvasDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    l.r += gCanvas && bits ? " ok" : " fail";
}

// rows: the canvas's colours, RRGGBB each, a row a word; read without the
// origin and the clip the commands set.
void cmdRows(Line& l) {
    int saved = SaveDC(gCanvasDc);
    SetViewportOrgEx(gCanvasDc, 0, 0, nullptr);
    SelectClipRgn(gCanvasDc, nullptr);
    for (int y = 0; y < gHeight; ++y) {
        l.r += ' ';
        for (int x = 0; x < gWidth; ++x) l.r += (x ? "," : "") + hex(GetPixel(gCanvasDc, x, y));
    }
    RestoreDC(gCanvasDc, saved);
}

void cmdFill(Line& l) {
    RECT r = rectAt(l, 1);
    HBRUSH b = CreateSolidBrush(color(l.arg(5)));
    l.r += " " + std::to_string(FillRect(gCanvasDc, &r, b));
    DeleteObject(b);
}

void cmdFrame(Line& l) {
    RECT r = rectAt(l, 1);
    HBRUSH b = CreateSolidBrush(color(l.arg(5)));
    l.r += " " + std::to_string(FrameRect(gCanvasDc, &r, b));
    DeleteObject(b);
}

void cmdInvert(Line& l) {
    RECT r = rectAt(l, 1);
    l.r += " " + std::to_string(InvertRect(gCanvasDc, &r));
}

void cmdFocus(Line& l) {
    RECT r = rectAt(l, 1);
    l.r += " " + std::to_string(DrawFocusRect(gCanvasDc, &r));
}

// edge|L|T|R|B|EDGE|FLAGS: DrawEdge and the rectangle it leaves.
void cmdEdge(Line& l) {
    RECT r = rectAt(l, 1);
    BOOL ok = DrawEdge(gCanvasDc, &r, static_cast<UINT>(num(l.arg(5))), static_cast<UINT>(num(l.arg(6))));
    l.r += " " + std::to_string(ok) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
           std::to_string(r.right) + " " + std::to_string(r.bottom);
}

void cmdPixel(Line& l) { l.r += " " + hex(SetPixel(gCanvasDc, n(l, 1), n(l, 2), color(l.arg(3)))); }

// brush|RRGGBB: the canvas's brush for PatBlt and the shapes.
void cmdBrush(Line& l) {
    DeleteObject(SelectObject(gCanvasDc, CreateSolidBrush(color(l.arg(1)))));
    l.r += " ok";
}

// pen|STYLE|WIDTH|RRGGBB
void cmdPen(Line& l) {
    DeleteObject(SelectObject(gCanvasDc, CreatePen(n(l, 1), n(l, 2), color(l.arg(3)))));
    l.r += " ok";
}

// patblt|X|Y|W|H|ROP (the 32-bit code, in hex)
void cmdPatBlt(Line& l) {
    DWORD rop = static_cast<DWORD>(std::strtoul(l.arg(5).c_str(), nullptr, 16));
    l.r += " " + std::to_string(PatBlt(gCanvasDc, n(l, 1), n(l, 2), n(l, 3), n(l, 4), rop));
}

void cmdClip(Line& l) { l.r += " " + std::to_string(IntersectClipRect(gCanvasDc, n(l, 1), n(l, 2), n(l, 3), n(l, 4))); }
void cmdExclude(Line& l) { l.r += " " + std::to_string(ExcludeClipRect(gCanvasDc, n(l, 1), n(l, 2), n(l, 3), n(l, 4))); }
void cmdOrigin(Line& l) { l.r += " " + std::to_string(SetViewportOrgEx(gCanvasDc, n(l, 1), n(l, 2), nullptr)); }
void cmdRop2(Line& l) { l.r += " " + std::to_string(SetROP2(gCanvasDc, n(l, 1))); }

// windc|RRGGBB: fills the probe's window through GetDC and reads a pixel
// back through another, and one outside the client area.
void cmdWinDc(Line& l) {
    HDC dc = GetDC(Main);
    RECT client;
    GetClientRect(Main, &client);
    RECT r{2, 2, 6, 6};
    HBRUSH b = CreateSolidBrush(color(l.arg(1)));
    auto say = [&](const std::string& s) { l.r += " " + s; };
    say(std::to_string(FillRect(dc, &r, b)));
    say(std::to_string(ReleaseDC(Main, dc)));
    DeleteObject(b);
    dc = GetDC(Main);
    say(hex(GetPixel(dc, 3, 3)));
    say(std::to_string(GetPixel(dc, client.right, 0) == CLR_INVALID));
    say(std::to_string(ReleaseDC(Main, dc)));
    say(std::to_string(ReleaseDC(Main, dc)));
    SetLastError(0);
    HDC bad = GetDC(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0)));
    say(std::to_string(bad == nullptr));
    say(std::to_string(GetLastError()));
}

// objects: the answers of GDI's object rules, a word each.
void cmdObjects(Line& l) {
    auto say = [&](long long v) { l.r += " " + std::to_string(v); };
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(4, 4, 1, 1, nullptr);
    HGDIOBJ first = SelectObject(a, bmp);
    say(first != nullptr);
    // A bitmap is in one DC at a time, and is not deleted while it is.
    say(SelectObject(b, bmp) == nullptr);
    say(DeleteObject(bmp));
    say(GetObjectType(bmp));
    SelectObject(a, first);
    say(SelectObject(b, bmp) != nullptr);
    SelectObject(b, first);
    say(DeleteObject(bmp));
    say(GetObjectType(bmp));
    say(DeleteObject(bmp));
    // A window DC's handle is not a memory DC's: no bitmap goes into it.
    HDC win = GetDC(Main);
    HBITMAP other = CreateBitmap(2, 2, 1, 1, nullptr);
    say(SelectObject(win, other) == nullptr);
    say(GetObjectType(win));
    say(GetObjectType(a));
    ReleaseDC(Main, win);
    DeleteObject(other);
    // SaveDC's levels, RestoreDC's by number and counted back.
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    say(SaveDC(a));
    SelectObject(a, red);
    say(SaveDC(a));
    say(DeleteObject(red));  // selected: stays
    say(RestoreDC(a, 1));
    say(GetCurrentObject(a, OBJ_PEN) == GetStockObject(BLACK_PEN));
    say(RestoreDC(a, -1));  // nothing saved any more
    say(DeleteObject(red));
    // Regions and the calls that refuse a handle of the wrong kind.
    HRGN r = CreateRectRgn(0, 0, 2, 2);
    say(CombineRgn(r, r, reinterpret_cast<HRGN>(red), RGN_OR));
    say(SelectObject(a, reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x12345))) == nullptr);
    say(reinterpret_cast<intptr_t>(SelectObject(a, r)));
    say(DeleteObject(r));
    say(DeleteDC(a));
    say(DeleteDC(a));
    say(DeleteDC(b));
}

const Command kCommands[] = {
    {"canvas", cmdCanvas, "canvas|W|H|BPP: a new white canvas (a DIB section in a memory DC)"},
    {"rows", cmdRows, "rows: the canvas's pixels, RRGGBB, a row a word"},
    {"fill", cmdFill, "fill|L|T|R|B|RRGGBB: FillRect's answer"},
    {"frame", cmdFrame, "frame|L|T|R|B|RRGGBB: FrameRect's answer"},
    {"invert", cmdInvert, "invert|L|T|R|B: InvertRect's answer"},
    {"focus", cmdFocus, "focus|L|T|R|B: DrawFocusRect's answer"},
    {"edge", cmdEdge, "edge|L|T|R|B|EDGE|FLAGS: DrawEdge's answer and the rectangle it leaves"},
    {"pixel", cmdPixel, "pixel|X|Y|RRGGBB: SetPixel's answer"},
    {"brush", cmdBrush, "brush|RRGGBB: a solid brush for the canvas"},
    {"pen", cmdPen, "pen|STYLE|WIDTH|RRGGBB: a pen for the canvas"},
    {"patblt", cmdPatBlt, "patblt|X|Y|W|H|ROP: PatBlt's answer"},
    {"clip", cmdClip, "clip|L|T|R|B: IntersectClipRect's answer"},
    {"exclude", cmdExclude, "exclude|L|T|R|B: ExcludeClipRect's answer"},
    {"origin", cmdOrigin, "origin|X|Y: SetViewportOrgEx's answer"},
    {"rop2", cmdRop2, "rop2|MODE: SetROP2's answer"},
    {"windc", cmdWinDc, "windc|RRGGBB: a fill through GetDC read back, and a bad window's GetDC"},
    {"objects", cmdObjects, "objects: the answers of the object rules"},
};

}  // namespace

std::span<const Command> gdiCommands() { return kCommands; }

}  // namespace probe
