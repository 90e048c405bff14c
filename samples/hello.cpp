// hello.cpp: a small device program with a Japanese title. It shows one line
// of text and closes on WM_CLOSE.
#include <windows.h>

static LRESULT CALLBACK HelloWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        CreateWindowExW(0, TEXT("STATIC"), TEXT("ようこそ。ペンで画面をタップしてください。"),
                        WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 40, 200, 40, hwnd, (HMENU)100,
                        ((LPCREATESTRUCTW)lParam)->hInstance, NULL);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nCmdShow) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HelloWndProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = TEXT("HelloSample");
    if (!RegisterClassW(&wc)) return 1;
    HWND hwnd = CreateWindowExW(0, TEXT("HelloSample"), TEXT("こんにちは"), WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, hInstance, NULL);
    if (!hwnd) return 1;
    ShowWindow(hwnd, nCmdShow);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return (int)msg.wParam;
}
