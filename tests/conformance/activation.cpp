// activation.cpp: which window is active, in front and has the focus as
// windows are shown, activated, brought to the top and focused.
#include "probe.h"

static void State(void) {
    Put("active %w foreground %w focus %w", GetActiveWindow(), GetForegroundWindow(), GetFocus());
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\activation.txt"));
    RegisterProbeClass(instance);

    Put("-- first window, shown");
    Expect("first");
    HWND first =
        CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("first"), WS_POPUP, 0, 0, 100, 80, NULL, NULL, instance, NULL);
    ShowWindow(first, SW_SHOW);
    Pump();
    State();
    Put("-- a child of it");
    Expect("edit");
    HWND edit = CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("edit"), WS_CHILD | WS_VISIBLE, 5, 5, 40, 20, first,
                                (HMENU)5, instance, NULL);
    State();

    Put("-- second window, shown");
    Expect("second");
    HWND second =
        CreateWindowExW(0, TEXT("ProbeWindow"), TEXT("second"), WS_POPUP, 20, 20, 100, 80, NULL, NULL, instance, NULL);
    ShowWindow(second, SW_SHOW);
    Pump();
    State();

    Put("-- SetActiveWindow(first)");
    Put("returned %w", SetActiveWindow(first));
    State();
    Put("-- SetFocus(edit)");
    Put("returned %w", SetFocus(edit));
    State();
    Put("-- BringWindowToTop(second)");
    Put("returned %d", BringWindowToTop(second));
    State();
    Put("-- SetForegroundWindow(first)");
    Put("returned %d", SetForegroundWindow(first));
    State();
    Put("-- hide first");
    ShowWindow(first, SW_HIDE);
    State();
    Put("-- destroy second");
    DestroyWindow(second);
    State();
    DestroyWindow(first);
    Pump();
    CloseTranscript();
    return 0;
}
