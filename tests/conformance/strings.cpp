// strings.cpp: lstrcmpW and lstrcmpiW, which compare as CompareString does
// (word sort: case a tie-breaker, lower case first), not by code unit.
#include "probe.h"

// Puts each string pair through lstrcmpW and lstrcmpiW and writes one transcript line a pair. Sign
// reduces each result to <, > or =, so that systems returning different magnitudes for the same
// order still write the same line. The transcript is opened before the first Put and closed after
// the last, and a length and a cut-off copy are recorded after the pairs.
static const char* Sign(int n) { return n < 0 ? "<" : n > 0 ? ">" : "="; }

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\strings.txt"));
    static const WCHAR* pairs[][2] = {
        {TEXT("a"), TEXT("b")},
        {TEXT("a"), TEXT("B")},
        {TEXT("A"), TEXT("b")},
        {TEXT("a"), TEXT("A")},
        {TEXT("abc"), TEXT("abd")},
        {TEXT("abc"), TEXT("ab")},
        {TEXT("B"), TEXT("a")},
        {TEXT("Zebra"), TEXT("apple")},
        {TEXT(""), TEXT("a")},
        {TEXT("1"), TEXT("a")},
        {TEXT("10"), TEXT("9")},
        {TEXT("a1"), TEXT("A1")},
        {TEXT("hello"), TEXT("Hello")},
        {TEXT("x"), TEXT("x")},
        {TEXT("_a"), TEXT("a")},
        {TEXT("Windows"), TEXT("windows")},
        // Kana by their reading first: kind, width, voicing and size after.
        {TEXT("か"), TEXT("が")},
        {TEXT("が"), TEXT("き")},
        {TEXT("カ"), TEXT("か")},
        {TEXT("ｶ"), TEXT("カ")},
        {TEXT("ｶ"), TEXT("か")},
        {TEXT("ﾊﾞ"), TEXT("ば")},
        {TEXT("ﾊﾞ"), TEXT("は")},
        {TEXT("ば"), TEXT("ぱ")},
        {TEXT("ぁ"), TEXT("あ")},
        {TEXT("ぁ"), TEXT("い")},
        {TEXT("あい"), TEXT("アイ")},
        {TEXT("ﾊﾞﾅﾅ"), TEXT("ぶどう")},
        {TEXT("ん"), TEXT("ア")},
        {TEXT("が"), TEXT("カ")},
        {TEXT("がa"), TEXT("かb")},
        {TEXT("ヴ"), TEXT("う")},
        {TEXT("っ"), TEXT("つ")},
        {TEXT("ﾞ"), TEXT("あ")},
        {TEXT("亜"), TEXT("ん")},
        {TEXT("ー"), TEXT("あ")},
        {TEXT("カー"), TEXT("かあ")},
        {TEXT("z"), TEXT("あ")},
    };
    for (auto& p : pairs) {
        Put("lstrcmpW(\"%S\", \"%S\") %s  lstrcmpiW %s", p[0], p[1], Sign(lstrcmpW(p[0], p[1])),
            Sign(lstrcmpiW(p[0], p[1])));
    }
    // The length counts UTF-16 units, not bytes, so the five kana give 5.
    Put("lstrlenW %d", lstrlenW(TEXT("こんにちは")));
    WCHAR buffer[8];
    // The limit of 5 includes the terminator: four characters are copied and the buffer holds
    // "abcd".
    lstrcpynW(buffer, TEXT("abcdefghij"), 5);
    Put("lstrcpynW 5 \"%S\"", buffer);
    CloseTranscript();
    return 0;
}
