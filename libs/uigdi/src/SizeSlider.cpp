/*
 * Draws a thin wedge along the bottom edge of a slider, rising three pixels from left to right.
 * The base class handles every message first, because its own painting would otherwise cover the
 * wedge; the wedge then goes on through a separate client device context, and only after WM_PAINT
 * while IsEmpty is false.
 */
#include <QuarnUiGdi/SizeSlider.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(CSizeSlider, QUISliderCtrl)

LRESULT CSizeSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = QUISliderCtrl::WindowProc(message, wParam, lParam);
    if (message == WM_PAINT && !IsEmpty()) {
        // The wedge: thin at the left, the slider's height at the right.
        CRect client;
        GetClientRect(&client);
        CClientDC dc(this);
        const POINT wedge[3] = { { client.left + 2, client.bottom - 1 },
                                 { client.right - 2, client.bottom - 1 },
                                 { client.right - 2, client.bottom - 4 } };
        CBrush brush(GetSysColor(COLOR_BTNSHADOW));
        CBrush* pOld = dc.SelectObject(&brush);
        dc.SelectStockObject(NULL_PEN);
        dc.Polygon(wedge, 3);
        dc.SelectObject(pOld);
    }
    return result;
}

} // namespace QuarnUiGdi
