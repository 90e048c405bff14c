// fuzzprog: a device program that speaks the protocol itself, without the
// runtime, and sends the device random and mutated frames. The device starts
// it like any program; its command line is "SEED FRAMES [avoid=HWND,PID]":
// it sends up to FRAMES frames until the device drops it: an even seed sends
// only well-typed requests with random fields (a long conversation that
// reaches deep into the device's state), an odd one mixes in mutations of
// them, frames whose length lies, unknown operations and raw noise (which
// soon get it dropped),
// never aims messages at the window or process it is told to avoid, and
// writes "frames N replies N dropped 0|1" to <root>/fuzz-SEED.out. Its
// command line "break KIND" sends one frame of a kind that gets it dropped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>
#include <commctrl.rh>
#include <winreg.rh>
#include <winuser.rh>
#include "protocol/frame.h"
#include "protocol/protocol.h"

namespace {

using proto::Op;

std::mt19937_64 rng;
bool dirty = false;  // mutations and noise as well as well-typed requests
uint32_t avoidHwnd = 0, avoidPid = 0;
std::vector<uint32_t> knownHwnds;  // from the device's replies
std::vector<uint32_t> ownKeys;     // registry handles the device gave
std::map<uint32_t, Op> waiting;    // sequence number -> what was asked
bool spiedOn = false;              // the device has said that its windows are spied on

// Gives 0 to n - 1, so pick(6) gives 0 to 5. For n = 0 it gives 0 without drawing, which avoids a
// division by zero.
uint64_t pick(uint64_t n) { return n ? rng() % n : 0; }
bool chance(int percent) { return pick(100) < uint64_t(percent); }

// Four numbers in ten are edge values, three are below 1000 and three are any 32 bits: the second
// chance applies only to the 60% the first leaves.
uint32_t anyNumber() {
    static const uint32_t edges[] = {
        0,          1,          2,           0x7F,        0x80,        0xFF,      0xFFFF,
        0x10000,    0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, WM_APP,    WM_USER,
        WM_COMMAND, WM_CLOSE,   WM_SETTEXT,  WM_GETTEXT,  WM_COPYDATA, WM_NOTIFY, LVM_INSERTITEMW};
    if (chance(40)) return edges[pick(sizeof edges / sizeof edges[0])];
    if (chance(50)) return static_cast<uint32_t>(pick(1000));
    return static_cast<uint32_t>(rng());
}

// Once handles are known, 70% of the picks are one of them, 15% an even number from 0x10002 to
// 0x10080 and 15% any number. With none known, the last two share the picks evenly.
uint32_t anyHwnd() {
    uint32_t h;
    if (!knownHwnds.empty() && chance(70))
        h = knownHwnds[pick(knownHwnds.size())];
    else if (chance(50))
        h = 0x10002 + 2 * static_cast<uint32_t>(pick(64));  // the shell's windows come first
    else
        h = anyNumber();
    // Checked last, whichever way the number came about, so the avoided window is never returned;
    // 0 takes its place.
    return h == avoidHwnd ? 0 : h;
}

// Declared ahead because anyControlState uses both before their definitions. The default sizes
// belong here and must not be repeated there.
std::u16string anyText(size_t most = 40);
std::vector<uint8_t> anyBytes(size_t most = 64);

proto::Rect anyRect() {
    auto n = [] { return static_cast<int32_t>(anyNumber()); };
    return proto::Rect{n(), n(), n(), n()};
}

// A control's state of any kind with odd figures, or bytes that are no
// state at all (an unknown kind among them).
std::vector<uint8_t> anyControlState() {
    proto::SetStateReq r;
    r.hwnd = anyHwnd();
    switch (pick(6)) {
    case 0: r.state.value = proto::ButtonState{chance(50), static_cast<int32_t>(anyNumber())}; break;
    case 1: {
        uint32_t side = static_cast<uint32_t>(pick(40));
        // anyBytes takes its argument as a maximum, not a size: a side of 10 gives 0 to 400 bytes,
        // so data that fits the stated width and height exactly is rare.
        r.state.value = proto::StaticIconState{chance(80), side, side, anyBytes(chance(50) ? side * side * 4 : 64)};
        break;
    }
    case 2: {
        proto::ListViewState lv;
        lv.vscroll.shown = chance(50);
        lv.columns.push_back({anyText(), static_cast<int32_t>(anyNumber()), 0});
        // The count of 0 to 4 is drawn once, in the loop's start. Drawn in the condition, it would
        // change on each turn.
        for (uint64_t i = pick(5); i > 0; --i)
            lv.items.push_back({{anyText(), anyText()}, chance(50), chance(50), anyRect()});
        r.state.value = lv;
        break;
    }
    case 3: {
        proto::TreeViewState tv;
        for (uint64_t i = pick(5); i > 0; --i) {
            proto::TreeRowState row;
            row.rect = anyRect();
            row.text = anyText();
            row.levels = anyText(8);
            tv.items.push_back(row);
        }
        r.state.value = tv;
        break;
    }
    case 4: {
        proto::MenuState m;
        m.items.push_back({anyText(), chance(50), chance(50), false, chance(50), anyRect(), 0, {}});
        r.state.value = m;
        break;
    }
    default: {
        // A properly encoded window handle comes first, so only what follows it, where the state
        // belongs, is junk.
        std::vector<uint8_t> raw = proto::encode(r.hwnd);
        std::vector<uint8_t> junk = anyBytes(40);
        raw.insert(raw.end(), junk.begin(), junk.end());
        return raw;
    }
    }
    return encode(r);
}

// A usual text has 0 to most - 1 characters, 39 at most for the default 40. The 3% of long ones
// ignore most: they reach kMaxString in a clean round and one character more in a dirty one.
std::u16string anyText(size_t most) {
    // Now and then a long one; a dirty round also goes past the protocol's limit.
    size_t n = chance(3) ? pick(proto::kMaxString + (dirty ? 2 : 1)) : pick(most);
    std::u16string s(n, u'a');
    for (auto& c : s) {
        switch (pick(6)) {
        case 0: c = static_cast<char16_t>(0xD800 + pick(0x800)); break;  // surrogates, paired or not
        case 1: c = static_cast<char16_t>(rng()); break;
        case 2: c = u'\\'; break;
        case 3: c = 0; break;
        default: c = static_cast<char16_t>(u'A' + pick(26)); break;
        }
    }
    return s;
}

// Unlike in anyText, the maximum itself can come up: 64 gives 0 to 64 bytes.
std::vector<uint8_t> anyBytes(size_t most) {
    std::vector<uint8_t> v(pick(most + 1));
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

// The requests with more fields than fit on a line, one function each.
std::vector<uint8_t> createWindowRequest() {
    proto::CreateWindowReq r;
    r.className = chance(80) ? u"FuzzClass" : anyText(300);
    r.title = anyText();
    r.style = chance(50) ? 0x40000000u | (chance(50) ? 0x10000000u : 0) : anyNumber();
    r.exStyle = anyNumber();
    r.x = int32_t(anyNumber());
    r.y = int32_t(anyNumber());
    r.width = int32_t(anyNumber());
    r.height = int32_t(anyNumber());
    r.parent = anyHwnd();
    r.owner = chance(50) ? 0 : anyHwnd();
    r.id = int32_t(anyNumber());
    return encode(r);
}

std::vector<uint8_t> setPosRequest() {
    proto::SetPosReq r{anyHwnd(),
                       chance(50) ? anyHwnd() : anyNumber(),
                       int32_t(anyNumber()),
                       int32_t(anyNumber()),
                       int32_t(anyNumber()),
                       int32_t(anyNumber()),
                       anyNumber()};
    return encode(r);
}

std::vector<uint8_t> messageRequest() {
    proto::MessageReq m{anyHwnd(),   anyNumber(), chance(50) ? pick(100) : rng(), static_cast<int64_t>(rng()),
                        anyNumber(), {}};
    if (chance(30)) m.data = anyBytes(200);
    return encode(m);
}

// A key under a root, under one of the handles the device gave, or anywhere.
std::vector<uint8_t> regKeyRequest(Op op) {
    uint32_t key = chance(50) ? HKEY_CLASSES_ROOT_NUMBER + static_cast<uint32_t>(pick(5))
                              : (!ownKeys.empty() && chance(60) ? ownKeys[pick(ownKeys.size())] : anyNumber());
    std::u16string sub = chance(60) ? u"Fuzz\\K" + std::u16string(1, char16_t(u'0' + pick(10))) : anyText(300);
    if (op == Op::RegDeleteKey && chance(80)) sub = u"Fuzz\\K" + std::u16string(1, char16_t(u'0' + pick(10)));
    return encode(proto::RegKeyReq{key, sub});
}

std::vector<uint8_t> regValueRequest() {
    proto::RegValueReq r{!ownKeys.empty() && chance(80) ? ownKeys[pick(ownKeys.size())] : anyNumber(), anyText(300),
                         static_cast<uint32_t>(pick(12)), anyBytes(64)};
    return encode(r);
}

std::vector<uint8_t> notifyIconRequest() {
    proto::NotifyIconReq r;
    r.message = static_cast<uint32_t>(pick(4));
    r.hwnd = anyHwnd();
    r.id = static_cast<uint32_t>(pick(4));
    r.flags = static_cast<uint32_t>(pick(8));
    r.callbackMessage = anyNumber();
    r.tip = anyText(100);
    r.iconWidth = static_cast<uint16_t>(chance(50) ? 16 : anyNumber());
    r.iconHeight = static_cast<uint16_t>(chance(50) ? 16 : anyNumber());
    if (chance(50)) r.iconRgba.assign(chance(50) ? 16 * 16 * 4 : pick(3000), 0x7F);
    return encode(r);
}

// A request of the given operation with well-typed, random fields.
std::vector<uint8_t> request(Op op) {
    using namespace proto;
    switch (op) {
    case Op::Hello: return encode(HelloReq{chance(90) ? kVersion : anyNumber(), anyText()});
    case Op::CreateWindow: return createWindowRequest();
    case Op::DestroyWindow:
    case Op::SetForeground:
    case Op::SetFocus:
    case Op::SetCapture:
    case Op::WindowInfo: return encode(HwndReq{chance(10) ? 0 : anyHwnd()});
    case Op::SetWindowText: return encode(SetTextReq{anyHwnd(), anyText()});
    case Op::SetWindowPos: return setPosRequest();
    case Op::ShowWindow:
    case Op::EnableWindow: return encode(HwndValueReq{anyHwnd(), chance(50) ? pick(12) : rng()});
    case Op::FindWindow: return encode(FindWindowReq{chance(50), chance(50), anyText(), anyText()});
    case Op::EnumWindows:
    case Op::GetForeground:
    case Op::GetFocus:
    case Op::ReleaseCapture:
    case Op::GetTicks:
    case Op::MemoryStatus:
    case Op::StoreInfo:
    case Op::ProcessList: return {};
    case Op::PostMessage:
    case Op::SendMessage: return messageRequest();
    case Op::SendReply: return encode(SendReplyReq{anyNumber(), static_cast<int64_t>(rng()), anyBytes(40)});
    case Op::Taken: return encode(TakenReq{anyNumber(), anyNumber()});
    case Op::SetTimer:
    case Op::KillTimer: return encode(TimerReq{chance(30) ? 0 : anyHwnd(), pick(20), anyNumber()});
    case Op::SetState: return anyControlState();
    case Op::SetStyle: return encode(SetStyleReq{anyHwnd(), anyNumber(), anyNumber()});
    case Op::CreateProcess: return encode(CreateProcessReq{u"\\Nowhere\\" + anyText(20), anyText()});
    case Op::ProcessState: return encode(PidReq{static_cast<uint32_t>(pick(300)), anyNumber()});
    case Op::TerminateProcess: {
        uint32_t pid = static_cast<uint32_t>(pick(300));
        return encode(PidReq{pid == avoidPid ? 0 : pid, anyNumber()});
    }
    case Op::RegCreateKey:
    case Op::RegOpenKey:
    case Op::RegDeleteKey: return regKeyRequest(op);
    case Op::RegCloseKey:
        return encode(RegKeyReq{!ownKeys.empty() && chance(50) ? ownKeys[pick(ownKeys.size())] : anyNumber(), {}});
    case Op::RegQueryValue:
    case Op::RegSetValue:
    case Op::RegDeleteValue: return regValueRequest();
    case Op::NotifyIcon: return notifyIconRequest();
    case Op::SipInfo: return encode(SipReq{chance(50), anyNumber()});
    case Op::Exiting: return encode(ExitingReq{anyNumber()});
    case Op::StartFailed: return encode(StartFailedReq{anyNumber(), anyText(2000)});
    case Op::SpyReport: {
        // Mostly its own windows, serials rising with now and then a repeat
        // or a jump, any way a message came (and ways none comes), and
        // results for records it reported or never did.
        static uint32_t serial = 0;
        SpyReportReq r;
        for (uint64_t i = chance(10) ? pick(3000) : pick(20); i > 0; --i) {
            SpyRecord rec;
            rec.serial = chance(90) ? ++serial : anyNumber();
            rec.hwnd = anyHwnd();
            rec.msg = chance(30) ? static_cast<uint32_t>(WM_NOTIFY) : anyNumber();
            rec.wParam = rng();
            rec.lParam = static_cast<int64_t>(rng());
            rec.via = static_cast<uint8_t>(chance(90) ? pick(3) : rng());
            rec.hasCode = chance(50);
            rec.code = chance(50) ? LVN_ITEMCHANGED : anyNumber();
            rec.hasResult = chance(50);
            rec.result = static_cast<int64_t>(rng());
            r.records.push_back(rec);
        }
        for (uint64_t i = pick(10); i > 0; --i)
            r.results.push_back({chance(70) && serial
                                     ? serial - static_cast<uint32_t>(pick(std::min<uint32_t>(serial, 50)))
                                     : anyNumber(),
                                 static_cast<int64_t>(rng())});
        return encode(r);
    }
    default: return anyBytes();
    }
}

// Every request operation the device knows, and a few it does not.
Op anyOp() {
    // Cut to 16 bits, the width of the header's operation field: 0x10000 becomes 0.
    if (dirty && chance(2)) return static_cast<Op>(anyNumber() & 0xFFFF);
    // Exiting and StartFailed only change the exit code the device will
    // keep; they are sent rarely so that most rounds test the rest.
    for (;;) {
        // Relies on the request operations being numbered from 1 to kRequestCount without gaps.
        Op op = static_cast<Op>(1 + pick(proto::kRequestCount));
        if ((op == Op::Exiting || op == Op::StartFailed) && !chance(5)) continue;
        return op;
    }
}

// Makes one to four edits, each on the result of the one before. sendFrame takes the length from
// the edited payload, so the frame stays whole and only its content is damaged.
void mutate(std::vector<uint8_t>& p) {
    int edits = 1 + static_cast<int>(pick(4));
    for (int i = 0; i < edits; ++i) {
        switch (pick(5)) {
        case 0:
            if (!p.empty()) p[pick(p.size())] ^= static_cast<uint8_t>(1u << pick(8));
            break;
        case 1:
            // The new size is always smaller than the old: 10 bytes become 0 to 9.
            if (!p.empty()) p.resize(pick(p.size()));
            break;
        case 2: {
            auto more = anyBytes(16);
            p.insert(p.end(), more.begin(), more.end());
            break;
        }
        case 3:
            if (p.size() >= 4) {
                uint32_t v = anyNumber();
                // The last start allowed is size - 4, so the four bytes stay inside: a payload of
                // 10 takes offsets 0 to 6. memcpy is used because the offset need not be aligned.
                std::memcpy(p.data() + pick(p.size() - 3), &v, 4);
            }
            break;
        default:
            if (!p.empty()) p[pick(p.size())] = static_cast<uint8_t>(rng());
            break;
        }
    }
}

int gFd = -1;
uint32_t gSeq = 0;
size_t gReplies = 0;

bool writeAll(const uint8_t* p, size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error. A SIGPIPE would end the
        // program before main writes its result.
        ssize_t w = ::send(gFd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            pollfd pf{gFd, POLLOUT, 0};
            // The socket does not block, so a full buffer shows as EAGAIN. A device that makes no
            // room within 5 s counts as having dropped the program.
            if (::poll(&pf, 1, 5000) <= 0) return false;
            continue;
        }
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Kept between calls of drain, since a read may end in the middle of a frame whose rest comes
// later.
proto::FrameParser gParser;

// Takes what the device has sent so far; false when it has closed the connection.
bool drain(int waitMs) {
    for (;;) {
        pollfd pf{gFd, POLLIN, 0};
        int r = ::poll(&pf, 1, waitMs);
        if (r <= 0) return true;
        uint8_t buf[65536];
        ssize_t n = ::recv(gFd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) return false;
        if (n < 0) return errno == EAGAIN || errno == EINTR;
        gParser.feed(buf, size_t(n));
        proto::FrameHeader h{};
        std::vector<uint8_t> payload;
        while (gParser.next(h, payload) == 1) {
            spiedOn |= h.op == uint16_t(Op::EvSpy);
            if (h.op != uint16_t(Op::Reply)) continue;
            ++gReplies;
            auto it = waiting.find(h.seq);
            if (it == waiting.end()) continue;
            Op asked = it->second;
            waiting.erase(it);
            if (asked == Op::CreateWindow) {
                proto::Status st;
                if (proto::decode(payload, st) && !st.error && knownHwnds.size() < 4096)
                    knownHwnds.push_back(static_cast<uint32_t>(st.value));
            } else if (asked == Op::EnumWindows) {
                proto::WindowList list;
                if (proto::decode(payload, list))
                    for (uint32_t h : list.hwnds)
                        if (h != avoidHwnd && knownHwnds.size() < 4096) knownHwnds.push_back(h);
            } else if (asked == Op::RegCreateKey || asked == Op::RegOpenKey) {
                proto::RegKeyRep rep;
                if (proto::decode(payload, rep) && !rep.error && ownKeys.size() < 256) ownKeys.push_back(rep.key);
            }
        }
        waitMs = 0;
    }
}

bool sendFrame(Op op, const std::vector<uint8_t>& payload, bool badLength = false) {
    proto::FrameHeader h{static_cast<uint32_t>(payload.size()), static_cast<uint16_t>(op), 0, ++gSeq};
    // Half the false lengths are random, the others 1 to 8 too large: a payload of 10 claims 11 to
    // 18, so a reader going by the length takes the start of the next frame as its end.
    if (badLength) h.length = chance(50) ? anyNumber() : h.length + 1 + static_cast<uint32_t>(pick(8));
    std::vector<uint8_t> frame(sizeof h + payload.size());
    // The header is sent as it lies in memory, so both ends must agree on the struct's layout and
    // byte order.
    std::memcpy(frame.data(), &h, sizeof h);
    if (!payload.empty()) std::memcpy(frame.data() + sizeof h, payload.data(), payload.size());
    // Past 100000 open entries, replies are still counted but nothing is learned from them.
    if (waiting.size() < 100000) waiting[h.seq] = op;
    return writeAll(frame.data(), frame.size());
}

}  // namespace

bool connectTo(const char* socketPath) {
    gFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath);
    if (::connect(gFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
    ::fcntl(gFd, F_SETFL, O_NONBLOCK);
    return true;
}

// "break KIND": a proper greeting, then one frame of the kind named, which
// gets the program dropped; it waits (5 s at most) for the device to close
// the connection. Exits 0 when the device did, 1 when it did not.
int breakOnce(const char* socketPath, const std::string& kind) {
    if (!connectTo(socketPath)) return 3;
    proto::HelloReq hello;
    hello.devicePath = u"fuzzprog.exe";
    if (!sendFrame(Op::Hello, proto::encode(hello)) || !drain(1000)) return 4;
    bool sent = false;
    if (kind == "undecodable")  // a SetWindowText request three bytes long
        sent = sendFrame(Op::SetWindowText, {1, 2, 3});
    else if (kind == "unknown")  // an operation number no table has
        sent = sendFrame(static_cast<Op>(150), {});
    else if (kind == "oversize") {  // a frame longer than any payload may be
        proto::FrameHeader h{proto::kMaxPayload + 1, static_cast<uint16_t>(Op::GetTicks), 0, ++gSeq};
        sent = writeAll(reinterpret_cast<const uint8_t*>(&h), sizeof h);
    }
    if (!sent) return 5;
    for (int i = 0; i < 50; ++i)
        if (!drain(100)) return 0;
    return 1;
}

int main() {
    const char* socketPath = std::getenv("CE_DEVICE_SOCKET");
    const char* root = std::getenv("CE_DEVICE_ROOT");
    const char* cmd = std::getenv("CE_CMDLINE");
    if (!socketPath || !root || !cmd) {
        std::fprintf(stderr, "fuzzprog runs on a device\n");
        return 2;
    }
    if (std::strncmp(cmd, "break ", 6) == 0) return breakOnce(socketPath, cmd + 6);
    unsigned long long seed = 1, frames = 1000;
    std::sscanf(cmd, "%llu %llu", &seed, &frames);
    if (const char* a = std::strstr(cmd, "avoid=")) std::sscanf(a + 6, "%u,%u", &avoidHwnd, &avoidPid);
    rng.seed(seed);
    dirty = seed % 2 == 1;

    if (!connectTo(socketPath)) return 3;

    // Mostly a proper greeting, so that the conversation goes on; then a
    // window, which the test spies on: the program waits to be told so (a
    // while at most) before it begins.
    bool dropped = !sendFrame(Op::Hello, request(Op::Hello)) || !drain(1000);
    proto::CreateWindowReq first;
    first.className = u"FuzzClass";
    first.title = u"fuzz";
    first.style = 0x10000000u;  // WS_VISIBLE
    unsigned long long sent = 2;
    if (!dropped) dropped = !sendFrame(Op::CreateWindow, proto::encode(first));
    for (int i = 0; i < 100 && !dropped && !spiedOn; ++i) dropped = !drain(20);
    while (!dropped && sent < frames) {
        Op op = anyOp();
        std::vector<uint8_t> payload = request(op);
        bool badLength = false;
        int kind = dirty ? static_cast<int>(pick(1000)) : 1000;
        if (kind < 150)
            mutate(payload);  // a damaged payload, whole frame
        else if (kind < 153)
            badLength = true;  // a frame whose length lies
        else if (kind < 155)
            payload = anyBytes(pick(2) ? 64 : 70000);  // noise
        if (!sendFrame(op, payload, badLength)) dropped = true;
        ++sent;
        if (sent % 16 == 0 && !drain(0)) dropped = true;
    }
    if (!dropped) dropped = !drain(200);
    std::string out = std::string(root) + "/fuzz-" + std::to_string(seed) + ".out";
    if (FILE* f = std::fopen(out.c_str(), "w")) {
        std::fprintf(f, "frames %llu replies %zu dropped %d\n", sent, gReplies, dropped ? 1 : 0);
        std::fclose(f);
    }
    return 0;
}
