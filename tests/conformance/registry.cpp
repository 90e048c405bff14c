// registry.cpp: keys and values under HKEY_CURRENT_USER\Software\Probe:
// creating, opening, reading with a short buffer, types, deleting values
// and keys, and the error numbers on the way.
#include "probe.h"

// Creates a key under HKEY_CURRENT_USER, writes three values of different types, reads them back
// with buffers of several sizes, then deletes everything, writing the status of most calls.
// Registry functions return their error number directly, so GetLastError is not used. The steps
// depend on one another: the queries need the values set before them, and the final deletions need
// the subkey created just before.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\registry.txt"));
    HKEY key;
    DWORD disposition = 0;
    // Clears what an interrupted run may have left, so that the create below reports a new key.
    // The subkey goes first because Windows won't delete a key that has subkeys; failures are
    // ignored, as usually nothing is there.
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\Probe\\Sub"));
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\Probe"));
    LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Probe"), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key,
                             &disposition);
    // The disposition is 1 for a key just created and 2 for one that existed, which the second
    // create should report.
    Put("RegCreateKeyEx %d disposition %u", (int)r, disposition);
    HKEY again;
    r = RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Probe"), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &again,
                        &disposition);
    Put("RegCreateKeyEx again %d disposition %u", (int)r, disposition);
    RegCloseKey(again);

    const WCHAR text[] = TEXT("hello");
    DWORD number = 0x12345678;
    BYTE bytes[3] = {1, 2, 3};
    // The size is in bytes and includes the terminator: "hello" takes 6 * 2 = 12. Storing the
    // terminator is what lets the query below print the buffer as a string.
    Put("set SZ %d", (int)RegSetValueExW(key, TEXT("Text"), 0, REG_SZ, (const BYTE*)text, sizeof(text)));
    Put("set DWORD %d", (int)RegSetValueExW(key, TEXT("Number"), 0, REG_DWORD, (const BYTE*)&number, 4));
    Put("set BINARY %d", (int)RegSetValueExW(key, TEXT("Bytes"), 0, REG_BINARY, bytes, 3));

    WCHAR read[16];
    DWORD type = 0, size = sizeof(read);
    r = RegQueryValueExW(key, TEXT("Text"), NULL, &type, (BYTE*)read, &size);
    Put("query SZ %d type %u size %u \"%S\"", (int)r, type, size, read);
    // The size is both input and output: capacity going in, bytes stored or needed coming out. It
    // must therefore be set again before each query. Here 4 is too small for 12 bytes, so the call
    // fails with ERROR_MORE_DATA (234) and reports 12.
    size = 4;
    r = RegQueryValueExW(key, TEXT("Text"), NULL, &type, (BYTE*)read, &size);
    Put("query SZ into 4 bytes %d size %u", (int)r, size);
    size = 0;
    // With no buffer, the call succeeds and gives only the size needed.
    r = RegQueryValueExW(key, TEXT("Text"), NULL, &type, NULL, &size);
    Put("query SZ size only %d size %u", (int)r, size);
    DWORD value = 0;
    size = sizeof(value);
    r = RegQueryValueExW(key, TEXT("Number"), NULL, &type, (BYTE*)&value, &size);
    Put("query DWORD %d type %u %x", (int)r, type, value);
    size = sizeof(read);
    r = RegQueryValueExW(key, TEXT("Bytes"), NULL, &type, (BYTE*)read, &size);
    Put("query BINARY %d type %u size %u", (int)r, type, size);
    size = sizeof(read);
    r = RegQueryValueExW(key, TEXT("Missing"), NULL, &type, (BYTE*)read, &size);
    Put("query missing %d", (int)r);

    Put("delete value %d", (int)RegDeleteValueW(key, TEXT("Bytes")));
    Put("delete it again %d", (int)RegDeleteValueW(key, TEXT("Bytes")));
    // Used only for opens that are expected to fail, so there is no handle to close.
    HKEY missing;
    Put("open missing key %d",
        (int)RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Probe\\Nothing"), 0, KEY_READ, &missing));

    HKEY sub;
    RegCreateKeyExW(key, TEXT("Sub"), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &sub, &disposition);
    // Both handles are closed before the deletions, so that no open handle affects their results.
    RegCloseKey(sub);
    RegCloseKey(key);
    // Windows refuses this while Sub exists; the parent can go only after the next line removes
    // Sub.
    Put("delete a key with a subkey %d", (int)RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\Probe")));
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\Probe\\Sub"));
    Put("delete it once empty %d", (int)RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\Probe")));
    Put("open it now %d", (int)RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Probe"), 0, KEY_READ, &missing));
    CloseTranscript();
    return 0;
}
