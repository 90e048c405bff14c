// notes.cpp: a small device program whose title is longer than 30
// characters, with a button that counts taps and a field to write a note
// in. It closes on WM_CLOSE.
#include <windows.h>

#define IDC_COUNT 101
#define IDC_LABEL 102
#define IDC_NOTE 103

static int Taps;

static void OnCount(HWND hwnd) {
    WCHAR text[64];
    ++Taps;
    wsprintfW(text, TEXT("Taps: %d"), Taps);
    SetDlgItemTextW(hwnd, IDC_LABEL, text);
}

static LRESULT CALLBACK NotesWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        HINSTANCE inst = ((LPCREATESTRUCTW)lParam)->hInstance;
        CreateWindowExW(0, TEXT("STATIC"), TEXT("Taps: 0"), WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 150, 16, hwnd,
                        (HMENU)IDC_LABEL, inst, NULL);
        CreateWindowExW(0, TEXT("BUTTON"), TEXT("Count"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 34, 70, 22, hwnd,
                        (HMENU)IDC_COUNT, inst, NULL);
        CreateWindowExW(0, TEXT("EDIT"), TEXT(""), WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 10, 64, 180, 20,
                        hwnd, (HMENU)IDC_NOTE, inst, NULL);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_COUNT && HIWORD(wParam) == BN_CLICKED) OnCount(hwnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nCmdShow) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = NotesWndProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = TEXT("NotesSample");
    if (!RegisterClassW(&wc)) return 1;
    HWND hwnd =
        CreateWindowExW(0, TEXT("NotesSample"), TEXT("Field notes for the long afternoon walk"), WS_VISIBLE,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, hInstance, NULL);
    if (!hwnd) return 1;
    ShowWindow(hwnd, nCmdShow);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return (int)msg.wParam;
}
