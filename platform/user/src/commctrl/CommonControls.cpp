// Helpers the common controls share (CommonControls.h).
#include "CommonControls.h"
#include "messages/Input.h"
#include "windows/WindowDC.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>

namespace vn::user {

// Gives the controls their shared plumbing: text copying, WM_NOTIFY sending, input routing, point
// conversion, a drawing surface for the parent and an in-place editor. Input goes from a Qt widget
// through an event filter, which turns mouse positions into the control's coordinates and hands
// the event to HandleWindowEvent. The surface has a DC only between Begin and End, and Clear and
// Composite do nothing without one. An edit runs from LabelEditor's Begin to its End, which is
// reached by Enter, Escape, loss of focus, a new Begin or the destructor.
void RegisterTreeViewClass();
void RegisterListViewClass();
void RegisterHeaderClass();
void RegisterTabControlClass();
void RegisterTrackbarClass();
void RegisterUpDownClass();
void RegisterProgressClass();
void RegisterTooltipClass();

void RegisterCommonControlClasses()
{
    RegisterHeaderClass();
    RegisterListViewClass();
    RegisterTreeViewClass();
    RegisterTabControlClass();
    RegisterTrackbarClass();
    RegisterUpDownClass();
    RegisterProgressClass();
    RegisterTooltipClass();
}

void CopyText(const std::wstring &text, LPWSTR buffer, int cch)
{
    if (!buffer || cch <= 0)
        return;
    // One place is kept for the terminator: with cch 5, "header" copies 4 characters and ends up
    // as "head".
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(cch - 1));
    wmemcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

std::wstring TextFrom(LPCWSTR text)
{
    // The callback marker is a special pointer value, not an address, so it is ruled out before
    // the string is read.
    return text && text != LPSTR_TEXTCALLBACKW ? std::wstring(text) : std::wstring();
}

// A larger notification structure must have the header as its first member, since the header's
// address is what the parent gets as lParam. The send is synchronous, so the structure may live on
// the caller's stack, and the parent's answer is the result, or 0 when there is no target.
LRESULT SendNotify(HWND control, UINT code, NMHDR *header, HWND to)
{
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header->code = code;
    HWND target = to ? to : GetParent(control);
    if (!target)
        return 0;
    return SendMessageW(target, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT SendSimpleNotify(HWND control, UINT code, HWND to)
{
    NMHDR header {};
    return SendNotify(control, code, &header, to);
}

namespace {

QPoint InsetOrigin(HWND hwnd)
{
    // The insets are copied out under the lock; a handle with no window counts as having no edges.
    Guard guard(Lock());
    Window *window = FindLocked(hwnd);
    return window ? QPoint(window->ncInsets.left, window->ncInsets.top) : QPoint();
}

class InputRouter final : public QObject {
public:
    InputRouter(HWND hwnd, QWidget *control, bool wheel)
        : QObject(control), m_hwnd(hwnd), m_control(control), m_wheel(wheel)
    {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *target = qobject_cast<QWidget *>(object);
        if (!target || !m_control)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A child's position is moved into the control: a press at (5, 6) in a target placed
            // at (0, 24) becomes (5, 30).
            const QPointF local = target == m_control
                                      ? mouse->position()
                                      : QPointF(target->mapTo(m_control.data(), mouse->position().toPoint()));
            QMouseEvent mapped(mouse->type(), local, mouse->scenePosition(), mouse->globalPosition(), mouse->button(),
                               mouse->buttons(), mouse->modifiers());
            HandleWindowEvent(m_hwnd, m_control, &mapped);
            // Consumed whatever HandleWindowEvent answers, so the Qt widget does not act on the
            // mouse as well.
            return true;
        }
        case QEvent::Wheel:
            // Without the wheel flag the event goes on to the widget, which can then scroll by
            // itself.
            return m_wheel ? HandleWindowEvent(m_hwnd, m_control, event) : false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return HandleWindowEvent(m_hwnd, m_control, event);
        default:
            return false;
        }
    }

private:
    HWND m_hwnd;
    QPointer<QWidget> m_control;
    bool m_wheel;
};

} // namespace

void RouteInput(HWND hwnd, QWidget *control, QWidget *target, bool wheel)
{
    // The control owns the filter, not the target, so the filter lives until the control is
    // destroyed.
    target->installEventFilter(new InputRouter(hwnd, control, wheel));
}

QPoint ClientToWidget(HWND hwnd, QWidget *control, QWidget *target, POINT pt)
{
    // With insets of (2, 2), client point (10, 30) is (12, 32) in the control, and (12, 8) in a
    // target placed at (0, 24).
    const QPoint inControl = QPoint(pt.x, pt.y) + InsetOrigin(hwnd);
    return target == control ? inControl : target->mapFrom(control, inControl);
}

POINT WidgetToClient(HWND hwnd, QWidget *control, QWidget *target, QPoint pt)
{
    // The same steps backwards, so mapTo needs the control to be an ancestor of the target.
    const QPoint inControl = (target == control ? pt : target->mapTo(control, pt)) - InsetOrigin(hwnd);
    return { inControl.x(), inControl.y() };
}

void CustomDrawSurface::Begin(HWND hwnd, const QSize &clientSize)
{
    // The old DC draws into m_image, so it is released before the image can be replaced.
    End();
    const WindowDCBridge &bridge = GetWindowDCBridge();
    if (!bridge.create || clientSize.isEmpty())
        return;
    // A repaint at the same size keeps the allocation and only wipes the pixels to transparent.
    if (m_image.size() != clientSize)
        m_image = QImage(clientSize, QImage::Format_ARGB32_Premultiplied);
    m_image.fill(0);
    m_dc = bridge.create(&m_image, QRegion(QRect(QPoint(0, 0), clientSize)), hwnd);
}

void CustomDrawSurface::End()
{
    if (m_dc && GetWindowDCBridge().release)
        GetWindowDCBridge().release(m_dc);
    m_dc = nullptr;
}

void CustomDrawSurface::Clear(const QRect &clientRect)
{
    if (!m_dc)
        return;
    const QRect area = clientRect.intersected(m_image.rect());
    // Four bytes a pixel: an area from x 10, 5 wide, clears 20 bytes starting at byte 40 of each
    // row. An empty area has its bottom above its top, so the loop does not run.
    for (int y = area.top(); y <= area.bottom(); ++y)
        memset(m_image.scanLine(y) + area.left() * 4, 0, static_cast<size_t>(area.width()) * 4);
}

void CustomDrawSurface::Composite(QPainter *painter, const QRect &clientRect, const QPoint &offset)
{
    if (!m_dc)
        return;
    const QRect area = clientRect.intersected(m_image.rect());
    if (area.isEmpty())
        return;
    // Nothing drawn: nothing to lay over.
    bool drawn = false;
    for (int y = area.top(); y <= area.bottom() && !drawn; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(line[x])) {
                drawn = true;
                break;
            }
    }
    // Only the clipped area is copied: one at (10, 20) with offset (2, 2) lands at (12, 22).
    if (drawn)
        painter->drawImage(area.topLeft() + offset, m_image, area);
}

// --- In-place label editing ----------------------------------------------------

namespace {
const wchar_t *const kEditorProp = L"vn_label_editor";
} // namespace

LabelEditor::~LabelEditor()
{
    // The owner's callback still runs here, with accepted false, so what it captured must be alive
    // at this point.
    if (m_active)
        End(false);
}

bool LabelEditor::Begin(HWND owner, QWidget *host, const QRect &rect, const std::wstring &text,
                        std::function<void(bool, const std::wstring &)> done)
{
    // A running edit is accepted first, and before m_done is replaced, so its text goes to its own
    // callback.
    if (m_active)
        End(true);
    m_done = std::move(done);
    // The program may talk to the edit window (limits, text): make a real one when the class exists.
    QWidget *control = WidgetOf(owner);
    const POINT topLeft
        = host && control ? WidgetToClient(owner, control, host, rect.topLeft()) : POINT { rect.left(), rect.top() };
    m_edit = CreateWindowExW(0, L"Edit", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, topLeft.x, topLeft.y,
                             rect.width(), rect.height(), owner, nullptr, nullptr, nullptr);
    m_active = true;
    if (m_edit) {
        // The property goes on before the procedure is swapped, because EditProc finds its editor,
        // and through it the previous procedure, by this property.
        SetPropW(m_edit, kEditorProp, this);
        m_previous
            = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
        SendMessageW(m_edit, WM_SETFONT, SendMessageW(owner, WM_GETFONT, 0, 0), FALSE);
        SendMessageW(m_edit, EM_SETSEL, 0, -1);
        ShowWindow(m_edit, SW_SHOW);
        SetFocus(m_edit);
        return true;
    }
    if (!host)
        return true;
    m_line = new QLineEdit(ToQString(text), host);
    m_line->setGeometry(rect);
    m_line->selectAll();
    m_line->show();
    m_line->setFocus();
    QObject::connect(m_line, &QLineEdit::editingFinished, m_line, [this] { End(true); });
    return true;
}

void LabelEditor::End(bool accept)
{
    if (!m_active)
        return;
    // Cleared first, because destroying or hiding the editor takes the focus away and could
    // otherwise end the same edit twice.
    m_active = false;
    std::wstring text;
    if (m_edit) {
        const int length = GetWindowTextLengthW(m_edit);
        // Room for the terminator, then cut to what was really copied: "abc" takes 4 places and is
        // trimmed back to 3.
        text.resize(static_cast<size_t>(length) + 1);
        text.resize(static_cast<size_t>(GetWindowTextW(m_edit, text.data(), length + 1)));
        HWND edit = m_edit;
        m_edit = nullptr;
        RemovePropW(edit, kEditorProp);
        DestroyWindow(edit);
    } else if (m_line) {
        text = FromQString(m_line->text());
        QLineEdit *line = m_line;
        m_line = nullptr;
        // Hiding a focused line edit can emit editingFinished, so its signals are cut first.
        // Deletion is deferred because End may be running inside one of those signals.
        QObject::disconnect(line, nullptr, nullptr, nullptr);
        line->hide();
        line->deleteLater();
    }
    // The callback is moved out and the member emptied before the call, so it may start a new edit
    // with Begin without having its callback overwritten here.
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(accept, text);
}

LRESULT CALLBACK LabelEditor::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *editor = static_cast<LabelEditor *>(GetPropW(hwnd, kEditorProp));
    const WNDPROC previous = editor ? editor->m_previous : nullptr;
    if (editor) {
        // Asks a dialog to leave Enter and Escape to the edit window, instead of using them for
        // its default and cancel buttons.
        if (message == WM_GETDLGCODE)
            return DLGC_WANTALLKEYS;
        if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            editor->End(wParam == VK_RETURN);
            return 0;
        }
        if (message == WM_KILLFOCUS) {
            // The previous procedure runs before End, since End destroys this window; its result
            // is kept for the return.
            LRESULT result = previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam) : 0;
            editor->End(true);
            return result;
        }
    }
    return previous ? CallWindowProcW(previous, hwnd, message, wParam, lParam)
                    : DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace vn::user
