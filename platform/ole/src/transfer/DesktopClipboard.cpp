// The desktop's clipboard behind the process's own, through QClipboard.
#include "DesktopClipboard.h"
#include "MimeBridge.h"
#include <user/Window.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QThread>
#include <atomic>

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

} // namespace oleimpl
