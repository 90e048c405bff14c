// taskbar.cpp: the parts of the taskbar a person uses to move around: the
// Start button (the flag on a Pocket PC) and its menu of the programs in
// \Windows and \Program Files, and on a Handheld PC one button per visible
// application window, which brings that window forward.
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <winuser.rh>
#include "common/casefold.h"
#include "common/paths.h"
#include "common/utf.h"
#include "device/shell.h"

namespace dev {

namespace {
// The Start menu's rows are a menu's items.
constexpr int kStartItemHeight = ce::metrics::kMenuItemHeight, kStartMenuWidth = 132;
constexpr size_t kMaxStartItems = 24;  // beyond these the menu would leave the screen
constexpr int kTaskButtonWidth = 110, kTaskButtonMin = 28;

bool endsWithExe(const std::string& name) {
    return name.size() >= 5 && ce::asciiEqualNoCase(std::string_view(name).substr(name.size() - 4), ".exe");
}

// The programs in a folder, and with `depth` in its folders too (an
// installed program sits in its own folder below \Program Files).
void findPrograms(const std::string& dir, int depth, std::vector<std::string>& out) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> folders;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name[0] == '.') continue;
        std::string path = dir + "/" + name;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(path);
        else if (S_ISREG(st.st_mode) && endsWithExe(name) && out.size() < 4 * kMaxStartItems)
            out.push_back(path);
    }
    ::closedir(d);
    if (depth > 0)
        for (auto& f : folders) findPrograms(f, depth - 1, out);
}

std::u16string shownName(const std::u16string& devicePath) {
    size_t slash = devicePath.find_last_of(u"\\/");
    std::u16string name = slash == std::u16string::npos ? devicePath : devicePath.substr(slash + 1);
    return name.size() > 4 ? name.substr(0, name.size() - 4) : name;
}
}  // namespace

Rect Shell::startButtonRect() {
    Window* bar = tree_.window(taskbar_);
    if (!bar) return Rect{};
    const Rect& r = bar->rect;
    if (profile_.name == "ppc") return Rect{r.left, r.top, r.left + 22, r.bottom};  // the flag
    return Rect{r.left + 2, r.top + 2, r.left + 58, r.bottom - 2};
}

bool Shell::startMenuOpen() {
    Window* m = tree_.window(startMenu_);
    return m && m->visible;
}

void Shell::openStartMenu() {
    Window* m = tree_.window(startMenu_);
    Window* bar = tree_.window(taskbar_);
    if (!m || !bar) return;
    std::vector<std::string> found;
    findPrograms(root_ + "/Windows", 0, found);
    findPrograms(root_ + "/Program Files", 2, found);
    std::vector<std::u16string> paths;
    for (auto& host : found) paths.push_back(ce::devicePathOfHost(root_, host));
    std::sort(paths.begin(), paths.end(), [](const std::u16string& a, const std::u16string& b) {
        std::u16string fa = ce::asciiLowered(shownName(a)), fb = ce::asciiLowered(shownName(b));
        return fa != fb ? fa < fb : ce::asciiLowered(a) < ce::asciiLowered(b);
    });
    int room = (profile_.height - bar->rect.height()) / kStartItemHeight - 1;
    size_t fits = std::min<size_t>(kMaxStartItems, static_cast<size_t>(std::max(1, room)));
    if (paths.size() > fits) paths.resize(fits);
    startPaths_ = paths;

    int height = static_cast<int>(std::max<size_t>(paths.size(), 1)) * kStartItemHeight + 4;
    int width = std::min(kStartMenuWidth, profile_.width);
    Rect r = profile_.taskbarTop ? Rect{0, bar->rect.bottom, width, bar->rect.bottom + height}
                                 : Rect{0, bar->rect.top - height, width, bar->rect.top};
    m->rect = r;
    proto::MenuState menu;
    for (size_t i = 0; i < paths.size(); ++i) {
        int top = r.top + 2 + static_cast<int>(i) * kStartItemHeight;
        proto::MenuItemState item;
        item.text = shownName(paths[i]);
        item.path = paths[i];
        item.rect = {r.left + 2, top, r.right - 2, top + kStartItemHeight};
        menu.items.push_back(std::move(item));
    }
    if (paths.empty()) {
        proto::MenuItemState none;
        static const std::u16string kNothing = u"(なし)";
        none.text = kNothing;
        none.grayed = true;
        none.rect = {r.left + 2, r.top + 2, r.right - 2, r.top + 2 + kStartItemHeight};
        menu.items.push_back(std::move(none));
    }
    m->state = proto::ControlState{std::move(menu)};
    m->visible = true;
    tree_.raise(startMenu_);
    hooks_.changed();
}

void Shell::closeStartMenu() {
    Window* m = tree_.window(startMenu_);
    if (!m || !m->visible) return;
    m->visible = false;
    startPaths_.clear();
    hooks_.changed();
}

void Shell::startMenuTap(int x, int y, InputOutcome& out) {
    Window* m = tree_.window(startMenu_);
    out.startMenu = "closed";
    if (!m) return;
    for (size_t i = 0; i < startPaths_.size(); ++i) {
        int top = m->rect.top + 2 + static_cast<int>(i) * kStartItemHeight;
        if (y < top || y >= top + kStartItemHeight || x < m->rect.left || x >= m->rect.right) continue;
        std::u16string path = startPaths_[i];
        closeStartMenu();
        uint32_t pid = 0, error = 0;
        out.path = ce::utf16ToUtf8(path);
        if (!hooks_.start(path, pid, error)) {
            out.startMenu = "failed";
            out.code = error;
            return;
        }
        hooks_.changed();
        out.startMenu = "started";
        out.pid = pid;
        return;
    }
    out.startMenu = "open";  // a tap on the frame or a grayed row
}

std::vector<Shell::TaskButton> Shell::taskButtons() {
    std::vector<TaskButton> out;
    Window* bar = tree_.window(taskbar_);
    if (profile_.name != "hpc" || !bar) return out;
    for (auto& [h, w] : tree_.all()) {
        if (w.pid == kShellPid || !w.visible || w.level != 0 || (w.style & WS_CHILD) || w.owner != 0) continue;
        if (w.className == u"#32768" || (w.exStyle & WS_EX_TOOLWINDOW)) continue;
        out.push_back({h, w.title, Rect{}});
    }
    Rect start = startButtonRect();
    int left = start.right + 4;
    int right = trayIconRect(0).left - 4;  // the leftmost icon, or the clock when there is none
    int room = right - left;
    size_t fit = room > 0 ? static_cast<size_t>(room / kTaskButtonMin) : 0;
    if (out.size() > fit) out.resize(fit);
    if (out.empty()) return out;
    int width = std::min(kTaskButtonWidth, room / static_cast<int>(out.size()));
    for (size_t i = 0; i < out.size(); ++i) {
        int x = left + static_cast<int>(i) * width;
        out[i].rect = Rect{x, bar->rect.top + 2, x + width - 2, bar->rect.bottom - 2};
    }
    return out;
}

bool Shell::taskbarTap(int x, int y, InputOutcome& out) {
    if (startButtonRect().contains(x, y)) {
        if (startMenuOpen())
            closeStartMenu();
        else
            openStartMenu();
        out.taskbar = "start";
        out.open = startMenuOpen();
        return true;
    }
    for (const TaskButton& b : taskButtons()) {
        if (!b.rect.contains(x, y)) continue;
        tree_.setForeground(b.hwnd);
        hooks_.changed();
        out.taskbar = "button";
        out.window = b.hwnd;
        return true;
    }
    return false;
}

void Shell::describeTaskbar(TaskbarView& bar) {
    for (const TaskButton& b : taskButtons())
        bar.buttons.push_back({b.hwnd, ce::utf16ToUtf8(b.title), b.hwnd == tree_.foreground(), b.rect});
    bar.start = startButtonRect();
    bar.startOpen = startMenuOpen();
}

}  // namespace dev
