// Drag and drop: drop targets registered on windows get Qt's drag events
// as IDropTarget calls; DoDragDrop runs a Qt drag of a data object.
#include "DesktopClipboard.h"
#include "MimeBridge.h"
#include <user/DragDrop.h>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>

using namespace oleimpl;

namespace {

// Joins Qt's drag events to the COM drop interfaces in both directions. Incoming events reach
// HandleDragEvent, which finds the window's registered IDropTarget, keeps the drag in one shared
// DragState, and turns enter, move, leave and drop into the matching target calls, while a timer
// repeats DragOver between moves. In the other direction, DoDragDrop wraps a data object in a
// QDrag and blocks in exec while SourcePoller puts its questions to the IDropSource. A window must
// be registered before its events find a target. The mutex guards the registrations, not the drag
// state.
std::mutex g_mutex;
// Each entry holds one reference to its target, taken in RegisterDragDrop and given up in
// RevokeDragDrop.
std::map<HWND, IDropTarget *> g_targets;

// Windows asks the target again and again while the mouse rests, which
// drag scrolling relies on; Qt only tells of moves.
constexpr int kRepeatInterval = 50;

// The reference is taken under the lock, so a revoke on another thread cannot free the target
// between the lookup and its use. The caller must release a non-null result.
IDropTarget *TargetOf(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_targets.find(hwnd);
    if (it == g_targets.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

DWORD EffectsOf(Qt::DropActions actions)
{
    DWORD effects = DROPEFFECT_NONE;
    if (actions & Qt::CopyAction) effects |= DROPEFFECT_COPY;
    if (actions & Qt::MoveAction) effects |= DROPEFFECT_MOVE;
    if (actions & Qt::LinkAction) effects |= DROPEFFECT_LINK;
    return effects;
}

// Several bits may be set; the first match wins in the order move, copy, link. DROPEFFECT_COPY |
// DROPEFFECT_MOVE (1 | 2 = 3) therefore gives Qt::MoveAction.
Qt::DropAction ActionOf(DWORD effect)
{
    if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY) return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

Qt::DropActions ActionsOf(DWORD effects)
{
    Qt::DropActions actions;
    if (effects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
    return actions;
}

DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    DWORD keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    if (modifiers & Qt::AltModifier) keys |= MK_ALT;
    return keys;
}

// The drag going on over one of our windows.
struct DragState {
    HWND hwnd = nullptr;
    IDropTarget *pTarget = nullptr;
    IDataObject *pData = nullptr;
    DragMimeDataObject *pForeign = nullptr;
    DWORD allowed = DROPEFFECT_NONE;
    DWORD keys = 0;
    POINTL pt {};
    DWORD effect = DROPEFFECT_NONE;
    std::unique_ptr<QTimer> repeat;

    // Stops the timer before the references go, so that no repeated DragOver reaches a released
    // target. As the pointers are null afterwards, a second call does nothing.
    void End()
    {
        if (repeat) repeat->stop();
        repeat.reset();
        if (pForeign) {
            pForeign->Forget();
            pForeign->Release();
        }
        if (pData) pData->Release();
        if (pTarget) pTarget->Release();
        pForeign = nullptr;
        pData = nullptr;
        pTarget = nullptr;
        hwnd = nullptr;
    }
};

DragState &Drag()
{
    // Allocated once and not deleted, so no static destructor touches the timer or the COM
    // pointers at process exit.
    static DragState *s_drag = new DragState;
    return *s_drag;
}

// The event's point in screen coordinates of the window layer.
POINTL ScreenPoint(HWND hwnd, const QDropEvent &event)
{
    RECT insets {};
    {
        vn::user::Guard guard(vn::user::Lock());
        if (vn::user::Window *window = vn::user::FindLocked(hwnd)) insets = window->ncInsets;
    }
    const QPoint local = event.position().toPoint();
    // The event's position counts from the widget's corner, the client area from inside the
    // insets. With insets of left 4 and top 20, the local point (50, 60) becomes the client point
    // (46, 40), which ClientToScreen then moves to the screen.
    POINT pt = { local.x() - insets.left, local.y() - insets.top };
    ClientToScreen(hwnd, &pt);
    return { pt.x, pt.y };
}

void Answer(QDropEvent &event, DWORD effect)
{
    Qt::DropAction action = ActionOf(effect);
    if (action == Qt::IgnoreAction) {
        event.setDropAction(Qt::IgnoreAction);
        // Entered all the same, so that the target keeps hearing of the drag.
        if (event.type() == QEvent::DragEnter) event.accept();
        else event.ignore();
        return;
    }
    event.setDropAction(action);
    event.accept();
}

void RepeatDragOver()
{
    DragState &drag = Drag();
    if (drag.pTarget == nullptr) return;
    // The effect goes in as what the source allows and comes back as what the target chose, so it
    // has to be loaded afresh for each call.
    DWORD effect = drag.allowed;
    if (SUCCEEDED(drag.pTarget->DragOver(drag.keys, drag.pt, &effect))) drag.effect = effect & drag.allowed;
}

bool HandleDragEvent(HWND hwnd, QEvent *event)
{
    DragState &drag = Drag();
    if (event->type() == QEvent::DragLeave) {
        if (drag.hwnd == hwnd && drag.pTarget) drag.pTarget->DragLeave();
        if (drag.hwnd == hwnd) drag.End();
        return true;
    }
    // The cast holds for enter, move and drop, whose event classes derive from QDropEvent. A leave
    // event does not, which is why it is dealt with above.
    auto *drop = static_cast<QDropEvent *>(event);
    if (event->type() == QEvent::DragEnter) {
        if (drag.pTarget) {
            // A leave that never came.
            drag.pTarget->DragLeave();
            drag.End();
        }
        IDropTarget *pTarget = TargetOf(hwnd);
        if (pTarget == nullptr || !IsWindow(hwnd)) {
            // TargetOf handed over a reference. On the normal path it passes to drag.pTarget and
            // End releases it; here it must be released at once.
            if (pTarget) pTarget->Release();
            drop->ignore();
            return true;
        }
        drag.hwnd = hwnd;
        drag.pTarget = pTarget;
        drag.pData = DataObjectForMime(drop->mimeData(), &drag.pForeign);
        drag.allowed = EffectsOf(drop->possibleActions());
        drag.keys = KeyStateOf(drop->buttons(), drop->modifiers());
        drag.pt = ScreenPoint(hwnd, *drop);
        DWORD effect = drag.allowed;
        if (FAILED(pTarget->DragEnter(drag.pData, drag.keys, drag.pt, &effect))) effect = DROPEFFECT_NONE;
        // The mask drops what the source did not allow, and also DROPEFFECT_SCROLL, which
        // EffectsOf never sets. With copy and move allowed (3), an answer of link (4) gives 4 & 3
        // = 0, which Answer treats as a refusal.
        drag.effect = effect & drag.allowed;
        drag.repeat = std::make_unique<QTimer>();
        QObject::connect(drag.repeat.get(), &QTimer::timeout, [] { RepeatDragOver(); });
        drag.repeat->start(kRepeatInterval);
        Answer(*drop, drag.effect);
        return true;
    }
    // Refuses a move or drop for a window other than the one entered, or one that comes after
    // RevokeDragDrop ended the drag.
    if (drag.hwnd != hwnd || drag.pTarget == nullptr) {
        drop->ignore();
        return true;
    }
    drag.keys = KeyStateOf(drop->buttons(), drop->modifiers());
    drag.pt = ScreenPoint(hwnd, *drop);
    if (event->type() == QEvent::DragMove) {
        DWORD effect = drag.allowed;
        if (FAILED(drag.pTarget->DragOver(drag.keys, drag.pt, &effect))) effect = DROPEFFECT_NONE;
        drag.effect = effect & drag.allowed;
        Answer(*drop, drag.effect);
        return true;
    }
    if (event->type() == QEvent::Drop) {
        // Keep the target and the data for the call, whatever it does.
        IDropTarget *pTarget = drag.pTarget;
        IDataObject *pData = drag.pData;
        pTarget->AddRef();
        pData->AddRef();
        // The target may run a nested event loop inside Drop, for instance for a dialog; a running
        // timer would then call DragOver in the middle of the drop.
        if (drag.repeat) drag.repeat->stop();
        DWORD effect = drag.allowed;
        if (FAILED(pTarget->Drop(pData, drag.keys, drag.pt, &effect))) effect = DROPEFFECT_NONE;
        Answer(*drop, effect & drag.allowed);
        // If the target revoked its window during Drop, End has already run and this call finds
        // nothing left to release.
        drag.End();
        pData->Release();
        pTarget->Release();
        return true;
    }
    return false;
}

void EnsureHandler()
{
    // The static's initialiser runs once, even with several threads registering, so the handler is
    // installed a single time.
    static bool s_set = [] {
        vn::user::SetDropTargetHandler(&HandleDragEvent);
        return true;
    }();
    (void)s_set;
}

// The drag source's questions, asked while Qt runs the drag.
class SourcePoller final : public QObject {
public:
    SourcePoller(IDropSource *pSource) : m_pSource(pSource)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start(kRepeatInterval);
    }
    void Feedback(Qt::DropAction action)
    {
        m_pSource->GiveFeedback(EffectsOf(action));
    }

private:
    void Poll()
    {
        DWORD keys = KeyStateOf(QGuiApplication::mouseButtons(), QGuiApplication::queryKeyboardModifiers());
        // Only a cancel is acted on here; the outcome of a drop comes from QDrag::exec. The timer
        // stops first so that the source is not asked again after it has cancelled.
        if (m_pSource->QueryContinueDrag(FALSE, keys) == DRAGDROP_S_CANCEL) {
            m_timer.stop();
            QDrag::cancel();
        }
    }

    IDropSource *m_pSource;
    QTimer m_timer;
};

} // namespace

STDAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget)
{
    if (pDropTarget == nullptr) return E_INVALIDARG;
    if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Checked under the same lock as the insertion, so two registrations of one window cannot
        // both succeed.
        if (g_targets.count(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
        pDropTarget->AddRef();
        g_targets[hwnd] = pDropTarget;
    }
    EnsureHandler();
    vn::user::SetWindowDropTarget(hwnd, true);
    return S_OK;
}

STDAPI RevokeDragDrop(HWND hwnd)
{
    IDropTarget *pTarget = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_targets.find(hwnd);
        if (it == g_targets.end()) return DRAGDROP_E_NOTREGISTERED;
        pTarget = it->second;
        g_targets.erase(it);
    }
    vn::user::SetWindowDropTarget(hwnd, false);
    DragState &drag = Drag();
    // Ends a drag still over this window, so that its timer makes no further DragOver calls to the
    // revoked target.
    if (drag.hwnd == hwnd) drag.End();
    // Releases the map's reference outside the lock. The target's code may run here, and a call
    // from it back into registration would deadlock on the non-recursive mutex.
    pTarget->Release();
    return S_OK;
}

STDAPI DoDragDrop(LPDATAOBJECT pDataObj, LPDROPSOURCE pDropSource, DWORD dwOKEffects, LPDWORD pdwEffect)
{
    if (pDataObj == nullptr || pDropSource == nullptr || pdwEffect == nullptr) return E_INVALIDARG;
    *pdwEffect = DROPEFFECT_NONE;
    if (!DesktopUsable()) return E_UNEXPECTED;
    // The drag's owner: the window with the mouse capture or the focus.
    static QObject *s_anchor = new QObject;
    QObject *owner = vn::user::WidgetOf(GetCapture());
    if (owner == nullptr) owner = vn::user::WidgetOf(GetFocus());
    if (owner == nullptr) owner = s_anchor;
    // exec runs an event loop in which the owner, and the drag as its child, may be destroyed. The
    // QPointer then turns null and the deleteLater below is skipped.
    QPointer<QDrag> drag = new QDrag(owner);
    drag->setMimeData(new oleimpl::VnMimeData(pDataObj));
    // Holds the source by plain pointer, which suffices because it lives only for this blocking
    // call. As the context of the connection below, it also ends that connection when it is
    // destroyed.
    SourcePoller poller(pDropSource);
    QObject::connect(drag.data(), &QDrag::actionChanged, &poller, [&poller](Qt::DropAction action) { poller.Feedback(action); });
    Qt::DropActions actions = ActionsOf(dwOKEffects);
    Qt::DropAction preferred = (dwOKEffects & DROPEFFECT_MOVE) ? Qt::MoveAction : ActionOf(dwOKEffects);
    Qt::DropAction done = drag->exec(actions, preferred);
    if (drag) drag->deleteLater();
    *pdwEffect = EffectsOf(done) & dwOKEffects;
    return done == Qt::IgnoreAction ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}
