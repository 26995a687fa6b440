// The Qt widgets that show windows. A window of the layer's own classes is
// a WindowWidget, which draws the non-client part and the backing image and
// turns Qt's input into messages; a window of a Qt-backed control class gets
// the widget its class makes, watched for focus.
#include <user/Window.h>
#include "messages/Input.h"
#include <user/DragDrop.h>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QPaintEvent>
#include <vnselfdrawn.h>

namespace vn::user {

namespace {

const char *const kHwndProperty = "vn_hwnd";

// Widgets of destroyed windows, deleted once no Qt event handler runs.
std::vector<QPointer<QWidget>> &Graveyard()
{
    static std::vector<QPointer<QWidget>> graveyard;
    return graveyard;
}
int g_eventDepth = 0;

struct EventScope {
    EventScope() { ++g_eventDepth; }
    ~EventScope() { --g_eventDepth; }
};

class WindowWidget final : public QWidget {
public:
    WindowWidget(HWND hwnd, QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_hwnd(hwnd)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAcceptDrops(false);
    }

protected:
    bool event(QEvent *event) override
    {
        EventScope scope;
        if (HandleWindowEvent(m_hwnd, this, event))
            return true;
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        PaintNonClient(m_hwnd, painter);
        painter.setClipping(false);
        auto window = Find(m_hwnd);
        if (!window)
            return;
        QPoint origin;
        {
            Guard guard(Lock());
            origin = QPoint(window->ncInsets.left, window->ncInsets.top);
        }
        // Drawn from under the pixels' lock, never from a shared copy: a DC
        // on another thread writes them in place (a copy would be detached,
        // the whole image over, by its next drawing call).
        std::lock_guard<std::recursive_mutex> pixels(window->backing->Mutex());
        const QImage &backing = window->backing->Image();
        if (!backing.isNull())
            DrawBacking(painter, origin, backing, event->region());
    }

private:
    HWND m_hwnd;
};

// Focus and input on a control's own widget.
class ControlWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto *widget = qobject_cast<QWidget *>(object))
                if (HWND hwnd = HwndFromWidget(widget))
                    NoteQtFocus(hwnd);
        return false;
    }
};

ControlWatcher &Watcher()
{
    static ControlWatcher *watcher = new ControlWatcher;
    return *watcher;
}

// A disabled top-level window refuses the user's input here, not through
// QWidget::setEnabled: Qt disables every child widget of a disabled widget,
// owned windows included, so a modal dialog would go dead with the owner its
// loop disables. Its controls keep their look and its owned windows their input.
const char *const kInputRefusedProperty = "vn_input_refused";

bool RefusesUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

class InputGate final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && object->isWidgetType())
            PassActivation(static_cast<QWidget *>(object));
        if (!RefusesUserInput(event->type()) || !object->isWidgetType())
            return false;
        // Only the desktop's close request is refused; the program may still close it.
        if (event->type() == QEvent::Close && !event->spontaneous())
            return false;
        const QWidget *top = static_cast<QWidget *>(object)->window();
        if (!top->property(kInputRefusedProperty).toBool())
            return false;
        // Taken, so that no shortcut of the window acts on it either.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        event->ignore();
        return true;
    }

private:
    // The desktop activated a disabled window (a click on it): the window it
    // waits for comes to the front instead.
    static void PassActivation(QWidget *widget)
    {
        if (!widget->isWindow() || !widget->property(kInputRefusedProperty).toBool())
            return;
        QWidget *target = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != widget && top->isVisible() && top->parentWidget() == widget
                && !top->property(kInputRefusedProperty).toBool() && top->windowType() != Qt::Popup)
                target = top;
        if (!target)
            return;
        QTimer::singleShot(0, target, [target] {
            target->raise();
            target->activateWindow();
        });
    }
};

// Installed on the application object in use, once for each such object.
void InstallInputGate()
{
    static InputGate *gate = new InputGate;
    static QPointer<QCoreApplication> installedOn;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installedOn == app)
        return;
    app->installEventFilter(gate);
    installedOn = app;
}

void BuryWidget(QWidget *widget)
{
    widget->hide();
    widget->setProperty(kHwndProperty, QVariant());
    Graveyard().emplace_back(widget);
}

} // namespace

void EmptyGraveyard()
{
    if (g_eventDepth != 0 || Graveyard().empty())
        return;
    auto graveyard = std::move(Graveyard());
    Graveyard().clear();
    for (auto &widget : graveyard)
        delete widget.data();
}

HWND HwndFromWidget(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QVariant value = widget->property(kHwndProperty);
        if (value.isValid())
            return reinterpret_cast<HWND>(value.value<quintptr>());
    }
    return nullptr;
}

QWidget *WidgetOf(HWND hwnd)
{
    Guard guard(Lock());
    Window *window = FindLocked(hwnd);
    return window ? window->widget.data() : nullptr;
}

void CreateWidget(HWND hwnd)
{
    if (!OnGuiThread())
        return;
    auto window = Find(hwnd);
    if (!window || window->widget)
        return;
    QWidget *parentWidget = nullptr;
    Qt::WindowFlags flags;
    DWORD style, exStyle;
    {
        Guard guard(Lock());
        style = window->style;
        exStyle = window->exStyle;
    }
    if (window->parent) {
        parentWidget = WidgetOf(window->parent);
    } else {
        // An owned window stays above its owner, as Qt's transient windows do.
        parentWidget = window->owner ? WidgetOf(GetAncestor(window->owner, GA_ROOT)) : nullptr;
        flags = Qt::Window;
        if (exStyle & WS_EX_TOOLWINDOW)
            flags = Qt::Tool;
        else if ((style & WS_POPUP) && (style & WS_CAPTION) == WS_CAPTION)
            flags = Qt::Dialog;
        if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
            flags |= Qt::FramelessWindowHint;
        if (exStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
    }
    QWidget *widget = nullptr;
    bool own = false;
    if (window->cls->factory && !window->selfDrawn) {
        widget = window->cls->factory(*window, parentWidget);
        if (widget && !window->parent)
            widget->setWindowFlags(flags);
        if (widget)
            widget->installEventFilter(&Watcher());
    }
    if (!widget) {
        widget = new WindowWidget(hwnd, parentWidget, flags);
        own = true;
    }
    widget->setProperty(kHwndProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hwnd)));
    if (WindowAcceptsDrops(hwnd))
        widget->setAcceptDrops(true);  // a drop target or files, kept across a new widget
    {
        Guard guard(Lock());
        window->widget = widget;
        window->ownWidget = own;
    }
    SyncMenuBar(hwnd);
    SyncWidget(hwnd);
    // Children made before the widget (on a thread change) get theirs now.
    std::vector<HWND> children;
    {
        Guard guard(Lock());
        children = window->children;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        CreateWidget(*it);
}

void DestroyWidget(HWND hwnd)
{
    if (!OnGuiThread())
        return;
    QWidget *widget = nullptr;
    std::vector<HWND> children;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window)
            return;
        widget = window->widget.data();
        window->widget = nullptr;
        children = window->children;
    }
    // Child widgets go with their parent's; their records forget them first.
    for (HWND child : children) {
        Guard guard(Lock());
        if (Window *c = FindLocked(child))
            c->widget = nullptr;
    }
    if (widget)
        BuryWidget(widget);
    EmptyGraveyard();
}

void SyncWidget(HWND hwnd)
{
    if (!OnGuiThread()) {
        // Another thread changed a shown window: its widget follows on its own thread.
        if (GuiThreadId() && GetWindowThreadProcessId(hwnd, nullptr) == GuiThreadId())
            SendNotifyMessageW(hwnd, SyncWidgetMessage(), 0, 0);
        return;
    }
    QWidget *widget;
    QRect geometry;
    bool visible, enabled, topLevel;
    std::wstring text;
    {
        Guard guard(Lock());
        Window *window = FindLocked(hwnd);
        if (!window || !window->widget)
            return;
        widget = window->widget.data();
        const RECT &r = window->rect;
        geometry = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (Window *parent = FindLocked(window->parent))
            geometry.translate(parent->ncInsets.left, parent->ncInsets.top);
        visible = (window->style & WS_VISIBLE) != 0;
        enabled = !(window->style & WS_DISABLED);
        topLevel = window->parent == nullptr;
        text = window->text;
    }
    if (widget->geometry() != geometry)
        widget->setGeometry(geometry);
    if (topLevel) {
        widget->setWindowTitle(QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size())));
    }
    if (topLevel) {
        if (widget->property(kInputRefusedProperty).toBool() != !enabled) {
            InstallInputGate();
            widget->setProperty(kInputRefusedProperty, !enabled);
        }
        if (!widget->isEnabled())
            widget->setEnabled(true);
    } else if (widget->isEnabled() != enabled) {
        widget->setEnabled(enabled);
    }
    if (visible && widget->isHidden())
        widget->show();
    else if (!visible && !widget->isHidden())
        widget->hide();
    SyncMenuBar(hwnd);
    widget->update();
}

void SyncWidgetZOrder(HWND parent)
{
    if (!OnGuiThread() || !parent)
        return;
    std::vector<HWND> children;
    {
        Guard guard(Lock());
        Window *window = FindLocked(parent);
        if (!window)
            return;
        children = window->children;
    }
    // Raising from the bottom up leaves the first child on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (QWidget *widget = WidgetOf(*it))
            widget->raise();
}

} // namespace vn::user

BOOL VnSetSelfDrawn(HWND hWnd, BOOL bSelfDrawn)
{
    namespace user = vn::user;
    const bool selfDrawn = bSelfDrawn != FALSE;
    bool swap = false;
    {
        user::Guard guard(user::Lock());
        user::Window *window = user::FindLocked(hWnd);
        if (!window || window->threadId != user::CurrentThreadId()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (window->selfDrawn == selfDrawn)
            return TRUE;
        window->selfDrawn = selfDrawn;
        // Only a class with a widget of its own changes how it is shown.
        swap = window->cls->factory && window->widget;
    }
    if (swap) {
        user::DestroyWidget(hWnd);
        user::CreateWidget(hWnd);
        if (GetFocus() == hWnd)
            if (QWidget *widget = user::WidgetOf(hWnd))
                widget->setFocus(Qt::OtherFocusReason);
    }
    InvalidateRect(hWnd, nullptr, TRUE);
    return TRUE;
}

BOOL VnIsSelfDrawn(HWND hWnd)
{
    vn::user::Guard guard(vn::user::Lock());
    const vn::user::Window *window = vn::user::FindLocked(hWnd);
    return window && window->selfDrawn;
}
