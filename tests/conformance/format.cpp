// format.cpp: wsprintfW's conversions, flags, widths and counts.
#include "probe.h"

static void Case(const char* what, int count, const WCHAR* out) { Put("%s -> %d \"%S\"", what, count, out); }

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\format.txt"));
    WCHAR out[1100];
    Case("%d 42", wsprintfW(out, TEXT("%d"), 42), out);
    Case("%d -42", wsprintfW(out, TEXT("%d"), -42), out);
    Case("%i 7", wsprintfW(out, TEXT("%i"), 7), out);
    Case("%u -1", wsprintfW(out, TEXT("%u"), -1), out);
    Case("%x 255", wsprintfW(out, TEXT("%x"), 255), out);
    Case("%X 255", wsprintfW(out, TEXT("%X"), 255), out);
    Case("%05d 42", wsprintfW(out, TEXT("%05d"), 42), out);
    Case("%-5d| 42", wsprintfW(out, TEXT("%-5d|"), 42), out);
    Case("%5d 42", wsprintfW(out, TEXT("%5d"), 42), out);
    Case("%08X 3054", wsprintfW(out, TEXT("%08X"), 0xBEE), out);
    Case("%#x 255", wsprintfW(out, TEXT("%#x"), 255), out);
    Case("%ld 123456", wsprintfW(out, TEXT("%ld"), 123456L), out);
    Case("%lu 4000000000", wsprintfW(out, TEXT("%lu"), 4000000000UL), out);
    Case("%s wide", wsprintfW(out, TEXT("[%s]"), TEXT("ワイド")), out);
    Case("%5s", wsprintfW(out, TEXT("[%5s]"), TEXT("ab")), out);
    Case("%-5s", wsprintfW(out, TEXT("[%-5s]"), TEXT("ab")), out);
    Case("%.2s", wsprintfW(out, TEXT("[%.2s]"), TEXT("abcdef")), out);
    Case("%c", wsprintfW(out, TEXT("[%c]"), TEXT('Z')), out);
    Case("%%", wsprintfW(out, TEXT("100%%")), out);
    Case("%s null", wsprintfW(out, TEXT("[%s]"), (const WCHAR*)NULL), out);
    Case("two", wsprintfW(out, TEXT("%d:%02d"), 5, 7), out);
    Case("%d unicode", wsprintfW(out, TEXT("%d時間 %d分"), 3, 4), out);
    // A long result stops at 1024 characters: 1023 and the terminator.
    WCHAR longText[1100];
    for (int i = 0; i < 1099; i++) longText[i] = TEXT('a');
    longText[1099] = 0;
    int count = wsprintfW(out, TEXT("%s"), longText);
    Put("long -> %d, length %d", count, lstrlenW(out));
    CloseTranscript();
    return 0;
}
