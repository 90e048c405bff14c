// registry.cpp: the registry functions. The device keeps the hive; a key
// handle here is the device's handle for this process.
#include <cstring>
#include "runtime.h"

using namespace rt;

namespace {

// Keeps the low 32 bits of the handle, which is the form the requests carry a key in; keyCall
// turns the device's answer back into an HKEY.
uint32_t keyWire(HKEY k) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(k)); }

// Shared path of create, open and delete, with the operation fixed at compile time. Outputs are
// written only on success, and either may be null when the operation has nothing to hand back.
template <proto::Op O>
LONG keyCall(HKEY hKey, LPCWSTR subKey, PHKEY out, LPDWORD disposition) {
    auto rep = call<O>({keyWire(hKey), fromW(subKey)});
    // No reply means the device is gone or its answer was unreadable; an error the device reports
    // itself is passed on unchanged below.
    if (!rep) return ERROR_CANTOPEN;
    if (rep->error) return static_cast<LONG>(rep->error);
    if (out) *out = reinterpret_cast<HKEY>(static_cast<uintptr_t>(rep->key));
    if (disposition) *disposition = rep->created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                            PHKEY phkResult, LPDWORD lpdwDisposition) {
    // Checked before the request, so the device never opens a key whose handle could not be
    // returned.
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    return keyCall<proto::Op::RegCreateKey>(hKey, lpSubKey, phkResult, lpdwDisposition);
}

LONG WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    return keyCall<proto::Op::RegOpenKey>(hKey, lpSubKey, phkResult, nullptr);
}

LONG WINAPI RegCloseKey(HKEY hKey) {
    auto rep = call<proto::Op::RegCloseKey>({keyWire(hKey), {}});
    if (!rep) return ERROR_INVALID_HANDLE;
    return static_cast<LONG>(rep->error);
}

LONG WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return keyCall<proto::Op::RegDeleteKey>(hKey, lpSubKey, nullptr, nullptr);
}

LONG WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    // A buffer without its size is refused, since nothing would bound the copy.
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    auto reply = call<proto::Op::RegQueryValue>({keyWire(hKey), fromW(lpValueName), 0, {}});
    if (!reply) return ERROR_CANTREAD;
    proto::RegValueRep& rep = *reply;
    if (rep.error) return static_cast<LONG>(rep.error);
    if (lpType) *lpType = rep.type;
    DWORD size = static_cast<DWORD>(rep.data.size());
    // Without a size pointer the call only reports the type and whether the value exists.
    if (!lpcbData) return ERROR_SUCCESS;
    if (!lpData) {
        *lpcbData = size;
        return ERROR_SUCCESS;
    }
    // Too small a buffer gets no data, only the needed size: for a 10-byte value and a 4-byte
    // buffer, *lpcbData becomes 10 and the caller can retry. The type has already been stored by
    // then.
    if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(lpData, rep.data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    // A null pointer is accepted with a zero count, which stores an empty value.
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    proto::RegValueReq req{keyWire(hKey), fromW(lpValueName), dwType, {}};
    if (cbData) req.data.assign(lpData, lpData + cbData);
    auto rep = call<proto::Op::RegSetValue>(req);
    if (!rep) return ERROR_CANTWRITE;
    return static_cast<LONG>(rep->error);
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    auto rep = call<proto::Op::RegDeleteValue>({keyWire(hKey), fromW(lpValueName), 0, {}});
    if (!rep) return ERROR_CANTWRITE;
    return static_cast<LONG>(rep->error);
}

}  // extern "C"
