// startup.cpp: Korvo's start-up, single instance and hidden main window. The
// main window exists only to own the notification icon and receive its taps;
// it is created visible and hidden at once, and never shown.
#include "korvo.h"
#include "res/resource.h"

#define MAIN_TIMER_ID 1
#define MAIN_TIMER_PERIOD 30000

HINSTANCE hInst;
HWND MainWindow;

static const WCHAR ClassName[] = TEXT("KorvoWClass");
static const WCHAR ProductName[] = TEXT("タルヴィナ");

static LRESULT OnCreate(HWND hwnd) {
    HICON icon = (HICON)LoadImageW(hInst, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 16, 16, 0);
    TrayIconCreate(hwnd, icon, ProductName);
    DestroyIcon(icon);
    SetTimer(hwnd, MAIN_TIMER_ID, MAIN_TIMER_PERIOD, NULL);
    return 0;
}

static LRESULT OnClose(HWND hwnd) {
    TrayIconDelete();
    DestroyWindow(hwnd);
    return 1;
}

static LRESULT OnDestroy(void) {
    PostQuitMessage(0);
    return 1;
}

static LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_DESTROY: return OnDestroy();
    case WM_CLOSE: return OnClose(hwnd);
    case WM_COMMAND:
    case WM_SYSCOMMAND: return OnCommand(hwnd, msg, wParam, lParam);
    case WM_TIMER:
        // The periodic tick also looks at the memory left.
        CheckLowMemory(hwnd);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

static int InitInstance(HINSTANCE instance) {
    HWND running = FindWindowW(ClassName, NULL);
    if (running != NULL) {
        // Hand over to the copy that runs; on a Pocket PC its menu opens.
        SetForegroundWindow(running);
        if (GetCeType(CE_TYPE_PPC)) PostMessageW(running, WM_COMMAND, TRAY_ICON_ID, WM_LBUTTONUP);
        return 0;
    }
    hInst = instance;

    WNDCLASSW wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = (HICON)LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
    wc.hCursor = NULL;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = ClassName;
    if (!RegisterClassW(&wc)) return 0;

    MainWindow = CreateWindowExW(0, ClassName, ProductName, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, NULL, NULL, instance, NULL);
    if (MainWindow == NULL) return 0;
    ShowWindow(MainWindow, SW_HIDE);
    return 1;
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow) {
    if (!InitInstance(hInstance)) return 0;
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return (int)msg.wParam;
}
