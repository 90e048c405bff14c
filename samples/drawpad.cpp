// drawpad.cpp: a small device program that paints. The pen draws lines
// while it is down (the window captures it until it lifts); the 消去 button
// clears the pad. WM_PAINT redraws every stroke from the table it keeps, so
// the drawing survives being covered, resized or brought forward.
#include <windows.h>

#define IDC_CLEAR 101
#define MAX_POINTS 4096
#define PAD_TOP 30

// Every point drawn, in order; a stroke starts where StrokeStart is set.
static POINT Points[MAX_POINTS];
static BOOL StrokeStart[MAX_POINTS];
static int PointCount;
static BOOL Drawing;
static HPEN InkPen;

static void DrawSegment(HDC hdc, int from, int to) {
    HGDIOBJ old = SelectObject(hdc, InkPen);
    MoveToEx(hdc, Points[from].x, Points[from].y, NULL);
    LineTo(hdc, Points[to].x, Points[to].y);
    SelectObject(hdc, old);
}

static BOOL AddPoint(int x, int y, BOOL start) {
    if (PointCount >= MAX_POINTS) return FALSE;
    if (y < PAD_TOP) y = PAD_TOP;
    Points[PointCount].x = x;
    Points[PointCount].y = y;
    StrokeStart[PointCount] = start;
    PointCount++;
    return TRUE;
}

static void OnPenDown(HWND hwnd, int x, int y) {
    if (!AddPoint(x, y, TRUE)) return;
    Drawing = TRUE;
    SetCapture(hwnd);
    // A tap alone leaves a dot: a segment to the next pixel.
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, InkPen);
    MoveToEx(hdc, x, Points[PointCount - 1].y, NULL);
    LineTo(hdc, x + 1, Points[PointCount - 1].y);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
}

static void OnPenMove(HWND hwnd, int x, int y) {
    if (!Drawing || !AddPoint(x, y, FALSE)) return;
    HDC hdc = GetDC(hwnd);
    DrawSegment(hdc, PointCount - 2, PointCount - 1);
    ReleaseDC(hwnd, hdc);
}

static void OnPenUp(HWND hwnd, int x, int y) {
    if (!Drawing) return;
    OnPenMove(hwnd, x, y);
    Drawing = FALSE;
    ReleaseCapture();
}

static void OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The line under the button row marks the pad's top edge.
    MoveToEx(hdc, 0, PAD_TOP - 1, NULL);
    LineTo(hdc, rc.right, PAD_TOP - 1);
    for (int i = 0; i < PointCount; i++) {
        if (StrokeStart[i]) {
            HGDIOBJ old = SelectObject(hdc, InkPen);
            MoveToEx(hdc, Points[i].x, Points[i].y, NULL);
            LineTo(hdc, Points[i].x + 1, Points[i].y);
            SelectObject(hdc, old);
        } else {
            DrawSegment(hdc, i - 1, i);
        }
    }
    EndPaint(hwnd, &ps);
}

static void OnClear(HWND hwnd) {
    PointCount = 0;
    Drawing = FALSE;
    InvalidateRect(hwnd, NULL, TRUE);
}

static LRESULT CALLBACK DrawPadWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        CreateWindowExW(0, TEXT("BUTTON"), TEXT("消去"), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 60, 22, hwnd,
                        (HMENU)IDC_CLEAR, ((LPCREATESTRUCTW)lParam)->hInstance, NULL);
        return 0;
    case WM_LBUTTONDOWN: OnPenDown(hwnd, (short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;
    case WM_MOUSEMOVE: OnPenMove(hwnd, (short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;
    case WM_LBUTTONUP: OnPenUp(hwnd, (short)LOWORD(lParam), (short)HIWORD(lParam)); return 0;
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_CLEAR && HIWORD(wParam) == BN_CLICKED) OnClear(hwnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nCmdShow) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DrawPadWndProc;
    wc.hInstance = hInstance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = TEXT("DrawPadSample");
    if (!RegisterClassW(&wc)) return 1;
    InkPen = CreatePen(PS_SOLID, 2, RGB(0, 0, 160));
    HWND hwnd = CreateWindowExW(0, TEXT("DrawPadSample"), TEXT("お絵かき"), WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, NULL, NULL, hInstance, NULL);
    if (!hwnd) return 1;
    ShowWindow(hwnd, nCmdShow);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DeleteObject(InkPen);
    return (int)msg.wParam;
}
