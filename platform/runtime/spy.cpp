// spy.cpp: the message spy's side in the program. Every window procedure
// call goes through callWindowProcedure (queue.cpp); while nobody spies on
// any of this program's windows that costs one check of a flag. While
// someone does (the device says which windows, EvSpy), each message a
// watched window's procedure receives is recorded as it arrives, so that a
// message sent from inside a handler comes after the one being handled, and
// a sent message's result is filled in when its procedure returns. Records
// go to the device in batches: before the program next talks to the device
// or waits (beforeNextSend), and when a batch fills; a record whose
// procedure has not yet returned (a modal loop inside a handler) goes out
// without its result, which follows in a later batch.
#include <sys/uio.h>
#include <unistd.h>
#include "runtime.h"
#include <commctrl.h>

namespace rt {

bool gSpying = false;

namespace {

// Records in one report at most: a flood goes out in frames of about 12 KB.
constexpr size_t kBatch = 256;
// Parents walked up to find a watched ancestor: more than the device's nesting limit.
constexpr int kMaxAncestors = 64;
constexpr uint32_t kSpyFlushKey = 0x53505900;  // beforeNextSend's key for the batch

std::vector<proto::SpyWatch> gWatched;
proto::SpyReportReq gBatch;
uint32_t gSerial = 0;
bool gFlushQueued = false;

bool watched(HWND h) {
    uint32_t target = wire(h);
    for (const proto::SpyWatch& w : gWatched)
        if (w.hwnd == target) return true;
    LocalWindow* lw = localWindow(h);
    for (int depth = 0; lw && lw->parent && depth < kMaxAncestors; ++depth) {
        uint32_t parent = wire(lw->parent);
        for (const proto::SpyWatch& w : gWatched)
            if (w.children && w.hwnd == parent) return true;
        lw = localWindow(lw->parent);
    }
    return false;
}

// A WM_NOTIFY's code, read without trusting its pointer: a sender's bad
// pointer is the receiver's business, and the spy must not fault where the
// program alone would not.
bool readUntrusted(const void* at, void* into, size_t n) {
    iovec local{into, n}, remote{const_cast<void*>(at), n};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(n);
}

// A WM_NOTIFY's code and sender, and a list view's item where its
// notification carries one.
void readNotify(LPARAM lParam, proto::SpyRecord& r) {
    NMHDR hdr{};
    if (!lParam || !readUntrusted(reinterpret_cast<void*>(lParam), &hdr, sizeof hdr)) return;
    r.hasCode = true;
    r.code = hdr.code;
    r.hasIdFrom = true;
    r.idFrom = hdr.idFrom;
    int code = static_cast<int>(hdr.code);
    if (code == LVN_ITEMCHANGING || code == LVN_ITEMCHANGED || code == LVN_INSERTITEM || code == LVN_DELETEITEM) {
        NMLISTVIEW lv{};
        if (readUntrusted(reinterpret_cast<void*>(lParam), &lv, sizeof lv)) r.item = lv.iItem;
    }
}

// WM_SETTEXT's text, its first kSpyTextUnits units, read a piece at a time
// (a string may end just before memory the program cannot read).
void readText(LPARAM lParam, proto::SpyRecord& r) {
    if (!lParam) return;
    const char16_t* at = reinterpret_cast<const char16_t*>(lParam);
    char16_t piece[16];
    while (r.text.size() < proto::kSpyTextUnits) {
        if (!readUntrusted(at + r.text.size(), piece, sizeof piece)) {
            // The last piece may straddle the end of what can be read: one unit at a time.
            if (!readUntrusted(at + r.text.size(), piece, sizeof piece[0])) break;
            if (!piece[0]) break;
            r.text.push_back(piece[0]);
            continue;
        }
        size_t n = 0;
        while (n < 16 && piece[n]) ++n;
        r.text.append(piece, std::min<size_t>(n, proto::kSpyTextUnits - r.text.size()));
        if (n < 16) break;
    }
    r.hasText = true;
}

// Sends the records held back, if any.
void flushSpyRecords() {
    gFlushQueued = false;
    if (gBatch.records.empty() && gBatch.results.empty()) return;
    proto::SpyReportReq batch;
    std::swap(batch, gBatch);
    notify<proto::Op::SpyReport>(batch);
}

void queueFlush() {
    if (gFlushQueued) return;
    gFlushQueued = true;
    beforeNextSend(kSpyFlushKey, [] { flushSpyRecords(); });
}

}  // namespace

void spyWatch(std::vector<proto::SpyWatch> windows) {
    gWatched = std::move(windows);
    gSpying = !gWatched.empty();
}

LRESULT spyWindowProcedure(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp, proto::SpyVia via) {
    if (!watched(h)) return proc(h, msg, wp, lp);
    proto::SpyRecord r;
    r.serial = ++gSerial;
    r.hwnd = wire(h);
    r.msg = msg;
    r.wParam = wp;
    r.lParam = lp;
    r.via = static_cast<uint8_t>(via);
    if (msg == WM_NOTIFY) readNotify(lp, r);
    if (msg == WM_SETTEXT) readText(lp, r);
    gBatch.records.push_back(r);
    uint32_t serial = r.serial;
    if (gBatch.records.size() >= kBatch)
        flushSpyRecords();
    else
        queueFlush();
    LRESULT result = proc(h, msg, wp, lp);
    if (via == proto::SpyVia::Posted) return result;
    // Serials in a batch run without a gap: the record is at its place in
    // the batch unless it has gone out meanwhile.
    auto& records = gBatch.records;
    if (!records.empty() && records.front().serial <= serial && records.back().serial >= serial) {
        proto::SpyRecord& kept = records[serial - records.front().serial];
        kept.hasResult = true;
        kept.result = result;
    } else {
        gBatch.results.push_back(proto::SpyResult{serial, result});
        if (gBatch.results.size() >= kBatch) flushSpyRecords();
    }
    queueFlush();
    return result;
}

}  // namespace rt
