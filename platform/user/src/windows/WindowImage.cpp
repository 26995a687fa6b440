// Windows drawn into images: how tests and screenshots see them.
#include <user/Window.h>
#include <vngdi_backend.h>
#include <QCoreApplication>
#include <QPainter>

using namespace vn::user;

namespace {

// Paints what is pending in the window and its children, then lets Qt lay
// out and draw its own controls.
void Settle(HWND hwnd)
{
    FlushPaint(hwnd, true);
    if (OnGuiThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

BOOL VnSaveWindowImage(HWND hWnd, LPCWSTR lpszFileName)
{
    if (!IsWindow(hWnd) || !lpszFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Settle(hWnd);
    QImage image;
    if (OnGuiThread())
        if (QWidget *widget = WidgetOf(hWnd)) {
            // A hidden window is drawn as it would look shown.
            widget->ensurePolished();
            image = widget->grab().toImage();
        }
    if (image.isNull()) {
        if (auto window = Find(hWnd))
            image = CopyBacking(*window);
    }
    if (image.isNull() || !image.save(QString::fromWCharArray(lpszFileName))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

COLORREF VnGetWindowPixel(HWND hWnd, int x, int y)
{
    if (!IsWindow(hWnd))
        return CLR_INVALID;
    Settle(hWnd);
    auto window = Find(hWnd);
    if (!window)
        return CLR_INVALID;
    std::lock_guard<std::recursive_mutex> pixels(window->backing->Mutex());
    const QImage &backing = window->backing->Image();
    if (x < 0 || y < 0 || x >= backing.width() || y >= backing.height())
        return CLR_INVALID;
    const QRgb pixel = backing.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

namespace {

// Where the desktop's pixels cannot be grabbed, the screen DC reads what the
// program's own windows show: the deepest window under the point, as drawn.
bool ReadOwnWindows(int x, int y, COLORREF &colour)
{
    if (!OnGuiThread())
        return false;
    const POINT screen { x, y };
    HWND hwnd = WindowFromPoint(screen);
    if (!hwnd)
        return false;
    Settle(hwnd);
    QImage pixel;
    if (QWidget *widget = WidgetOf(hwnd)) {
        const QPoint at = widget->mapFromGlobal(QPoint(x, y));
        pixel = widget->grab(QRect(at, QSize(1, 1))).toImage();
    }
    if (pixel.isNull() || pixel.width() < 1) {
        POINT client = screen;
        ScreenToClient(hwnd, &client);
        auto window = Find(hwnd);
        if (!window)
            return false;
        std::lock_guard<std::recursive_mutex> pixels(window->backing->Mutex());
        const QImage &backing = window->backing->Image();
        if (!backing.rect().contains(client.x, client.y))
            return false;
        pixel = backing.copy(client.x, client.y, 1, 1);
    }
    if (pixel.isNull() || pixel.width() < 1)
        return false;
    const QRgb rgb = pixel.pixel(0, 0);
    colour = RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
    return true;
}

[[maybe_unused]] const bool g_ownWindowsReader = (VnGdi::SetScreenPixelReader(&ReadOwnWindows), true);

} // namespace
