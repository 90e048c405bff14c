// requests.cpp: what the device does for each request of a device program,
// one handler per operation of protocol/ops.def. The dispatch decodes the
// request as its operation's type (a payload that does not decode, or an
// operation that does not exist, ends the conversation) and sends back what
// the handler answers. Handlers trust nothing in the request: every handle is
// looked up and checked against the caller.
#include "device/controljson.h"
#include "device/device.h"
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <winerror.h>
#include <winreg.rh>
#include <winuser.rh>
#include "common/utf.h"
#include "device/hostinfo.h"
#include "protocol/messages.h"

namespace dev {

using proto::Status;

// The answer type that OpTypes gives for the operation picks the branch at compile time. A NoReply
// handler returns nothing, a plain reply is sent at once, and otherwise the handler returns an
// optional: when it is empty, nothing is sent now and the handler must have kept the caller's
// sequence number for a later reply, as onSendMessage does.
template <proto::Op O, auto Handle>
void Device::serve(Caller& c, const std::vector<uint8_t>& payload) {
    proto::RequestOf<O> req;
    if (!proto::decode(payload, req)) {
        // The client is only marked here; the handler is not run and no reply is sent.
        c.client.dead = true;
        return;
    }
    using Answer = typename proto::OpTypes<O>::Answer;
    if constexpr (std::is_same_v<Answer, proto::NoReply>) {
        (this->*Handle)(c, req);
    } else if constexpr (std::is_same_v<Answer, proto::ReplyOf<O>>) {
        replyWith(c.client, c.seq, (this->*Handle)(c, req));
    } else if (auto rep = (this->*Handle)(c, req)) {  // answered later unless answered now
        replyWith(c.client, c.seq, *rep);
    }
}

void Device::handleFrame(Client& c, const proto::FrameHeader& h, const std::vector<uint8_t>& payload) {
    using Serve = void (Device::*)(Caller&, const std::vector<uint8_t>&);
    // Indexed by operation number. Operations count from 1 in the order of ops.def, so slot 0 is a
    // null pointer that must never be called.
    static constexpr Serve kServe[] = {
        nullptr,
#define OP(name, request, reply) &Device::serve<proto::Op::name, &Device::on##name>,
#include "protocol/ops.def"
#undef OP
    };
    // handleFrame accepts numbers up to kRequestCount, so the table must reach exactly that far;
    // an entry added to ops.def without the count following stops the build.
    static_assert(std::size(kServe) == proto::kRequestCount + 1u);
    auto pit = procs_.all().find(c.pid);
    // This has to come before the table is indexed: operation 0 would call through the null slot,
    // and a number above kRequestCount would read past the end.
    if (pit == procs_.all().end() || h.op == 0 || h.op > proto::kRequestCount) {
        c.dead = true;  // nonsense ends the conversation
        return;
    }
    Caller caller{c, pit->second, h.seq};
    (this->*kServe[h.op])(caller, payload);
}

// Null stands both for a window that does not exist and for one of another process, so handlers
// built on this report one error for the two cases.
Window* Device::ownWindow(const Caller& c, uint32_t hwnd) {
    Window* w = tree_.window(hwnd);
    return w && w->pid == c.client.pid ? w : nullptr;
}

// Accepts a window of any program, not just the caller's, and leaves out the shell's. The handlers
// for text, position, showing and enabling use it, so one program can act on another's window
// there.
Window* Device::programWindow(uint32_t hwnd) {
    Window* w = tree_.window(hwnd);
    return w && w->pid != kShellPid ? w : nullptr;
}

// ---- the program ------------------------------------------------------------

proto::HelloRep Device::onHello(Caller& c, proto::HelloReq& r) {
    proto::HelloRep rep;
    // A version that differs only sets the error; the rest of the reply is filled in all the same.
    if (r.version != proto::kVersion) rep.error = ERROR_INVALID_PARAMETER;
    rep.pid = c.client.pid;
    rep.screenWidth = static_cast<uint32_t>(profile_.width);
    rep.screenHeight = static_cast<uint32_t>(profile_.height);
    rep.osMajor = profile_.osMajor;
    rep.osMinor = profile_.osMinor;
    rep.osBuild = profile_.osBuild;
    Rect wa = tree_.workArea();
    rep.workArea = {wa.left, wa.top, wa.right, wa.bottom};
    rep.profile = ce::utf8ToUtf16(profile_.name);
    return rep;
}

void Device::onExiting(Caller& c, proto::ExitingReq& r) {
    c.process.exitCode = r.code;
    // The process still counts as running after this, but onProcessList leaves it out from now on.
    c.process.exitReported = true;
}

void Device::onStartFailed(Caller& c, proto::StartFailedReq& r) {
    c.process.failure = ce::utf16ToUtf8(r.message.substr(0, 1000));  // cut as UTF-16: the UTF-8 stays whole
    c.process.exitCode = r.code;
    c.process.exitReported = true;
}

// ---- windows ----------------------------------------------------------------

Status Device::onCreateWindow(Caller& c, proto::CreateWindowReq& r) {
    uint32_t error = 0;
    uint32_t hwnd = tree_.create(c.client.pid, r, error);
    changed();
    return {error, hwnd};
}

Status Device::onDestroyWindow(Caller& c, proto::HwndReq& r) {
    if (!ownWindow(c, r.hwnd)) return {ERROR_ACCESS_DENIED, 0};
    destroyWindows({r.hwnd});
    changed();
    return {0, 1};
}

Status Device::onSetWindowText(Caller&, proto::SetTextReq& r) {
    Window* w = programWindow(r.hwnd);
    if (!w) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    w->title = r.text;
    changed();
    return {0, 1};
}

Status Device::onSetWindowPos(Caller&, proto::SetPosReq& r) {
    if (!programWindow(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    tree_.setPos(r);
    changed();
    return {0, 1};
}

Status Device::onShowWindow(Caller&, proto::HwndValueReq& r) {
    if (!programWindow(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    bool was = false;
    tree_.show(r.hwnd, static_cast<int>(r.value), was);
    changed();
    // As with ShowWindow, the value tells whether the window was visible before the call, not
    // whether the call worked.
    return {0, was ? 1u : 0u};
}

Status Device::onEnableWindow(Caller&, proto::HwndValueReq& r) {
    Window* w = programWindow(r.hwnd);
    if (!w) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    // Read before the style changes, because the reply gives the earlier state, as EnableWindow
    // does: nonzero when the window had been disabled.
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (r.value) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    changed();
    return {0, wasDisabled ? 1u : 0u};
}

Status Device::onSetStyle(Caller& c, proto::SetStyleReq& r) {
    Window* w = ownWindow(c, r.hwnd);
    if (!w) return {ERROR_ACCESS_DENIED, 0};
    // Visibility goes through ShowWindow; a window stays a child or top-level as created.
    w->style = (r.style & ~(WS_VISIBLE | WS_CHILD)) | (w->style & WS_CHILD);
    w->exStyle = r.exStyle;
    changed();
    return {0, 1};
}

proto::WindowInfoRep Device::onWindowInfo(Caller&, proto::HwndReq& r) {
    proto::WindowInfoRep rep;
    Window* w = tree_.window(r.hwnd);
    if (!w) {
        rep.error = ERROR_INVALID_WINDOW_HANDLE;
        return rep;
    }
    rep.pid = w->pid;
    rep.className = w->className;
    rep.title = w->title;
    // Visibility is kept in its own field and onSetStyle strips the bit from the style, so it is
    // put back here for the program to see.
    rep.style = w->style | (w->visible ? WS_VISIBLE : 0u);
    rep.exStyle = w->exStyle;
    Rect sr = tree_.screenRect(*w), cr = tree_.clientRect(*w);
    rep.rect = {sr.left, sr.top, sr.right, sr.bottom};
    rep.client = {cr.left, cr.top, cr.right, cr.bottom};
    rep.parent = w->parent;
    rep.owner = w->owner;
    rep.id = w->id;
    // Asked of the tree rather than taken from the window's own flag, so it may differ from the
    // WS_VISIBLE bit in the style above.
    rep.visible = tree_.isVisibleOnScreen(*w);
    return rep;
}

Status Device::onFindWindow(Caller&, proto::FindWindowReq& r) { return {0, tree_.find(r)}; }

proto::WindowList Device::onEnumWindows(Caller& c, proto::Empty&) {
    // Titles are what make the reply big: windows past a modest size go by
    // handle alone, and the program asks about those one by one.
    constexpr size_t kDescribedBytes = 64 * 1024;
    // The list of handles is complete from the start. The descriptions run parallel to its
    // beginning: infos[i] belongs to hwnds[i], and handles past the end of infos have none.
    proto::WindowList list{tree_.zorder(), {}};
    size_t bytes = 0;
    for (uint32_t hwnd : list.hwnds) {
        // Tested before a window is added, so the last one described may go over the limit. With
        // 16 characters of title and class name a window counts 96 + 32 = 128 bytes; 512 of them
        // make exactly 65536, so a 513th is still described and the loop stops before the next.
        if (bytes > kDescribedBytes) break;
        proto::HwndReq q{hwnd};
        list.infos.push_back(onWindowInfo(c, q));
        bytes += 96 + 2 * (list.infos.back().title.size() + list.infos.back().className.size());
    }
    return list;
}

Status Device::onSetForeground(Caller&, proto::HwndReq& r) {
    if (!tree_.window(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    tree_.setForeground(r.hwnd);
    changed();
    return {0, 1};
}

Status Device::onGetForeground(Caller&, proto::Empty&) { return {0, tree_.foreground()}; }

Status Device::onSetFocus(Caller& c, proto::HwndReq& r) {
    // Taken before the change, since the reply carries the window that had the focus until now.
    uint32_t prev = tree_.focus();
    // A zero handle skips the ownership check and is passed on, which leaves no window with the
    // focus.
    if (r.hwnd && !ownWindow(c, r.hwnd)) return {ERROR_ACCESS_DENIED, 0};
    tree_.setFocus(r.hwnd);
    changed();
    return {0, prev};
}

Status Device::onGetFocus(Caller&, proto::Empty&) { return {0, tree_.focus()}; }

Status Device::onSetCapture(Caller& c, proto::HwndReq& r) {
    uint32_t prev = tree_.capture();
    if (!ownWindow(c, r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    tree_.setCapture(r.hwnd);
    return {0, prev};
}

Status Device::onReleaseCapture(Caller& c, proto::Empty&) {
    uint32_t prev = tree_.capture();
    // A capture held by another program stays as it is; the reply still names the window that had
    // it and reports no error.
    if (ownWindow(c, prev)) tree_.setCapture(0);
    return {0, prev};
}

void Device::onSetState(Caller& c, proto::SetStateReq& r) {
    Window* w = ownWindow(c, r.hwnd);
    if (!w) return;
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
    // default handler would throw out of the request.
    w->stateJson = controlStateJson(r.state).dump(-1, ' ', false, json::error_handler_t::replace);
    changed();
}

// ---- messages and timers ------------------------------------------------------

Status Device::onPostMessage(Caller&, proto::MessageReq& r) {
    if (!tree_.window(r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    // A posted pointer would point at nothing in the receiver.
    if (proto::carryOf(r.msg) != proto::Carry::Value) return {ERROR_MESSAGE_SYNC_ONLY, 0};
    postTo(r.hwnd, r.msg, r.wParam, r.lParam);
    return {0, 1};
}

std::optional<proto::SendRep> Device::onSendMessage(Caller& c, proto::MessageReq& r) {
    Window* w = tree_.window(r.hwnd);
    if (!w) return proto::SendRep{ERROR_INVALID_WINDOW_HANDLE, 0, {}};
    // Besides checking, this rewrites the request: pointers and unused data are cleared before it
    // is forwarded below.
    if (uint32_t error = checkCarried(r)) return proto::SendRep{error, 0, {}};
    auto tp = procs_.all().find(w->pid);
    // The shell's windows, and those of a program that is not connected, have nobody to answer.
    // They get a default reply at once, as the caller would otherwise wait for good.
    if (w->pid == kShellPid || tp == procs_.all().end() || tp->second.clientFd < 0) return proto::SendRep{};
    // Counts the sends this caller still has open, so that one process cannot fill the table of
    // pending sends.
    size_t waiting = std::count_if(sends_.begin(), sends_.end(), [&](auto& kv) { return kv.second.callerPid == c.client.pid; });
    if (waiting >= kMaxPendingSendsPerProcess) return proto::SendRep{ERROR_NOT_ENOUGH_MEMORY, 0, {}};
    uint32_t call = nextCall_++;
    // What onSendReply needs to finish the call: whom to answer and under which sequence number,
    // who may answer, and the message. The last field is wParam, which for WM_GETTEXT is the
    // caller's buffer size in characters.
    sends_[call] = PendingSend{c.client.pid, c.seq, w->pid, r.msg, r.wParam};
    // The target hands this number back in its reply, and onSendReply finds the pending send by
    // it.
    r.callId = call;
    sendEvent(w->pid, proto::Op::EvSend, r);
    return std::nullopt;  // the reply waits for the target's answer
}

// Returns 0 when the message can cross between processes, or the error for the sender. The request
// is changed on the way, so it has to run before the event goes out.
uint32_t Device::checkCarried(proto::MessageReq& r) {
    // The device carries what a pointer parameter points at, never the pointer.
    switch (proto::carryOf(r.msg)) {
        case proto::Carry::Value:
            r.data.clear();
            return 0;
        case proto::Carry::TextIn:
            // The data is UTF-16 text as bytes, so its length must be even and at most kMaxString
            // units.
            if (r.data.size() % 2 || r.data.size() > size_t(proto::kMaxString) * 2) return ERROR_INVALID_PARAMETER;
            r.lParam = 0;
            return 0;
        case proto::Carry::TextOut:
            // wParam is the size of the caller's buffer and later limits the text copied back, so
            // zero and oversized values are refused here.
            if (r.wParam == 0 || r.wParam > proto::kMaxString) return ERROR_INVALID_PARAMETER;
            r.data.clear();
            r.lParam = 0;
            return 0;
        case proto::Carry::CopyData:
            if (r.data.size() < 8) return ERROR_INVALID_PARAMETER;
            r.lParam = 0;
            return 0;
        case proto::Carry::Local:
            // Leaves the switch for the error below: a message of this kind is never forwarded.
            break;
    }
    return ERROR_INVALID_PARAMETER;
}

void Device::onSendReply(Caller& c, proto::SendReplyReq& r) {
    auto it = sends_.find(r.callId);
    if (it == sends_.end() || it->second.targetPid != c.client.pid) return;  // not a call made to this program
    // Copied out first, because erasing the entry ends the life of what the iterator points at.
    // With the entry gone, a second reply to the same call finds nothing.
    PendingSend ps = it->second;
    sends_.erase(it);
    // A pending send without a calling program has nobody to reply to; its number is put in pings_
    // to show that the target answered.
    if (ps.callerPid == 0) {  // a ping
        pings_.insert(r.callId);
        changed();
        return;
    }
    // Only WM_GETTEXT answers with data, at most what the caller's buffer holds.
    proto::SendRep rep{0, r.result, {}};
    // The limit is counted in characters and then turned back into bytes: 10 bytes of text and a
    // capacity of 3 give min(5, 3) * 2 = 6 bytes. An odd last byte is dropped.
    if (proto::carryOf(ps.msg) == proto::Carry::TextOut)
        rep.data.assign(r.data.begin(), r.data.begin() + long(std::min<uint64_t>(r.data.size() / 2, ps.capacity) * 2));
    // The caller may have gone while the target was working; the answer is then dropped.
    if (Client* caller = clientOf(ps.callerPid)) replyWith(*caller, ps.seq, rep);
}

Status Device::onSetTimer(Caller& c, proto::TimerReq& r) {
    // A zero handle is allowed and asks for a timer that belongs to no window.
    if (r.hwnd && !ownWindow(c, r.hwnd)) return {ERROR_INVALID_WINDOW_HANDLE, 0};
    uint32_t error = timers_.set(c.client.pid, r.hwnd, r.id, r.elapse);
    return {error, error ? 0 : r.id};
}

Status Device::onKillTimer(Caller& c, proto::TimerReq& r) {
    // The caller's pid is part of the lookup, so a program can stop only its own timers.
    return {timers_.kill(c.client.pid, r.hwnd, r.id) ? 0u : ERROR_INVALID_PARAMETER, 0};
}

Status Device::onGetTicks(Caller&, proto::Empty&) { return {0, static_cast<uint64_t>(timers_.now())}; }

// ---- memory and storage ----------------------------------------------------------

proto::MemoryRep Device::onMemoryStatus(Caller& c, proto::Empty&) {
    proto::MemoryRep rep;
    uint64_t used = 0;
    for (auto& [pid, p] : procs_.all())
        if (p.running && p.hostPid > 0) used += processPrivateBytes(p.hostPid);
    rep.totalPhys = profile_.programMemory;
    // The numbers are unsigned: without the min, programs using more than the profile allows would
    // make the free memory wrap round to a huge value instead of 0.
    rep.availPhys = profile_.programMemory - std::min(used, profile_.programMemory);
    // Each override replaces one figure on its own. Changing the total alone does not alter the
    // free memory, which was worked out from the profile.
    if (memoryOverride_.programTotal) rep.totalPhys = *memoryOverride_.programTotal;
    if (memoryOverride_.programFree) rep.availPhys = *memoryOverride_.programFree;
    rep.processBytes = processPrivateBytes(c.process.hostPid);
    return rep;
}

proto::StoreRep Device::onStoreInfo(Caller&, proto::Empty&) {
    proto::StoreRep rep;
    uint64_t used = storage_.usedBytes();
    rep.storeSize = profile_.storageMemory;
    // Capped as in onMemoryStatus, so a store that is over its size reports 0 free.
    rep.freeSize = profile_.storageMemory - std::min(used, profile_.storageMemory);
    if (memoryOverride_.storeTotal) rep.storeSize = *memoryOverride_.storeTotal;
    if (memoryOverride_.storeFree) rep.freeSize = *memoryOverride_.storeFree;
    rep.error = memoryOverride_.storeError;
    return rep;
}

// ---- processes ------------------------------------------------------------------

Status Device::onCreateProcess(Caller& c, proto::CreateProcessReq& r) {
    uint32_t pid = 0, error = 0;
    if (!spawn(r.path, r.cmdLine, c.client.pid, pid, error)) return {error, 0};
    changed();
    return {0, pid};
}

proto::ProcessStateRep Device::onProcessState(Caller&, proto::PidReq& r) {
    proto::ProcessStateRep rep;
    // The shell is answered before the process table is searched, and counts as running whatever
    // the table holds.
    if (r.pid == kShellPid) {
        rep.running = true;
        return rep;
    }
    auto it = procs_.all().find(r.pid);
    if (it == procs_.all().end()) {
        rep.error = ERROR_INVALID_PARAMETER;
    } else {
        rep.running = it->second.running;
        // Also filled in while the process runs: after onExiting the code is there although
        // running is still true.
        rep.exitCode = it->second.exitCode;
    }
    return rep;
}

Status Device::onTerminateProcess(Caller&, proto::PidReq& r) {
    if (r.pid == kShellPid) return {ERROR_ACCESS_DENIED, 0};
    auto it = procs_.all().find(r.pid);
    if (it == procs_.all().end()) return {ERROR_INVALID_HANDLE, 0};
    // As in Win32: a process that has ended cannot be terminated again.
    if (!it->second.running) return {ERROR_ACCESS_DENIED, 0};
    it->second.terminated = true;
    // The test matters because kill treats 0 and negative numbers as process groups: 0 would
    // signal the device's own group.
    if (it->second.hostPid > 0) ::kill(it->second.hostPid, SIGKILL);
    // The end is recorded at once with the code the caller asked for, without waiting for the host
    // process to disappear.
    processEnded(r.pid, r.code);
    changed();
    return {0, 1};
}

proto::ProcessListRep Device::onProcessList(Caller&, proto::Empty&) {
    // The snapshot is of this moment: programs that have ended or said they
    // are ending are not in it.
    reapChildren();
    proto::ProcessListRep rep;
    // Each request uses up one of the failures set: with 2 set, the next two snapshots fail with
    // the chosen error and the third succeeds.
    if (snapshotFailures_ > 0) {
        --snapshotFailures_;
        rep.error = snapshotError_;
        return rep;
    }
    proto::ProcessEntry nk;
    nk.pid = kShellPid;
    // The device's own process stands in for the kernel's entry. The count is at least 1, so a
    // thread count that comes back as 0 or less never reaches the program.
    nk.threads = static_cast<uint32_t>(std::max(1, processThreadCount(getpid())));
    nk.exeName = u"NK.EXE";
    rep.processes.push_back(nk);
    for (auto& [pid, p] : procs_.all()) {
        if (!p.running || p.exitReported) continue;
        proto::ProcessEntry e;
        e.pid = pid;
        e.parent = p.parent;
        e.threads = static_cast<uint32_t>(std::max(1, processThreadCount(p.hostPid)));
        e.exeName = p.exeName;
        rep.processes.push_back(e);
    }
    return rep;
}

// ---- the registry ------------------------------------------------------------------

proto::RegKeyRep Device::openKey(Process& proc, const proto::RegKeyReq& r, bool create) {
    proto::RegKeyRep rep;
    int64_t parent = -1;
    rep.error = regResolve(proc, r.key, parent);
    if (rep.error) return rep;
    int64_t key = -1;
    bool created = false;
    rep.error = create ? registry_.createKey(parent, r.subKey, key, created) : registry_.openKey(parent, r.subKey, key);
    if (rep.error) return rep;
    // Limits the handles one process may hold open at a time; closing one makes room again.
    if (proc.regKeys.size() >= 4096) {
        rep.error = ERROR_TOO_MANY_OPEN_FILES;
        return rep;
    }
    // The handle is a number of this process only, mapped to the registry's id for the key.
    // Opening a key twice gives two handles, and closing one leaves the other usable.
    rep.key = proc.nextRegKey++;
    proc.regKeys[rep.key] = key;
    rep.created = created;
    return rep;
}

proto::RegKeyRep Device::onRegCreateKey(Caller& c, proto::RegKeyReq& r) { return openKey(c.process, r, true); }

proto::RegKeyRep Device::onRegOpenKey(Caller& c, proto::RegKeyReq& r) { return openKey(c.process, r, false); }

proto::RegKeyRep Device::onRegCloseKey(Caller& c, proto::RegKeyReq& r) {
    proto::RegKeyRep rep;
    // Root keys are never in the process's table, so closing one succeeds and does nothing.
    if (isRootKey(r.key)) return rep;
    rep.error = c.process.regKeys.erase(r.key) ? 0u : ERROR_INVALID_HANDLE;
    return rep;
}

proto::RegKeyRep Device::onRegDeleteKey(Caller& c, proto::RegKeyReq& r) {
    proto::RegKeyRep rep;
    int64_t parent = -1;
    rep.error = regResolve(c.process, r.key, parent);
    // An empty subkey would mean the open key itself, as it does in Registry::deleteAt, so it is
    // refused before the registry is asked.
    if (!rep.error) rep.error = r.subKey.empty() ? ERROR_INVALID_PARAMETER : registry_.deleteKey(parent, r.subKey);
    return rep;
}

// The three value requests resolve the key alike and differ only in what
// they do with it.
template <class Act>
proto::RegValueRep Device::onValue(Caller& c, const proto::RegValueReq& r, Act act) {
    proto::RegValueRep rep;
    int64_t key = -1;
    rep.error = regResolve(c.process, r.key, key);
    // The action runs only with a resolved key. Its result becomes the reply's error, and the
    // reply is passed in so that a query can fill in type and data.
    if (!rep.error) rep.error = act(key, rep);
    return rep;
}

proto::RegValueRep Device::onRegQueryValue(Caller& c, proto::RegValueReq& r) {
    return onValue(c, r, [&](int64_t key, proto::RegValueRep& rep) { return registry_.queryValue(key, r.name, rep.type, rep.data); });
}

proto::RegValueRep Device::onRegSetValue(Caller& c, proto::RegValueReq& r) {
    return onValue(c, r, [&](int64_t key, proto::RegValueRep&) { return registry_.setValue(key, r.name, r.type, r.data); });
}

proto::RegValueRep Device::onRegDeleteValue(Caller& c, proto::RegValueReq& r) {
    return onValue(c, r, [&](int64_t key, proto::RegValueRep&) { return registry_.deleteValue(key, r.name); });
}

// Turns a program's handle into the registry's id. Root keys go through the registry, other
// handles through the process's own table, so a handle opened by another process means nothing
// here. The id is to be used only when the result is 0.
uint32_t Device::regResolve(Process& p, uint32_t key, int64_t& id) {
    if (isRootKey(key)) {
        id = registry_.rootKey(key);
        return id < 0 ? ERROR_BADKEY : 0;
    }
    auto it = p.regKeys.find(key);
    if (it == p.regKeys.end()) return ERROR_INVALID_HANDLE;
    id = it->second;
    return 0;
}

// ---- the shell ---------------------------------------------------------------------

Status Device::onNotifyIcon(Caller& c, proto::NotifyIconReq& r) {
    uint32_t error = shell_.notifyIcon(c.client.pid, r);
    changed();
    // The value is the success flag, 1 or 0, and the error travels beside it.
    return {error, error ? 0u : 1u};
}

proto::SipRep Device::onSipInfo(Caller&, proto::SipReq& r) { return shell_.sipInfo(r); }

}  // namespace dev
