// edit.cpp: the EDIT control. Its text is the window text (the one the
// screen shows); the control keeps a selection whose moving end is the
// caret, a limit, an undo step, the lines of a multiline control (ended by
// CR LF, and wrapped at its width without ES_AUTOHSCROLL) and its first
// visible line. Typing, the pen and the keys edit at
// the caret; the parent hears EN_UPDATE and EN_CHANGE after each change,
// EN_MAXTEXT when the limit (or a single line's width without
// ES_AUTOHSCROLL) cuts an insertion, EN_SETFOCUS, EN_KILLFOCUS
// and EN_VSCROLL. The selection, the caret and the first line go to the
// device for the screen.
//
// Where the pen falls: each character is a cell of ce::metrics::
// editCharWidth pixels (6 for a half-width character, 12 for the others, as
// the page draws them), from the text's margin (kEditMarginX, one more with
// WS_BORDER), each line kEditLineHeight pixels high; a point maps to the
// nearest boundary between two characters.
#include <algorithm>
#include "common/casefold.h"
#include "runtime.h"

namespace rt {
namespace {

constexpr size_t kDefaultLimit = 30000;

struct EditData {
    bool ready = false;
    size_t limit = kDefaultLimit;
    size_t anchor = 0, caret = 0;  // the selection: from anchor to the caret, either way
    char16_t password = 0;
    bool modified = false;
    bool dialogMode = false;  // WM_GETDLGCODE came with a message: a dialog drives the control
    bool selecting = false;   // the pen is down in it
    size_t firstLine = 0;
    size_t firstChar = 0;  // a single line with ES_AUTOHSCROLL: the first character in view
    // The one undo step: the text deleted at undoPos, and how many
    // characters were inserted there since.
    std::u16string undoText;
    size_t undoPos = 0, undoInserted = 0;
};

struct Line {
    size_t start, length;  // the line's characters, without its CR LF
};

// The lines of the text: a multiline control's are ended by CR LF and,
// when `room` is above 0, wrapped at that many pixels of cells (a password
// control's cells are its password character's): a line breaks after the
// last space that fits, spaces past the edge staying on it, and a word
// longer than the line breaks by characters. A soft break is no character:
// the next line starts where the last ended.
std::vector<Line> linesOf(const std::u16string& t, bool multiline, int room, char16_t password) {
    std::vector<Line> lines;
    auto wrap = [&](size_t start, size_t end) {
        while (room > 0) {
            size_t over = start;
            for (int x = 0; over < end; ++over) {
                x += ce::metrics::editCharWidth(password ? password : t[over]);
                if (x > room) break;
            }
            if (over >= end) break;
            size_t next = over;
            if (t[over] == u' ') {
                while (next < end && t[next] == u' ') ++next;
            } else {
                while (next > start && t[next - 1] != u' ') --next;
                if (next == start) next = std::max(over, start + 1);
            }
            if (next >= end) break;
            lines.push_back({start, next - start});
            start = next;
        }
        lines.push_back({start, end - start});
    };
    size_t start = 0;
    if (multiline) {
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i] == u'\r' && t[i + 1] == u'\n') {
                wrap(start, i);
                start = i + 2;
                ++i;
            }
        }
    } else {
        room = 0;
    }
    wrap(start, t.size());
    return lines;
}

void reportEdit(LocalWindow* w);

class Edit {
public:
    explicit Edit(LocalWindow* w) : w_(w), h_(w->hwnd), s_(controlState<EditData>(w)), keep_(w->control) {
        if (!s_.ready) {
            s_.ready = true;
            if ((w_->style & ES_PASSWORD) && !multiline()) s_.password = u'*';
        }
    }

    // The creation text takes the control's case and counts as a change
    // (EM_GETMODIFY answers 1, as it does in Wine's edit control); the caret
    // starts at 0.
    LRESULT onCreate() {
        std::u16string t = cased(w_->text);
        if (t != w_->text) DefWindowProcW(h_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
        s_.modified = !t.empty();
        return 0;
    }

    // ---- the pen ----------------------------------------------------------
    LRESULT onPenDown(LPARAM lp) {
        SetFocus(h_);
        if (!alive()) return 0;
        size_t at = charFromPoint(GET_X(lp), GET_Y(lp));
        select(shift() ? s_.anchor : at, at);
        s_.selecting = true;
        SetCapture(h_);
        return 0;
    }
    LRESULT onPenMove(LPARAM lp) {
        if (!s_.selecting) return 0;
        select(s_.anchor, charFromPoint(GET_X(lp), GET_Y(lp)));
        return 0;
    }
    LRESULT onPenUp() {
        if (!s_.selecting) return 0;
        s_.selecting = false;
        if (GetCapture() == h_) ReleaseCapture();
        return 0;
    }

    // ---- keys -------------------------------------------------------------
    LRESULT onChar(char16_t c) {
        switch (c) {
        case 0x03: if (!password()) SendMessageW(h_, WM_COPY, 0, 0); return 0;
        case 0x16: if (!readOnly()) SendMessageW(h_, WM_PASTE, 0, 0); return 0;
        case 0x18: if (!readOnly() && !password()) SendMessageW(h_, WM_CUT, 0, 0); return 0;
        case 0x1A: if (!readOnly()) SendMessageW(h_, WM_UNDO, 0, 0); return 0;
        case 0x08:
            if (readOnly()) return 0;
            if (s_.anchor == s_.caret) select(s_.caret, backward(s_.caret));
            return replaceSelection(u"", true, true);
        case u'\t':
            if (multiline() && !readOnly() && !s_.dialogMode) return replaceSelection(u"\t", true, true);
            return 0;
        case u'\r':
            // A multiline edit takes Enter as a new line, except in a dialog
            // without ES_WANTRETURN (there Enter is the dialog's).
            if (!multiline() || readOnly() || (s_.dialogMode && !(w_->style & ES_WANTRETURN))) return 0;
            return replaceSelection(u"\r\n", true, true);
        default: break;
        }
        if (c < 0x20 || c == 0x7F || readOnly()) return 0;
        if ((w_->style & ES_NUMBER) && (c < u'0' || c > u'9')) return 0;
        return replaceSelection(std::u16string(1, c), true, true);
    }

    LRESULT onKeyDown(WPARAM key) {
        bool sh = shift();
        size_t c = s_.caret;
        switch (key) {
        case VK_LEFT: select(sh ? s_.anchor : backward(c), backward(c)); break;
        case VK_RIGHT: select(sh ? s_.anchor : forward(c), forward(c)); break;
        case VK_UP:
            if (!multiline()) return onKeyDown(VK_LEFT);
            moveToLine(-1, sh);
            break;
        case VK_DOWN:
            if (!multiline()) return onKeyDown(VK_RIGHT);
            moveToLine(1, sh);
            break;
        case VK_HOME: {
            size_t to = lineAt(c).start;
            select(sh ? s_.anchor : to, to);
            break;
        }
        case VK_END: {
            Line l = lineAt(c);
            select(sh ? s_.anchor : l.start + l.length, l.start + l.length);
            break;
        }
        case VK_DELETE:
            if (readOnly()) break;
            // Shift+Delete cuts a selection, else erases backwards.
            if (s_.anchor != s_.caret) return SendMessageW(h_, sh ? WM_CUT : WM_CLEAR, 0, 0);
            select(c, sh ? backward(c) : forward(c));
            return replaceSelection(u"", true, true);
        case VK_TAB:
            // In a dialog a multiline edit, which takes every key, passes Tab on.
            if (multiline() && s_.dialogMode && w_->parent)
                SendMessageW(w_->parent, WM_NEXTDLGCTL, sh ? 1 : 0, 0);
            break;
        case VK_RETURN:
            if (multiline() && s_.dialogMode && !(w_->style & ES_WANTRETURN) && w_->parent) pressDefault();
            break;
        case VK_ESCAPE:
            if (multiline() && s_.dialogMode && w_->parent) PostMessageW(w_->parent, WM_CLOSE, 0, 0);
            break;
        default: break;
        }
        return 0;
    }

    // ---- the text ---------------------------------------------------------
    LRESULT onSetText(WPARAM wp, LPARAM lp) {
        std::u16string t = cased(fromW(reinterpret_cast<LPCWSTR>(lp)));
        LRESULT r = DefWindowProcW(h_, WM_SETTEXT, wp, reinterpret_cast<LPARAM>(t.c_str()));
        if (!alive()) return r;
        // The new text replaces the whole one, which leaves the caret at its
        // end, shown; then the caret goes back to the start.
        s_.anchor = s_.caret = w_->text.size();
        scrollToCaret();
        if (!alive()) return r;
        s_.anchor = s_.caret = 0;
        scrollToCaret();
        if (!alive()) return r;
        s_.modified = false;
        emptyUndo();
        reported();
        // A multiline edit tells its parent nothing of a text set from outside.
        if (r && !multiline()) changed();
        return r;
    }
    LRESULT onReplaceSel(WPARAM canUndo, LPARAM lp) {
        return replaceSelection(fromW(reinterpret_cast<LPCWSTR>(lp)), canUndo != 0, true), 0;
    }
    LRESULT onClear() { return readOnly() ? 0 : replaceSelection(u"", true, true); }
    LRESULT onCopy() {
        std::u16string sel = selected();
        if (sel.empty() || !OpenClipboard(h_)) return 0;
        EmptyClipboard();
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (sel.size() + 1) * sizeof(WCHAR));
        if (auto* p = static_cast<WCHAR*>(GlobalLock(mem))) {
            std::copy(sel.begin(), sel.end(), p);
            p[sel.size()] = 0;
            GlobalUnlock(mem);
            if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
        }
        CloseClipboard();
        return 0;
    }
    // WM_CUT: a copy, then WM_CLEAR's deletion (none when read-only).
    LRESULT onCut() {
        onCopy();
        if (!alive()) return 0;
        return onClear();
    }
    LRESULT onPaste() {
        if (readOnly() || !OpenClipboard(h_)) return 0;
        // No text on the clipboard: the selection stays.
        std::optional<std::u16string> text;
        if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
            if (auto* p = static_cast<const WCHAR*>(GlobalLock(mem))) {
                text = p;
                GlobalUnlock(mem);
            }
        }
        CloseClipboard();
        if (!text) return 0;
        // A single-line edit takes the text up to its first line's end.
        if (!multiline()) {
            size_t nl = text->find(u'\n');
            if (nl != std::u16string::npos) text->resize(nl && (*text)[nl - 1] == u'\r' ? nl - 1 : nl);
        }
        if (!alive()) return 0;
        return replaceSelection(*text, true, true);
    }
    LRESULT onUndo() {
        // Undo of a single-line edit answers TRUE even when read-only.
        if (readOnly()) return !multiline();
        std::u16string redo = s_.undoText;
        size_t at = s_.undoPos, inserted = s_.undoInserted;
        select(at, at + inserted);
        emptyUndo();
        replaceSelection(redo, true, true);
        if (!alive()) return TRUE;
        s_.anchor = s_.undoPos;
        s_.caret = s_.undoPos + s_.undoInserted;
        reported();
        notifyParent(w_, EN_CHANGE);
        return TRUE;
    }

    // ---- selection --------------------------------------------------------
    LRESULT onGetSel(WPARAM wp, LPARAM lp) const {
        size_t a = std::min(s_.anchor, s_.caret), b = std::max(s_.anchor, s_.caret);
        if (auto* p = reinterpret_cast<DWORD*>(wp)) *p = static_cast<DWORD>(a);
        if (auto* p = reinterpret_cast<DWORD*>(lp)) *p = static_cast<DWORD>(b);
        return a > 0xFFFF || b > 0xFFFF ? -1 : MAKELONG(a, b);
    }
    // EM_SETSEL: start -1 takes the selection away, leaving the caret; any
    // other value beyond the text (end -1 too) means its end. The caret goes
    // to `end`, which may come before `start`.
    LRESULT onSetSel(WPARAM start, LPARAM end) {
        size_t len = w_->text.size();
        if (static_cast<int>(start) == -1) {
            select(s_.caret, s_.caret);
        } else {
            size_t a = std::min<size_t>(static_cast<UINT>(start), len);
            size_t b = std::min<size_t>(static_cast<UINT>(end), len);
            select(a, b);
        }
        return 1;
    }

    // ---- limits, modes, styles -----------------------------------------------
    // EM_LIMITTEXT: 0 is the largest limit (0x7FFFFFFE for a single line,
    // -1 for a multiline control).
    LRESULT onLimitText(WPARAM limit) {
        size_t most = multiline() ? 0xFFFFFFFFu : 0x7FFFFFFEu;
        s_.limit = limit ? std::min<size_t>(static_cast<UINT>(limit), most) : most;
        return 0;
    }
    LRESULT onGetLimitText() const { return static_cast<LRESULT>(static_cast<UINT>(s_.limit)); }
    LRESULT onSetReadOnly(bool on) {
        LONG style = static_cast<LONG>(on ? (w_->style | ES_READONLY) : (w_->style & ~static_cast<uint32_t>(ES_READONLY)));
        SetWindowLongW(h_, GWL_STYLE, style);
        return TRUE;
    }
    // EM_SETPASSWORDCHAR: 0 shows the text as it is; a multiline control
    // keeps none.
    LRESULT onSetPasswordChar(WPARAM c) {
        if (multiline()) return 0;
        s_.password = static_cast<char16_t>(c);
        LONG style = static_cast<LONG>(c ? (w_->style | ES_PASSWORD) : (w_->style & ~static_cast<uint32_t>(ES_PASSWORD)));
        SetWindowLongW(h_, GWL_STYLE, style);
        reported();
        return 0;
    }
    LRESULT onGetPasswordChar() const { return s_.password; }
    LRESULT onGetModify() const { return s_.modified; }
    LRESULT onSetModify(WPARAM on) {
        s_.modified = on != 0;
        return 0;
    }
    LRESULT onCanUndo() const { return s_.undoInserted || !s_.undoText.empty(); }
    LRESULT onEmptyUndo() {
        emptyUndo();
        return 0;
    }
    // WM_GETDLGCODE: a message with it tells the control that a dialog
    // drives it (Enter and Tab are then the dialog's).
    LRESULT onGetDlgCode(LPARAM lp) {
        if (lp) s_.dialogMode = true;
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        return multiline() ? code | DLGC_WANTALLKEYS : code;
    }
    LRESULT onSetFocus() {
        notifyParent(w_, EN_SETFOCUS);
        if (alive()) reported();
        return 0;
    }
    LRESULT onKillFocus() {
        s_.selecting = false;
        notifyParent(w_, EN_KILLFOCUS);
        if (alive()) reported();
        return 0;
    }

    // ---- lines ------------------------------------------------------------
    // Where a multiline control's lines start, for the screen, which draws
    // the same lines.
    std::vector<uint32_t> lineStarts() const {
        std::vector<uint32_t> starts;
        if (multiline())
            for (const Line& l : lines()) starts.push_back(static_cast<uint32_t>(l.start));
        return starts;
    }
    // A new width wraps the lines anew.
    LRESULT onSize(WPARAM wp, LPARAM lp) {
        if (wraps()) {
            scrollTo(static_cast<long long>(s_.firstLine));
            reported();
        }
        return DefWindowProcW(h_, WM_SIZE, wp, lp);
    }
    LRESULT onGetLineCount() const { return static_cast<LRESULT>(lines().size()); }
    LRESULT onLineIndex(WPARAM line) const {
        if (!multiline()) return 0;
        std::vector<Line> ls = lines();
        int n = static_cast<int>(line);
        if (n == -1) return static_cast<LRESULT>(lineAt(s_.caret).start);
        if (n < 0 || static_cast<size_t>(n) >= ls.size()) return -1;
        return static_cast<LRESULT>(ls[size_t(n)].start);
    }
    // EM_LINELENGTH: the length of the line holding the character; -1: the
    // characters of the selection's lines that are not selected.
    LRESULT onLineLength(WPARAM index) const {
        if (!multiline()) return static_cast<LRESULT>(w_->text.size());
        if (static_cast<int>(index) == -1) {
            size_t a = std::min(s_.anchor, s_.caret), b = std::max(s_.anchor, s_.caret);
            Line first = lineAt(a), last = lineAt(b);
            return static_cast<LRESULT>((a - first.start) + (last.start + last.length - b));
        }
        return static_cast<LRESULT>(lineAt(static_cast<size_t>(index)).length);
    }
    LRESULT onLineFromChar(WPARAM index) const {
        if (!multiline()) return 0;
        size_t at = static_cast<int>(index) == -1 ? std::min(s_.anchor, s_.caret) : static_cast<size_t>(index);
        return static_cast<LRESULT>(lineNumber(at));
    }
    // EM_GETLINE: the buffer's first WORD holds its size; the line goes in
    // without a terminator.
    LRESULT onGetLine(WPARAM line, LPARAM lp) const {
        auto* buf = reinterpret_cast<WCHAR*>(lp);
        if (!buf) return 0;
        std::vector<Line> ls = lines();
        size_t n = !multiline() ? 0 : static_cast<int>(line) == -1 ? lineNumber(s_.caret) : static_cast<size_t>(line);
        if (n >= ls.size()) return 0;
        size_t room = *reinterpret_cast<WORD*>(buf);
        size_t count = std::min(room, ls[n].length);
        std::copy_n(w_->text.begin() + static_cast<std::ptrdiff_t>(ls[n].start), count, buf);
        return static_cast<LRESULT>(count);
    }
    // A multiline control's first visible line; a single line's first
    // visible character.
    LRESULT onGetFirstVisibleLine() const {
        return static_cast<LRESULT>(multiline() ? s_.firstLine : s_.firstChar);
    }
    LRESULT onLineScroll(LPARAM lines) {
        if (!multiline()) return FALSE;
        scrollTo(static_cast<long long>(s_.firstLine) + static_cast<int>(lines));
        return TRUE;
    }
    // EM_SCROLL: a line or a page up or down; answers the lines scrolled
    // with TRUE in the high word, or FALSE when nothing moved.
    LRESULT onScroll(WPARAM action) {
        if (!multiline()) return FALSE;
        long long total = static_cast<long long>(lines().size()), top = static_cast<long long>(s_.firstLine);
        long long by = 0;
        switch (action) {
        case SB_LINEUP: by = top ? -1 : 0; break;
        case SB_LINEDOWN: by = top < total - 1 ? 1 : 0; break;
        case SB_PAGEUP: by = top ? -visibleLines() : 0; break;
        case SB_PAGEDOWN: by = top < total - 1 ? visibleLines() : 0; break;
        default: return FALSE;
        }
        if (top + by > total - visibleLines()) by = std::max<long long>(total - visibleLines(), 0) - top;
        if (!by) return FALSE;
        scrollTo(top + by);
        return MAKELONG(static_cast<WORD>(by), TRUE);
    }
    LRESULT onScrollCaret() {
        scrollToCaret();
        return TRUE;
    }
    LRESULT onPosFromChar(WPARAM index) const {
        if (index > w_->text.size()) return -1;
        Line l = lineAt(index);
        int x = marginX() + widthOf(l.start, index) - scrolledBy();
        int y = ce::metrics::kEditMarginY +
                (static_cast<int>(lineNumber(index)) - static_cast<int>(s_.firstLine)) * ce::metrics::kEditLineHeight;
        return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y));
    }
    LRESULT onCharFromPos(LPARAM lp) const {
        size_t at = charFromPoint(GET_X(lp), GET_Y(lp));
        return MAKELONG(static_cast<WORD>(at), static_cast<WORD>(lineNumber(at)));
    }

private:
    static int GET_X(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
    static int GET_Y(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }
    bool alive() const { return localWindow(h_) == w_; }
    bool multiline() const { return (w_->style & ES_MULTILINE) != 0; }
    bool readOnly() const { return (w_->style & ES_READONLY) != 0; }
    bool password() const { return s_.password != 0; }
    static bool shift() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
    std::vector<Line> lines() const { return linesOf(w_->text, multiline(), wraps() ? room() : 0, s_.password); }
    // A multiline control without ES_AUTOHSCROLL wraps its lines.
    bool wraps() const { return multiline() && !(w_->style & ES_AUTOHSCROLL); }
    // The pixels of a line's cells that the client shows between its margins.
    int room() const {
        RECT r = clientRect(h_);
        return std::max(1, static_cast<int>(r.right - r.left) - 2 * marginX() - 1);
    }
    size_t lineNumber(size_t at) const {
        std::vector<Line> ls = lines();
        size_t n = 0;
        while (n + 1 < ls.size() && ls[n + 1].start <= at) ++n;
        return n;
    }
    Line lineAt(size_t at) const { return lines()[lineNumber(at)]; }
    int visibleLines() const {
        RECT r = clientRect(h_);
        return std::max(1, static_cast<int>(r.bottom - r.top - 2 * ce::metrics::kEditMarginY) / ce::metrics::kEditLineHeight);
    }
    int marginX() const { return ce::metrics::kEditMarginX + ((w_->style & WS_BORDER) ? 1 : 0); }
    int cellsOf(const std::u16string& t) const {
        int x = 0;
        for (char16_t c : t) x += ce::metrics::editCharWidth(password() ? s_.password : c);
        return x;
    }
    int widthOf(size_t from, size_t to) const {
        int x = 0;
        for (size_t i = from; i < to && i < w_->text.size(); ++i) x += ce::metrics::editCharWidth(password() ? s_.password : w_->text[i]);
        return x;
    }
    std::u16string cased(std::u16string t) const {
        if (w_->style & ES_LOWERCASE)
            for (auto& c : t) c = ce::asciiLower(c);
        else if (w_->style & ES_UPPERCASE)
            for (auto& c : t) c = ce::asciiUpper(c);
        return t;
    }
    std::u16string selected() const {
        size_t a = std::min(s_.anchor, s_.caret), b = std::max(s_.anchor, s_.caret);
        return w_->text.substr(a, b - a);
    }
    // One character back or on, a CR LF counting as one.
    size_t backward(size_t at) const {
        if (!at) return 0;
        --at;
        if (at && w_->text[at] == u'\n' && w_->text[at - 1] == u'\r') --at;
        return at;
    }
    size_t forward(size_t at) const {
        const std::u16string& t = w_->text;
        if (at >= t.size()) return t.size();
        if (t[at] == u'\r' && at + 1 < t.size() && t[at + 1] == u'\n') return at + 2;
        return at + 1;
    }
    // The character boundary nearest to x in the line, x from the text's left.
    size_t boundaryAt(const Line& l, int x) const {
        int left = 0;
        for (size_t i = l.start; i < l.start + l.length; ++i) {
            int w = ce::metrics::editCharWidth(password() ? s_.password : w_->text[i]);
            if (x < left + (w + 1) / 2) return i;
            left += w;
        }
        return l.start + l.length;
    }
    size_t charFromPoint(int x, int y) const {
        std::vector<Line> ls = lines();
        long long row = static_cast<long long>(s_.firstLine) +
                        std::max(0, y - ce::metrics::kEditMarginY) / ce::metrics::kEditLineHeight;
        size_t n = static_cast<size_t>(std::clamp<long long>(row, 0, static_cast<long long>(ls.size()) - 1));
        return boundaryAt(ls[n], x - marginX() + scrolledBy());
    }
    // How far a single line is scrolled to the left, in pixels.
    int scrolledBy() const { return multiline() ? 0 : widthOf(0, s_.firstChar); }
    void moveToLine(int by, bool sh) {
        std::vector<Line> ls = lines();
        size_t n = lineNumber(s_.caret);
        if ((by < 0 && n == 0) || (by > 0 && n + 1 >= ls.size())) return;
        int x = widthOf(ls[n].start, s_.caret);
        size_t to = boundaryAt(ls[n + static_cast<size_t>(by)], x);
        select(sh ? s_.anchor : to, to);
    }
    // Enter that the edit does not take goes to the dialog's default button:
    // the focus moves there and the button hears the key.
    void pressDefault() {
        HWND parent = w_->parent;
        LRESULT def = SendMessageW(parent, DM_GETDEFID, 0, 0);
        if (HIWORD(def) != DC_HASDEFID) return;
        HWND button = GetDlgItem(parent, LOWORD(def));
        if (!button) return;
        SendMessageW(parent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
        PostMessageW(button, WM_KEYDOWN, VK_RETURN, 0);
    }

    void select(size_t anchor, size_t caret) {
        size_t len = w_->text.size();
        s_.anchor = std::min(anchor, len);
        s_.caret = std::min(caret, len);
        scrollToCaret();
        reported();
    }
    void scrollToCaret() {
        if (!multiline()) return scrollSideways();
        long long line = static_cast<long long>(lineNumber(s_.caret)), top = static_cast<long long>(s_.firstLine);
        if (line < top)
            scrollTo(line);
        else if (line >= top + visibleLines())
            scrollTo(line - visibleLines() + 1);
    }
    // A single line with ES_AUTOHSCROLL keeps the caret in view: back to it
    // when it went left of the first character shown, on until it fits when
    // it went past the right edge.
    void scrollSideways() {
        size_t first = std::min(s_.firstChar, w_->text.size());
        if (!(w_->style & ES_AUTOHSCROLL)) {
            first = 0;
        } else if (s_.caret < first) {
            first = s_.caret;
        } else {
            while (first < s_.caret && widthOf(first, s_.caret) > room()) ++first;
        }
        if (first == s_.firstChar) return;
        s_.firstChar = first;
        reported();
    }
    // The first visible line, kept within the text: no further than where
    // the last line shows at the bottom.
    void scrollTo(long long top) {
        long long most = std::max<long long>(0, static_cast<long long>(lines().size()) - visibleLines());
        size_t now = static_cast<size_t>(std::clamp<long long>(top, 0, most));
        if (now == s_.firstLine) return;
        s_.firstLine = now;
        reported();
        notifyParent(w_, EN_VSCROLL);
    }
    void emptyUndo() {
        s_.undoText.clear();
        s_.undoPos = 0;
        s_.undoInserted = 0;
    }
    // What one replacement leaves to undo: a deletion next to the last one
    // joins it, an insertion where the last one ended continues it.
    void rememberUndo(size_t at, const std::u16string& deleted, size_t inserted) {
        if (!deleted.empty()) {
            if (!s_.undoInserted && !s_.undoText.empty() && at == s_.undoPos) {
                s_.undoText += deleted;
            } else if (!s_.undoInserted && !s_.undoText.empty() && at + deleted.size() == s_.undoPos) {
                s_.undoText = deleted + s_.undoText;
                s_.undoPos = at;
            } else {
                s_.undoText = deleted;
                s_.undoPos = at;
            }
            s_.undoInserted = 0;
        }
        if (inserted) {
            if (at == s_.undoPos || (s_.undoInserted && at == s_.undoPos + s_.undoInserted)) {
                s_.undoInserted += inserted;
            } else {
                s_.undoPos = at;
                s_.undoInserted = inserted;
                s_.undoText.clear();
            }
        }
    }
    // Replaces the selection with `ins` (in the control's case), the caret
    // after it; within the limit when `honorLimit` (EN_MAXTEXT first when
    // the text would be longer than the limit, even by a deletion that
    // leaves it so: what fits goes in). Answers 0.
    LRESULT replaceSelection(std::u16string ins, bool canUndo, bool honorLimit) {
        size_t a = std::min(s_.anchor, s_.caret), b = std::max(s_.anchor, s_.caret);
        if (a == b && ins.empty()) return 0;
        size_t kept = w_->text.size() - (b - a);
        if (honorLimit && kept + ins.size() > s_.limit) {
            notifyParent(w_, EN_MAXTEXT);
            if (!alive()) return 0;
            // What fits goes in; the parent hears of the change even when
            // nothing did.
            ins.resize(s_.limit > kept ? std::min(ins.size(), s_.limit - kept) : 0);
        }
        ins = cased(std::move(ins));
        std::u16string deleted = w_->text.substr(a, b - a);
        std::u16string text = w_->text.substr(0, a) + ins + w_->text.substr(b);
        // A single line that does not scroll takes what fits its width.
        if (honorLimit && !multiline() && !(w_->style & ES_AUTOHSCROLL) && cellsOf(text) > room()) {
            while (!ins.empty() && cellsOf(text) > room()) {
                ins.pop_back();
                text.erase(a + ins.size(), 1);
            }
            notifyParent(w_, EN_MAXTEXT);
            if (!alive()) return 0;
        }
        if (canUndo)
            rememberUndo(a, deleted, ins.size());
        else
            emptyUndo();
        DefWindowProcW(h_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (!alive()) return 0;
        s_.modified = true;
        s_.anchor = s_.caret = a + ins.size();
        scrollToCaret();
        reported();
        changed();
        return 1;
    }
    void changed() {
        notifyParent(w_, EN_UPDATE);
        if (alive()) notifyParent(w_, EN_CHANGE);
    }
    void reported() {
        if (alive()) stateChanged(w_, reportEdit);
    }

    LocalWindow* w_;
    HWND h_;
    EditData& s_;
    std::shared_ptr<void> keep_;  // the state outlives a procedure that destroys the window
};

void reportEdit(LocalWindow* w) {
    EditData* s = findControlState<EditData>(w);
    if (!s) return;
    proto::EditState st;
    st.selStart = static_cast<uint32_t>(std::min(s->anchor, s->caret));
    st.selEnd = static_cast<uint32_t>(std::max(s->anchor, s->caret));
    st.caret = static_cast<uint32_t>(s->caret);
    st.firstLine = static_cast<uint32_t>(s->firstLine);
    st.firstChar = static_cast<uint32_t>(s->firstChar);
    st.passwordChar = s->password;
    st.lineStarts = Edit(w).lineStarts();
    setControlState(w->hwnd, {st});
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LocalWindow* w = localWindow(h);
    if (!w) return 0;
    Edit e(w);
    switch (msg) {
    case WM_CREATE: return e.onCreate();
    case WM_LBUTTONDOWN: return e.onPenDown(lp);
    case WM_MOUSEMOVE: return e.onPenMove(lp);
    case WM_LBUTTONUP: return e.onPenUp();
    case WM_CHAR: return e.onChar(static_cast<char16_t>(wp));
    case WM_KEYDOWN: return e.onKeyDown(wp);
    case WM_SETTEXT: return e.onSetText(wp, lp);
    case WM_SIZE: return e.onSize(wp, lp);
    case WM_SETFOCUS: return e.onSetFocus();
    case WM_KILLFOCUS: return e.onKillFocus();
    case WM_CUT: return e.onCut();
    case WM_COPY: return e.onCopy();
    case WM_PASTE: return e.onPaste();
    case WM_CLEAR: return e.onClear();
    case WM_UNDO:
    case EM_UNDO: return e.onUndo();
    case EM_GETSEL: return e.onGetSel(wp, lp);
    case EM_SETSEL: return e.onSetSel(wp, lp);
    case EM_REPLACESEL: return e.onReplaceSel(wp, lp);
    case EM_LIMITTEXT: return e.onLimitText(wp);
    case EM_GETLIMITTEXT: return e.onGetLimitText();
    case EM_SETREADONLY: return e.onSetReadOnly(wp != 0);
    case EM_SETPASSWORDCHAR: return e.onSetPasswordChar(wp);
    case EM_GETPASSWORDCHAR: return e.onGetPasswordChar();
    case EM_GETMODIFY: return e.onGetModify();
    case EM_SETMODIFY: return e.onSetModify(wp);
    case EM_CANUNDO: return e.onCanUndo();
    case EM_EMPTYUNDOBUFFER: return e.onEmptyUndo();
    case EM_GETLINECOUNT: return e.onGetLineCount();
    case EM_LINEINDEX: return e.onLineIndex(wp);
    case EM_LINELENGTH: return e.onLineLength(wp);
    case EM_LINEFROMCHAR: return e.onLineFromChar(wp);
    case EM_GETLINE: return e.onGetLine(wp, lp);
    case EM_GETFIRSTVISIBLELINE: return e.onGetFirstVisibleLine();
    case EM_LINESCROLL: return e.onLineScroll(lp);
    case EM_SCROLL: return e.onScroll(wp);
    case EM_SCROLLCARET: return e.onScrollCaret();
    case EM_POSFROMCHAR: return e.onPosFromChar(wp);
    case EM_CHARFROMPOS: return e.onCharFromPos(lp);
    case WM_GETDLGCODE: return e.onGetDlgCode(lp);
    default: return DefWindowProcW(h, msg, wp, lp);
    }
}

}  // namespace

void registerEditClass() { registerSystemClass(u"Edit", EditProc); }

}  // namespace rt
