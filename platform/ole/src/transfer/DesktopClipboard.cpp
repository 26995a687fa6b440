// The desktop's clipboard behind the process's own, through QClipboard.
#include "DesktopClipboard.h"
#include "MimeBridge.h"
#include <user/Window.h>
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

namespace oleimpl {

namespace {

// What this process offered last; forgotten when Qt deletes it, so that a
// new object at the same address is never taken for ours.
const QObject *g_published = nullptr;
std::atomic<unsigned> g_generation { 0 };
bool g_connected = false;

// The desktop's clipboard, seen through Qt each time. Its list of formats
// is asked once for each change of the clipboard: the menus' update handlers
// ask for it whenever the program is idle, and on X each asking is a round
// trip to the owner that lets the input waiting behind it run out of turn.
class DesktopData : public MimeDataObject {
protected:
    const QMimeData *Source() const override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    }

    std::vector<Format> Formats(const QMimeData &data) const override
    {
        const unsigned generation = g_generation.load();
        if (!m_known || m_generation != generation || m_data != &data) {
            m_formats = FormatsOf(data);
            m_generation = generation;
            m_data = &data;
            m_known = true;
        }
        return m_formats;
    }

private:
    mutable std::vector<Format> m_formats;
    mutable unsigned m_generation = 0;
    mutable const QMimeData *m_data = nullptr;
    mutable bool m_known = false;
};

} // namespace

bool DesktopUsable()
{
    // The window layer starts the user interface on first use (on the
    // program's main thread only).
    if (!vn::user::EnsureGuiApplication()) return false;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app == nullptr || QThread::currentThread() != app->thread()) return false;
    if (!g_connected) {
        g_connected = true;
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [] { ++g_generation; });
    }
    return true;
}

bool DesktopPublish(IDataObject *pData)
{
    if (!DesktopUsable()) return false;
    QMimeData *mime = pData ? static_cast<QMimeData *>(new VnMimeData(pData)) : new QMimeData;
    QObject::connect(mime, &QObject::destroyed, [mime] {
        if (g_published == mime) g_published = nullptr;
    });
    // The clipboard owns it from here on.
    g_published = mime;
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    return true;
}

void DesktopRevoke()
{
    if (!DesktopUsable() || g_published == nullptr) return;
    if (auto *ours = dynamic_cast<VnMimeData *>(const_cast<QObject *>(g_published))) ours->Detach();
}

bool DesktopHoldsOurs()
{
    if (!DesktopUsable() || g_published == nullptr) return false;
    const QMimeData *now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return now == g_published;
}

IDataObject *DesktopDataObject()
{
    static DesktopData *s_desktop = [] {
        // Kept for the process's life: its first reference is never given back.
        DesktopData *p = NewObject<DesktopData>();
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }();
    s_desktop->AddRef();
    return s_desktop;
}

unsigned DesktopGeneration() { return g_generation.load(); }

namespace {

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// Waits for the manager's answer to a window of our own; the rest of the
// events go on to Qt, which hands the manager the clipboard's data meanwhile.
class ManagerAnswer : public QAbstractNativeEventFilter {
public:
    explicit ManagerAnswer(xcb_window_t window) : m_window(window) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY) return false;
        const auto *notify = static_cast<const xcb_selection_notify_event_t *>(message);
        if (notify->requestor != m_window) return false;
        m_answered = true;
        m_taken = notify->property != XCB_ATOM_NONE;
        return true;
    }
    bool m_answered = false;
    bool m_taken = false;

private:
    xcb_window_t m_window;
};

} // namespace

bool DesktopHandToManager()
{
    if (!DesktopHoldsOurs()) return false;
    auto *app = static_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr) return false;
    const xcb_atom_t manager = Atom(connection, "CLIPBOARD_MANAGER");
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, manager), nullptr);
    const bool managed = owner != nullptr && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    if (!managed) return false;
    // The manager answers to a window; an unmapped one of our own.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    ManagerAnswer answer(window);
    QCoreApplication::instance()->installNativeEventFilter(&answer);
    // No list of targets in the property: the manager keeps them all.
    const xcb_atom_t property = Atom(connection, "VN_SAVE_TARGETS");
    xcb_convert_selection(connection, window, manager, Atom(connection, "SAVE_TARGETS"), property, XCB_CURRENT_TIME);
    xcb_flush(connection);
    const QDeadlineTimer deadline(5000);
    while (!answer.m_answered && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    QCoreApplication::instance()->removeNativeEventFilter(&answer);
    xcb_destroy_window(connection, window);
    xcb_flush(connection);
    return answer.m_taken;
}

} // namespace oleimpl
