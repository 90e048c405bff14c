// files.cpp: files and folders under \ProbeFiles: CreateFile's dispositions
// and their errors, reading and writing through the file pointer, the end
// of a file, copying, moving and deleting (read-only files, open files,
// folders that are not empty).
#include "probe.h"

// Creates, writes, copies, moves and deletes a few files in one folder and reports how the calls
// turn out. The steps form one chain: later ones start from the files, attributes and handles that
// earlier ones left, so reordering them changes the answers. Some calls cannot succeed, such as
// creating the folder a second time, and their refusal is a result like any other.
static const WCHAR kFolder[] = TEXT("\\ProbeFiles");
static const WCHAR kA[] = TEXT("\\ProbeFiles\\a.txt");
static const WCHAR kB[] = TEXT("\\ProbeFiles\\b.txt");
static const WCHAR kC[] = TEXT("\\ProbeFiles\\c.txt");
static const WCHAR kSub[] = TEXT("\\ProbeFiles\\Sub");

// Clears the last error first, because CreateFileW can succeed and still set one (CREATE_ALWAYS on
// an existing file does), and reads it before Put can change it. The caller closes the handle,
// unless it is INVALID_HANDLE_VALUE.
static HANDLE Open(const char* what, const WCHAR* path, DWORD access, DWORD share, DWORD disposition) {
    SetLastError(0);
    HANDLE h = CreateFileW(path, access, share, NULL, disposition, 0, NULL);
    DWORD error = GetLastError();
    Put("%s -> %d error %u", what, (int)(h != INVALID_HANDLE_VALUE), error);
    return h;
}

static void Size(const char* what, HANDLE h) {
    DWORD high = 0;
    DWORD low = GetFileSize(h, &high);
    Put("%s size %u high %u", what, low, high);
}

// Attributes are reset first, since DeleteFileW refuses a read-only file, and files go before
// their folders, since RemoveDirectoryW takes only empty ones. Results are ignored, as the paths
// may not exist.
static void CleanUp(void) {
    SetFileAttributesW(kA, 0);
    SetFileAttributesW(kB, 0);
    SetFileAttributesW(kC, 0);
    DeleteFileW(kA);
    DeleteFileW(kB);
    DeleteFileW(kC);
    DeleteFileW(TEXT("\\ProbeFiles\\Sub\\d.txt"));
    RemoveDirectoryW(kSub);
    RemoveDirectoryW(TEXT("\\ProbeFiles\\Moved"));
    RemoveDirectoryW(kFolder);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    OpenTranscript(TEXT("\\files.txt"));
    CleanUp();
    CHECK(CreateDirectoryW(kFolder, NULL));
    CHECK(CreateDirectoryW(kFolder, NULL));

    Put("-- dispositions");
    HANDLE h = Open("OPEN_EXISTING missing", kA, GENERIC_READ, 0, OPEN_EXISTING);
    h = Open("TRUNCATE_EXISTING missing", kA, GENERIC_WRITE, 0, TRUNCATE_EXISTING);
    h = Open("CREATE_NEW", kA, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    DWORD done = 0;
    Put("WriteFile -> %d wrote %u", (int)WriteFile(h, "hello, world", 12, &done, NULL), done);
    Size("after writing", h);
    // Of the 12 bytes written, 7 follow offset 5, so the next read gives ", world". Asking for 31
    // of the 32 zeroed bytes keeps a terminator for %s.
    Put("SetFilePointer(5, FILE_BEGIN) -> %u", SetFilePointer(h, 5, NULL, FILE_BEGIN));
    char buffer[32] = {0};
    Put("ReadFile -> %d read %u \"%s\"", (int)ReadFile(h, buffer, 31, &done, NULL), done, buffer);
    Put("ReadFile at the end -> %d read %u", (int)ReadFile(h, buffer, 31, &done, NULL), done);
    Put("SetFilePointer(-7, FILE_END) -> %u", SetFilePointer(h, -7, NULL, FILE_END));
    Put("SetFilePointer(2, FILE_CURRENT) -> %u", SetFilePointer(h, 2, NULL, FILE_CURRENT));
    SetLastError(0);
    // The pointer is at 12 - 7 + 2 = 7, so going back 100 would land before the start: the call
    // fails and the pointer stays at 7.
    DWORD at = SetFilePointer(h, -100, NULL, FILE_CURRENT);
    DWORD error = GetLastError();
    Put("SetFilePointer(-100, FILE_CURRENT) -> %x error %u", at, error);
    LONG high = 0;
    Put("SetFilePointer(20, high 0, FILE_BEGIN) -> %u high %d", SetFilePointer(h, 20, &high, FILE_BEGIN), (int)high);
    Put("SetFilePointer(4) -> %u", SetFilePointer(h, 4, NULL, FILE_BEGIN));
    // Ends the file at the pointer, keeping 4 of its 12 bytes. Moving to 20 above did not lengthen
    // it.
    CHECK(SetEndOfFile(h));
    Size("cut at 4", h);
    CHECK(FlushFileBuffers(h));
    CloseHandle(h);
    h = Open("CREATE_NEW again", kA, GENERIC_WRITE, 0, CREATE_NEW);
    h = Open("CREATE_ALWAYS on it", kA, GENERIC_WRITE, 0, CREATE_ALWAYS);
    Size("truncated", h);
    CloseHandle(h);
    h = Open("OPEN_ALWAYS on it", kA, GENERIC_READ, 0, OPEN_ALWAYS);
    Put("WriteFile through a reading handle -> %d", (int)WriteFile(h, "x", 1, &done, NULL));
    Put("error %u", GetLastError());
    CHECK(SetEndOfFile(h));
    CloseHandle(h);
    h = Open("OPEN_ALWAYS new", kB, GENERIC_WRITE, 0, OPEN_ALWAYS);
    WriteFile(h, "copied", 6, &done, NULL);
    CloseHandle(h);

    Put("-- copy, move, delete");
    // a.txt exists by now and is empty, so the copy with TRUE is refused and the one with FALSE
    // gives it b's 6 bytes.
    CHECK(CopyFileW(kB, kA, TRUE));
    CHECK(CopyFileW(kB, kA, FALSE));
    CHECK(CopyFileW(TEXT("\\ProbeFiles\\none.txt"), kC, FALSE));
    h = Open("a copied over", kA, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    Size("a", h);
    // The handle still open on a shares reading only, so replacing a and moving it away both
    // conflict with it.
    CHECK(CopyFileW(kB, kA, FALSE));
    CHECK(MoveFileW(kA, kC));
    CloseHandle(h);
    CHECK(MoveFileW(kA, kB));
    // b exists, so the move above is refused and a is still there to become c; the repeat then
    // finds no a.
    CHECK(MoveFileW(kA, kC));
    CHECK(MoveFileW(kA, kC));
    CHECK(GetFileAttributesW(kA) != INVALID_FILE_ATTRIBUTES);
    CHECK(SetFileAttributesW(kC, FILE_ATTRIBUTE_READONLY));
    Put("attributes of c %x", GetFileAttributesW(kC) & FILE_ATTRIBUTE_READONLY);
    CHECK(DeleteFileW(kC));
    h = Open("a read-only file for writing", kC, GENERIC_WRITE, 0, OPEN_EXISTING);
    CHECK(SetFileAttributesW(kC, 0));
    CHECK(DeleteFileW(kC));
    CHECK(SetFileAttributesW(kC, 0));

    Put("-- folders");
    CHECK(CreateDirectoryW(kSub, NULL));
    h = Open("a file in it", TEXT("\\ProbeFiles\\Sub\\d.txt"), GENERIC_WRITE, 0, CREATE_NEW);
    CloseHandle(h);
    CHECK(RemoveDirectoryW(kSub));
    CHECK(RemoveDirectoryW(kB));
    CHECK(RemoveDirectoryW(TEXT("\\ProbeFiles\\Nowhere")));
    CHECK(DeleteFileW(kSub));
    // Renaming the folder takes d.txt along, which is why it is then looked for under Moved.
    CHECK(MoveFileW(kSub, TEXT("\\ProbeFiles\\Moved")));
    CHECK(GetFileAttributesW(TEXT("\\ProbeFiles\\Moved\\d.txt")) != INVALID_FILE_ATTRIBUTES);
    CHECK(DeleteFileW(TEXT("\\ProbeFiles\\Moved\\d.txt")));
    CHECK(RemoveDirectoryW(TEXT("\\ProbeFiles\\Moved")));
    CleanUp();
    CHECK(GetFileAttributesW(kFolder) != INVALID_FILE_ATTRIBUTES);
    CloseTranscript();
    return 0;
}
