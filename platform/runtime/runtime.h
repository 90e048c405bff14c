// runtime.h: what the runtime's files share internally.
#pragma once
#include <windows.h>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>
#include "common/icon.h"
#include "common/metrics.h"
#include "common/resources.h"
#include "protocol/protocol.h"

namespace gdi {
class Region;
struct Rect;
}  // namespace gdi

namespace rt {

// The host folder that holds the device's root file system, from the
// environment the device starts programs with; empty outside a device.
const std::string& deviceRoot();

// ---- the connection to the device --------------------------------------

bool connected();
// Counts every frame to and from the device: an answer taken when the count
// was n still holds while the count is n, since the program has neither
// changed anything on the device nor heard of a change since.
uint64_t framesSoFar();
// Sends a request and waits for its reply. While waiting, events are queued;
// messages sent to this thread from other processes are dispatched at once
// when `dispatchSent` is set (cross-process SendMessage waits this way).
// A `passFd` of 0 or more goes to the device beside the request (SCM_RIGHTS).
bool callRaw(proto::Op op, const std::vector<uint8_t>& payload, std::vector<uint8_t>& reply, bool dispatchSent = false,
             int passFd = -1);
void notifyRaw(proto::Op op, const std::vector<uint8_t>& payload);
// Work held back until the program next talks to the device or waits for an
// event (requests that only ask about windows or the time do not count); a
// later call with the same key replaces an earlier one. Controls report
// their state this way, so that a control filled item by item reports
// itself once, and the device still sees it before anything the program
// says afterwards.
void beforeNextSend(uint32_t key, std::function<void()> work);
// Runs the work held back, in the order first asked for: before a request
// that changes something, before waiting for an event, and before a wait
// that does neither (Sleep).
void sendHeldBack();

// A request of the operation table and its reply, both of the operation's
// own types; empty when the device is not there or its answer is unreadable.
template <proto::Op O>
requires proto::kHasReply<O> std::optional<proto::ReplyOf<O>> call(const proto::RequestOf<O>& req,
                                                                   bool dispatchSent = false) {
    std::vector<uint8_t> reply;
    if (!callRaw(O, proto::encode(req), reply, dispatchSent)) return std::nullopt;
    proto::ReplyOf<O> rep;
    if (!proto::decode(reply, rep)) return std::nullopt;
    return rep;
}
// A request with a descriptor that the device takes with it.
template <proto::Op O>
requires proto::kHasReply<O> std::optional<proto::ReplyOf<O>> callPassing(const proto::RequestOf<O>& req, int fd) {
    std::vector<uint8_t> reply;
    if (!callRaw(O, proto::encode(req), reply, false, fd)) return std::nullopt;
    proto::ReplyOf<O> rep;
    if (!proto::decode(reply, rep)) return std::nullopt;
    return rep;
}
// A request of an operation without a reply.
template <proto::Op O>
requires(!proto::kHasReply<O>) void notify(const proto::RequestOf<O>& req) { notifyRaw(O, proto::encode(req)); }
// Blocks until at least one event has arrived and queued; false if the
// device has gone.
bool waitForEvent();
// The same for at most timeoutMs (negative: as long as it takes), waking
// too for work other threads leave and for wakeInterfaceThread: false when
// the time ran out with nothing.
bool waitForEventFor(int timeoutMs);
// Whether the calling thread is the interface thread, the one that started
// the program: events from the device and the program's windows are its.
bool onInterfaceThread();
// Work another thread hands to the interface thread (a thread message for
// it): run by it when it next takes events.
void runOnInterfaceThread(std::function<void()> work);
// Breaks the interface thread's wait for events (an object it may wait on
// changed).
void wakeInterfaceThread();
// A request whose reply the caller collects later (an answer that comes
// when something happens on the device): its sequence number, 0 when the
// device is not there.
uint32_t startCall(proto::Op op, const std::vector<uint8_t>& payload);
// Waits up to timeoutMs (negative: as long as it takes) until the reply of
// one of the requests `seqs` has come: its index; -1 when the time ran out;
// -2 when done() holds (another thread took the reply) or, with
// returnOnEvent, when the interface thread took an event or a wake-up.
int awaitReplies(const std::vector<uint32_t>& seqs, int timeoutMs, bool returnOnEvent,
                 const std::function<bool()>& done);
// Takes a reply that has come: false when it has not (or another thread took it).
bool takeReply(uint32_t seq, std::vector<uint8_t>& reply);
// Has the threads in awaitReplies look at done() again.
void wakeReplyWaiters();
// A thread message for a worker of this process: false when there is no
// such thread or it has no queue (threads.cpp).
bool postToWorker(DWORD id, const MSG& m);
// Takes the events that have already arrived (timers, posted and sent
// messages) into the queue, without waiting.
void pollEvents();

const proto::HelloRep& deviceInfo();
// From here on a fault writes its exception code and a backtrace to the
// device's log, naming the program by its device path (crash.cpp).
void installCrashReport(const std::string& program);

// ---- message queue --------------------------------------------------------

std::deque<proto::MessageReq>& sentQueue();
// Dispatches every message that other processes sent to this thread.
void dispatchSentMessages();
// Queues a posted message; fromDevice: the device handed it over and counts
// it against this queue's quota until it is reported taken; typed: a key
// the device typed, which goes to this thread's focus as it is taken;
// keyboard: a key from the device's keyboard, which brings its own WM_CHAR.
void queuePosted(const MSG& m, bool fromDevice = false, bool typed = false, bool keyboard = false);
// A foreground event from the device has been applied.
void foregroundEventTaken();
// A message the device posted has been taken without being queued.
void postTakenUnseen();
// Tells the device what this thread has taken from its queue since the last
// report, if anything: its queue has room again, and its timers may come.
void reportTaken();

// ---- a message sent across processes (marshal.cpp) -------------------------

// A sent message's parameters in the receiving process, with the copies its
// pointer parameter points at.
struct SentCall {
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::u16string text;         // the text read (TextIn) or the buffer to fill (TextOut)
    std::vector<uint8_t> block;  // WM_COPYDATA's block
    COPYDATASTRUCT cds{};
    SentCall() = default;
    SentCall(const SentCall&) = delete;  // lParam may point into it
    SentCall& operator=(const SentCall&) = delete;
};
// The sender: puts the message and what its pointer parameter points at into
// `req`; false when the call ends at once with 0 (the last error set where
// the message cannot cross).
bool packSent(UINT msg, WPARAM wParam, LPARAM lParam, proto::MessageReq& req);
// The receiver: the parameters to call the window procedure with; false when
// the message is not to be dispatched here.
bool unpackSent(const proto::MessageReq& m, SentCall& call);
// The receiver: what the procedure wrote for the sender, into `out`; answers
// the result to send back.
LRESULT packAnswer(const proto::MessageReq& m, const SentCall& call, LRESULT result, std::vector<uint8_t>& out);
// The sender: the answer copied into the caller's buffer; the call's result.
LRESULT unpackAnswer(const proto::MessageReq& req, LPARAM lParam, const proto::SendRep& rep);

// ---- window procedures and the message spy (queue.cpp, spy.cpp) -------------

// Whether someone spies on a window of this program.
extern bool gSpying;
LRESULT spyWindowProcedure(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp, proto::SpyVia via);
// The one place where a window procedure is called for a message the window
// receives (CallWindowProcW, a subclass calling on, is not a new message).
inline LRESULT callWindowProcedure(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp, proto::SpyVia via) {
    if (!gSpying) return proc(h, msg, wp, lp);
    return spyWindowProcedure(proc, h, msg, wp, lp, via);
}
// The windows the device says someone spies on (EvSpy).
void spyWatch(std::vector<proto::SpyWatch> windows);

// ---- activation (focus.cpp) ------------------------------------------------

// This thread's active window, or null.
HWND activeWindow();
// Makes h (a top-level window of this thread, or null for none) the active
// window, with WM_ACTIVATE to both and the focus moved as Win32 moves it;
// with tellDevice, h also becomes the device's foreground window.
void activate(HWND h, bool tellDevice);
// The active window is going (hidden or destroyed): the next shown window of
// this thread in Z order becomes active, or none.
void activateAnotherThan(HWND going);
// The device says hwnd gained or lost the foreground; applied by the next
// GetMessageW or PeekMessageW.
void foregroundEvent(HWND hwnd, bool gained);
void applyForegroundEvents();
// A key message taken from the queue: GetKeyState answers the keys as the
// messages taken so far leave them, as Win32 does.
void noteKeyMessage(const MSG& m);

// ---- windows ---------------------------------------------------------------

inline uint32_t wire(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }
inline HWND hwndOf(uint32_t v) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(v)); }

struct WindowClass {
    WNDCLASSW wc{};
    std::u16string name;
    std::u16string menuName;
    bool system = false;
};

// What a dialog adds to its window: made by the dialog manager for the
// windows it creates as dialogs, and nothing for other windows. Its fields
// are the DWL_* window longs and the modal loop's result.
struct DialogInfo {
    DLGPROC proc = nullptr;  // DWL_DLGPROC
    LONG_PTR msgResult = 0;  // DWL_MSGRESULT
    LONG_PTR user = 0;       // DWL_USER
    bool ended = false;
    INT_PTR result = 0;
    int defId = 0;                 // DM_SETDEFID's id; 0: the BS_DEFPUSHBUTTON's, if any
    HWND focus = nullptr;          // the control that had the focus when the dialog was last deactivated
    HWND disabledOwner = nullptr;  // the owner its modal loop disabled, until EndDialog enables it again
    HFONT font = nullptr;          // WM_SETFONT's, which WM_GETFONT answers
    HFONT ownFont = nullptr;       // the template's font, made for the dialog and deleted with it
    // The base units dialog units become pixels by: the template font's, or
    // the system font's.
    ce::metrics::DialogBaseUnits units;
    ~DialogInfo() {
        if (ownFont) DeleteObject(ownFont);
    }
};

struct LocalWindow {
    HWND hwnd = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    int32_t id = 0;
    uint32_t style = 0, exStyle = 0;
    HWND parent = nullptr;  // WS_CHILD parent
    HWND owner = nullptr;
    std::vector<uint8_t> extra;
    std::u16string text;
    HFONT font = nullptr;  // a system control's WM_SETFONT, which WM_GETFONT answers
    bool destroying = false;
    std::unique_ptr<DialogInfo> dialog;  // dialogs only
    // The state of a control, owned by the control's implementation; see
    // controlState().
    std::shared_ptr<void> control;
    const std::type_info* controlType = nullptr;
};

// Null on a worker thread: windows are the interface thread's (threads.cpp).
LocalWindow* localWindow(HWND h);
// WM_WINDOWPOSCHANGED for what the device said changed (proto::kPos...).
void sendPosChanged(HWND h, HWND after, UINT flags, uint32_t changes);
// WM_SIZE and WM_MOVE with the window's client size and place.
void sendSizeAndMove(HWND h);
std::vector<HWND> localChildren(HWND parent);  // in creation order
// Whether a window of this process has the class.
bool classInUse(const WindowClass* cls);
WindowClass* findClass(const std::u16string& name);
void registerSystemClass(const char16_t* name, WNDPROC proc, UINT style = 0, int wndExtra = 0);
// What the device knows of any window; false (and the last error set) when
// it is none.
bool windowInfo(HWND h, proto::WindowInfoRep& info);
inline RECT toRECT(const proto::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
// Pushes a control's state to the device for the screen.
void setControlState(HWND h, proto::ControlState state);
// Reports a control's state through `report` before the program next talks
// to the device or waits, once however many changes come before that.
void stateChanged(LocalWindow* w, void (*report)(LocalWindow*));

// Gives the window a state made elsewhere (kept alive by its maker too).
template <class T>
void adoptControlState(LocalWindow* w, std::shared_ptr<T> state) {
    w->control = std::move(state);
    w->controlType = &typeid(T);
}
// A control's state of type T, made on first use. A window holds one
// control state; asking for another type replaces it.
template <class T>
T& controlState(LocalWindow* w) {
    if (!w->control || w->controlType != &typeid(T)) adoptControlState(w, std::make_shared<T>());
    return *static_cast<T*>(w->control.get());
}
// The state when the window holds a T, else null.
template <class T>
T* findControlState(LocalWindow* w) {
    return w && w->control && w->controlType == &typeid(T) ? static_cast<T*>(w->control.get()) : nullptr;
}
// A combo box's dropped list was tapped: on an item (chosen, now its
// selection) or outside it (combobox.cpp).
void comboListClosed(HWND combo, bool chosen);
// Whether the window is a BUTTON control (button.cpp).
bool isButton(const LocalWindow* w);
// Asks the parent of an owner-drawn control how high its items are
// (WM_MEASUREITEM for the item, -1 for a combo box's field): the height it
// answers (1 to 255), `height` when there is no parent to ask.
int measureItem(LocalWindow* control, UINT ctlType, UINT itemId, int width, int height);
// Has the parent of an owner-drawn control draw it (WM_DRAWITEM): `dis`
// says what (type, item, action, state, DC, rectangle, data); the control's
// id and handle are filled in here.
void drawItem(LocalWindow* control, DRAWITEMSTRUCT dis);
// Sends the control's parent WM_COMMAND with the control's id and `code`.
void notifyParent(LocalWindow* w, WORD code);
// Sends the control's parent WM_NOTIFY with `nm`, whose header it fills;
// the parent's answer (0 without a parent).
template <class NM>
LRESULT notifyParent(LocalWindow* w, UINT code, NM& nm) {
    if (!w->parent) return 0;
    nm.hdr.hwndFrom = w->hwnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(w->id);
    nm.hdr.code = code;
    return SendMessageW(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm));
}
// The window's client rectangle; empty when it has none.
RECT clientRect(HWND h);
// A control's client rectangle, asked of the device at most once for the
// message it handles (again after forget(), when the control resized itself).
class ClientOnce {
public:
    explicit ClientOnce(HWND h) : h_(h) {}
    const RECT& operator()() const {
        if (!r_) r_ = clientRect(h_);
        return *r_;
    }
    void forget() { r_.reset(); }

private:
    HWND h_;
    mutable std::optional<RECT> r_;
};

// The vertical scroll bar of list and tree views: positions in the control's
// own units (rows, or items), the bar kScrollBarWidth pixels wide at the
// client's right edge.
constexpr int kScrollBarWidth = ce::metrics::kScrollBarWidth;
struct ScrollRange {
    int pos = 0;
    int page = 1;
    int total = 0;
};
bool scrollBarShown(const ScrollRange& r);
// What a tap at y (client pixels) on a bar `height` pixels high does: an
// SB_ code, or -1 for the thumb.
int scrollBarHit(int y, int height, const ScrollRange& r);
// The position after an SB_ code, kept within 0 .. total - page.
int scrollPosAfter(int code, int thumbPos, const ScrollRange& r, int line);
// A tap at y on the bar: the control gets the WM_VSCROLL it means (none on
// the thumb).
void tapScrollBar(HWND control, int y, int height, const ScrollRange& r);
// The bar for the screen, not shown when every item fits.
proto::ScrollBarState scrollBarState(int height, const ScrollRange& r);

// ---- painting (paint.cpp) ----------------------------------------------------

// Whether the window and every parent above it are shown (windows.cpp).
bool shownWithAncestors(HWND h);
// Adds `part` (client coordinates; null: the whole client area) to the
// window's update region, with its children's share when allChildren; with
// `erase`, BeginPaint sends WM_ERASEBKGND first.
void invalidateWindow(HWND h, const gdi::Region* part, bool erase, bool allChildren);
// The device says `part` of a window came into view. Kept until the
// program next looks for something to paint (an event's handler must not
// talk to the device), then invalidated with the children's share.
void exposed(HWND h, gdi::Region part);
// Sends WM_ERASEBKGND now to the window (and its shown descendants) where
// erasing is due, as Win32 does when a window is shown, sized or uncovered
// by a child: BeginPaint then answers fErase from what it did.
void eraseNow(HWND h, bool children);
// Takes `part` (null: all) out of the window's update region.
void validateWindow(HWND h, const gdi::Region* part);
// The window is gone: it has nothing to paint.
void dropUpdateRegion(HWND h);
// The window was hidden: it and its children have nothing to paint.
void windowHidden(HWND h);
// The window's client area was oldWidth x oldHeight: the new part, or the
// whole of it for a class with CS_HREDRAW or CS_VREDRAW, is invalidated.
void windowResized(HWND h, int oldWidth, int oldHeight);
// A shown child's rectangle in its parent's client coordinates.
bool childPlace(HWND child, gdi::Rect& out);
// The child was at `before` (its parent's client coordinates) and has been
// hidden, moved or destroyed: what it covered there is the parent's to paint.
void childUncovered(HWND child, const gdi::Rect& before);
// The window WM_PAINT goes to next, in Win32's order: top-level windows
// topmost first, a parent before its children; false when none has
// anything to paint, or when that window is not the filter or below it.
bool nextPaint(HWND filter, HWND& out);

// ---- modules and resources -------------------------------------------------

struct Module;
Module* programModule();
Module* moduleFromHandle(HINSTANCE h);
const ce::ResourceIndex* resourcesOf(HINSTANCE h);
bool bindImports(Module* m, std::string& error, uint32_t& code);
// The size of a resource by its loaded address; 0 when it is not one.
size_t resourceSizeOf(const void* p);
void detachAllLibraries();

// ---- icons -----------------------------------------------------------------

struct Icon {
    std::vector<ce::IconImage> images;  // every size the group offers
    int preferred = 0;                  // index of the size that was asked for
};
HICON createIcon(Icon icon);
Icon* iconOf(HICON h);
const ce::IconImage* iconImageForSize(const Icon& icon, int size);
// A system icon (IDI_HAND and the rest), drawn by the runtime.
HICON systemIcon(uintptr_t id);

// Width in pixels of a text in the system font (the 9-point face). With
// `skipMnemonic`, "&" markers take no room.
int charWidth(char16_t c);
int textWidth(const std::u16string& s, bool skipMnemonic = false);

// The dialog base units of the system font (GetDialogBaseUnits) and of a
// font (gditext.cpp).
ce::metrics::DialogBaseUnits systemBaseUnits();
ce::metrics::DialogBaseUnits fontBaseUnits(HFONT font);

// Small helpers.
std::u16string fromW(LPCWSTR s);
// Copies as much of s as fits with its terminator into buf (max characters);
// the characters copied.
size_t copyText(const std::u16string& s, LPWSTR buf, int max);
void setError(DWORD e);

}  // namespace rt
