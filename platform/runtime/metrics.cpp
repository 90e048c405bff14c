// metrics.cpp: the system's metrics and parameters (from the screen the
// device reported and the sizes the screen is laid out with), painting,
// which draws nothing since the screen is drawn from the windows'
// descriptions.
#include "runtime.h"

using namespace rt;

extern "C" {

int WINAPI GetSystemMetrics(int nIndex) {
    const auto& d = deviceInfo();
    switch (nIndex) {
    case SM_CXSCREEN: return static_cast<int>(d.screenWidth);
    case SM_CYSCREEN: return static_cast<int>(d.screenHeight);
    case SM_CYCAPTION: return ce::metrics::kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 1;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return ce::metrics::kScrollBarWidth;
    case SM_CYMENU: return ce::metrics::kMenuBarHeight;
    default: return 0;
    }
}

BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT) {
    if (uiAction == SPI_GETWORKAREA && pvParam) {
        *static_cast<LPRECT>(pvParam) = toRECT(deviceInfo().workArea);
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI UpdateWindow(HWND hWnd) { return IsWindow(hWnd); }

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT*, BOOL) { return IsWindow(hWnd); }

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
    // The screen is drawn from the windows' descriptions; painting draws nothing.
    if (ps) {
        *ps = PAINTSTRUCT{};
        GetClientRect(hWnd, &ps->rcPaint);
    }
    return reinterpret_cast<HDC>(hWnd);
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

}  // extern "C"
