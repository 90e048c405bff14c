// registry.cpp: the registry functions. The device keeps the hive; a key
// handle here is the device's handle for this process.
#include <cstring>
#include "runtime.h"

using namespace rt;

namespace {

// Keeps the low 32 bits of the handle, which is the form the requests carry a key in; keyCall
// turns the device's answer back into an HKEY.
uint32_t keyWire(HKEY k) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(k)); }

template <proto::Op O>
LONG keyCall(HKEY hKey, LPCWSTR subKey, PHKEY out, LPDWORD disposition, LPCWSTR className = nullptr) {
    auto rep = call<O>({keyWire(hKey), fromW(subKey), fromW(className)});
    if (!rep) return ERROR_CANTOPEN;
    if (rep->error) return static_cast<LONG>(rep->error);
    if (out) *out = reinterpret_cast<HKEY>(static_cast<uintptr_t>(rep->key));
    if (disposition) *disposition = rep->created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// A name into a caller's buffer of *length units: on success *length is
// the units stored without the terminator; a buffer with no room for the
// terminator is ERROR_MORE_DATA and keeps its count.
LONG copyName(const std::u16string& name, LPWSTR out, LPDWORD length) {
    if (name.size() >= *length) return ERROR_MORE_DATA;
    std::memcpy(out, name.data(), name.size() * sizeof(WCHAR));
    out[name.size()] = 0;
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// A string value stored without its terminator gets one after its data
// when the caller's buffer has room, so that it reads as a string; the size
// told stays the stored one. The desktop does the same.
void terminate(DWORD type, LPBYTE data, DWORD size, DWORD room) {
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return;
    if (size % sizeof(WCHAR) != 0 || room < size + sizeof(WCHAR)) return;
    if (size >= sizeof(WCHAR) && data[size - 1] == 0 && data[size - 2] == 0) return;
    data[size] = data[size + 1] = 0;
}

}  // namespace

extern "C" {

// A key made new takes lpClass as its class; one that is there keeps its own.
LONG WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR lpClass, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                            PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    return keyCall<proto::Op::RegCreateKey>(hKey, lpSubKey, phkResult, lpdwDisposition, lpClass);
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
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    auto reply = call<proto::Op::RegQueryValue>({keyWire(hKey), fromW(lpValueName), 0, {}});
    if (!reply) return ERROR_CANTREAD;
    proto::RegValueRep& rep = *reply;
    if (rep.error) return static_cast<LONG>(rep.error);
    if (lpType) *lpType = rep.type;
    DWORD size = static_cast<DWORD>(rep.data.size());
    if (!lpcbData) return ERROR_SUCCESS;
    if (!lpData) {
        *lpcbData = size;
        return ERROR_SUCCESS;
    }
    if (*lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(lpData, rep.data.data(), size);
    terminate(rep.type, lpData, size, *lpcbData);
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

LONG WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcName, LPDWORD, LPWSTR lpClass,
                          LPDWORD lpcClass, PFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcName) return ERROR_INVALID_PARAMETER;
    auto reply = call<proto::Op::RegEnumKey>({keyWire(hKey), dwIndex});
    if (!reply) return ERROR_CANTREAD;
    if (reply->error) return static_cast<LONG>(reply->error);
    LONG r = copyName(reply->name, lpName, lpcName);
    if (!r && lpClass && lpcClass) r = copyName(reply->className, lpClass, lpcClass);
    if (r) return r;
    if (!lpClass && lpcClass) *lpcClass = static_cast<DWORD>(reply->className.size());
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcValueName, LPDWORD, LPDWORD lpType,
                          LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    auto reply = call<proto::Op::RegEnumValue>({keyWire(hKey), dwIndex});
    if (!reply) return ERROR_CANTREAD;
    proto::RegEnumRep& rep = *reply;
    if (rep.error) return static_cast<LONG>(rep.error);
    // The type and size are told even when the name does not fit.
    LONG r = copyName(rep.name, lpValueName, lpcValueName);
    if (lpType) *lpType = rep.type;
    if (!lpcbData) return r;
    DWORD size = static_cast<DWORD>(rep.data.size());
    if (r) {
        *lpcbData = size;
        return r;
    }
    if (lpData && *lpcbData < size) r = ERROR_MORE_DATA;
    else if (lpData && size) std::memcpy(lpData, rep.data.data(), size);
    *lpcbData = size;
    return r;
}

LONG WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcClass, LPDWORD, LPDWORD lpcSubKeys,
                             LPDWORD lpcMaxSubKeyLen, LPDWORD lpcMaxClassLen, LPDWORD lpcValues,
                             LPDWORD lpcMaxValueNameLen, LPDWORD lpcMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                             PFILETIME lpftLastWriteTime) {
    if (lpClass && !lpcClass) return ERROR_INVALID_PARAMETER;
    auto reply = call<proto::Op::RegQueryInfoKey>({keyWire(hKey), {}});
    if (!reply) return ERROR_CANTREAD;
    proto::RegInfoRep& rep = *reply;
    if (rep.error) return static_cast<LONG>(rep.error);
    // A class buffer too small answers ERROR_MORE_DATA with the class's
    // length; the other figures are told all the same.
    LONG r = ERROR_SUCCESS;
    if (lpClass && copyName(rep.className, lpClass, lpcClass)) {
        *lpcClass = static_cast<DWORD>(rep.className.size());
        r = ERROR_MORE_DATA;
    } else if (!lpClass && lpcClass) {
        *lpcClass = static_cast<DWORD>(rep.className.size());
    }
    if (lpcSubKeys) *lpcSubKeys = rep.subKeys;
    if (lpcMaxSubKeyLen) *lpcMaxSubKeyLen = rep.maxSubKeyLen;
    if (lpcMaxClassLen) *lpcMaxClassLen = rep.maxClassLen;
    if (lpcValues) *lpcValues = rep.values;
    if (lpcMaxValueNameLen) *lpcMaxValueNameLen = rep.maxValueNameLen;
    if (lpcMaxValueLen) *lpcMaxValueLen = rep.maxValueLen;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
    return r;
}

LONG WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    auto rep = call<proto::Op::RegDeleteValue>({keyWire(hKey), fromW(lpValueName), 0, {}});
    if (!rep) return ERROR_CANTWRITE;
    return static_cast<LONG>(rep->error);
}

}  // extern "C"
