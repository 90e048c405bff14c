// window.cpp: start-up and the main window of the picker sample. The window
// shows the folder and the file chosen last through the tray icon's menu;
// closing it takes the icon down and ends the program.
#include "picker.h"
#include "res/resource.h"

HINSTANCE hInst;
HWND MainWindow;
WCHAR ChosenFolder[MAX_PATH];
WCHAR ChosenFile[MAX_PATH];
BOOL FolderChosen;
BOOL FileChosen;

static const WCHAR ClassName[] = TEXT("PickerWClass");
static const WCHAR Title[] = TEXT("ピッカー");

#define LINE_HEIGHT 18
#define LABEL_WIDTH 60

static void AddStatic(HWND hwnd, LPCWSTR text, int id, int x, int y, int width, int height) {
    CreateWindowExW(0, TEXT("STATIC"), text, WS_CHILD | WS_VISIBLE | SS_LEFT, x, y, width, height, hwnd,
                    (HMENU)(INT_PTR)id, hInst, NULL);
}

// The root of the device is chosen as the empty path; it shows as "\".
static void ShowPath(HWND hwnd, int id, LPCWSTR path) {
    if (path[0] == 0)
        SetDlgItemTextW(hwnd, id, TEXT("\\"));
    else
        SetDlgItemTextW(hwnd, id, path);
}

void ShowChoices(HWND hwnd, LPCWSTR status) {
    if (FolderChosen) ShowPath(hwnd, IDC_FOLDER_TEXT, ChosenFolder);
    if (FileChosen) ShowPath(hwnd, IDC_FILE_TEXT, ChosenFile);
    SetDlgItemTextW(hwnd, IDC_STATUS_TEXT, status);
}

static LRESULT OnCreate(HWND hwnd) {
    int width = GetSystemMetrics(SM_CXSCREEN) - 10 - LABEL_WIDTH - 10;
    AddStatic(hwnd, TEXT("アイコンを右タップするとメニューが出ます。"), IDC_STATUS_TEXT, 10, 10,
              GetSystemMetrics(SM_CXSCREEN) - 20, 2 * LINE_HEIGHT);
    AddStatic(hwnd, TEXT("フォルダ:"), -1, 10, 10 + 3 * LINE_HEIGHT, LABEL_WIDTH, LINE_HEIGHT);
    AddStatic(hwnd, TEXT("(なし)"), IDC_FOLDER_TEXT, 10 + LABEL_WIDTH, 10 + 3 * LINE_HEIGHT, width, 2 * LINE_HEIGHT);
    AddStatic(hwnd, TEXT("ファイル:"), -1, 10, 10 + 5 * LINE_HEIGHT, LABEL_WIDTH, LINE_HEIGHT);
    AddStatic(hwnd, TEXT("(なし)"), IDC_FILE_TEXT, 10 + LABEL_WIDTH, 10 + 5 * LINE_HEIGHT, width, 2 * LINE_HEIGHT);
    if (!CreateTrayIcon(hwnd)) return -1;
    return 0;
}

static LRESULT OnClose(HWND hwnd) {
    DeleteTrayIcon();
    DestroyWindow(hwnd);
    return 0;
}

static LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_COMMAND: return OnTrayCommand(hwnd, wParam, lParam);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow) {
    hInst = hInstance;
    HWND running = FindWindowW(ClassName, NULL);
    if (running != NULL) {
        SetForegroundWindow(running);
        return 0;
    }
    WNDCLASSW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(IDI_PICKER));
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = ClassName;
    if (!RegisterClassW(&wc)) return 1;
    // A Handheld PC shows the title and the close box on the window itself;
    // the smaller devices show the title in the taskbar.
    DWORD style = WS_VISIBLE;
    if (GetCeType(CE_TYPE_HPC)) style |= WS_CAPTION | WS_SYSMENU;
    MainWindow = CreateWindowExW(0, ClassName, Title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 NULL, NULL, hInstance, NULL);
    if (MainWindow == NULL) return 1;
    ShowWindow(MainWindow, nCmdShow);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return (int)msg.wParam;
}
