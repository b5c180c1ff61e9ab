// Painting: the update regions of windows, WM_PAINT and WM_ERASEBKGND, the device contexts of
// BeginPaint and GetDC over the pictures of top-level windows, window rectangles and dialog units.
#include "paint_draw.h"
#include "window_state.h"

#include "gdi/host.h"
#include "platform/winbase.h"

#include <algorithm>
#include <string>
#include <string_view>

using gryn::ui::detail::DeviceContext;
using gryn::ui::detail::State;
using gryn::ui::detail::UiState;
using gryn::ui::detail::Window;

namespace {

// Every dialog's font: its base units in pixels.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

// The right and bottom edges are outside the rectangle, so one with equal or crossed edges holds
// no pixel.
bool IsEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// units * base / divisor rounded half away from zero, as MulDiv rounds.
LONG Scale(int units, int base, int divisor) {
    // Widened first, so that the product of two ints can't overflow. DialogX(5) gives (30 + 2) / 4
    // = 8 for 7.5; the sign is taken out before rounding, so -5 gives -8.
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<LONG>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}
// Four horizontal units make one base unit: 4 gives 6 pixels.
LONG DialogX(int units) {
    return Scale(units, kBaseUnitX, 4);
}
// Eight vertical units make one base unit: 8 gives 13 pixels.
LONG DialogY(int units) {
    return Scale(units, kBaseUnitY, 8);
}

RECT Intersect(const RECT& a, const RECT& b) {
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    // Rectangles that don't overlap give the all-zero one rather than crossed edges, so the result
    // can be stored or offset without surprises.
    return IsEmpty(r) ? RECT{} : r;
}

// The smallest rectangle around both, including any gap between them. Neither may be the empty
// all-zero one, which would stretch the result to the origin.
RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Offset(const RECT& r, LONG dx, LONG dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Windows have no frame here: the client area is as large as the window, moved to the origin. A
// negative size counts as 0.
RECT ClientOf(const Window& window) {
    return RECT{0, 0, std::max<LONG>(window.rect.right - window.rect.left, 0),
                std::max<LONG>(window.rect.bottom - window.rect.top, 0)};
}

bool IsDescendantOrSelfLocked(UiState& state, HWND ancestor, HWND hwnd) {
    for (HWND w = hwnd; w;) {
        if (w == ancestor) {
            return true;
        }
        const Window* window = FindWindowLocked(state, w);
        w = window ? window->parent : nullptr;
    }
    return false;
}

// Depth first from the window: the first one of the thread that is invalid and passes the filter.
// A hidden window and what it holds are not looked at.
HWND FindInTreeLocked(UiState& state, HWND hwnd, HWND filter) {
    const Window* window = FindWindowLocked(state, hwnd);
    if (!window || !(window->style & WS_VISIBLE) || window->destroying) {
        return nullptr;
    }
    // The window is tested before its children, so a parent paints first and the children then
    // paint over it. One of another thread is passed over, but its children are still searched.
    if (window->invalid && window->thread == std::this_thread::get_id() &&
        (!filter || IsDescendantOrSelfLocked(state, filter, hwnd))) {
        return hwnd;
    }
    for (HWND child : window->children) {
        if (HWND found = FindInTreeLocked(state, child, filter)) {
            return found;
        }
    }
    return nullptr;
}

// With the lock held: a context of the window's client area, clipped to `within` (client
// coordinates) and to the parts of the window's parents that can be seen; the top-level window's
// picture is made when it has none. Null for a window that does not exist.
HDC MakeContextLocked(UiState& state, HWND hwnd, const RECT& within, bool painting) {
    Window* window = FindWindowLocked(state, hwnd);
    if (!window) {
        return nullptr;
    }
    DeviceContext dc;
    dc.hwnd = hwnd;
    dc.painting = painting;
    // The clip starts in the window's own coordinates and is moved outwards level by level. A 100
    // by 100 child at (10, 20) in a 50 by 50 parent starts as (0, 0, 100, 100), moves to (10, 20,
    // 110, 120) and is cut to (10, 20, 50, 50), with origin (10, 20).
    RECT clip = Intersect(within, ClientOf(*window));
    bool visible = true;
    HWND top = hwnd;
    for (Window* w = window; w; w = w->parent ? FindWindowLocked(state, w->parent) : nullptr) {
        visible = visible && (w->style & WS_VISIBLE);
        if (!w->parent) {
            break;
        }
        // Into the parent's client coordinates, and within it.
        Window* parent = FindWindowLocked(state, w->parent);
        if (!parent) {
            break;
        }
        dc.origin.x += w->rect.left;
        dc.origin.y += w->rect.top;
        clip = Offset(clip, w->rect.left, w->rect.top);
        clip = Intersect(clip, ClientOf(*parent));
        // Changed only after the parent was found, so top names an existing window and the lookup
        // after the loop succeeds.
        top = w->parent;
    }
    Window* topWindow = FindWindowLocked(state, top);
    dc.top = top;
    // A window that is hidden, or has a hidden ancestor, still gets a context, but one in which
    // nothing can be drawn.
    dc.clip = visible ? clip : RECT{};
    const RECT size = ClientOf(*topWindow);
    // A window that changed its size since its picture was made gets a new one.
    gryn::gdi::SurfaceInfo info;
    // The size is compared on each new context. What was drawn in the old picture isn't carried
    // over to the new one.
    if (topWindow->picture && (!gryn::gdi::GetSurfaceInfo(topWindow->picture, &info) ||
                               info.size.cx != size.right || info.size.cy != size.bottom)) {
        EngDeleteSurface(topWindow->picture);
        topWindow->picture = nullptr;
    }
    if (!topWindow->picture && !IsEmpty(size)) {
        const HBITMAP bitmap =
            EngCreateBitmap(SIZEL{size.right, size.bottom}, 0, BMF_32BPP, BMF_TOPDOWN, nullptr);
        topWindow->picture = reinterpret_cast<HSURF>(bitmap);
    }
    // An empty window, or a bitmap that couldn't be made, leaves no picture to draw into; the
    // empty clip goes with that.
    if (!topWindow->picture) {
        dc.clip = RECT{};
    }
    // Handles come from a counter that only moves on, so a released one isn't given out again and
    // is later recognised as unknown.
    const std::uintptr_t value = state.nextContext;
    state.nextContext += 4;
    state.contexts.emplace(value, dc);
    return reinterpret_cast<HDC>(value);
}

// Releases the window's context; false when it is not one of the window's.
bool ReleaseContext(HWND hwnd, HDC hdc, bool painting) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const auto found = state.contexts.find(reinterpret_cast<std::uintptr_t>(hdc));
    // The painting flag has to agree, so EndPaint can't release a context from GetDC, nor
    // ReleaseDC one from BeginPaint. Memory contexts are refused by both.
    if (found == state.contexts.end() || found->second.memory || found->second.hwnd != hwnd ||
        found->second.painting != painting) {
        return false;
    }
    state.contexts.erase(found);
    return true;
}

} // namespace

namespace gryn::ui::detail {

RECT DialogUnitsToPixels(int x, int y, int cx, int cy) {
    // The size is converted by itself and then added, so controls of equal size stay equal
    // wherever they stand. For x 1 and cx 1 the right edge is 2 + 2 = 4, while converting the edge
    // 2 directly would give 3.
    return RECT{DialogX(x), DialogY(y), DialogX(x) + DialogX(cx), DialogY(y) + DialogY(cy)};
}

// Starts from the windows without a parent and lets FindInTreeLocked go down, so that a hidden
// parent also rules out its children.
HWND FindWindowToPaintLocked(UiState& state, HWND filter) {
    for (const auto& [value, window] : state.windows) {
        if (!window.parent) {
            if (HWND found = FindInTreeLocked(state, reinterpret_cast<HWND>(value), filter)) {
                return found;
            }
        }
    }
    return nullptr;
}

void InvalidateLocked(UiState& state, HWND hwnd, const RECT* rect, bool erase) {
    Window* window = FindWindowLocked(state, hwnd);
    if (!window) {
        return;
    }
    const RECT client = ClientOf(*window);
    const RECT area = rect ? Intersect(*rect, client) : client;
    if (IsEmpty(area)) {
        return;
    }
    // One rectangle stands for the whole update region, so two distant areas grow into the box
    // around both. A window that was valid takes the area alone, since its stored rectangle is the
    // empty one.
    window->update = window->invalid ? Union(window->update, area) : area;
    window->invalid = true;
    // Once asked for, erasing stays due until the window is validated, even if later calls don't
    // ask for it.
    window->erase = window->erase || erase;
    // What the window paints may cover its children, so they paint again after it.
    const std::vector<HWND> children = window->children;
    for (HWND child : children) {
        const Window* c = FindWindowLocked(state, child);
        if (!c) {
            continue;
        }
        const RECT under = Intersect(area, c->rect);
        if (!IsEmpty(under)) {
            // From the parent's coordinates into the child's. An area of (0, 0, 50, 50) over a
            // child at (40, 40, 80, 80) overlaps in (40, 40, 50, 50), which is (0, 0, 10, 10) in
            // the child.
            const RECT inChild = Offset(under, -c->rect.left, -c->rect.top);
            InvalidateLocked(state, child, &inChild, erase);
        }
    }
}

void DropPicturesLocked(UiState& state) {
    for (auto& [value, window] : state.windows) {
        if (window.picture) {
            EngDeleteSurface(window.picture);
            window.picture = nullptr;
        }
    }
    // The contexts go with the pictures, memory contexts included, so handles still held by
    // callers become unknown. The next context made for a window creates its picture anew.
    state.contexts.clear();
}

// The context's place in its picture, for the drawing functions; false for an unknown context.
bool GetContextTarget(HDC hdc, ContextTarget* target) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const auto found = state.contexts.find(reinterpret_cast<std::uintptr_t>(hdc));
    if (found == state.contexts.end()) {
        return false;
    }
    if (found->second.memory) {
        target->picture = found->second.surface;
        target->origin = POINT{};
        target->clip = found->second.clip;
        return true;
    }
    // The picture is looked up through the top-level window at each call rather than kept in the
    // context, so a context made earlier follows when a resize replaces the picture.
    const Window* top = FindWindowLocked(state, found->second.top);
    if (!top) {
        return false;
    }
    target->picture = top->picture;
    target->origin = found->second.origin;
    target->clip = found->second.clip;
    return true;
}

// Hands out a copy. Changes made to it count only once they are passed to UpdateContextDrawing;
// the lock isn't held in between, so the last update wins.
bool GetContextDrawing(HDC hdc, DeviceContext* drawing) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const auto found = state.contexts.find(reinterpret_cast<std::uintptr_t>(hdc));
    if (found == state.contexts.end()) {
        return false;
    }
    *drawing = found->second;
    return true;
}

bool UpdateContextDrawing(HDC hdc, const DeviceContext& drawing) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const auto found = state.contexts.find(reinterpret_cast<std::uintptr_t>(hdc));
    if (found == state.contexts.end()) {
        return false;
    }
    // Only the drawing attributes are written back. The window, origin, clip and surface stay as
    // they were set, so a caller can't move a context by changing its copy.
    found->second.penColor = drawing.penColor;
    found->second.brushColor = drawing.brushColor;
    found->second.textColor = drawing.textColor;
    found->second.position = drawing.position;
    found->second.brush = drawing.brush;
    found->second.pen = drawing.pen;
    found->second.font = drawing.font;
    found->second.bkMode = drawing.bkMode;
    found->second.penWidth = drawing.penWidth;
    found->second.pathState = drawing.pathState;
    found->second.path = drawing.path;
    return true;
}

} // namespace gryn::ui::detail

using gryn::ui::detail::InvalidateLocked;

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    if (!FindWindowLocked(state, hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateLocked(state, hWnd, lpRect, bErase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The update region is a single rectangle, so it is cleared whole or left alone. For an update
    // of (10, 10, 20, 20), validating (0, 0, 30, 30) clears it, while (0, 0, 15, 30) leaves it
    // unchanged.
    if (!lpRect || (lpRect->left <= window->update.left && lpRect->top <= window->update.top &&
                    lpRect->right >= window->update.right && lpRect->bottom >= window->update.bottom)) {
        window->invalid = false;
        window->erase = false;
        window->update = RECT{};
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, RECT* lpRect, BOOL) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (lpRect) {
        *lpRect = window->invalid ? window->update : RECT{};
    }
    return window->invalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
    bool paint = false;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        const Window* window = FindWindowLocked(state, hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Only the flag is taken under the lock. The calls below lock the state themselves, and
        // the window procedure runs inside the second.
        paint = window->invalid;
    }
    if (paint && IsWindowVisible(hWnd)) {
        // Sent straight to the procedure, so the painting is done before this returns and doesn't
        // wait for the queue to empty.
        SendMessageW(hWnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    if (!lpPaint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& state = State();
    bool erase = false;
    RECT update{};
    HDC hdc = nullptr;
    {
        std::lock_guard guard(state.lock);
        Window* window = FindWindowLocked(state, hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // The update area is read, cleared and turned into the context's clip under one lock, so
        // exactly the area that becomes valid can be painted. A window with nothing invalid gets a
        // context with an empty clip.
        erase = window->erase;
        update = window->invalid ? window->update : RECT{};
        window->invalid = false;
        window->erase = false;
        window->update = RECT{};
        hdc = MakeContextLocked(state, hWnd, update, true);
    }
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = update;
    // Sent only when erasing was asked for, after the lock is released and with the context
    // already made, as the message carries it. An answer of 0 means the background wasn't erased,
    // and fErase passes that task to the caller.
    lpPaint->fErase =
        erase && !SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? TRUE : FALSE;
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    // Only releases the context; the window was already made valid by BeginPaint.
    return lpPaint && ReleaseContext(hWnd, lpPaint->hdc, true) ? TRUE : FALSE;
}

HDC GetDC(HWND hWnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Covers the whole client area whatever the update region is, and leaves that region as it
    // was.
    return MakeContextLocked(state, hWnd, ClientOf(*window), false);
}

int ReleaseDC(HWND hWnd, HDC hDC) {
    return ReleaseContext(hWnd, hDC, false) ? 1 : 0;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpRect = ClientOf(*window);
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* lpRect) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A window's rectangle is relative to its parent, so the position of each ancestor is added. A
    // child at (10, 20, 30, 40) in a top-level window at (100, 100) gives (110, 120, 130, 140).
    RECT r = window->rect;
    for (const Window* w = window; w->parent;) {
        w = FindWindowLocked(state, w->parent);
        if (!w) {
            break;
        }
        r = Offset(r, w->rect.left, w->rect.top);
    }
    *lpRect = r;
    return TRUE;
}

BOOL MapDialogRect(HWND hDlg, RECT* lpRect) {
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        const Window* window = FindWindowLocked(state, hDlg);
        // Only a dialog has dialog units to convert from, so any other window is refused as an
        // invalid handle.
        if (!window || !window->dialog) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpRect =
        RECT{DialogX(lpRect->left), DialogY(lpRect->top), DialogX(lpRect->right), DialogY(lpRect->bottom)};
    return TRUE;
}
