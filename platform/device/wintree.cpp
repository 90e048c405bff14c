// wintree.cpp: the window tree: handles, geometry, Z order, visibility, the
// foreground window and hit testing.
#include "device/wintree.h"
#include <algorithm>
#include <winerror.h>
#include <winuser.rh>
#include "common/casefold.h"

namespace dev {

namespace {
int frameWidth(uint32_t style, uint32_t exStyle) {
    return (style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME) ? 1 : 0;
}
}  // namespace

void WindowTree::configure(const Rect& workArea, bool keepDialogsInWorkArea) {
    workArea_ = workArea;
    keepDialogsInWorkArea_ = keepDialogsInWorkArea;
}

Window* WindowTree::window(uint32_t hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

void WindowTree::setDesktop(uint32_t hwnd) {
    // The desktop stays at the bottom of the Z order; it is the foreground
    // window when no other can be.
    desktop_ = hwnd;
    zorder_.erase(std::remove(zorder_.begin(), zorder_.end(), hwnd), zorder_.end());
    zorder_.push_back(hwnd);
    foreground_ = hwnd;
}

// A Pocket PC shell never lets a dialog sit under its taskbar: a top-level
// dialog (message boxes included) is moved, never resized, so that its
// top-left corner is in the work area and as much of it as fits is too.
// Only the dialog's frame may lie on the taskbar's bottom edge: its caption
// and its controls always show.
void WindowTree::keepInWorkArea(Window& w) {
    if (!keepDialogsInWorkArea_ || (w.style & WS_CHILD) || w.pid == kShellPid ||
        !ce::asciiEqualNoCase(w.className, u"Dialog"))
        return;
    Rect wa = workArea_;
    wa.top -= frameWidth(w.style, w.exStyle);
    int cx = w.rect.width(), cy = w.rect.height();
    int x = std::clamp(w.rect.left, wa.left, std::max(wa.left, wa.right - cx));
    int y = std::clamp(w.rect.top, wa.top, std::max(wa.top, wa.bottom - cy));
    w.rect = Rect{x, y, x + cx, y + cy};
}

Rect WindowTree::screenRect(const Window& w) {
    // Children are placed in their parent's client area: walk up to the
    // top-level window (at most kMaxNesting steps), then back down.
    const Window* chain[kMaxNesting + 1];
    int n = 0;
    const Window* cur = &w;
    while (n <= kMaxNesting && (cur->style & WS_CHILD) && cur->parent) {
        const Window* p = window(cur->parent);
        if (!p) break;
        chain[n++] = cur;
        cur = p;
    }
    Rect r = cur->rect;
    while (n > 0) {
        const Window* c = chain[--n];
        Rect pc = clientOf(*cur, r);
        r = Rect{c->rect.left + pc.left, c->rect.top + pc.top, c->rect.right + pc.left, c->rect.bottom + pc.top};
        cur = c;
    }
    return r;
}

Rect WindowTree::clientOf(const Window& w, const Rect& screen) {
    Rect r = screen;
    int f = frameWidth(w.style, w.exStyle);
    r.left += f;
    r.top += f;
    r.right -= f;
    r.bottom -= f;
    if ((w.style & WS_CAPTION) == WS_CAPTION) r.top += kCaptionHeight;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

Rect WindowTree::clientRect(const Window& w) { return clientOf(w, screenRect(w)); }

CaptionParts WindowTree::captionOf(const Window& w) {
    if ((w.style & WS_CAPTION) != WS_CAPTION) return {};
    return captionOf(w, screenRect(w));
}

CaptionParts WindowTree::captionOf(const Window& w, const Rect& r) {
    CaptionParts c;
    if ((w.style & WS_CAPTION) != WS_CAPTION) return c;
    int f = frameWidth(w.style, w.exStyle);
    c.present = true;
    c.bar = Rect{r.left + f, r.top + f, r.right - f, r.top + f + kCaptionHeight};
    int right = c.bar.right - 2;
    if (w.style & WS_SYSMENU) {
        c.hasClose = true;
        c.close = Rect{right - 16, c.bar.top + 2, right, c.bar.bottom - 2};
        right = c.close.left - 2;
    }
    if (w.exStyle & WS_EX_CAPTIONOKBTN) {
        c.hasOk = true;
        c.ok = Rect{right - 22, c.bar.top + 2, right, c.bar.bottom - 2};
    }
    return c;
}

bool WindowTree::isVisibleOnScreen(const Window& w) {
    const Window* cur = &w;
    while (cur) {
        if (!cur->visible) return false;
        if (!(cur->style & WS_CHILD)) return true;
        cur = window(cur->parent);
    }
    return false;
}

std::map<uint32_t, gdi::Region> WindowTree::shownClientParts() {
    std::map<uint32_t, gdi::Region> out;
    gdi::Region covered;
    for (uint32_t h : zorder_) {
        const Window* w = window(h);
        if (!w || !w->visible) continue;
        Rect sr = screenRect(*w);
        gdi::Rect whole{sr.left, sr.top, sr.right, sr.bottom};
        if (w->pid != kShellPid) {
            Rect cr = clientOf(*w, sr);
            gdi::Region shown(gdi::Rect{cr.left, cr.top, cr.right, cr.bottom});
            shown.subtract(covered);
            shown.offset(-cr.left, -cr.top);
            if (!shown.empty()) out.emplace(h, std::move(shown));
        }
        covered.unite(whole);
    }
    return out;
}

std::vector<uint32_t>& WindowTree::siblingsOf(const Window& w) {
    if ((w.style & WS_CHILD) && w.parent)
        if (Window* p = window(w.parent)) return p->children;
    return zorder_;
}

uint32_t WindowTree::rootOf(uint32_t hwnd) {
    Window* w = window(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) w = window(w->parent);
    return w ? w->hwnd : 0;
}

uint32_t WindowTree::checkNew(uint32_t pid, const proto::CreateWindowReq& r, int& level) {
    if (r.className.empty() || r.className.size() > 256 || r.title.size() > 32768) return ERROR_INVALID_PARAMETER;
    level = 0;
    if (r.style & WS_CHILD) {
        Window* p = window(r.parent);
        if (!p || p->pid != pid) return p ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE;
        level = p->level + 1;
    } else if (r.owner) {
        if (!window(r.owner)) return ERROR_INVALID_WINDOW_HANDLE;
        level = window(rootOf(r.owner))->level + 1;
    }
    return level > kMaxNesting ? ERROR_INVALID_PARAMETER : 0;  // nested too deeply
}

bool WindowTree::reserve(uint32_t pid, size_t kept) {
    size_t& mine = windowsOf_[pid];
    if (windows_.size() >= kMaxWindows || (pid != kShellPid && mine >= kMaxWindowsPerProcess) ||
        !charge(pid, 0, kept)) {
        if (mine == 0) windowsOf_.erase(pid);
        return false;
    }
    ++mine;
    return true;
}

Rect WindowTree::initialRect(const proto::CreateWindowReq& r) const {
    int x = r.x, y = r.y, cx = r.width, cy = r.height;
    if (!(r.style & WS_CHILD)) {
        // A top-level window fills the work area unless told otherwise.
        if (x == CW_USEDEFAULT) {
            x = workArea_.left;
            y = workArea_.top;
        }
        if (cx == CW_USEDEFAULT) {
            cx = workArea_.width();
            cy = workArea_.height();
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (cx == CW_USEDEFAULT) cx = cy = 0;
    }
    x = std::clamp(x, -32768, 32767);
    y = std::clamp(y, -32768, 32767);
    cx = std::clamp(cx, 0, 32767);
    cy = std::clamp(cy, 0, 32767);
    return Rect{x, y, x + cx, y + cy};
}

void WindowTree::insertAtTopOfBand(std::vector<uint32_t>& sib, const Window& w) {
    // Above the other top-level windows of its band (topmost or not).
    auto pos = sib.begin();
    if (&sib == &zorder_ && !(w.exStyle & WS_EX_TOPMOST))
        while (pos != sib.end() && window(*pos) && (window(*pos)->exStyle & WS_EX_TOPMOST)) ++pos;
    sib.insert(pos, w.hwnd);
}

void WindowTree::link(const Window& w) {
    if (w.owner) window(w.owner)->owned.push_back(w.hwnd);
    auto& sib = siblingsOf(w);
    if (w.style & WS_CHILD)
        // Below its siblings, as in Win32: a parent's first child stays at
        // the top, so that the Z order (and the dialog's tab order) follows
        // the order in which the children were made.
        sib.push_back(w.hwnd);
    else
        insertAtTopOfBand(sib, w);
}

uint32_t WindowTree::create(uint32_t pid, const proto::CreateWindowReq& r, uint32_t& error) {
    int level = 0;
    error = checkNew(pid, r, level);
    if (!error && !reserve(pid, 2 * (r.className.size() + r.title.size()))) error = ERROR_NOT_ENOUGH_MEMORY;
    if (error) return 0;
    bool child = (r.style & WS_CHILD) != 0;
    Window w;
    w.hwnd = nextHwnd_;
    nextHwnd_ += 2;
    w.pid = pid;
    w.className = r.className;
    w.title = r.title;
    w.style = r.style & ~WS_VISIBLE;
    w.exStyle = r.exStyle;
    w.id = child ? r.id : 0;
    w.parent = child ? r.parent : 0;
    // A top-level window's owner is the owner's top-level window.
    w.owner = child ? 0 : rootOf(r.owner);
    w.level = level;
    w.rect = initialRect(r);
    keepInWorkArea(w);
    uint32_t hwnd = w.hwnd;
    hooks_.record(child ? "child-create" : "window-create", w);
    link(windows_[hwnd] = std::move(w));
    return hwnd;
}

std::unordered_set<uint32_t> WindowTree::destroy(const std::vector<uint32_t>& roots) {
    // Gather what goes: the roots, their children and the windows they own.
    std::vector<uint32_t> order;
    std::unordered_set<uint32_t> going;
    for (uint32_t h : roots)
        if (window(h) && going.insert(h).second) order.push_back(h);
    for (size_t i = 0; i < order.size(); ++i) {
        const Window& w = windows_.at(order[i]);
        for (uint32_t c : w.children)
            if (window(c) && going.insert(c).second) order.push_back(c);
        for (uint32_t o : w.owned)
            if (window(o) && going.insert(o).second) order.push_back(o);
    }
    if (order.empty()) return going;
    auto gone = [&](uint32_t h) { return going.count(h) > 0; };
    // Lists that stay lose their members that go, in one pass each.
    std::unordered_set<uint32_t> parents, owners;
    bool topLevel = false;
    for (uint32_t h : order) {
        const Window& w = windows_.at(h);
        if ((w.style & WS_CHILD) && w.parent) {
            if (!gone(w.parent)) parents.insert(w.parent);
        } else {
            topLevel = true;
        }
        if (w.owner && !gone(w.owner)) owners.insert(w.owner);
    }
    for (uint32_t p : parents)
        if (Window* pw = window(p)) std::erase_if(pw->children, gone);
    for (uint32_t o : owners)
        if (Window* ow = window(o)) std::erase_if(ow->owned, gone);
    if (topLevel) std::erase_if(zorder_, gone);
    // Children and owned windows are recorded before the windows above them.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto wit = windows_.find(*it);
        const Window& w = wit->second;
        hooks_.record((w.style & WS_CHILD) ? "child-destroy" : "window-destroy", w);
        auto count = windowsOf_.find(w.pid);
        if (count != windowsOf_.end() && count->second > 0 && --count->second == 0) windowsOf_.erase(count);
        charge(w.pid, keptOf(w), 0);
        windows_.erase(wit);
    }
    if (gone(focus_)) focus_ = 0;
    if (gone(capture_)) capture_ = 0;
    if (gone(foreground_)) {
        foreground_ = 0;
        fixForeground();
    }
    return going;
}

bool WindowTree::charge(uint32_t pid, size_t less, size_t more) {
    if (pid == kShellPid) return true;
    size_t& mine = keptOf_[pid];
    size_t freed = std::min(less, mine);
    if (more > freed && (mine - freed + more > kMaxKeptBytesPerProcess || keptTotal_ - freed + more > kMaxKeptBytes)) {
        if (mine == 0) keptOf_.erase(pid);
        return false;
    }
    mine = mine - freed + more;
    keptTotal_ = keptTotal_ - freed + more;
    if (mine == 0) keptOf_.erase(pid);
    return true;
}

size_t WindowTree::keptBytes(uint32_t pid) const {
    auto it = keptOf_.find(pid);
    return it == keptOf_.end() ? 0 : it->second;
}

uint32_t WindowTree::setTitle(uint32_t hwnd, const std::u16string& text) {
    Window* w = window(hwnd);
    if (!w) return ERROR_INVALID_WINDOW_HANDLE;
    if (!charge(w->pid, 2 * w->title.size(), 2 * text.size())) return ERROR_NOT_ENOUGH_MEMORY;
    w->title = text;
    return 0;
}

bool WindowTree::setState(uint32_t hwnd, proto::ControlState state, size_t bytes) {
    Window* w = window(hwnd);
    if (!w) return false;
    if (!charge(w->pid, w->stateBytes, bytes)) {
        charge(w->pid, w->stateBytes, 0);
        w->state.reset();  // an old state would show what the control no longer holds
        w->stateBytes = 0;
        return false;
    }
    w->state = std::move(state);
    w->stateBytes = bytes;
    return true;
}

void WindowTree::raise(uint32_t hwnd) {
    Window* w = window(hwnd);
    if (!w) return;
    auto& sib = siblingsOf(*w);
    sib.erase(std::remove(sib.begin(), sib.end(), hwnd), sib.end());
    insertAtTopOfBand(sib, *w);
}

void WindowTree::raiseWithOwned(uint32_t root) {
    raise(root);
    // Windows it owns stay above it, in their order.
    std::vector<uint32_t> owned;
    for (uint32_t h : zorder_)
        if (window(h) && window(h)->owner == root) owned.push_back(h);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) raise(*it);
}

// The focus stays where it is: the programs move it as their windows are
// activated and deactivated (each told of the change).
void WindowTree::setForeground(uint32_t hwnd) {
    uint32_t root = rootOf(hwnd);
    if (!root) return;
    raiseWithOwned(root);
    foreground_ = root;
}

void WindowTree::fixForeground() {
    // A hidden window may stay the foreground window (it can be activated
    // while hidden); one that has gone hands over to the topmost visible one.
    if (window(foreground_)) return;
    foreground_ = 0;
    for (uint32_t h : zorder_) {
        Window* w = window(h);
        if (w && w->visible && w->pid != kShellPid && !(w->exStyle & WS_EX_NOACTIVATE)) {
            foreground_ = h;
            return;
        }
    }
    foreground_ = desktop_;
}

bool WindowTree::show(uint32_t hwnd, int cmd, bool& wasVisible) {
    Window* w = window(hwnd);
    if (!w) return false;
    wasVisible = w->visible;
    bool show = cmd != 0;
    w->visible = show;
    bool topLevel = !(w->style & WS_CHILD);
    if (topLevel && show && !wasVisible) hooks_.record("window-show", *w);
    if (topLevel) {
        // Showing activates a top-level window unless asked not to.
        bool activate = show && cmd != 4 && cmd != 8 && !(w->exStyle & WS_EX_NOACTIVATE) && !wasVisible;
        if (activate) setForeground(hwnd);
        if (!show && wasVisible) {
            // The focus stays for the program to move (it activates another
            // window or gives the focus up).
            if (foreground_ == hwnd) {
                foreground_ = 0;  // hiding the foreground window activates the next one
                fixForeground();
            }
        }
    }
    return true;
}

uint32_t WindowTree::setPos(const proto::SetPosReq& r) {
    Window* w = window(r.hwnd);
    if (!w) return 0;
    uint32_t changes = 0;
    Rect before = w->rect;
    if (!(r.flags & SWP_NOMOVE)) {
        int cx = w->rect.width(), cy = w->rect.height();
        w->rect.left = std::clamp(r.x, -32768, 32767);
        w->rect.top = std::clamp(r.y, -32768, 32767);
        w->rect.right = w->rect.left + cx;
        w->rect.bottom = w->rect.top + cy;
    }
    if (!(r.flags & SWP_NOSIZE)) {
        w->rect.right = w->rect.left + std::clamp(r.cx, 0, 32767);
        w->rect.bottom = w->rect.top + std::clamp(r.cy, 0, 32767);
    }
    if ((r.flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) keepInWorkArea(*w);
    if (w->rect.left != before.left || w->rect.top != before.top) changes |= proto::kPosMoved;
    if (w->rect.width() != before.width() || w->rect.height() != before.height()) changes |= proto::kPosSized;
    if (!(r.flags & SWP_NOZORDER)) {
        auto& sib = siblingsOf(*w);
        std::vector<uint32_t> order = sib;
        uint32_t after = r.insertAfter;
        bool topLevel = &sib == &zorder_;
        if (after == 0xFFFFFFFFu) {
            w->exStyle |= WS_EX_TOPMOST;
            topLevel ? raiseWithOwned(r.hwnd) : raise(r.hwnd);
        } else if (after == 0xFFFFFFFEu) {
            w->exStyle &= ~WS_EX_TOPMOST;
            topLevel ? raiseWithOwned(r.hwnd) : raise(r.hwnd);
        } else if (after == 0) {
            topLevel ? raiseWithOwned(r.hwnd) : raise(r.hwnd);
        } else if (after == 1) {
            sib.erase(std::remove(sib.begin(), sib.end(), r.hwnd), sib.end());
            auto pos = sib.end();
            if (&sib == &zorder_ && desktop_ && !sib.empty() && sib.back() == desktop_) --pos;
            sib.insert(pos, r.hwnd);
        } else if (after != r.hwnd && std::find(sib.begin(), sib.end(), after) != sib.end()) {
            sib.erase(std::remove(sib.begin(), sib.end(), r.hwnd), sib.end());
            sib.insert(std::find(sib.begin(), sib.end(), after) + 1, r.hwnd);
        }
        if (sib != order) changes |= proto::kPosZOrder;
    }
    bool was = false;
    if ((r.flags & SWP_SHOWWINDOW) && !w->visible) {
        show(r.hwnd, (r.flags & SWP_NOACTIVATE) ? 8 : 5, was);
        changes |= proto::kPosShown;
    }
    if ((r.flags & SWP_HIDEWINDOW) && w->visible) {
        show(r.hwnd, 0, was);
        changes |= proto::kPosHidden;
    }
    return changes;
}

uint32_t WindowTree::relation(uint32_t hwnd, uint32_t cmd) {
    Window* w = window(hwnd);
    if (!w) return 0;
    if (cmd == GW_OWNER) return (w->style & WS_CHILD) ? 0 : w->owner;
    if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    const std::vector<uint32_t>& sib = siblingsOf(*w);
    auto it = std::find(sib.begin(), sib.end(), hwnd);
    if (it == sib.end()) return 0;
    switch (cmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return it + 1 == sib.end() ? 0 : *(it + 1);
    case GW_HWNDPREV: return it == sib.begin() ? 0 : *(it - 1);
    default: return 0;
    }
}

uint32_t WindowTree::find(const proto::FindWindowReq& r) {
    for (uint32_t h : zorder_) {
        Window* w = window(h);
        if (!w) continue;
        if (r.hasClass && !ce::asciiEqualNoCase(w->className, r.className)) continue;
        if (r.hasTitle && w->title != r.title) continue;
        return h;
    }
    return 0;
}

// A group box only frames the controls drawn over it: as its WM_NCHITTEST
// answers HTTRANSPARENT in Win32, the pen passes to the window beneath.
static bool passesThePen(const Window& w) {
    return (w.style & BS_TYPEMASK) == BS_GROUPBOX && ce::asciiEqualNoCase(w.className, u"Button");
}

uint32_t WindowTree::hitTest(int x, int y, uint32_t& topLevel) {
    topLevel = 0;
    for (uint32_t h : zorder_) {
        Window* w = window(h);
        if (!w || !w->visible || !screenRect(*w).contains(x, y)) continue;
        topLevel = h;
        uint32_t cur = h;
        for (;;) {
            Window* cw = window(cur);
            if (!clientRect(*cw).contains(x, y)) return cur;
            uint32_t next = 0;
            for (uint32_t c : cw->children) {
                Window* k = window(c);
                if (k && k->visible && !passesThePen(*k) && screenRect(*k).contains(x, y)) {
                    next = c;
                    break;
                }
            }
            if (!next) return cur;
            cur = next;
        }
    }
    return 0;
}

}  // namespace dev
