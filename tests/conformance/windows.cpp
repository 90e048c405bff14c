// windows.cpp: the messages a window receives when it is made, shown,
// moved, sized, hidden and destroyed, with a child beside it.
#include "probe.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\windows.txt"));
    RegisterProbeClass(instance);

    Put("-- create a hidden top-level window");
    Expect("main");
    // WM_CREATE and other messages arrive before CreateWindowExW returns the handle, so what must
    // be ready for them, here Expect, comes first.
    HWND main =
        CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("main"), WS_POPUP, 10, 20, 100, 80, NULL, NULL, instance, NULL);
    Put("created %w visible=%d", main, IsWindowVisible(main));

    Put("-- create a visible child");
    Expect("child");
    HWND child = CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("child"), WS_CHILD | WS_VISIBLE, 5, 6, 30, 20, main,
                                 (HMENU)7, instance, NULL);
    // The child has WS_VISIBLE, but IsWindowVisible also looks at the ancestors, so it counts as
    // visible only once main is shown.
    Put("created %w visible=%d id=%d", child, IsWindowVisible(child), GetDlgCtrlID(child));

    Put("-- show");
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded.
    Put("ShowWindow returned %d", ShowWindow(main, SW_SHOW));
    Put("visible=%d child visible=%d", IsWindowVisible(main), IsWindowVisible(child));
    Put("-- show again");
    Put("ShowWindow returned %d", ShowWindow(main, SW_SHOWNA));

    Put("-- SetWindowPos move");
    SetWindowPos(main, NULL, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Put("-- SetWindowPos size");
    SetWindowPos(main, NULL, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Put("-- SetWindowPos to the same place");
    // The rectangle must equal what the two calls above leave, 30,40 and 120x90, or this would no
    // longer test a call without change.
    SetWindowPos(main, NULL, 30, 40, 120, 90, SWP_NOZORDER | SWP_NOACTIVATE);
    Put("-- MoveWindow");
    MoveWindow(main, 15, 25, 110, 70, TRUE);
    RECT r;
    GetWindowRect(main, &r);
    Put("window %d,%d %dx%d", r.left, r.top, r.right - r.left, r.bottom - r.top);
    GetClientRect(main, &r);
    Put("client %d,%d %dx%d", r.left, r.top, r.right - r.left, r.bottom - r.top);
    Put("-- move the child");
    MoveWindow(child, 1, 2, 40, 25, TRUE);
    GetWindowRect(child, &r);
    // GetWindowRect gives screen coordinates; they are turned into client coordinates of main to
    // compare with the 1,2 asked for.
    POINT p = {r.left, r.top};
    ScreenToClient(main, &p);
    Put("child at %d,%d %dx%d", p.x, p.y, r.right - r.left, r.bottom - r.top);

    Put("-- text");
    SetWindowTextW(main, TEXT("renamed"));
    WCHAR text[32];
    // Put gets only the address of the buffer, which is filled before Put runs, whatever the order
    // of the arguments.
    Put("GetWindowText %d \"%S\"", GetWindowTextW(main, text, 32), text);
    Put("GetWindowTextLength %d", GetWindowTextLengthW(main));

    Put("-- enable");
    // EnableWindow returns whether the window was disabled before, so the two calls should differ.
    Put("EnableWindow returned %d", EnableWindow(main, FALSE));
    Put("EnableWindow returned %d", EnableWindow(main, TRUE));

    Put("-- hide");
    Put("ShowWindow returned %d", ShowWindow(main, SW_HIDE));
    Put("visible=%d child visible=%d", IsWindowVisible(main), IsWindowVisible(child));

    Put("-- destroy the parent");
    Put("DestroyWindow returned %d", DestroyWindow(main));
    Put("IsWindow main=%d child=%d", IsWindow(main), IsWindow(child));
    Pump();
    CloseTranscript();
    return 0;
}
