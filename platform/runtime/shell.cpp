// shell.cpp: the notification area. The icon's picture travels to the
// device with the request, so the screen can show it after this process has
// destroyed its handle.
#include <algorithm>
#include "runtime.h"
#include <shellapi.h>

using namespace rt;

extern "C" BOOL WINAPI Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATAW d) {
    if (!d || dwMessage > NIM_DELETE) {
        setError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    proto::NotifyIconReq req;
    req.message = dwMessage;
    req.hwnd = wire(d->hWnd);
    req.id = d->uID;
    // A delete names the icon alone: its other fields may be unset.
    if (dwMessage != NIM_DELETE) {
        req.flags = d->uFlags;
        req.callbackMessage = d->uCallbackMessage;
    }
    if (dwMessage != NIM_DELETE && (d->uFlags & NIF_TIP)) {
        size_t n = 0;
        while (n < 64 && d->szTip[n]) ++n;  // never past the field
        req.tip.assign(d->szTip, d->szTip + n);
    }
    if (dwMessage != NIM_DELETE && (d->uFlags & NIF_ICON)) {
        if (Icon* icon = iconOf(d->hIcon)) {
            if (const ce::IconImage* img = iconImageForSize(*icon, 16)) {
                if (img->width == 16) {
                    req.iconWidth = 16;
                    req.iconHeight = 16;
                    req.iconRgba = img->rgba;
                } else {
                    // Scale to the notification area's 16x16 by sampling.
                    req.iconWidth = 16;
                    req.iconHeight = 16;
                    req.iconRgba.resize(16 * 16 * 4);
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 16; ++x) {
                            int sx = x * img->width / 16, sy = y * img->height / 16;
                            std::copy_n(&img->rgba[size_t(sy * img->width + sx) * 4], 4,
                                        &req.iconRgba[size_t(y * 16 + x) * 4]);
                        }
                }
            }
        }
    }
    auto st = call<proto::Op::NotifyIcon>(req);
    if (!st || st->error) {
        setError(st && st->error ? st->error : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) BOOL CeShellSipInfo(BOOL set, DWORD* flags, RECT* visibleDesktop,
                                                                      RECT* sipRect) {
    if (!flags) return FALSE;
    auto reply = call<proto::Op::SipInfo>({set != FALSE, *flags});
    if (!reply) return FALSE;
    const proto::SipRep& rep = *reply;
    *flags = rep.flags;
    auto copy = [](const proto::Rect& r, RECT* out) {
        if (!out) return;
        out->left = r.left;
        out->top = r.top;
        out->right = r.right;
        out->bottom = r.bottom;
    };
    copy(rep.visibleDesktop, visibleDesktop);
    copy(rep.sipRect, sipRect);
    return TRUE;
}
