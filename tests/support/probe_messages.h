// probe_messages.h: the probe's own window messages, shared by the probe
// and the device tests that drive it. Include winuser.rh (or windows.h)
// first.
#ifndef PROBE_MESSAGES_H
#define PROBE_MESSAGES_H

// wParam N: run the script the test wrote to <root>/probe-NAME.cmd.N.
#define WM_PROBE_SCRIPT (WM_APP + 50)
// Answers wParam * 2 + 1: a sent message whose answer shows who computed it.
#define WM_PROBE_ECHO (WM_APP + 101)
// msgloop's messages: posted, each handler sending the other once (not logged).
#define WM_PROBE_LOOP_POSTED (WM_APP + 102)
#define WM_PROBE_LOOP_SENT (WM_APP + 103)

#endif
