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
bool notifyCode(LPARAM lParam, uint32_t& code) {
    if (!lParam) return false;
    NMHDR hdr{};
    iovec local{&hdr, sizeof hdr}, remote{reinterpret_cast<void*>(lParam), sizeof hdr};
    if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(sizeof hdr)) return false;
    code = hdr.code;
    return true;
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
    if (msg == WM_NOTIFY) r.hasCode = notifyCode(lp, r.code);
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
