// probe.h: what the conformance probes share. Each probe is a small Win32
// program, built for the device and for Windows; it writes what it observes
// to \<name>.txt (UTF-8, one line a fact) and exits. The transcript names
// windows and messages, never handles or times, so that two systems that
// behave alike write the same lines. The lines are formatted here, not by
// the system under test: Put understands %s (a narrow string), %S (a wide
// string), %d, %u, %x, %w (a window, by the name given to it) and %m (a
// message, by its name).
#ifndef CONFORMANCE_PROBE_H
#define CONFORMANCE_PROBE_H
#include <windows.h>
#include <commctrl.h>
#include <stdarg.h>
#include "common/msgnames.h"

static HANDLE gTranscript = INVALID_HANDLE_VALUE;

struct NamedWindow {
    HWND hwnd;
    const char* name;
};
static NamedWindow gNames[64];
static int gNameCount;

static inline void NameWindow(HWND hwnd, const char* name) {
    for (int i = 0; i < gNameCount; i++) {
        if (gNames[i].hwnd == hwnd) {
            gNames[i].name = name;
            return;
        }
    }
    if (gNameCount < 64) {
        gNames[gNameCount].hwnd = hwnd;
        gNames[gNameCount].name = name;
        gNameCount++;
    }
}

// The name the next window that shows up unnamed takes: a window is
// named before CreateWindowExW returns its handle, for the messages that
// its creation sends.
static const char* gNextName;

static inline void Expect(const char* name) { gNextName = name; }

static inline const char* WindowName(HWND hwnd) {
    if (hwnd == NULL) return "null";
    for (int i = 0; i < gNameCount; i++)
        if (gNames[i].hwnd == hwnd) return gNames[i].name;
    if (gNextName != NULL) {
        const char* name = gNextName;
        gNextName = NULL;
        NameWindow(hwnd, name);
        return name;
    }
    return "other";
}

// Appends the UTF-8 form of a UTF-16 string.
static inline int AppendWide(char* out, int at, int size, const WCHAR* s) {
    for (; s != NULL && *s && at < size - 4; s++) {
        unsigned c = (unsigned)*s;
        if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + ((unsigned)s[1] - 0xDC00);
            s++;
        }
        if (c < 0x80) {
            out[at++] = (char)c;
        } else if (c < 0x800) {
            out[at++] = (char)(0xC0 | (c >> 6));
            out[at++] = (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[at++] = (char)(0xE0 | (c >> 12));
            out[at++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[at++] = (char)(0x80 | (c & 0x3F));
        } else {
            out[at++] = (char)(0xF0 | (c >> 18));
            out[at++] = (char)(0x80 | ((c >> 12) & 0x3F));
            out[at++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[at++] = (char)(0x80 | (c & 0x3F));
        }
    }
    return at;
}

static inline int AppendText(char* out, int at, int size, const char* s) {
    while (s != NULL && *s && at < size - 1) out[at++] = *s++;
    return at;
}

static inline int AppendNumber(char* out, int at, int size, unsigned long long value, bool negative, unsigned base) {
    char digits[32];
    int n = 0;
    do {
        unsigned d = (unsigned)(value % base);
        digits[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
        value /= base;
    } while (value != 0 && n < 31);
    if (negative && at < size - 1) out[at++] = '-';
    while (n > 0 && at < size - 1) out[at++] = digits[--n];
    return at;
}

static inline void Put(const char* format, ...) {
    char line[1024];
    int at = 0;
    va_list args;
    va_start(args, format);
    for (const char* f = format; *f && at < (int)sizeof(line) - 2; f++) {
        if (*f != '%' || f[1] == 0) {
            line[at++] = *f;
            continue;
        }
        switch (*++f) {
        case 's': at = AppendText(line, at, sizeof(line) - 1, va_arg(args, const char*)); break;
        case 'S': at = AppendWide(line, at, sizeof(line) - 1, va_arg(args, const WCHAR*)); break;
        case 'd': {
            long long v = va_arg(args, int);
            at = AppendNumber(line, at, sizeof(line) - 1, v < 0 ? -v : v, v < 0, 10);
            break;
        }
        case 'u': at = AppendNumber(line, at, sizeof(line) - 1, va_arg(args, unsigned), false, 10); break;
        case 'x': at = AppendNumber(line, at, sizeof(line) - 1, va_arg(args, unsigned), false, 16); break;
        case 'w': at = AppendText(line, at, sizeof(line) - 1, WindowName(va_arg(args, HWND))); break;
        case 'm': at = AppendText(line, at, sizeof(line) - 1, MessageName(va_arg(args, UINT))); break;
        default: line[at++] = *f; break;
        }
    }
    va_end(args);
    line[at++] = '\n';
    DWORD written = 0;
    if (gTranscript != INVALID_HANDLE_VALUE) WriteFile(gTranscript, line, (DWORD)at, &written, NULL);
}

static inline void OpenTranscript(const WCHAR* path) {
    gTranscript = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
}

static inline void CloseTranscript(void) {
    Put("end");
    if (gTranscript != INVALID_HANDLE_VALUE) CloseHandle(gTranscript);
    gTranscript = INVALID_HANDLE_VALUE;
}

// A window procedure that writes down the messages both systems document
// for window management, with the parameters that say what happened, and
// leaves the rest to DefWindowProcW. Messages that only the desktop or only
// the device send internally (painting, hit testing, non-client sizing)
// are not written.
static bool gLogAll = true;

static inline void LogMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETFONT:
    case WM_INITDIALOG:
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_CLOSE: Put("%w: %m", hwnd, msg); break;
    case WM_MOVE: Put("%w: %m %d,%d", hwnd, msg, (int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)); break;
    case WM_SIZE:
        Put("%w: %m %u %dx%d", hwnd, msg, (unsigned)wParam, (int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam));
        break;
    case WM_SHOWWINDOW: Put("%w: %m %u %u", hwnd, msg, (unsigned)wParam, (unsigned)lParam); break;
    case WM_ACTIVATE: Put("%w: %m %u other=%w", hwnd, msg, (unsigned)LOWORD(wParam), (HWND)lParam); break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Put("%w: %m other=%w", hwnd, msg, (HWND)wParam); break;
    case WM_ENABLE: Put("%w: %m %u", hwnd, msg, (unsigned)wParam); break;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* pos = (const WINDOWPOS*)lParam;
        if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE))
            Put("%w: %m", hwnd, msg);
        else
            Put("%w: %m %d,%d %dx%d", hwnd, msg, pos->x, pos->y, pos->cx, pos->cy);
        break;
    }
    case WM_PARENTNOTIFY: Put("%w: %m %m", hwnd, msg, (UINT)LOWORD(wParam)); break;
    case WM_SETTEXT: Put("%w: %m \"%S\"", hwnd, msg, (const WCHAR*)lParam); break;
    case WM_TIMER: Put("%w: %m %u", hwnd, msg, (unsigned)wParam); break;
    case WM_COMMAND:
        Put("%w: %m %u %u from=%w", hwnd, msg, (unsigned)LOWORD(wParam), (unsigned)HIWORD(wParam), (HWND)lParam);
        break;
    case WM_NOTIFY: {
        const NMHDR* head = (const NMHDR*)lParam;
        Put("%w: %m %s from=%u", hwnd, msg, NotifyName(head->code), (unsigned)head->idFrom);
        break;
    }
    default:
        if (msg >= WM_USER && msg < 0xC000) Put("%w: %m %d %d", hwnd, msg, (int)wParam, (int)lParam);
        break;
    }
}

static LRESULT CALLBACK LogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (gLogAll) LogMessage(hwnd, msg, wParam, lParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Registers a window class of the probe's own, on a white background.
static inline void RegisterProbeClassAs(HINSTANCE instance, const WCHAR* name, WNDPROC proc) {
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

// The owner of list and combo boxes: writes down the notifications
// (WM_COMMAND), the items going (WM_DELETEITEM) and the row height asked
// (WM_MEASUREITEM, answered 20) that its controls send it.
static inline LRESULT CALLBACK ControlOwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND)
        Put("parent: WM_COMMAND id=%u code=%u from=%w", (unsigned)LOWORD(wParam), (unsigned)HIWORD(wParam),
            (HWND)lParam);
    if (msg == WM_DELETEITEM) {
        const DELETEITEMSTRUCT* del = (const DELETEITEMSTRUCT*)lParam;
        Put("parent: WM_DELETEITEM %u type %u id %u item %u data %u from=%w", (unsigned)wParam, del->CtlType,
            del->CtlID, del->itemID, (unsigned)del->itemData, del->hwndItem);
        return TRUE;
    }
    if (msg == WM_MEASUREITEM) {
        MEASUREITEMSTRUCT* m = (MEASUREITEMSTRUCT*)lParam;
        Put("parent: WM_MEASUREITEM %u type %u id %u item %u", (unsigned)wParam, m->CtlType, m->CtlID, m->itemID);
        m->itemHeight = 20;
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A shown popup window "parent" of the class "ControlOwner", whose procedure
// is ControlOwnerProc.
static inline HWND CreateControlOwner(HINSTANCE instance) {
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = ControlOwnerProc;
    wc.hInstance = instance;
    wc.lpszClassName = TEXT("ControlOwner");
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, TEXT("ControlOwner"), TEXT("parent"), WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, NULL,
                                  NULL, instance, NULL);
    NameWindow(parent, "parent");
    return parent;
}

// Registers the logging class "ProbeWindow".
static inline void RegisterProbeClass(HINSTANCE instance) { RegisterProbeClassAs(instance, TEXT("ProbeWindow"), LogProc); }

// A report list view of one column, "Name", filling a 200 x 200 parent.
static inline HWND CreateReportList(HWND parent, int id, DWORD style, HINSTANCE instance) {
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, TEXT(""), WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, 200, 200,
                                parent, (HMENU)(INT_PTR)id, instance, NULL);
    LVCOLUMNW column;
    ZeroMemory(&column, sizeof(column));
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 100;
    column.pszText = (LPWSTR)TEXT("Name");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
    return list;
}

// Writes an expression, whether it answered other than 0, and the error
// that GetLastError gives after it.
#define CHECK(expr)                                                      \
    do {                                                                 \
        SetLastError(0);                                                 \
        INT_PTR r_ = (INT_PTR)(expr);                                    \
        Put("%s -> %d error %u", #expr, (int)(r_ != 0), GetLastError()); \
    } while (0)

// Dispatches what is waiting, without waiting for more.
static inline void Pump(void) {
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

#endif
