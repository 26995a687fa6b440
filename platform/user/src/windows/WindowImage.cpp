// Windows drawn into images: how tests and screenshots see them.
#include <user/Window.h>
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
        auto window = Find(hWnd);
        Guard guard(Lock());
        image = window->backing.copy();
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
    Guard guard(Lock());
    Window *window = FindLocked(hWnd);
    if (!window || x < 0 || y < 0 || x >= window->backing.width() || y >= window->backing.height())
        return CLR_INVALID;
    const QRgb pixel = window->backing.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}
