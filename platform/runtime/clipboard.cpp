// clipboard.cpp: the clipboard functions. The clipboard itself is the
// device's, shared by every program; the data given to SetClipboardData
// is copied there, and GetClipboardData answers a moveable block of this
// program's holding a copy, valid until the same format is asked again or
// the clipboard is emptied here.
#include <algorithm>
#include <cstring>
#include <map>
#include "runtime.h"

namespace rt {
namespace {

// The blocks this program gave or was given, per format.
std::map<UINT, HGLOBAL> gHeld;

void forget(UINT format) {
    auto it = gHeld.find(format);
    if (it == gHeld.end()) return;
    GlobalFree(it->second);
    gHeld.erase(it);
}

void forgetAll() {
    for (auto& [format, mem] : gHeld) GlobalFree(mem);
    gHeld.clear();
}

// A Status call: TRUE, or FALSE with its error set.
BOOL succeeded(const std::optional<proto::Status>& st) {
    if (st && !st->error) return TRUE;
    setError(st ? st->error : ERROR_INVALID_HANDLE);
    return FALSE;
}

std::optional<proto::ClipboardInfoRep> info() { return call<proto::Op::ClipboardInfo>(proto::Empty{}); }

}  // namespace
}  // namespace rt

using namespace rt;

extern "C" {

BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
    return succeeded(call<proto::Op::ClipboardOpen>(proto::HwndReq{wire(hWndNewOwner)}));
}

BOOL WINAPI CloseClipboard(void) { return succeeded(call<proto::Op::ClipboardClose>(proto::Empty{})); }

BOOL WINAPI EmptyClipboard(void) {
    if (!succeeded(call<proto::Op::ClipboardEmpty>(proto::Empty{}))) return FALSE;
    forgetAll();
    return TRUE;
}

// The clipboard takes the block: it is the system's from now on.
HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
    if (!hMem) {
        setError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SIZE_T size = GlobalSize(hMem);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(hMem));
    if (!p) return nullptr;
    proto::ClipboardReq req;
    req.format = uFormat;
    req.data.assign(p, p + size);
    GlobalUnlock(hMem);
    if (!succeeded(call<proto::Op::ClipboardSet>(req))) return nullptr;
    if (gHeld.count(uFormat) && gHeld[uFormat] != hMem) forget(uFormat);
    gHeld[uFormat] = hMem;
    return hMem;
}

HANDLE WINAPI GetClipboardData(UINT uFormat) {
    proto::ClipboardReq req;
    req.format = uFormat;
    auto rep = call<proto::Op::ClipboardGet>(req);
    if (!rep || rep->error) {
        setError(rep ? rep->error : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!rep->present) return nullptr;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, rep->data.size());
    if (!mem) return nullptr;
    if (void* p = GlobalLock(mem)) {
        if (!rep->data.empty()) std::memcpy(p, rep->data.data(), rep->data.size());
        GlobalUnlock(mem);
    }
    forget(uFormat);
    gHeld[uFormat] = mem;
    return mem;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
    auto i = info();
    return i && std::find(i->formats.begin(), i->formats.end(), format) != i->formats.end();
}

int WINAPI CountClipboardFormats(void) {
    auto i = info();
    return i ? static_cast<int>(i->formats.size()) : 0;
}

// The format after `format` (0: the first); 0 after the last.
UINT WINAPI EnumClipboardFormats(UINT format) {
    auto i = info();
    if (!i) return 0;
    auto& f = i->formats;
    if (!format) return f.empty() ? 0 : f.front();
    auto it = std::find(f.begin(), f.end(), format);
    setError(NO_ERROR);
    return it == f.end() || it + 1 == f.end() ? 0 : *(it + 1);
}

HWND WINAPI GetClipboardOwner(void) {
    auto i = info();
    return i ? hwndOf(i->owner) : nullptr;
}

HWND WINAPI GetOpenClipboardWindow(void) {
    auto i = info();
    return i ? hwndOf(i->openWindow) : nullptr;
}

}  // extern "C"
