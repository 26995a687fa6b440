// Pen samples from the desktop's tablet events. The filter only watches:
// the events go on, so that the pen still moves the pointer and clicks.
#include <vntablet.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>

namespace {

// Sits on the application object, so one filter sees the tablet events of all its widgets. The
// sample lives on the stack, so a sink must copy what it wants to keep.
class TabletFilter final : public QObject {
public:
    VNTABLETSINK sink { nullptr };
    void *context { nullptr };

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::TabletEnterProximity:
        case QEvent::TabletLeaveProximity:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            break;
        default:
            return false;
        }
        // A null sink switches the feed off while the filter stays installed.
        if (sink == nullptr)
            return false;
        const auto *tablet = static_cast<const QTabletEvent *>(event);
        VNTABLETSAMPLE sample {};
        const QPointF at = tablet->globalPosition();
        sample.x = static_cast<int>(std::lround(at.x()));
        sample.y = static_cast<int>(std::lround(at.y()));
        // Clamped before scaling, so a reading outside 0 to 1 cannot leave the range; 0.5 gives
        // half of VN_TABLET_PRESSURE_MAX, rounded.
        sample.pressure = static_cast<int>(std::lround(std::clamp(tablet->pressure(), 0.0, 1.0) * VN_TABLET_PRESSURE_MAX));
        // A move counts as down only with a button held, so hovering reports the pen as up.
        sample.down = event->type() == QEvent::TabletPress || (event->type() == QEvent::TabletMove && tablet->buttons() != 0);
        sample.proximity = event->type() != QEvent::TabletLeaveProximity;
        sample.cursor = tablet->pointerType() == QPointingDevice::PointerType::Eraser ? 1
                        : tablet->pointerType() == QPointingDevice::PointerType::Pen ? 0 : 2;
        sample.buttons = static_cast<int>(tablet->buttons());
        sink(&sample, context);
        return false;
    }
};

// Turns null when the application object deletes its child, so a later application object gets a
// new filter.
QPointer<TabletFilter> g_filter;

} // namespace

// Without an application object the sink is not remembered; call again once one exists.
extern "C" void VnSetTabletSink(VNTABLETSINK sink, void *context)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    if (g_filter == nullptr) {
        g_filter = new TabletFilter;
        g_filter->setParent(app);
        app->installEventFilter(g_filter);
    }
    g_filter->sink = sink;
    g_filter->context = context;
}
