// clipboard.h: the device's one clipboard, which every program shares: the
// window that has it open (one program's at a time), its owner (the window open when
// it was last emptied) and the data kept in each format. What a program
// leaves on it stays after the program ends; its being open does not.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace dev {

class Clipboard {
public:
    // Each answers 0 or the Win32 error the call fails with.
    // Opening again by the program that has it open succeeds.
    uint32_t open(uint32_t pid, uint32_t hwnd);
    uint32_t close(uint32_t pid);
    // Empties it; the window that has it open becomes its owner.
    uint32_t empty(uint32_t pid);
    uint32_t set(uint32_t pid, uint32_t format, std::vector<uint8_t> data);
    // The data in a format, or null when it has none (error 0) or the
    // caller has not opened it (the error).
    const std::vector<uint8_t>* get(uint32_t pid, uint32_t format, uint32_t& error) const;
    bool has(uint32_t format) const { return data_.count(format) != 0; }
    // The formats held, in the order first set.
    const std::vector<uint32_t>& formats() const { return order_; }
    uint32_t owner() const { return owner_; }
    uint32_t openWindow() const { return openPid_ ? openHwnd_ : 0; }
    // A program has ended: the clipboard it held open closes, its windows
    // own nothing.
    void forgetProcess(uint32_t pid);

private:
    bool openedBy(uint32_t pid) const { return openPid_ && openPid_ == pid; }

    uint32_t openPid_ = 0, openHwnd_ = 0;
    uint32_t owner_ = 0, ownerPid_ = 0;
    std::map<uint32_t, std::vector<uint8_t>> data_;
    std::vector<uint32_t> order_;
};

}  // namespace dev
