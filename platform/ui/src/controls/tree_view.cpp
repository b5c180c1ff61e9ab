// Tree views: items by handle under a hidden root, each with a text, a value and state bits;
// the selected item (TVN_SELCHANGINGW, which the parent may refuse, then TVN_SELCHANGEDW), the
// expanded ones, and the user's choice of an item.
#include "controls.h"
#include "paint_draw.h"

#include "platform/utf.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

namespace gryn::ui::controls {

namespace {

// Handles are unique in the process, so an item of one tree is never taken for one of another.
std::atomic<std::uintptr_t> nextItem{0x1000};

class TreeState final : public ControlState {
  public:
    struct Item {
        HTREEITEM parent = nullptr; // null: at the root
        std::vector<HTREEITEM> children;
        std::u16string text;
        LPARAM param = 0;
        UINT state = 0;
        int image = 0;
        int selectedImage = 0;
    };
    std::map<HTREEITEM, Item> items;
    std::vector<HTREEITEM> roots;
    HTREEITEM selected = nullptr;

    Item* Find(HTREEITEM handle) {
        auto it = items.find(handle);
        return it == items.end() ? nullptr : &it->second;
    }
    std::vector<HTREEITEM>& SiblingsOf(HTREEITEM parent) { return parent ? Find(parent)->children : roots; }
    // The item and everything under it, the item last (the order they are deleted in).
    void Collect(HTREEITEM handle, std::vector<HTREEITEM>* out) {
        for (HTREEITEM child : Find(handle)->children) {
            Collect(child, out);
        }
        out->push_back(handle);
    }
    // A sunken white box with a line an item from its top: the items at the root, and the
    // children of each expanded item under it, indented a step further; a box with "+" or "-"
    // before an item that has children, the selected item's text highlighted. Lines past the
    // box are cut.
    void Paint(HWND hwnd, HDC hdc) override {
        constexpr LONG kLine = 16;
        constexpr LONG kStep = 16;
        const RECT inside = detail::DrawSunkenBox(hdc, ClientOf(hwnd), GetSysColor(COLOR_WINDOW));
        const bool enabled = IsWindowEnabled(hwnd);
        const COLORREF text = BoxTextColour(hwnd);
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        LONG top = inside.top;
        // Depth first, as the tree shows its items; an explicit stack keeps deep trees safe.
        std::vector<std::pair<HTREEITEM, LONG>> pending;
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
            pending.emplace_back(*it, 0);
        }
        while (!pending.empty() && top < inside.bottom) {
            const auto [handle, depth] = pending.back();
            pending.pop_back();
            const Item& item = items.at(handle);
            const LONG left = inside.left + 2 + depth * kStep;
            const RECT line{left, top, inside.right, std::min(top + kLine, inside.bottom)};
            if (!item.children.empty()) {
                const RECT box{left + 1, top + 3, left + 10, top + 12};
                detail::FrameColor(hdc, box, shadow);
                detail::FillColor(hdc, RECT{box.left + 2, box.top + 4, box.right - 2, box.top + 5}, text);
                if (!(item.state & TVIS_EXPANDED)) {
                    detail::FillColor(hdc, RECT{box.left + 4, box.top + 2, box.left + 5, box.bottom - 2},
                                      text);
                }
            }
            const RECT label{left + 14, line.top,
                             std::min(left + 14 + detail::TextLineWidth(item.text) + 4, inside.right),
                             line.bottom};
            const bool chosen = handle == selected;
            if (chosen) {
                detail::FillColor(hdc, label, GetSysColor(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            }
            detail::DrawTextLine(hdc, item.text, RECT{label.left + 2, label.top, inside.right, label.bottom},
                                 chosen && enabled ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text,
                                 detail::TextAlign::Left, true);
            top += kLine;
            if (item.state & TVIS_EXPANDED) {
                for (auto it = item.children.rbegin(); it != item.children.rend(); ++it) {
                    pending.emplace_back(*it, depth + 1);
                }
            }
        }
    }
};

void Take(TreeState::Item& item, const TVITEMW& from) {
    if ((from.mask & TVIF_TEXT) && from.pszText) {
        item.text = from.pszText;
    }
    if (from.mask & TVIF_PARAM) {
        item.param = from.lParam;
    }
    if (from.mask & TVIF_STATE) {
        item.state = (item.state & ~from.stateMask) | (from.state & from.stateMask);
    }
    if (from.mask & TVIF_IMAGE) {
        item.image = from.iImage;
    }
    if (from.mask & TVIF_SELECTEDIMAGE) {
        item.selectedImage = from.iSelectedImage;
    }
}

void Give(const TreeState::Item& item, TVITEMW& to) {
    if (to.mask & TVIF_TEXT) {
        CopyOut(item.text, to.pszText, to.cchTextMax);
    }
    if (to.mask & TVIF_PARAM) {
        to.lParam = item.param;
    }
    if (to.mask & TVIF_STATE) {
        to.state = item.state & (to.stateMask ? to.stateMask : ~0u);
    }
    if (to.mask & TVIF_IMAGE) {
        to.iImage = item.image;
    }
    if (to.mask & TVIF_SELECTEDIMAGE) {
        to.iSelectedImage = item.selectedImage;
    }
    if (to.mask & TVIF_CHILDREN) {
        to.cChildren = item.children.empty() ? 0 : 1;
    }
}

HTREEITEM Insert(TreeState& tree, const TVINSERTSTRUCTW& insert) {
    HTREEITEM parent = insert.hParent == TVI_ROOT ? nullptr : insert.hParent;
    if (parent && !tree.Find(parent)) {
        return nullptr;
    }
    TreeState::Item item;
    item.parent = parent;
    Take(item, insert.item);
    auto& siblings = tree.SiblingsOf(parent);
    auto at = siblings.end();
    if (insert.hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (insert.hInsertAfter == TVI_SORT) {
        at = std::find_if(siblings.begin(), siblings.end(),
                          [&](HTREEITEM s) { return tree.Find(s)->text > item.text; });
    } else if (insert.hInsertAfter != TVI_LAST && insert.hInsertAfter) {
        // After a sibling; an item that is not one of the parent's goes last.
        auto after = std::find(siblings.begin(), siblings.end(), insert.hInsertAfter);
        at = after == siblings.end() ? siblings.end() : after + 1;
    }
    auto handle = reinterpret_cast<HTREEITEM>(nextItem.fetch_add(0x10));
    siblings.insert(at, handle);
    tree.items.emplace(handle, std::move(item));
    return handle;
}

void Describe(const TreeState& tree, HTREEITEM handle, TVITEMW* out) {
    *out = TVITEMW{};
    if (!handle) {
        return;
    }
    const auto& item = tree.items.at(handle);
    out->mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    out->hItem = handle;
    out->state = item.state;
    out->lParam = item.param;
}

// Selects the item (null: none) as the action says who chose it; the parent may refuse. False
// when refused.
bool Select(HWND hwnd, TreeState& tree, HTREEITEM handle, UINT action) {
    if (handle == tree.selected) {
        return true;
    }
    NMTREEVIEWW change{};
    change.action = action;
    Describe(tree, tree.selected, &change.itemOld);
    Describe(tree, handle, &change.itemNew);
    if (Notify(hwnd, TVN_SELCHANGINGW, &change.hdr) || !IsWindow(hwnd)) {
        return false;
    }
    if (TreeState::Item* old = tree.Find(tree.selected)) {
        old->state &= ~TVIS_SELECTED;
    }
    tree.selected = handle;
    if (TreeState::Item* now = tree.Find(handle)) {
        now->state |= TVIS_SELECTED;
    }
    Notify(hwnd, TVN_SELCHANGEDW, &change.hdr);
    return true;
}

// Deletes the item with everything under it (null or TVI_ROOT: every item), telling the parent
// of each; false for an item that does not exist.
bool Delete(HWND hwnd, TreeState& tree, HTREEITEM handle) {
    std::vector<HTREEITEM> gone;
    if (!handle || handle == TVI_ROOT) {
        for (HTREEITEM root : std::vector<HTREEITEM>(tree.roots)) {
            tree.Collect(root, &gone);
        }
    } else if (tree.Find(handle)) {
        tree.Collect(handle, &gone);
    } else {
        return false;
    }
    if (std::find(gone.begin(), gone.end(), tree.selected) != gone.end()) {
        tree.selected = nullptr;
    }
    for (HTREEITEM h : gone) {
        NMTREEVIEWW deleted{};
        Describe(tree, h, &deleted.itemOld);
        Notify(hwnd, TVN_DELETEITEMW, &deleted.hdr);
    }
    for (HTREEITEM h : gone) {
        const TreeState::Item& item = tree.items.at(h);
        if (!tree.Find(item.parent) || std::find(gone.begin(), gone.end(), item.parent) == gone.end()) {
            std::erase(tree.SiblingsOf(tree.Find(item.parent) ? item.parent : nullptr), h);
        }
        tree.items.erase(h);
    }
    return true;
}

HTREEITEM Next(TreeState& tree, WPARAM relation, HTREEITEM handle) {
    if (relation == TVGN_ROOT) {
        return tree.roots.empty() ? nullptr : tree.roots.front();
    }
    if (relation == TVGN_CARET) {
        return tree.selected;
    }
    if (relation == TVGN_CHILD && (!handle || handle == TVI_ROOT)) {
        return tree.roots.empty() ? nullptr : tree.roots.front();
    }
    TreeState::Item* item = tree.Find(handle);
    if (!item) {
        return nullptr;
    }
    switch (relation) {
    case TVGN_CHILD:
        return item->children.empty() ? nullptr : item->children.front();
    case TVGN_PARENT:
        return item->parent;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        const auto& siblings = tree.SiblingsOf(item->parent);
        auto at = std::find(siblings.begin(), siblings.end(), handle);
        if (relation == TVGN_NEXT) {
            return at + 1 == siblings.end() ? nullptr : *(at + 1);
        }
        return at == siblings.begin() ? nullptr : *(at - 1);
    }
    default:
        return nullptr;
    }
}

// The first item in the tree's order (each item before the items under it) with the text.
HTREEITEM FindText(TreeState& tree, const std::vector<HTREEITEM>& level, std::u16string_view text) {
    for (HTREEITEM h : level) {
        TreeState::Item* item = tree.Find(h);
        if (SameText(item->text, text)) {
            return h;
        }
        if (HTREEITEM found = FindText(tree, item->children, text)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

LRESULT TreeViewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto self = StateOf<TreeState>(hwnd);
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto* item = reinterpret_cast<TVITEMW*>(lParam);
    switch (message) {
    case TVM_INSERTITEMW: {
        const auto* insert = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        return insert ? reinterpret_cast<LRESULT>(Insert(*self, *insert)) : 0;
    }
    case TVM_DELETEITEM:
        return Delete(hwnd, *self, reinterpret_cast<HTREEITEM>(lParam)) ? TRUE : FALSE;
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(self->items.size());
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(Next(*self, wParam, reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
        auto handle = reinterpret_cast<HTREEITEM>(lParam);
        if (wParam != TVGN_CARET || (handle && !self->Find(handle))) {
            return FALSE;
        }
        return Select(hwnd, *self, handle, TVC_UNKNOWN) ? TRUE : FALSE;
    }
    case TVM_EXPAND: {
        TreeState::Item* target = self->Find(reinterpret_cast<HTREEITEM>(lParam));
        if (!target) {
            return FALSE;
        }
        const UINT action = static_cast<UINT>(wParam) & TVE_TOGGLE;
        const bool expand =
            action == TVE_EXPAND || (action == TVE_TOGGLE && !(target->state & TVIS_EXPANDED));
        target->state = expand ? (target->state | TVIS_EXPANDED) : (target->state & ~TVIS_EXPANDED);
        return TRUE;
    }
    case TVM_GETITEMW:
    case TVM_SETITEMW: {
        TreeState::Item* target = item ? self->Find(item->hItem) : nullptr;
        if (!target) {
            return FALSE;
        }
        message == TVM_GETITEMW ? Give(*target, *item) : Take(*target, *item);
        return TRUE;
    }
    case WM_DESTROY:
        Delete(hwnd, *self, nullptr);
        return 0;
    case WM_PAINT:
        return PaintControl(hwnd, *self);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string TreeViewUserSelect(HWND hwnd, std::u16string_view option) {
    const auto self = StateOf<TreeState>(hwnd);
    HTREEITEM handle = FindText(*self, self->roots, option);
    if (!handle) {
        return "has no item '" + platform::ToUtf8(option) + "'";
    }
    // The user opens the branches above the item and clicks it.
    SetFocus(hwnd);
    for (HTREEITEM up = self->Find(handle)->parent; up; up = self->Find(up)->parent) {
        self->Find(up)->state |= TVIS_EXPANDED;
    }
    Select(hwnd, *self, handle, TVC_BYMOUSE);
    return {};
}

} // namespace gryn::ui::controls
