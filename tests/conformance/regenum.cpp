// regenum.cpp: the registry's enumeration under the key Software\ProbeEnum
// of HKEY_CURRENT_USER: RegQueryInfoKey's counts and longest names, RegEnumKeyEx and
// RegEnumValue in order to ERROR_NO_MORE_ITEMS, buffers one unit short and
// exactly long enough, sizes asked with no buffer, and a REG_SZ written
// without its terminator read back.
#include <string.h>
#include "probe.h"

// Builds a small registry tree, reads it back through the enumeration and query calls, and writes
// each result code, length and type to the transcript. Info, EnumKeys and EnumValues are run on
// the key while it is empty and again once it is filled, and PutData turns value data into
// hexadecimal. WinMain then tries short buffers, classes, deleted and invalid handles, and
// edge-case names. Later cases rely on the keys and values made earlier, so their order matters.
// The tree is deleted at the start and at the end, which makes each run begin from nothing.
static const WCHAR kRoot[] = TEXT("Software\\ProbeEnum");

// Asks for everything, then for the two counts alone with the other pointers NULL. The outputs
// start at 99 and the class at "X", so an output the call left untouched can be told from a real
// zero or an empty class.
static void Info(HKEY key, const char* what) {
    DWORD subKeys = 99, maxSubKey = 99, maxClass = 99, values = 99, maxName = 99, maxData = 99;
    WCHAR cls[16];
    // Counts characters, terminator included, on the way in; the call replaces it with the length
    // found.
    DWORD clsLen = 16;
    cls[0] = 'X';
    cls[1] = 0;
    LONG r = RegQueryInfoKeyW(key, cls, &clsLen, NULL, &subKeys, &maxSubKey, &maxClass, &values, &maxName, &maxData,
                              NULL, NULL);
    Put("info %s -> %d class \"%S\" (%u) subkeys %u longest %u class longest %u values %u longest name %u largest %u",
        what, (int)r, cls, clsLen, subKeys, maxSubKey, maxClass, values, maxName, maxData);
    subKeys = values = 99;
    r = RegQueryInfoKeyW(key, NULL, NULL, NULL, &subKeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
    Put("info %s counts only -> %d subkeys %u values %u", what, (int)r, subKeys, values);
}

// What enumeration and RegQueryInfoKey answer for a handle at all.
static void Answers(HKEY key, const char* what) {
    WCHAR name[32];
    DWORD len = 32;
    Put("%s key 0 -> %d", what, (int)RegEnumKeyExW(key, 0, name, &len, NULL, NULL, NULL, NULL));
    // The first call may have changed len, so the room is given again.
    len = 32;
    Put("%s value 0 -> %d", what, (int)RegEnumValueW(key, 0, name, &len, NULL, NULL, NULL, NULL));
    // With no output asked for, the result depends on the handle alone.
    Put("%s info -> %d", what,
        (int)RegQueryInfoKeyW(key, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL));
}

// Lists subkeys by rising index until the first failure, whose code and len are logged too. The
// limit of 6 keeps a system that never reports the end from looping forever.
static void EnumKeys(HKEY key) {
    for (DWORD i = 0; i < 6; i++) {
        WCHAR name[32];
        // Both lengths are set again on each turn, because a call overwrites the room with the
        // length it found.
        DWORD len = 32;
        WCHAR cls[16];
        DWORD clsLen = 16;
        cls[0] = 'X';
        cls[1] = 0;
        FILETIME written;
        LONG r = RegEnumKeyExW(key, i, name, &len, NULL, cls, &clsLen, &written);
        if (r != ERROR_SUCCESS) {
            Put("key %u -> %d len %u", i, (int)r, len);
            break;
        }
        Put("key %u -> %d \"%S\" len %u class \"%S\" (%u)", i, (int)r, name, len, cls, clsLen);
    }
}

static void PutData(const char* what, unsigned n, LONG r, DWORD type, const BYTE* data, DWORD size) {
    // After a failure the buffer may hold nothing of use, so only the code, type and size are
    // written.
    if (r != ERROR_SUCCESS) {
        Put("%s %u -> %d type %u size %u", what, n, (int)r, type, size);
        return;
    }
    char hex[80];
    int at = 0;
    // Each byte takes two digits and the last place is kept for the terminator, so at most 39
    // bytes are shown; larger data is cut, while size still gives its full length.
    for (DWORD i = 0; i < size && at < (int)sizeof(hex) - 3; i++) {
        const char* digits = "0123456789abcdef";
        hex[at++] = digits[data[i] >> 4];
        hex[at++] = digits[data[i] & 15];
    }
    hex[at] = 0;
    Put("%s %u -> %d type %u size %u data %s", what, n, (int)r, type, size, hex);
}

// Unlike EnumKeys, it stops only at ERROR_NO_MORE_ITEMS. Another error is logged and the next
// index tried, so one unreadable value does not hide those after it.
static void EnumValues(HKEY key) {
    for (DWORD i = 0; i < 10; i++) {
        WCHAR name[32];
        // The name's room is in characters and the data's in bytes.
        DWORD len = 32, type = 99, size = 64;
        BYTE data[64];
        memset(data, 0xEE, sizeof(data));
        LONG r = RegEnumValueW(key, i, name, &len, NULL, &type, data, &size);
        if (r == ERROR_NO_MORE_ITEMS) {
            Put("value %u -> %d len %u", i, (int)r, len);
            break;
        }
        // The name is printed only on success, since a failed call need not have written or
        // terminated it.
        Put("value %u name \"%S\" len %u", i, r == ERROR_SUCCESS ? name : TEXT(""), len);
        PutData("value", i, r, type, data, size);
    }
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\regenum.txt"));
    HKEY key, sub;
    DWORD disposition = 0;
    // Removes what an interrupted run may have left. The deepest key goes first because Windows
    // refuses to delete a key that still has subkeys. The results are ignored: on a first run
    // there is nothing to delete.
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\ProbeEnum\\Beta\\Deep"));
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\ProbeEnum\\Beta"));
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\ProbeEnum\\alpha"));
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\ProbeEnum\\Gamma"));
    RegDeleteKeyW(HKEY_CURRENT_USER, kRoot);
    LONG r = RegCreateKeyExW(HKEY_CURRENT_USER, kRoot, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, &disposition);
    // Disposition 1 means a new key and 2 an existing one, so this also shows whether the cleanup
    // worked.
    Put("create -> %d disposition %u", (int)r, disposition);
    Info(key, "new key");
    EnumKeys(key);
    EnumValues(key);

    // Subkeys made out of their names' order, one of them with a subkey of its own.
    const WCHAR* names[] = {TEXT("Beta"), TEXT("alpha"), TEXT("Gamma")};
    for (int i = 0; i < 3; i++) {
        r = RegCreateKeyExW(key, names[i], 0, NULL, 0, KEY_ALL_ACCESS, NULL, &sub, &disposition);
        Put("create %S -> %d", names[i], (int)r);
        RegCloseKey(sub);
    }
    r = RegCreateKeyExW(key, TEXT("Beta\\Deep"), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &sub, &disposition);
    Put("create Beta\\Deep -> %d", (int)r);
    Info(sub, "Deep");
    RegCloseKey(sub);

    // Values of each kind, also out of their names' order.
    const WCHAR zeta[] = TEXT("zz");
    // Four different bytes make the byte order visible: a little-endian system shows 04030201.
    DWORD number = 0x01020304;
    BYTE bytes[5] = {9, 8, 7, 6, 5};
    // The literal adds its own terminator after the last \0, which gives the empty string that
    // ends the list: a, 0, b, c, 0, 0, or 12 bytes.
    const WCHAR multi[] = TEXT("a\0bc\0");
    // An array of characters and not a literal, so nothing ends it: 6 bytes are stored as a
    // REG_SZ.
    const WCHAR raw[] = {'a', 'b', 'c'};
    const WCHAR def[] = TEXT("default");
    Put("set Zeta %d", (int)RegSetValueExW(key, TEXT("Zeta"), 0, REG_SZ, (const BYTE*)zeta, sizeof(zeta)));
    Put("set number %d", (int)RegSetValueExW(key, TEXT("number"), 0, REG_DWORD, (const BYTE*)&number, 4));
    Put("set Mid %d", (int)RegSetValueExW(key, TEXT("Mid"), 0, REG_BINARY, bytes, sizeof(bytes)));
    Put("set Multi %d", (int)RegSetValueExW(key, TEXT("Multi"), 0, REG_MULTI_SZ, (const BYTE*)multi, sizeof(multi)));
    Put("set Raw %d", (int)RegSetValueExW(key, TEXT("Raw"), 0, REG_SZ, (const BYTE*)raw, sizeof(raw)));
    // The empty name addresses the key's default value.
    Put("set default %d", (int)RegSetValueExW(key, TEXT(""), 0, REG_SZ, (const BYTE*)def, sizeof(def)));
    Put("set LongerValueName %d", (int)RegSetValueExW(key, TEXT("LongerValueName"), 0, REG_DWORD,
                                                       (const BYTE*)&number, 4));

    // Now there are three subkeys, the longest name having 5 characters, and seven values. The
    // longest value name is LongerValueName with 15 characters, and the largest data is "default"
    // with its terminator, 16 bytes.
    Info(key, "filled");
    EnumKeys(key);
    EnumValues(key);

    // A subkey's name into a buffer one unit short of its terminator, and
    // into one exactly long enough.
    WCHAR name[32];
    DWORD len;
    // The sizes suit either order of the keys: Beta needs 5 with its terminator, alpha or Gamma 6.
    // The smaller sizes are too short for any of them.
    for (DWORD size = 3; size <= 6; size++) {
        len = size;
        name[0] = 0;
        r = RegEnumKeyExW(key, 0, name, &len, NULL, NULL, NULL, NULL);
        Put("key 0 into %u -> %d len %u", size, (int)r, len);
    }
    len = 32;
    r = RegEnumKeyExW(key, 99, name, &len, NULL, NULL, NULL, NULL);
    Put("key 99 -> %d len %u", (int)r, len);

    // A value's name and data into short buffers, and sizes asked alone.
    BYTE data[64];
    DWORD type, size;
    for (DWORD nameSize = 3; nameSize <= 5; nameSize++) {
        len = nameSize;
        size = sizeof(data);
        type = 99;
        r = RegEnumValueW(key, 1, name, &len, NULL, &type, data, &size);
        Put("value 1 name into %u -> %d len %u type %u size %u", nameSize, (int)r, len, type, size);
    }
    // Steps through whole characters, from no room up to the 6 bytes that "zz" takes with its
    // terminator. Size 0 with a buffer is a different case from the NULL buffer tried below.
    for (DWORD dataSize = 0; dataSize <= 6; dataSize += 2) {
        len = 32;
        size = dataSize;
        type = 99;
        memset(data, 0xEE, sizeof(data));
        r = RegEnumValueW(key, 0, name, &len, NULL, &type, data, &size);
        Put("value 0 data into %u -> %d len %u type %u size %u", dataSize, (int)r, len, type, size);
    }
    len = 32;
    size = 0;
    type = 99;
    // With a NULL buffer the call is a question about the size, which comes back in size.
    r = RegEnumValueW(key, 0, name, &len, NULL, &type, NULL, &size);
    Put("value 0 size only -> %d \"%S\" len %u type %u size %u", (int)r, name, len, type, size);
    len = 32;
    r = RegEnumValueW(key, 0, name, &len, NULL, NULL, NULL, NULL);
    Put("value 0 name only -> %d \"%S\" len %u", (int)r, name, len);
    len = 32;
    r = RegEnumValueW(key, 99, name, &len, NULL, NULL, NULL, NULL);
    Put("value 99 -> %d len %u", (int)r, len);

    // The string written without its terminator, read back.
    for (DWORD room = 6; room <= 10; room += 2) {
        size = room;
        type = 99;
        memset(data, 0xEE, sizeof(data));
        r = RegQueryValueExW(key, TEXT("Raw"), NULL, &type, data, &size);
        Put("query Raw into %u -> %d type %u size %u", room, (int)r, type, size);
        // Passes room and not the returned size, so the bytes past the data are shown as well: ee
        // there means untouched, 00 a terminator that was added.
        PutData("buffer after", room, r, type, data, room);
    }
    size = 0;
    r = RegQueryValueExW(key, TEXT("Raw"), NULL, &type, NULL, &size);
    Put("query Raw size only -> %d size %u", (int)r, size);

    // Deleting a value moves the later ones down one index.
    Put("delete Mid %d", (int)RegDeleteValueW(key, TEXT("Mid")));
    Info(key, "less one");
    EnumValues(key);

    // Classes: given when a key is made, kept when it is made again.
    HKEY gamma, classy;
    RegOpenKeyExW(key, TEXT("Gamma"), 0, KEY_ALL_ACCESS, &gamma);
    WCHAR cls[] = TEXT("Cls"), first[] = TEXT("First"), second[] = TEXT("Second");
    // Classy has a class and Plain has none, so the listing of their parent shows both cases, and
    // its longest class should be 3.
    r = RegCreateKeyExW(gamma, TEXT("Classy"), 0, cls, 0, KEY_ALL_ACCESS, NULL, &classy, &disposition);
    Put("create Classy with a class -> %d disposition %u", (int)r, disposition);
    r = RegCreateKeyExW(gamma, TEXT("Plain"), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &sub, &disposition);
    RegCloseKey(sub);
    Info(gamma, "Gamma");
    Info(classy, "Classy");
    EnumKeys(gamma);
    // "Cls" needs 4 characters with its terminator: 3 is one short and 4 fits exactly. Both calls
    // that return a class are tried with the same rooms.
    for (DWORD room = 3; room <= 4; room++) {
        WCHAR got[8] = {'X', 0};
        DWORD gotLen = room;
        r = RegQueryInfoKeyW(classy, got, &gotLen, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
        Put("Classy's class into %u -> %d \"%S\" len %u", room, (int)r, got, gotLen);
        // Marks the buffer again, so what RegQueryInfoKeyW left is not taken for an answer of
        // RegEnumKeyExW.
        got[0] = 'X';
        got[1] = 0;
        gotLen = room;
        len = 32;
        // Classy is key 0 whether the subkeys come in the order of creation or of their names.
        r = RegEnumKeyExW(gamma, 0, name, &len, NULL, got, &gotLen, NULL);
        Put("key 0's class into %u -> %d \"%S\" len %u", room, (int)r, got, gotLen);
    }
    RegCloseKey(classy);
    RegDeleteKeyW(gamma, TEXT("Classy"));
    RegDeleteKeyW(gamma, TEXT("Plain"));
    r = RegCreateKeyExW(gamma, TEXT("Again"), 0, first, 0, KEY_ALL_ACCESS, NULL, &sub, &disposition);
    RegCloseKey(sub);
    // The key exists by now, so the disposition should be 2, and the Info below tells which of the
    // two classes it has.
    r = RegCreateKeyExW(gamma, TEXT("Again"), 0, second, 0, KEY_ALL_ACCESS, NULL, &sub, &disposition);
    Put("create Again again with another class -> %d disposition %u", (int)r, disposition);
    Info(sub, "Again");
    RegCloseKey(sub);
    RegDeleteKeyW(gamma, TEXT("Again"));
    RegCloseKey(gamma);

    // A handle whose key has been deleted, and one that is no key.
    HKEY doomed;
    RegCreateKeyExW(key, TEXT("Doomed"), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &doomed, &disposition);
    // The key is deleted while its handle is still open, so Answers shows how a handle behaves
    // once its key is gone.
    Put("delete Doomed -> %d", (int)RegDeleteKeyW(key, TEXT("Doomed")));
    Answers(doomed, "Doomed");
    Put("close Doomed -> %d", (int)RegCloseKey(doomed));
    // A number that no call here returned as a key, to compare its error codes with those of the
    // deleted key.
    Answers((HKEY)(INT_PTR)0x5554, "bogus");

    // Paths and names at their edges.
    HKEY other;
    r = RegOpenKeyExW(key, NULL, 0, KEY_READ, &other);
    Put("open NULL -> %d", (int)r);
    // The handle is set only when the open succeeds, so it is closed only then.
    if (r == ERROR_SUCCESS) RegCloseKey(other);
    r = RegOpenKeyExW(key, TEXT(""), 0, KEY_READ, &other);
    Put("open \"\" -> %d", (int)r);
    if (r == ERROR_SUCCESS) RegCloseKey(other);
    r = RegCreateKeyExW(key, TEXT("Trail\\"), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &other, &disposition);
    Put("create Trail\\ -> %d", (int)r);
    if (r == ERROR_SUCCESS) RegCloseKey(other);
    len = 32;
    // Beta, alpha and Gamma take indexes 0 to 2, so key 3 exists only if the trailing backslash
    // was accepted. Its name shows whether the backslash was kept.
    r = RegEnumKeyExW(key, 3, name, &len, NULL, NULL, NULL, NULL);
    Put("key 3 -> %d \"%S\"", (int)r, r == ERROR_SUCCESS ? name : TEXT(""));
    RegDeleteKeyW(key, TEXT("Trail"));
    WCHAR longName[300];
    for (int i = 0; i < 299; i++) longName[i] = 'n';
    longName[299] = 0;
    // One buffer serves both lengths by moving the terminator. It ends at 256 here; further down
    // that place gets its n back and the end moves to 255.
    longName[256] = 0;
    Put("set a 256-character name %d", (int)RegSetValueExW(key, longName, 0, REG_DWORD, (const BYTE*)&number, 4));
    longName[256] = 'n';
    longName[255] = 0;
    Put("set a 255-character name %d", (int)RegSetValueExW(key, longName, 0, REG_DWORD, (const BYTE*)&number, 4));
    RegDeleteValueW(key, longName);
    // Declares a DWORD but gives half of one. The query after it shows, by its size, what was
    // stored.
    Put("set DWORD of 2 bytes %d", (int)RegSetValueExW(key, TEXT("Short"), 0, REG_DWORD, (const BYTE*)&number, 2));
    size = sizeof(data);
    r = RegQueryValueExW(key, TEXT("Short"), NULL, NULL, data, &size);
    Put("query it with no type -> %d size %u", (int)r, size);
    RegDeleteValueW(key, TEXT("Short"));
    // NULL and the empty name mean the same value, so this removes the one set as "default" above.
    // Asking for it again should then fail.
    Put("delete the default value by NULL %d", (int)RegDeleteValueW(key, NULL));
    size = sizeof(data);
    Put("query it again %d", (int)RegQueryValueExW(key, NULL, NULL, &type, data, &size));

    // The roots enumerate too.
    len = 32;
    r = RegEnumKeyExW(HKEY_CURRENT_USER, 0, name, &len, NULL, NULL, NULL, NULL);
    // Only the result is written: the first key's name differs from one machine to another and
    // would make transcripts differ.
    Put("HKCU key 0 -> %d", (int)r);

    RegCloseKey(key);
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\ProbeEnum\\Beta\\Deep"));
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\ProbeEnum\\Beta"));
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\ProbeEnum\\alpha"));
    RegDeleteKeyW(HKEY_CURRENT_USER, TEXT("Software\\ProbeEnum\\Gamma"));
    // This succeeds on Windows only if no subkey is left, so its result also reports whether the
    // cleanup was complete.
    Put("delete root %d", (int)RegDeleteKeyW(HKEY_CURRENT_USER, kRoot));
    CloseTranscript();
    return 0;
}
