// Menus: loaded from a module's menu resource into a tree of items, greyed or enabled, and shown as
// a pop-up menu that the UI script's `menu` step answers.
#include "ui/winmenu.h"

#include "window_state.h"

#include "platform/resource_table.h"
#include "platform/winbase.h"
#include "ui/host.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// Parses a module's binary menu resource into an owned tree of items, then answers queries and
// pop-up requests on that tree through raw handles. LoadMenuW checks and reads the data, enters
// each level in the set of live menus and gives the root away as a handle; DestroyMenu takes that
// ownership back. The handle functions in between first look the handle up in the set, with the
// one lock held that also guards the recorded pop-ups. TrackPopupMenu copies the items out, drops
// the lock, runs a modal loop until an item is chosen or the menu is dismissed, and then records
// the outcome.
struct HMENU__ {
    struct Item {
        UINT id = 0;
        UINT state = 0; // MF_GRAYED, MF_DISABLED
        std::u16string text;
        // Owned by the item, so freeing the root frees the whole tree; a set pointer is also what
        // marks the item as a pop-up.
        std::unique_ptr<HMENU__> submenu;
    };
    std::vector<Item> items;
    // Set on each nested level while reading, so that DestroyMenu can refuse a handle whose memory
    // belongs to its parent item.
    bool isSubmenu = false;
};

namespace {

// The menus alive: the ones loaded and their submenus. A handle not in the set is refused.
std::mutex menusLock;
std::set<const HMENU__*> liveMenus;
// Guarded by menusLock as well; a record is added only once its menu has closed.
std::vector<gryn::ui::PopupMenuRecord> popups;

// Enters the menu and, by recursion, each submenu, so that a handle from GetSubMenu passes the
// same check as a loaded one. The caller holds menusLock.
void Register(HMENU__* menu) {
    liveMenus.insert(menu);
    for (auto& item : menu->items) {
        if (item.submenu) {
            Register(item.submenu.get());
        }
    }
}

// Walks the items to reach the submenus, so it has to run before the tree is freed. The caller
// holds menusLock.
void Unregister(const HMENU__* menu) {
    liveMenus.erase(menu);
    for (const auto& item : menu->items) {
        if (item.submenu) {
            Unregister(item.submenu.get());
        }
    }
}

// With the lock held: the menu when it is alive; else null and the error set.
HMENU__* LiveLocked(HMENU menu) {
    // The lookup compares addresses and doesn't read through the handle, so a handle that was
    // destroyed can be tested here.
    if (!menu || !liveMenus.count(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return menu;
}

// Reads the items of one level from item *next on, up to the one flagged as its end; false when
// the data is not a valid menu.
bool ReadLevel(const unsigned char* data, std::size_t size, const GrynMenuTemplate& header,
               std::uint32_t* next, int depth, HMENU__* into) {
    // The top level is depth 0, so at most kMenuMaxDepth levels are accepted; this also bounds the
    // recursion that the data can cause.
    if (depth >= static_cast<int>(kMenuMaxDepth)) {
        return false;
    }
    while (*next < header.itemCount) {
        GrynMenuItem raw{};
        std::memcpy(&raw, data + header.itemsOffset + static_cast<std::size_t>(*next) * sizeof raw,
                    sizeof raw);
        // Moved on before any recursion, so a pop-up's own level starts at the item stored right
        // after it. With A (pop-up), B (end), C (end), A opens a level that B closes, C closes the
        // top level, and *next ends at 3.
        ++*next;
        // The offset is tested first so that the subtraction can't wrap, and the room left is
        // divided rather than textChars multiplied, so a huge count can't overflow past the check.
        if (raw.textOffset > size || raw.textChars > (size - raw.textOffset) / sizeof(char16_t)) {
            return false;
        }
        HMENU__::Item item;
        item.id = raw.id;
        item.state = raw.flags & kMenuItemGrayed ? MF_GRAYED : 0;
        item.text.resize(raw.textChars);
        std::memcpy(item.text.data(), data + raw.textOffset, raw.textChars * sizeof(char16_t));
        if (raw.flags & kMenuItemPopup) {
            // A pop-up carries no command, so whatever id the data gives it is dropped.
            item.id = 0;
            item.submenu = std::make_unique<HMENU__>();
            item.submenu->isSubmenu = true;
            if (!ReadLevel(data, size, header, next, depth + 1, item.submenu.get())) {
                return false;
            }
        }
        into->items.push_back(std::move(item));
        // Tested after the submenu has been read, because a pop-up can itself be the last item of
        // its level.
        if (raw.flags & kMenuItemEnd) {
            return true;
        }
    }
    // The items ran out before one was flagged as the end of this level.
    return false;
}

std::unique_ptr<HMENU__> ReadMenu(const unsigned char* data, std::size_t size) {
    GrynMenuTemplate header{};
    if (!data || size < sizeof header) {
        return nullptr;
    }
    std::memcpy(&header, data, sizeof header);
    // The item table must lie wholly inside the data. ReadLevel relies on this and checks only the
    // texts, not the position of each item.
    if (header.signature != kMenuTemplateSignature || header.itemCount == 0 ||
        header.itemCount > kMenuMaxItems || header.itemsOffset > size ||
        header.itemCount > (size - header.itemsOffset) / sizeof(GrynMenuItem)) {
        return nullptr;
    }
    auto menu = std::make_unique<HMENU__>();
    std::uint32_t next = 0;
    // Items left over after the top level has ended make the data invalid too, as does any failure
    // in a nested level; the partly built tree is then freed by its unique_ptr.
    if (!ReadLevel(data, size, header, &next, 0, menu.get()) || next != header.itemCount) {
        return nullptr;
    }
    return menu;
}

// The item the flags name: by position in the menu, or by command id in the menu and its submenus.
HMENU__::Item* FindItem(HMENU__* menu, UINT which, UINT flags) {
    // A position counts only in this menu, pop-ups included. Without the flag the search goes
    // depth first through the submenus, and the first match wins; a pop-up itself can't be found
    // by id.
    if (flags & MF_BYPOSITION) {
        return which < menu->items.size() ? &menu->items[which] : nullptr;
    }
    for (auto& item : menu->items) {
        if (item.submenu) {
            if (HMENU__::Item* inner = FindItem(item.submenu.get(), which, flags)) {
                return inner;
            }
        } else if (item.id == which) {
            return &item;
        }
    }
    return nullptr;
}

// The script's view of a pop-up menu: an item chosen by its command id, or the menu dismissed.
class MenuTarget final : public gryn::ui::detail::ModalTarget {
  public:
    MenuTarget(HWND owner, std::vector<gryn::ui::PopupMenuItem> items)
        : owner_(owner), items_(std::move(items)) {}
    HWND Root() const override { return owner_; }
    HWND FindControl(int) override { return nullptr; }
    std::string Ok() override { return Busy(); }
    std::string Cancel() override {
        // chosen_ stays 0, which is how TrackPopupMenu tells a dismissed menu from a choice.
        done_ = true;
        return {};
    }
    std::string Apply() override { return Busy(); }
    std::string Page(int) override { return Busy(); }
    std::string Answer(int) override { return Busy(); }
    std::string Menu(int id) override {
        for (const auto& item : items_) {
            // Id 0 is refused because 0 stands for no choice. Pop-up items hold id 0, so they
            // can't be picked either.
            if (item.id == static_cast<UINT>(id) && id != 0) {
                // A refused item leaves done_ unset, so the menu stays up and the script can
                // answer again.
                if (item.state & (MF_GRAYED | MF_DISABLED)) {
                    return "the menu item " + std::to_string(id) + " is greyed";
                }
                chosen_ = item.id;
                done_ = true;
                return {};
            }
        }
        return "the menu has no item " + std::to_string(id);
    }
    bool Done() const override { return done_; }
    void ForceCancel() override { done_ = true; }
    UINT Chosen() const { return chosen_; }

  private:
    static std::string Busy() { return "a pop-up menu is up"; }
    HWND owner_;
    std::vector<gryn::ui::PopupMenuItem> items_;
    UINT chosen_ = 0;
    bool done_ = false;
};

} // namespace

HMENU LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
    HRSRC found = FindResourceW(hInstance, lpMenuName, RT_MENU);
    if (!found) {
        return nullptr;
    }
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(hInstance, found)));
    // A null pointer from a failed load is turned down inside ReadMenu, so it ends in the same
    // error as malformed data.
    std::unique_ptr<HMENU__> menu = ReadMenu(data, SizeofResource(hInstance, found));
    if (!menu) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard guard(menusLock);
    // Registered before release, with no other thread able to see the menu in between; from the
    // release on, the handle is the only owner.
    Register(menu.get());
    return menu.release();
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
    std::lock_guard guard(menusLock);
    HMENU__* menu = LiveLocked(hMenu);
    if (!menu || nPos < 0 || static_cast<std::size_t>(nPos) >= menu->items.size()) {
        return nullptr;
    }
    // Borrowed from the parent, so it is valid only until the root is destroyed. It is null, with
    // no error set, when the item isn't a pop-up.
    return menu->items[static_cast<std::size_t>(nPos)].submenu.get();
}

int GetMenuItemCount(HMENU hMenu) {
    std::lock_guard guard(menusLock);
    HMENU__* menu = LiveLocked(hMenu);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
    std::lock_guard guard(menusLock);
    HMENU__* menu = LiveLocked(hMenu);
    // A pop-up has no command id, so it gives the same -1 as a bad position.
    if (!menu || nPos < 0 || static_cast<std::size_t>(nPos) >= menu->items.size() ||
        menu->items[static_cast<std::size_t>(nPos)].submenu) {
        return static_cast<UINT>(-1);
    }
    return menu->items[static_cast<std::size_t>(nPos)].id;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
    std::lock_guard guard(menusLock);
    HMENU__* menu = LiveLocked(hMenu);
    HMENU__::Item* item = menu ? FindItem(menu, uIDEnableItem, uEnable) : nullptr;
    if (!item) {
        return -1;
    }
    const UINT before = item->state;
    // Replaces both bits at once, so passing neither of them enables the item. The other bits of
    // uEnable only tell FindItem how to search.
    item->state = uEnable & (MF_GRAYED | MF_DISABLED);
    return static_cast<BOOL>(before);
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
    std::lock_guard guard(menusLock);
    HMENU__* menu = LiveLocked(hMenu);
    const HMENU__::Item* item = menu ? FindItem(menu, uId, uFlags) : nullptr;
    if (!item) {
        return static_cast<UINT>(-1);
    }
    return item->state | (item->submenu ? MF_POPUP : 0);
}

BOOL DestroyMenu(HMENU hMenu) {
    // Declared outside the locked block, so the tree is freed after the lock is released, when its
    // handles are already out of the set.
    std::unique_ptr<HMENU__> menu;
    {
        std::lock_guard guard(menusLock);
        if (!LiveLocked(hMenu)) {
            return FALSE;
        }
        // A submenu is owned by its parent's item; deleting it here would free it a second time
        // along with the root.
        if (hMenu->isSubmenu) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        Unregister(hMenu);
        menu.reset(hMenu);
    }
    return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    gryn::ui::PopupMenuRecord record;
    {
        // The items are copied under the lock and the lock is dropped before the loop, since a
        // message handled meanwhile may call menu functions that take it. Only this level is
        // copied, so the script chooses among these items alone.
        std::lock_guard guard(menusLock);
        HMENU__* menu = LiveLocked(hMenu);
        if (!menu) {
            return FALSE;
        }
        for (const auto& item : menu->items) {
            record.items.push_back(
                gryn::ui::PopupMenuItem{item.id, item.state | (item.submenu ? MF_POPUP : 0), item.text});
        }
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    record.owner = hWnd;
    record.at = POINT{x, y};
    // The menu's own loop: the thread's messages run and the script chooses.
    MenuTarget target(hWnd, record.items);
    gryn::ui::detail::RunModalLoop(target);
    record.chosen = target.Chosen();
    {
        std::lock_guard guard(menusLock);
        popups.push_back(record);
    }
    // The caller gets the id itself, or 0 when dismissed, and no WM_COMMAND is posted.
    if (uFlags & TPM_RETURNCMD) {
        return static_cast<BOOL>(record.chosen);
    }
    if (record.chosen == 0) {
        return FALSE;
    }
    // Posted rather than sent, so the owner handles the command from its message queue after this
    // call. The high word is left 0, as for a command that comes from a menu.
    PostMessageW(hWnd, WM_COMMAND, record.chosen & 0xFFFF, 0);
    return TRUE;
}

namespace gryn::ui {

std::vector<PopupMenuRecord> RecordedPopupMenus() {
    std::lock_guard guard(menusLock);
    return popups;
}

namespace detail {

void ResetMenus() {
    std::lock_guard guard(menusLock);
    popups.clear();
}

} // namespace detail
} // namespace gryn::ui
