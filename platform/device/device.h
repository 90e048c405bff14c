// device.h: the emulated handheld: the loop and the wiring. One event loop
// owns all of the device's state, kept by its nouns: the state folder, the
// window tree, the shell (desktop, taskbar, notification area, input panel),
// the automation, the processes, the sent messages, the timers and the clock,
// the registry, the figures and the journal. The device holds the programs'
// connections, dispatches their requests to the nouns, and tells each noun
// what the others did. The web server's threads reach it only through
// runOnLoop().
#pragma once
#include <signal.h>
#include <sys/types.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include "common/exitcodes.h"
#include "common/utf.h"
#include "device/clipboard.h"
#include "device/inputrouter.h"
#include "device/figures.h"
#include "device/debuglog.h"
#include "device/journal.h"
#include "device/options.h"
#include "device/proctable.h"
#include "device/profile.h"
#include "device/registry.h"
#include "device/screen.h"
#include "device/sendtable.h"
#include "device/shell.h"
#include "device/spy.h"
#include "device/statedir.h"
#include "device/storagemeter.h"
#include "device/surfaces.h"
#include "device/timers.h"
#include "device/wintree.h"
#include "protocol/frame.h"

namespace dev {

// The reply of most requests: a Win32 error or 0, and a value.
using proto::Status;

// The signals the device's loop takes through its signalfd.
sigset_t deviceSignals();

// Posted messages a program's queue holds at most: a post beyond fails with
// ERROR_NOT_ENOUGH_QUOTA. The device's own input (taps, keys, icon
// callbacks) may go a little beyond, so that a tap's pen-up is not lost
// after its pen-down.
constexpr uint32_t kMaxPostedPerQueue = 10000, kDeviceInputSlack = 1000;
// Foreground events told to a program that has not yet taken them: beyond,
// the device tells it only the outcome once it has.
constexpr uint32_t kMaxForegroundUntaken = 32;

// Descriptors a program passed beside its frames (SCM_RIGHTS), oldest
// first, each waiting for the request it came with; closed with the client.
class PassedFds {
public:
    PassedFds() = default;
    PassedFds(const PassedFds&) = delete;
    PassedFds& operator=(const PassedFds&) = delete;
    ~PassedFds();
    void push(int fd) { fds_.push_back(fd); }
    // The oldest, now the caller's to close; -1 when none came.
    int take();
    size_t size() const { return fds_.size(); }

private:
    std::deque<int> fds_;
};
// Descriptors waiting at most: a program that passes more without the
// requests they go with is dropped.
constexpr size_t kMaxPassedFds = 4;

struct Client {
    int fd = -1;
    PassedFds passed;
    uint32_t pid = 0;
    proto::FrameParser parser;
    std::vector<uint8_t> out;  // what the program has yet to read, from outOff
    size_t outOff = 0;
    bool dead = false;
    // Posted messages handed to the program that it has not reported taken;
    // its timers wait while there are any (WM_TIMER comes when the queue is
    // otherwise empty, one for each timer however often it came due).
    uint32_t posted = 0;
    uint32_t foregroundUntaken = 0;
    bool foregroundStale = false;  // events were held back: tell the outcome once taken
};

class Device {
public:
    explicit Device(Options o) : opt_(std::move(o)) {}
    // Opens the state folder and the registry, starts the loop's sources and
    // the shell, and starts the boot programs; false with a message when the
    // device cannot start (another device runs there).
    bool boot(std::string& error);
    // After a start that failed (at boot, or when the web server could not
    // listen): ends the programs the boot started and takes away what it
    // made of a folder that held no device before.
    void abandonStart();
    // Runs until a termination signal or stop().
    int run();
    void stop();

    // ---- for the web server's threads --------------------------------
    template <class F>
    auto runOnLoop(F f) -> decltype(f()) {
        using R = decltype(f());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        auto fut = task->get_future();
        {
            std::lock_guard<std::mutex> lk(tasksMutex_);
            if (loopDone_) {
                // The loop has ended: nothing else touches the state now.
                (*task)();
                return fut.get();
            }
            tasks_.push_back([task] { (*task)(); });
        }
        wake();
        return fut.get();
    }
    uint64_t screenVersion() const { return version_.load(); }
    // Whether the device is ending: waits end at once then, and stay ended.
    bool stopping() const { return stopping_.load(); }
    // Waits until the screen version differs from `seen`, the timeout passes
    // or a cancel flag given is set (a spy's reader has both its own and its
    // request's).
    void waitForChange(uint64_t seen, int timeoutMs, const std::atomic<bool>* cancel = nullptr,
                       const std::atomic<bool>* alsoCancel = nullptr);
    // Wakes every waitForChange to look at its cancel flag (set it first).
    void wakeWaiters();
    const std::string& token() const { return folder_.token(); }
    const std::string& stateDir() const { return folder_.path(); }
    const std::string& root() const { return folder_.root(); }  // the device's file system on the host
    const std::string& profileName() const { return folder_.profile().name; }

    // ---- the nouns the automation interface asks (on the loop) -------
    // Taps, keys, presses and posts.
    InputRouter& input() { return input_; }
    // The screen, copied for its description; the window tree.
    Screen& screen() { return screen_; }
    WindowTree& tree() { return tree_; }
    // The programs, started and listed.
    ProcessTable& processes() { return procs_; }
    // Sent messages waiting for their answers, and the pings.
    SendTable& sends() { return sends_; }
    // The timers and the clock, which a test may hold, set and advance.
    TimerQueue& timers() { return timers_; }
    // The test figures pinned in place of the real ones (memory, storage,
    // failing snapshots). They are not part of the screen.
    Figures& figures() { return figures_; }
    // The registry, whose values the interface reads and writes by path.
    Registry& registry() { return registry_; }
    // Windows created and destroyed, icons added, changed and removed,
    // programs started and ended, in order.
    Journal& journal() { return journal_; }
    DebugLog& debugLog() { return debug_; }
    // The message spies (spy.h); on the loop.
    Spies& spies() { return spies_; }
    // The windows' pixels (surfaces.h); on the loop.
    Surfaces& surfaces() { return surfaces_; }

private:
    // ---- the loop (loop.cpp) ------------------------------------------
    // The listening socket, epoll, the wake-up and the signals.
    bool openLoop(std::string& error);
    void wake();
    // One turn of the loop: what epoll reports, the web server's tasks, the
    // foreground told, the timers due, the clock's minute, dropped programs.
    void turn();
    // What epoll reported ready: the listening socket, the wake-up, the
    // signals, or a program's connection (events: EPOLLIN and the rest).
    void take(int fd, uint32_t events);
    void takeSignals();
    void runTasks();
    // Ends every program, then lets the waiting web requests go.
    void shutdown();
    // The screen is different now: waiters look again, and programs hear
    // what of their windows came into view (exposeShown).
    void changed();
    void exposeShown();
    // Posts a message to a program's window (never to the shell's): 0, or
    // ERROR_NOT_ENOUGH_QUOTA when its queue is full (a program's post) or
    // beyond the slack (the device's own input), or the window's error.
    uint32_t postTo(uint32_t hwnd, uint32_t msg, uint64_t wp, int64_t lp, bool fromProgram = false);
    // Tells the programs whose windows gained or lost the foreground since
    // the last time, all but `requester` (0: none asked).
    void syncForeground(uint32_t requester);
    // Tells a program of a foreground change, or that its events were held
    // back and what the foreground now is.
    void tellForeground(Client& c, uint32_t hwnd, bool gained, uint32_t other);
    void fireTimers();
    int msUntilNextTimer();

    // ---- the programs' connections (programs/clients.cpp) -------------
    void acceptClient();
    void readClient(int fd);
    void flushClient(Client& c);
    void dropClient(int fd);
    // Drops a program that broke the protocol, saying which request and why
    // in the device's log and its journal ("program-dropped" with a reason).
    void misbehaved(Client& c, const std::string& why);
    // A request refused without dropping its program: the device's log says
    // which, whose and why; the program gets the request's error.
    void refused(Client& c, proto::Op op, const std::string& why);
    // The program's connection, if it has one.
    Client* clientOf(uint32_t pid);
    void send(Client& c, proto::Op op, uint32_t seq, const std::vector<uint8_t>& payload);
    void reply(Client& c, uint32_t seq, const std::vector<uint8_t>& payload);
    template <class T>
    void replyWith(Client& c, uint32_t seq, const T& msg) {
        reply(c, seq, proto::encode(msg));
    }
    // An event of protocol/events.def, of its own payload type, to a program
    // (by its connection, or by its process id when it has one).
    template <proto::Op E>
    void sendEvent(Client& c, const proto::EventOf<E>& ev) {
        send(c, E, 0, proto::encode(ev));
    }
    template <proto::Op E>
    void sendEvent(uint32_t pid, const proto::EventOf<E>& ev) {
        if (Client* c = clientOf(pid)) sendEvent<E>(*c, ev);
    }

    // ---- the requests (programs/requests.cpp, programs/requests/*.cpp) ---
    // One handler per operation of protocol/ops.def, given the decoded
    // request; what it returns is the reply (none for NoReply, and for
    // Later<R> none yet when it is empty). requests.cpp dispatches.
    void handleFrame(Client& c, const proto::FrameHeader& h, const std::vector<uint8_t>& payload);
    struct Caller {
        Client& client;
        Process& process;
        uint32_t seq;
        size_t bytes;  // the request's payload as it came
    };
    template <class A>
    struct HandlerResultOf {
        using type = A;
    };
    template <class R>
    struct HandlerResultOf<proto::Later<R>> {
        using type = std::optional<R>;
    };
    template <proto::Op O>
    using HandlerResult = std::conditional_t<proto::kHasReply<O>,
                                             typename HandlerResultOf<typename proto::OpTypes<O>::Answer>::type, void>;
#define OP(name, request, reply) \
    HandlerResult<proto::Op::name> on##name(Caller& c, proto::RequestOf<proto::Op::name>& r);
#include "protocol/ops.def"
#undef OP
    template <proto::Op O, auto Handle>
    void serve(Caller& c, const std::vector<uint8_t>& payload);
    // The caller's own window, or a window of any program (not the shell's).
    Window* ownWindow(const Caller& c, uint32_t hwnd);
    Window* programWindow(uint32_t hwnd);
    // A value request on the key behind the caller's handle (programs/requests/registry.cpp).
    template <class Act>
    proto::RegValueRep onValue(Caller& c, const proto::RegValueReq& r, Act act);

    // ---- the wiring between the nouns (device.cpp) --------------------
    // Adds an event to the journal, at the tick count of now; answers it.
    JournalEvent& record(const char* event, uint32_t hwnd, uint32_t pid);
    // Destroys windows with everything below them and forgets their timers.
    void destroyWindows(const std::vector<uint32_t>& roots);
    // The programs that have ended: each is read to its end, then ended.
    void reapChildren();
    void processEnded(uint32_t pid, std::optional<uint32_t> code, std::string reason);
    // What a program that has gone leaves: its windows, icons, timers,
    // registry handles, sent messages and the clipboard it held open.
    void cleanupProcess(uint32_t pid);

    Options opt_;
    StateFolder folder_;
    int listenFd_ = -1, epollFd_ = -1, wakeFd_ = -1, signalFd_ = -1;
    long long shownMinute_ = 0;        // the taskbar clock's minute
    uint32_t notifiedForeground_ = 0;  // the foreground window the programs were last told of
    std::atomic<bool> stopping_{false};
    std::map<int, std::unique_ptr<Client>> clients_;
    // What of each program window showed when the screen last changed.
    std::map<uint32_t, gdi::Region> shown_;

    // The nouns. Each owns its state; those that need more of the device see
    // the tree (and the process table) and reach the rest only through the
    // Hooks given here, one struct of callbacks each.
    ProcessTable procs_{{[this](const char* event, uint32_t pid) {
        JournalEvent& e = record(event, 0, pid);
        if (const Process* p = procs_.find(pid); p && !p->running) {
            e.exit_code = p->exitCode;
            e.exit_hex = ce::exitHex(p->exitCode);
            e.reason = p->endReason;
        }
        changed();  // the programs' list is different now
    }}};
    WindowTree tree_{{[this](const char* event, const Window& w) {
        JournalEvent& e = record(event, w.hwnd, w.pid);
        // The journal keeps 2,000 events: a title as long as the screen shows a hidden window's.
        if (std::strcmp(event, "window-create") == 0) e.title = ce::utf16ToUtf8Cut(w.title, 256);
    }}};
    Shell shell_{tree_,
                 folder_.profile(),
                 folder_.root(),
                 {[this] { changed(); }, [this](const char* e, uint32_t h, uint32_t p) { record(e, h, p); },
                  [this](const std::u16string& path, uint32_t& pid, uint32_t& error) {
                      return procs_.spawn(path, u"", kShellPid, pid, error);
                  }}};
    InputRouter input_{tree_,
                       shell_,
                       folder_.profile(),
                       {[this](uint32_t h, uint32_t m, uint64_t wp, int64_t lp, bool fromProgram) {
                            return postTo(h, m, wp, lp, fromProgram);
                        },
                        [this] { changed(); },
                        [this] { return timers_.ticks().ticks64; }}};
    Screen screen_{tree_,
                   shell_,
                   procs_,
                   folder_.profile(),
                   {[this] { return version_.load(); }, [this] { return surfaces_.infos(); }}};
    TimerQueue timers_{{[this] {  // and the clock
        fireTimers();
        changed();
    }}};
    // Programs waiting for a process to end (WaitProcess), by the process:
    // the waiting program and its request's number.
    std::multimap<uint32_t, std::pair<uint32_t, uint32_t>> processWaits_;
    SendTable sends_{tree_,
                     procs_,
                     {[this](uint32_t pid, const proto::MessageReq& m) { sendEvent<proto::Op::EvSend>(pid, m); },
                      [this](uint32_t pid, uint32_t seq, const proto::SendRep& rep) {
                          if (Client* c = clientOf(pid)) replyWith(*c, seq, rep);
                      },
                      [this] { changed(); }}};
    // The root's files in use, kept current by inotify.
    StorageMeter storage_{{[this](const std::string& p) { return folder_.isRomFile(p); }}};
    Registry registry_;
    Figures figures_;
    Clipboard clipboard_;
    Spies spies_{tree_,
                 {[this](uint32_t pid, const proto::SpyWatchEv& ev) { sendEvent<proto::Op::EvSpy>(pid, ev); },
                  [this] { wakeWaiters(); }}};
    Journal journal_;
    DebugLog debug_{{[this] { wakeWaiters(); }}};
    Surfaces surfaces_{tree_, {[this] { changed(); }}};

    // The web server's tasks, and the screen's version they wait on.
    std::mutex tasksMutex_;
    std::deque<std::function<void()>> tasks_;
    bool loopDone_ = false;  // guarded by tasksMutex_
    std::atomic<uint64_t> version_{1};
    std::mutex versionMutex_;
    std::condition_variable versionCv_;
};

}  // namespace dev
