// controlstate.h: what a control tells the device about itself for the
// screen, one typed payload per kind of control. The runtime fills them;
// the device turns them into the screen's JSON in one place. Part of
// protocol.h, which includes it after its reader, writer and Rect.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace proto {

// The vertical scroll bar of a list or tree view, when its items do not fit.
struct ScrollBarState {
    bool shown = false;
    int32_t pos = 0, page = 0, total = 0, width = 0;
    int32_t thumbTop = 0, thumbHeight = 0;  // in the bar, from its top
    template <class V>
    void visit(V& v) {
        v(shown);
        v(pos);
        v(page);
        v(total);
        v(width);
        v(thumbTop);
        v(thumbHeight);
    }
};

struct ButtonState {
    bool pushed = false;
    int32_t checked = 0;  // BST_*
    template <class V>
    void visit(V& v) {
        v(pushed);
        v(checked);
    }
};

// An icon static's picture; none when it has no icon.
struct StaticIconState {
    bool hasIcon = false;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top-down
    template <class V>
    void visit(V& v) {
        v(hasIcon);
        v(width);
        v(height);
        v(rgba);
    }
};

struct ListColumnState {
    std::u16string text;
    int32_t width = 0, fmt = 0;
    template <class V>
    void visit(V& v) {
        v(text);
        v(width);
        v(fmt);
    }
};
struct ListItemState {
    std::vector<std::u16string> texts;
    bool selected = false;
    bool inView = false;  // rect is its place in the control's client area
    Rect rect;
    template <class V>
    void visit(V& v) {
        v(texts);
        v(selected);
        v(inView);
        v(rect);
    }
};
struct ListViewState {
    bool report = false;  // report mode, else list mode
    int32_t top = 0, itemHeight = 0, headerHeight = 0, columnWidth = 0;
    ScrollBarState vscroll;
    bool fullRowSelect = false;
    std::vector<ListColumnState> columns;
    std::vector<ListItemState> items;
    template <class V>
    void visit(V& v) {
        v(report);
        v(top);
        v(itemHeight);
        v(headerHeight);
        v(columnWidth);
        v(vscroll);
        v(fullRowSelect);
        v(columns);
        v(items);
    }
};

// A row in view; rect is the text's place in the control's client area.
struct TreeRowState {
    Rect rect;
    std::u16string text;
    int32_t depth = 0;
    bool expanded = false, hasChildren = false, first = false, last = false, selected = false;
    std::u16string levels;  // per level above it: '1' where that ancestor has a later sibling
    template <class V>
    void visit(V& v) {
        v(rect);
        v(text);
        v(depth);
        v(expanded);
        v(hasChildren);
        v(first);
        v(last);
        v(selected);
        v(levels);
    }
};
struct TreeViewState {
    int32_t itemHeight = 0, indent = 0, top = 0;
    bool buttons = false, lines = false, linesAtRoot = false;
    ScrollBarState vscroll;
    std::vector<TreeRowState> items;
    template <class V>
    void visit(V& v) {
        v(itemHeight);
        v(indent);
        v(top);
        v(buttons);
        v(lines);
        v(linesAtRoot);
        v(vscroll);
        v(items);
    }
};

// An open popup menu; rect is each item's place on the screen, id the
// command it sends (0 for a separator); path, in the shell's Start menu
// only, the program the item starts.
struct MenuItemState {
    std::u16string text;
    bool separator = false, grayed = false, checked = false, highlighted = false;
    Rect rect;
    uint32_t id = 0;
    std::u16string path;
    template <class V>
    void visit(V& v) {
        v(text);
        v(separator);
        v(grayed);
        v(checked);
        v(highlighted);
        v(rect);
        v(id);
        v(path);
    }
};
struct MenuState {
    std::vector<MenuItemState> items;
    template <class V>
    void visit(V& v) {
        v(items);
    }
};

// One of the kinds, sent as its index and then its fields.
struct ControlState {
    std::variant<ButtonState, StaticIconState, ListViewState, TreeViewState, MenuState> value;

    template <class V>
    void visit(V& v) {
        uint8_t kind = static_cast<uint8_t>(value.index());
        v(kind);
        // Reading: the kind just read chooses the payload.
        if constexpr (std::is_same_v<V, Reader>) {
            if (kind != value.index() && !emplace(kind)) return v.fail();
        }
        std::visit([&](auto& s) { v(s); }, value);
    }

private:
    template <size_t I = 0>
    bool emplace(size_t kind) {
        if constexpr (I < std::variant_size_v<decltype(value)>) {
            if (kind == I) {
                value.template emplace<I>();
                return true;
            }
            return emplace<I + 1>(kind);
        } else {
            return false;
        }
    }
};

struct SetStateReq {  // a control's state for the screen
    uint32_t hwnd = 0;
    ControlState state;
    template <class V>
    void visit(V& v) {
        v(hwnd);
        v(state);
    }
};

}  // namespace proto
