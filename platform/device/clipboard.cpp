// clipboard.cpp: the shared clipboard (clipboard.h).
#include "device/clipboard.h"
#include <algorithm>
#include <winerror.h>

namespace dev {

// The program that has it open may open it again, for another of its windows.
uint32_t Clipboard::open(uint32_t pid, uint32_t hwnd) {
    if (openPid_ && openPid_ != pid) return ERROR_ACCESS_DENIED;
    openPid_ = pid;
    openHwnd_ = hwnd;
    return 0;
}

uint32_t Clipboard::close(uint32_t pid) {
    if (!openedBy(pid)) return ERROR_CLIPBOARD_NOT_OPEN;
    openPid_ = openHwnd_ = 0;
    return 0;
}

uint32_t Clipboard::empty(uint32_t pid) {
    if (!openedBy(pid)) return ERROR_CLIPBOARD_NOT_OPEN;
    data_.clear();
    order_.clear();
    owner_ = openHwnd_;
    ownerPid_ = pid;
    return 0;
}

uint32_t Clipboard::set(uint32_t pid, uint32_t format, std::vector<uint8_t> data) {
    if (!openedBy(pid)) return ERROR_CLIPBOARD_NOT_OPEN;
    if (!data_.count(format)) order_.push_back(format);
    data_[format] = std::move(data);
    return 0;
}

const std::vector<uint8_t>* Clipboard::get(uint32_t pid, uint32_t format, uint32_t& error) const {
    error = openedBy(pid) ? 0 : ERROR_CLIPBOARD_NOT_OPEN;
    if (error) return nullptr;
    auto it = data_.find(format);
    return it == data_.end() ? nullptr : &it->second;
}

void Clipboard::forgetProcess(uint32_t pid) {
    if (openPid_ == pid) openPid_ = openHwnd_ = 0;
    if (ownerPid_ == pid) owner_ = ownerPid_ = 0;
}

}  // namespace dev
