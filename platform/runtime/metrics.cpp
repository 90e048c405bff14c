// metrics.cpp: the system's metrics and parameters (from the screen the
// device reported and the sizes the screen is laid out with).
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
    case SM_CXDOUBLECLK: return ce::metrics::kDoubleTapWidth;
    case SM_CYDOUBLECLK: return ce::metrics::kDoubleTapHeight;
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


}  // extern "C"
