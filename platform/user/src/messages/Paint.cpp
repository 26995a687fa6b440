// Invalid regions, WM_PAINT and WM_ERASEBKGND, and the backing images that
// painting draws into.
//
// Each window keeps the part of its client area that needs painting. WM_PAINT
// is made when its thread finds no other message and one of its visible
// windows has something invalid; BeginPaint hands out a DC over the window's
// backing image clipped to exactly that part and validates it, and EndPaint
// shows the result. Qt draws the widgets from the backing images, so a window
// covered and uncovered needs no WM_PAINT.
#include <user/Window.h>
#include "windows/WindowDC.h"
#include "Queue.h"
#include <win32/MessageQueue.h>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <algorithm>
#include <map>
#include <set>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Clang tells of the thread sanitizer through __has_feature, while GCC defines
// __SANITIZE_THREAD__, which DrawBacking tests beside this macro. The tests are nested because a
// compiler without __has_feature could not parse a call of it.
#define VN_HAS_TSAN 1
#endif
#endif
#ifndef VN_HAS_TSAN
#define VN_HAS_TSAN 0
#endif

namespace vn::user {

namespace {

// Windows with something to paint, in creation order (parents first).
std::set<HWND> &Pending()
{
    // The set is made on first use and never deleted, so it is still there for code that runs
    // while static objects are destroyed at exit. Callers hold Lock() around each use.
    static std::set<HWND> *pending = new std::set<HWND>;
    return *pending;
}

// The window LockWindowUpdate holds, one at a time: it and its children get
// no WM_PAINT until it is let go, and are then painted whole.
HWND g_lockedWindow = nullptr;

// Walks from the window up through its parents, so holding one window holds its whole subtree. The
// caller holds Lock(), since parents are looked up by handle on the way.
bool LockedLocked(const Window &window)
{
    if (!g_lockedWindow)
        return false;
    for (const Window *w = &window; w; w = FindLocked(w->parent))
        if (w->handle == g_lockedWindow)
            return true;
    return false;
}

// RECT's right and bottom lie just outside the rectangle, so the differences are the width and
// height: { 10, 20, 110, 70 } becomes 100 by 50 at (10, 20).
QRect ToQRect(const RECT &r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Adds width and height instead of using right() and bottom(), which in QRect name the last pixel
// inside: 100 wide at x = 10 has right() 109, but RECT needs 110. An empty region's bounding
// rectangle comes out as all zeros.
RECT ToRect(const QRect &r) { return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() }; }

// A window counts as visible only when it and each of its parents have WS_VISIBLE, so hiding a
// parent stops its children's painting without touching their own styles. The caller holds Lock().
bool VisibleLocked(const Window &window)
{
    for (const Window *w = &window; w; w = FindLocked(w->parent))
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

// Brings Pending() in line with the window's state, and is to be called under Lock() after a
// change to update or internalPaint. An entry left out means no WM_PAINT. Only the setting side
// touches QS_PAINT: other windows of the thread may still need the bit, so TakePaintMessage is
// what clears it.
void NotePendingLocked(Window &window)
{
    if (!window.update.isEmpty() || window.internalPaint) {
        Pending().insert(window.handle);
        if (auto queue = win32::MessageQueue::ForThread(window.threadId))
            queue->SetStatusBits(QS_PAINT);
    } else {
        Pending().erase(window.handle);
    }
}

// Windows painted on other threads whose widgets are still to be told, with
// the parts painted (Lock() held).
std::map<HWND, QRect> &PaintedElsewhere()
{
    // An entry in this map means that a call to ShowPaintedElsewhere is already on its way.
    // ShowPainted relies on that to post only one.
    static std::map<HWND, QRect> *painted = new std::map<HWND, QRect>;
    return *painted;
}

// Asks Qt to redraw the part of the widget that shows clientRect. It draws nothing itself: the
// pixels are already in the backing image.
void ShowPainted(HWND hwnd, const QRect &clientRect)
{
    if (!OnGuiThread()) {
        // Painted on another thread (a video output): the widget belongs to
        // the user-interface thread, which is told once, in whatever loop it
        // runs, for all that was painted until it gets to it, and finds each
        // window again in case it has gone meanwhile. A frame painted while
        // the call is on its way adds to it: no flood of calls.
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;  // no user-interface thread, so no widget
        bool call;
        {
            Guard guard(Lock());
            auto &painted = PaintedElsewhere();
            // Must be read before the next line adds an entry. Only the thread that finds the map
            // empty posts the call; later ones just widen the rectangles.
            call = painted.empty();
            // A new entry starts as a null rectangle, and uniting it with clientRect gives
            // clientRect. Later parts grow it to the rectangle around them all, which may cover
            // more than was painted.
            painted[hwnd] |= clientRect;
        }
        // The call is queued after the lock is let go. ShowPaintedElsewhere takes the same lock on
        // the user-interface thread.
        if (call)
            QMetaObject::invokeMethod(app, &ShowPaintedElsewhere, Qt::QueuedConnection);
        return;
    }
    auto window = Find(hwnd);
    if (!window || !window->widget || !window->ownWidget)
        return;
    // The widget also covers the window's frame, so client coordinates are moved by the left and
    // top insets to become widget coordinates.
    window->widget->update(clientRect.translated(window->ncInsets.left, window->ncInsets.top));
}

// Invalidates or validates a window and, with children set, everything below it. A null region
// means the whole client area, while an empty region adds or removes nothing. With validate set,
// internal drops a pending internal paint; otherwise it asks for one. The lock is taken for one
// window at a time, so other threads may change the tree in between.
void InvalidateTree(HWND hwnd, const QRegion *region, bool erase, bool validate, bool children, bool internal)
{
    std::vector<HWND> kids;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window)
            return;
        const QRegion all(ToQRect(window->ClientRect()));
        if (validate) {
            // Validating a part keeps the erase flag, because what is left of the update region
            // may still need its background. Only validating the whole window clears it.
            window->update = region ? window->update.subtracted(*region) : QRegion();
            if (!region)
                window->erase = false;
            if (internal)
                window->internalPaint = false;
            NotePendingLocked(*window);
        } else {
            InvalidateLocked(*window, region ? *region : all, erase);
            // InvalidateLocked returns early for an empty region, so an internal paint is noted
            // separately here. That is how a window gets WM_PAINT with nothing invalid.
            if (internal && VisibleLocked(*window)) {
                window->internalPaint = true;
                NotePendingLocked(*window);
            }
        }
        // The handles are copied so that the recursion runs without the lock. A child destroyed
        // meanwhile is no longer found and is skipped.
        if (children)
            kids = window->children;
    }
    for (HWND child : kids) {
        if (region) {
            // The part of the region over the child, in its client coordinates.
            RECT childRect {}, insets {};
            {
                Guard guard(Lock());
                Window *c = FindLocked(child);
                if (!c)
                    continue;
                childRect = c->rect;
                insets = c->ncInsets;
            }
            // Cuts the region to the child's outer rectangle, then moves the origin to the child's
            // client area. For a child at (10, 20) with insets of 2, the parent's point (12, 22)
            // becomes (0, 0). Parts over the child's frame get negative coordinates or lie past
            // its client size, and InvalidateLocked cuts them off.
            QRegion part = region->intersected(ToQRect(childRect))
                               .translated(-childRect.left - insets.left, -childRect.top - insets.top);
            if (!part.isEmpty())
                InvalidateTree(child, &part, erase, validate, true, internal);
        } else {
            InvalidateTree(child, nullptr, erase, validate, true, internal);
        }
    }
}

// Sends WM_PAINT straight to the window, past the queue, when it has something to paint, then does
// the same for its children if asked. A parent is painted before its children.
void PaintNow(HWND hwnd, bool children)
{
    bool needed = false;
    std::vector<HWND> kids;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window)
            return;
        // The same conditions under which TakePaintMessage would make a WM_PAINT: visible, not
        // held by LockWindowUpdate, and something invalid or an internal paint asked for.
        needed = VisibleLocked(*window) && !LockedLocked(*window)
            && (!window->update.isEmpty() || window->internalPaint);
        if (children)
            kids = window->children;
    }
    // Sent outside the lock because the handler runs arbitrary window code, which takes the lock
    // again in BeginPaint. The handler may destroy children; PaintNow looks each one up afresh.
    if (needed)
        Send(hwnd, WM_PAINT, 0, 0);
    for (HWND child : kids)
        PaintNow(child, true);
}

} // namespace

// Adds to the window's update region, cut to its client area. The caller holds Lock(). A window
// that is hidden, or has redrawing turned off, records nothing at all, so whoever shows it again
// has to invalidate it.
void InvalidateLocked(Window &window, const QRegion &region, bool erase)
{
    if (window.redrawOff || !VisibleLocked(window))
        return;
    const QRegion part = region.intersected(ToQRect(window.ClientRect()));
    if (part.isEmpty())
        return;
    window.update += part;
    // Once asked for, erasing stays asked for until BeginPaint or a full validation: a later call
    // with erase false does not take back an earlier one.
    window.erase = window.erase || erase;
    NotePendingLocked(window);
}

// Makes a WM_PAINT for the first pending window of this thread that passes the filter. The window
// stays pending, so the same message is made again until BeginPaint or a validation empties its
// update region.
bool TakePaintMessage(DWORD threadId, HWND filter, MSG &msg)
{
    Guard guard(Lock());
    for (auto it = Pending().begin(); it != Pending().end();) {
        Window *window = FindLocked(*it);
        // Windows that are gone or hidden leave the set here, whichever thread they belong to.
        // Their invalid part is dropped, not kept for when they are shown.
        if (!window || (!VisibleLocked(*window))) {
            if (window) {
                window->update = QRegion();
                window->internalPaint = false;
            }
            it = Pending().erase(it);
            continue;
        }
        // A held window keeps its entry and its update region, and is only passed over.
        if (LockedLocked(*window)) {
            ++it;
            continue;
        }
        if (window->threadId == threadId && WindowPassesFilter(filter, window->handle)) {
            msg = MSG {};
            msg.hwnd = window->handle;
            msg.message = WM_PAINT;
            msg.time = win32::MessageClock();
            msg.pt = CursorPos();
            return true;
        }
        ++it;
    }
    // Nothing of this thread's is left to paint.
    bool any = false;
    // The loop above also passes over windows that the filter refuses. They still need painting,
    // so QS_PAINT may be cleared only when this thread has no pending window left apart from held
    // ones.
    for (HWND hwnd : Pending())
        if (Window *window = FindLocked(hwnd); window && window->threadId == threadId && !LockedLocked(*window))
            any = true;
    if (!any)
        if (auto queue = win32::MessageQueue::ForThread(threadId))
            queue->ClearStatusBits(QS_PAINT);
    return false;
}

// Brings the backing image to the client size and invalidates what that uncovers. Nothing happens
// when the size is unchanged, so it may be called after any move or resize.
void ResizeBacking(HWND hwnd)
{
    Guard guard(Lock());
    Window *window = FindLocked(hwnd);
    if (!window || window->messageOnly)
        return;
    const RECT client = window->ClientRect();
    const QSize size(client.right, client.bottom);
    QSize old;
    {
        // Only the size is noted: the pixels are made when next drawn or
        // shown, keeping what lay inside every size in between.
        std::lock_guard<std::recursive_mutex> pixels(window->backing->Mutex());
        // The backing's mutex is taken inside Lock(), the same order as in ScrollWindowEx. Taking
        // them the other way round elsewhere could deadlock. It is let go before the invalidating
        // below.
        old = window->backing->Size();
        if (old == size)
            return;
        window->backing->Resize(size);
    }
    // A class that redraws on resizing repaints all; otherwise the newly
    // uncovered strips only.
    const bool all = (window->cls->style & (CS_HREDRAW | CS_VREDRAW)) != 0;
    // Going from 200 by 100 to 250 by 80 leaves only the strip from x = 200 to 249, 80 rows high.
    // Shrinking both ways leaves nothing to invalidate.
    QRegion invalid(QRect(QPoint(0, 0), size));
    if (!all)
        invalid -= QRegion(QRect(QPoint(0, 0), old));
    // Invalid parts beyond the new edge no longer exist. Left in, they would keep the window
    // pending for pixels that cannot be painted.
    window->update = window->update.intersected(QRect(QPoint(0, 0), size));
    InvalidateLocked(*window, invalid, true);
    // The cut above may have emptied the update region, and InvalidateLocked returns without
    // touching Pending() when it has nothing to add or the window is hidden. The stale entry is
    // taken out here.
    if (window->update.isEmpty() && !window->internalPaint)
        Pending().erase(hwnd);
}

// Draws pixels with their top left corner at the point given, limited to area, which is in the
// painter's coordinates.
void DrawBacking(QPainter &painter, const QPoint &at, const QImage &pixels, const QRegion &area)
{
#if defined(__SANITIZE_THREAD__) || VN_HAS_TSAN
    // Qt blends a large image or a complex clip on helper threads it waits
    // for in a way the thread sanitizer does not see, which it would take for
    // the helpers reading the pixels outside their lock: unclipped pieces of
    // a few rows, which Qt copies on this thread, show it the truth.
    constexpr int kBand = 32;
    painter.save();
    painter.setClipping(false);
    for (const QRect &part : area.intersected(QRect(at, pixels.size())))
        for (int y = part.top(); y <= part.bottom(); y += kBand) {
            // Rows 0 to 69 are drawn as pieces of 32, 32 and 6 rows. Moving a piece by the negated
            // position gives the matching part of the source image.
            const QRect piece(part.left(), y, part.width(), std::min(kBand, part.bottom() + 1 - y));
            painter.drawImage(piece.topLeft(), pixels, piece.translated(-at));
        }
    painter.restore();
#else
    // This replaces the painter's clip and leaves it set afterwards; a caller that needs its old
    // clip has to save and restore it.
    painter.setClipRegion(area);
    painter.drawImage(at, pixels);
#endif
}

// The copy is deep and made under the backing's mutex, so the result can be read without it while
// other threads go on painting.
QImage CopyBacking(const Window &window)
{
    std::lock_guard<std::recursive_mutex> pixels(window.backing->Mutex());
    return window.backing->Image().copy();
}

void FlushPaint(HWND hwnd, bool children) { PaintNow(hwnd, children); }

void ShowPaintedElsewhere()
{
    std::map<HWND, QRect> painted;
    {
        Guard guard(Lock());
        // Swapping empties the shared map in one step. From then on the next paint on another
        // thread posts a new call, so nothing painted after this point is missed.
        painted.swap(PaintedElsewhere());
    }
    for (const auto &[hwnd, rect] : painted)
        ShowPainted(hwnd, rect);
}

// Draws the frame, caption and scroll bars of a child window in widget coordinates, from its top
// left corner. Windows without WS_CHILD get nothing drawn here.
void PaintNonClient(HWND hwnd, QPainter &painter)
{
    DWORD style, exStyle;
    RECT rect, insets;
    std::wstring text;
    bool active;
    SCROLLINFO scroll[2];
    {
        // Everything needed is copied under the lock, so the drawing below runs without holding up
        // other threads.
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window)
            return;
        style = window->style;
        exStyle = window->exStyle;
        rect = window->rect;
        insets = window->ncInsets;
        text = window->text;
        active = window->ncActive;
        scroll[0] = window->scroll[0];
        scroll[1] = window->scroll[1];
    }
    if (!(style & WS_CHILD))
        return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const QColor face = QColor::fromRgb(SysColorRgb(COLOR_BTNFACE));
    const QColor shadow = QColor::fromRgb(SysColorRgb(COLOR_BTNSHADOW));
    const QColor dark = QColor::fromRgb(SysColorRgb(COLOR_3DDKSHADOW));
    const QColor light = QColor::fromRgb(SysColorRgb(COLOR_BTNHIGHLIGHT));
    QRect outer(0, 0, width, height);
    // The outer rectangle less the client area. As the clip it lets the fills below cover whole
    // rectangles without touching the client's pixels. A window without insets has no frame and is
    // done.
    QRegion frame = QRegion(outer) - QRegion(insets.left, insets.top, width - insets.left - insets.right,
                                             height - insets.top - insets.bottom);
    if (frame.isEmpty())
        return;
    painter.save();
    painter.setClipRegion(frame);
    painter.fillRect(outer, face);
    if (style & (WS_THICKFRAME | WS_DLGFRAME)) {
        painter.setPen(light);
        painter.drawLine(0, 0, width - 1, 0);
        painter.drawLine(0, 0, 0, height - 1);
        painter.setPen(dark);
        painter.drawLine(0, height - 1, width - 1, height - 1);
        painter.drawLine(width - 1, 0, width - 1, height - 1);
    } else if (style & WS_BORDER) {
        painter.setPen(dark);
        painter.drawRect(0, 0, width - 1, height - 1);
    }
    int captionBottom = 0;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set: a plain
    // border alone is no caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const int border = (style & WS_THICKFRAME) ? 4 : (style & WS_DLGFRAME) ? 3 : 1;
        QRect caption(border, border, width - 2 * border, kCaptionHeight);
        captionBottom = caption.bottom() + 1;
        QLinearGradient gradient(caption.topLeft(), caption.topRight());
        gradient.setColorAt(0, QColor::fromRgb(SysColorRgb(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)));
        gradient.setColorAt(1, QColor::fromRgb(
                                   SysColorRgb(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION)));
        painter.fillRect(caption, gradient);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(SysColorRgb(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT)));
        painter.drawText(caption.adjusted(6, 0, -60, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size())));
        if (style & WS_SYSMENU) {
            // Close, maximize and minimize boxes, right to left.
            int x = caption.right() - 17;
            for (int box = 0; box < 3; ++box) {
                // A box that is left out does not move x, so the remaining ones close up. For a
                // 200 wide window with a thick frame, the caption ends at x = 195 and the boxes
                // start at 178, 160 and 142.
                if (box == 1 && !(style & WS_MAXIMIZEBOX))
                    continue;
                if (box == 2 && !(style & WS_MINIMIZEBOX))
                    continue;
                QRect button(x, caption.top() + 2, 16, kCaptionHeight - 4);
                painter.fillRect(button, face);
                painter.setPen(dark);
                // drawRect with a one-pixel pen covers one pixel more than the width and height it
                // is given, so the rectangle is shrunk to keep the outline inside the box.
                painter.drawRect(button.adjusted(0, 0, -1, -1));
                painter.setPen(Qt::black);
                const QRect glyph = button.adjusted(4, 3, -5, -4);
                if (box == 0) {
                    painter.drawLine(glyph.topLeft(), glyph.bottomRight());
                    painter.drawLine(glyph.topRight(), glyph.bottomLeft());
                } else if (box == 1) {
                    painter.drawRect(glyph);
                } else {
                    painter.drawLine(glyph.bottomLeft(), glyph.bottomRight());
                }
                x -= 18;
            }
        }
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        const int scrollRight = (style & WS_VSCROLL) ? kScrollBarSize : 0;
        const int scrollBottom = (style & WS_HSCROLL) ? kScrollBarSize : 0;
        // The insets include the scroll bars, so the sunken edge is widened by them: it runs
        // around the client area and its bars together, two pixels out.
        QRect edge(insets.left - 2, insets.top - 2, width - insets.left - insets.right + 4 + scrollRight,
                   height - insets.top - insets.bottom + 4 + scrollBottom);
        painter.setPen(shadow);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(light);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    }
    // Scroll bars: a track and a thumb sized by the page.
    for (int bar = 0; bar < 2; ++bar) {
        const bool vertical = bar == SB_VERT;
        if (!(style & (vertical ? WS_VSCROLL : WS_HSCROLL)))
            continue;
        QRect track = vertical ? QRect(width - insets.right, insets.top, kScrollBarSize,
                                       height - insets.top - insets.bottom)
                               : QRect(insets.left, height - insets.bottom, width - insets.left - insets.right,
                                       kScrollBarSize);
        painter.fillRect(track, QColor::fromRgb(SysColorRgb(COLOR_SCROLLBAR)));
        const SCROLLINFO &info = scroll[bar];
        const int range = std::max(1, info.nMax - info.nMin + 1);
        const int length = vertical ? track.height() : track.width();
        // With nMin 0, nMax 99, nPage 20 and a track of 200, the range is 100 and the thumb 40
        // long. It never gets shorter than 8, and is 16 when no page is set. The product is taken
        // in 64 bits because large ranges would overflow an int.
        const int thumb = info.nPage ? std::max(8, static_cast<int>(length * static_cast<long long>(info.nPage) / range))
                                     : 16;
        const int span = std::max(1, range - static_cast<int>(std::max<UINT>(info.nPage, 1)) + 1);
        // In the same example the span is 81, so nPos 40 puts the thumb at 160 * 40 / 81 = 79
        // pixels from the start. Both range and span are held to at least 1, which keeps the
        // divisions from dividing by zero.
        const int pos = static_cast<int>((length - thumb) * static_cast<long long>(info.nPos - info.nMin) / span);
        QRect thumbRect = vertical ? QRect(track.left(), track.top() + pos, track.width(), thumb)
                                   : QRect(track.left() + pos, track.top(), thumb, track.height());
        painter.fillRect(thumbRect, face);
        painter.setPen(shadow);
        painter.drawRect(thumbRect.adjusted(0, 0, -1, -1));
    }
    (void)captionBottom;
    painter.restore();
}

} // namespace vn::user

using namespace vn::user;

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    if (!lpPaint)
        return nullptr;
    *lpPaint = PAINTSTRUCT {};
    auto window = Find(hWnd);
    // Only the thread that owns the window may begin painting it. The structure was zeroed before
    // this, so after a failure its hdc is null and EndPaint has no DC to release.
    if (!window || window->threadId != vn::user::CurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    QRegion region;
    bool erase;
    {
        Guard guard(Lock());
        region = window->update;
        erase = window->erase;
        // The region is taken and validated in one locked step, before any drawing. Whatever is
        // invalidated from here on, even by the WM_ERASEBKGND handler, starts a new update region
        // and leads to another WM_PAINT.
        window->update = QRegion();
        window->erase = false;
        window->internalPaint = false;
        NotePendingLocked(*window);
    }
    HDC hdc = GetWindowDCBridge().createForSurface(window->backing, &region, hWnd);
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = ToRect(region.boundingRect());
    lpPaint->fErase = TRUE;
    // Sent without the lock, and only after the DC exists, since the handler gets it in wParam. A
    // nonzero answer means the background is done and fErase becomes FALSE; otherwise the caller
    // is left to erase.
    if (erase && !region.isEmpty())
        lpPaint->fErase = Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint)
{
    if (!lpPaint)
        return FALSE;
    if (lpPaint->hdc)
        GetWindowDCBridge().release(lpPaint->hdc);
    // Shows the rectangle that BeginPaint stored, so the same structure must be handed back with
    // rcPaint unchanged.
    ShowPainted(hWnd, ToQRect(lpPaint->rcPaint));
    return TRUE;
}

HDC GetDC(HWND hWnd)
{
    // No window: a DC of the screen, which only the drawing layer can make.
    if (!hWnd)
        return GetWindowDCBridge().create(nullptr, QRegion(), nullptr);
    auto window = Find(hWnd);
    if (!window)
        return nullptr;
    // The whole client area at whatever size it has when drawn on: a DC
    // kept while the window is resized (a video window's) follows it.
    return GetWindowDCBridge().createForSurface(window->backing, nullptr, hWnd);
}

HDC GetWindowDC(HWND hWnd) { return GetDC(hWnd); }

int ReleaseDC(HWND hWnd, HDC hDC)
{
    if (!hDC)
        return 0;
    GetWindowDCBridge().release(hDC);
    if (hWnd) {
        RECT client {};
        GetClientRect(hWnd, &client);
        // What was drawn through a DC from GetDC is not tracked, so the whole client area is shown
        // again.
        ShowPainted(hWnd, ToQRect(client));
    }
    return 1;
}

HWND WindowFromDC(HDC hDC)
{
    const auto window = GetWindowDCBridge().window;
    return window ? window(hDC) : nullptr;
}

BOOL InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase)
{
    if (!hWnd) {
        // A null window stands for all top-level windows, each erased along with its children
        // whatever bErase says.
        for (HWND top : TopLevelWindows())
            RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        return TRUE;
    }
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateLocked(*window, lpRect ? QRegion(ToQRect(*lpRect)) : QRegion(ToQRect(window->ClientRect())),
                     bErase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT *lpRect)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (lpRect) {
        // Validating a part leaves the erase flag and any internal paint standing, so a WM_PAINT
        // may still follow even when this empties the update region.
        window->update -= QRegion(ToQRect(*lpRect));
    } else {
        window->update = QRegion();
        window->erase = false;
        window->internalPaint = false;
    }
    NotePendingLocked(*window);
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    if (!hRgn)
        return InvalidateRect(hWnd, nullptr, bErase);
    QRegion region;
    const auto read = GetWindowDCBridge().readRegion;
    // The region handle is read through the drawing layer's bridge before Lock() is taken. If no
    // reader is installed, the call fails as it does for a bad handle.
    if (!read || !read(hRgn, region)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window)
        return FALSE;
    InvalidateLocked(*window, region, bErase != FALSE);
    return TRUE;
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn)
{
    if (!hRgn)
        return ValidateRect(hWnd, nullptr);
    QRegion region;
    const auto read = GetWindowDCBridge().readRegion;
    if (!read || !read(hRgn, region)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window)
        return FALSE;
    window->update -= region;
    NotePendingLocked(*window);
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // Children are not painted by this call; they keep their own update regions and get WM_PAINT
    // from their queue.
    PaintNow(hWnd, false);
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT *lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    if (!hWnd) {
        for (HWND top : TopLevelWindows())
            RedrawWindow(top, lprcUpdate, hrgnUpdate, flags);
        return TRUE;
    }
    if (!IsWindow(hWnd))
        return FALSE;
    QRegion region;
    const QRegion *part = nullptr;
    if (hrgnUpdate) {
        const auto read = GetWindowDCBridge().readRegion;
        if (!read || !read(hrgnUpdate, region)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        part = &region;
    } else if (lprcUpdate) {
        region = QRegion(ToQRect(*lprcUpdate));
        part = &region;
    }
    const bool children = (flags & RDW_ALLCHILDREN) != 0;
    // With RDW_INTERNALPAINT alone and no area given, the empty region is passed on instead of
    // null. Null would mean the whole client area and invalidate it all.
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT))
        InvalidateTree(hWnd, (flags & RDW_INVALIDATE) ? part : &region, (flags & RDW_ERASE) != 0, false, children,
                       (flags & RDW_INTERNALPAINT) != 0);
    if (flags & RDW_VALIDATE)
        InvalidateTree(hWnd, part, false, true, children, (flags & RDW_NOINTERNALPAINT) != 0);
    // The frame is drawn by the widget, which may be touched only on the user-interface thread.
    if ((flags & RDW_FRAME) && OnGuiThread())
        if (QWidget *widget = WidgetOf(hWnd))
            widget->update();
    // Comes last so that it paints what the steps above left invalid.
    if (flags & RDW_UPDATENOW)
        PaintNow(hWnd, children);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window)
        return FALSE;
    if (lpRect)
        *lpRect = ToRect(window->update.boundingRect());
    return !window->update.isEmpty();
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    QRegion region;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hWnd);
        if (!window)
            return ERROR;
        // Copied under the lock and written out after it, so the bridge is called without the lock
        // held. The update region itself stays as it was: asking does not validate.
        region = window->update;
    }
    const auto write = GetWindowDCBridge().writeRegion;
    if (!write || !write(hRgn, region))
        return ERROR;
    return region.isEmpty() ? NULLREGION : region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT *prcScroll, const RECT *prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags)
{
    auto window = Find(hWnd);
    if (!window)
        return ERROR;
    QRegion uncovered;
    std::vector<HWND> children;
    {
        Guard guard(Lock());
        const QRect client = ToQRect(window->ClientRect());
        const QRect area = prcScroll ? ToQRect(*prcScroll).intersected(client) : client;
        const QRect clip = prcClip ? ToQRect(*prcClip).intersected(client) : client;
        if (!area.isEmpty()) {
            std::lock_guard<std::recursive_mutex> pixels(window->backing->Mutex());
            QImage &backing = window->backing->Image();
            if (!backing.isNull()) {
                // Source and target overlap in the same image, so the area is copied first and
                // drawn from the copy. The clip keeps the moved pixels inside both the scrolled
                // area and the caller's clip rectangle.
                const QImage copy = backing.copy(area);
                QPainter painter(&backing);
                DrawBacking(painter, area.topLeft() + QPoint(dx, dy), copy, QRegion(clip.intersected(area)));
            }
        }
        // What moved in from outside, and invalid parts carried along.
        uncovered = QRegion(area) - QRegion(area.translated(dx, dy));
        uncovered &= clip;
        // Pixels not yet painted were moved along with the rest, so their invalid part must follow
        // them: rows 50 to 59 become 40 to 49 in that example. What leaves the area is dropped,
        // and invalid parts outside it stay put.
        const QRegion moved = window->update.intersected(area).translated(dx, dy).intersected(area);
        window->update = (window->update - area) + moved;
        if (flags & SW_SCROLLCHILDREN)
            children = window->children;
        // Without SW_INVALIDATE the uncovered part is only reported, through prcUpdate, hrgnUpdate
        // and the return value, and painting it is up to the caller.
        if (flags & SW_INVALIDATE)
            InvalidateLocked(*window, uncovered, (flags & SW_ERASE) != 0);
        // Needed even when nothing was invalidated above: the carried part may have moved out of
        // the area, leaving the window with nothing to paint.
        NotePendingLocked(*window);
    }
    for (HWND child : children) {
        RECT r;
        {
            Guard guard(Lock());
            Window *c = FindLocked(child);
            if (!c)
                continue;
            r = c->rect;
        }
        // Only the position changes, and the lock is not held across the call. The child is looked
        // up again each time because moving an earlier one may have destroyed it.
        SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (prcUpdate)
        *prcUpdate = ToRect(uncovered.boundingRect());
    if (hrgnUpdate)
        if (const auto write = GetWindowDCBridge().writeRegion)
            write(hrgnUpdate, uncovered);
    ShowPainted(hWnd, ToQRect(window->ClientRect()));
    return uncovered.isEmpty() ? NULLREGION : uncovered.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT *lpRect, const RECT *lpClipRect)
{
    // Children move along only when the whole client area is scrolled; with a rectangle given they
    // stay where they are.
    return ScrollWindowEx(hWnd, XAmount, YAmount, lpRect, lpClipRect, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

BOOL LockWindowUpdate(HWND hWndLock)
{
    HWND released = nullptr;
    {
        Guard guard(Lock());
        if (hWndLock) {
            if (!FindLocked(hWndLock)) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            // A second window is refused while the first still exists. A handle whose window has
            // been destroyed no longer counts, so it cannot block later calls.
            if (g_lockedWindow && FindLocked(g_lockedWindow))
                return FALSE;
            g_lockedWindow = hWndLock;
            return TRUE;
        }
        // The held window is let go under the lock but invalidated after it, since InvalidateTree
        // takes the lock itself. Clearing the handle first lets the WM_PAINT messages that follow
        // get through.
        released = g_lockedWindow;
        g_lockedWindow = nullptr;
    }
    // What was held back is painted now, the whole window over.
    if (released && IsWindow(released))
        InvalidateTree(released, nullptr, true, false, true, false);
    return TRUE;
}
