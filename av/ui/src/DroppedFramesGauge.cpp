/*
 * Shows the number of frames dropped since capture began as plain digits on a coloured ground.
 * CDroppedFramesGauge samples the capture options and subtracts a baseline, m_startCount, from the
 * counter found there. The CStaticGaugePainter it creates draws the result in colours chosen by
 * the area the gauge reports for the value. The font height depends on the control's size and the
 * digit limit, so a change to either goes through UpdateFont.
 */
#include "AVUI/DroppedFramesGauge.h"

#include "export/capture/CaptureManager.h"
#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"

#include <afxdc.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace QuarnAV::UI {

namespace {

// SetColourTheme maps Theme0 to the first row and any other value to the second. The rows differ
// in their third colour alone.
const CStaticGaugePainter::COLOURTHEME kThemes[] = {
    { RGB(0, 255, 0), RGB(0, 0, 0), RGB(255, 0, 255), RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 0) },
    { RGB(0, 255, 0), RGB(0, 0, 0), RGB(255, 255, 0), RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 0) },
};

} // namespace

CStaticGaugePainter::CStaticGaugePainter(QuarnUiGdi::CGauge* gauge) : CGaugePainter(gauge)
{
    wcscpy(m_font.lfFaceName, L"Arial");
    m_font.lfWeight = FW_NORMAL;
    SetColourTheme(Theme1);
    // UpdateFont returns at once until this is set, so nothing is measured before the face name
    // and weight are in place.
    m_fontReady = true;
}

void CStaticGaugePainter::SetColourTheme(ColourTheme theme)
{
    SetColourTheme(kThemes[theme == Theme0 ? 0 : 1]);
}

void CStaticGaugePainter::SetColourTheme(const COLOURTHEME& theme)
{
    m_colours = theme;
}

void CStaticGaugePainter::SetGaugeFont(const LOGFONTW& font)
{
    m_font = font;
    UpdateFont();
}

void CStaticGaugePainter::SetMaxDigits(int digits)
{
    m_maxDigits = digits;
    UpdateFont();
}

void CStaticGaugePainter::OnSize(int cx, int cy)
{
    CGaugePainter::OnSize(cx, cy);
    m_width = cx;
    m_height = cy;
    UpdateFont();
}

// The font is measured at a large height and scaled so that the widest text
// of the maximum digits fills the control as far as its narrower side allows.
void CStaticGaugePainter::UpdateFont()
{
    if (!m_fontReady)
        return;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    screen.SetMapMode(MM_TEXT);
    LOGFONTW large = m_font;
    large.lfHeight = 600;
    large.lfWidth = 0;
    CFont font;
    font.CreateFontIndirect(&large);
    CFont* old = screen.SelectObject(&font);
    const CSize extent = screen.GetTextExtent(CString(L'0', std::max(m_maxDigits, 1)));
    screen.SelectObject(old);
    m_font.lfHeight = 10;
    // A control without a size keeps the height of 10. Otherwise the larger ratio decides: text of
    // 1000 by 600 in a control of 100 by 40 gives ratios 10 and 15, so the height is 600 / 15 =
    // 40. With a width of 50 the ratios are 20 and 15, and the height is 30.
    if (m_width != 0 && m_height != 0) {
        const double sx = double(extent.cx) / m_width;
        const double sy = double(extent.cy) / m_height;
        if (std::fabs(sx) > 0.000001 && std::fabs(sy) > 0.000001)
            m_font.lfHeight = static_cast<LONG>(std::floor(extent.cy / std::max(sx, sy) + 0.5));
    }
}

void CStaticGaugePainter::OnPaint(CDC* dc, CRect rect)
{
    const int area = m_gauge != nullptr ? m_gauge->GetArea(m_value) : 0;
    const int saved = dc->SaveDC();
    CFont font;
    font.CreateFontIndirect(&m_font);
    CFont* old = dc->SelectObject(&font);
    COLORREF text = m_colours.text0, back = m_colours.back0;
    if (area == 1) {
        text = m_colours.text1;
        back = m_colours.back1;
    } else if (area == 2) {
        text = m_colours.text2;
        back = m_colours.back2;
    }
    dc->SetTextColor(text);
    dc->SetBkColor(back);
    CString digits;
    digits.Format(L"%i", m_value);
    CRect client = rect;
    if (m_gauge != nullptr && m_gauge->GetSafeHwnd() != nullptr)
        m_gauge->GetClientRect(client);
    const int width = dc->GetTextExtent(digits).cx;
    int x = client.left;
    if (m_align == Right)
        x = client.right - width;
    else if (m_align == Centre)
        x = (client.left + client.right - width) / 2;
    // ETO_OPAQUE fills rect with the background colour as the text is drawn, so the old digits
    // need no separate erase.
    dc->ExtTextOut(x, client.top, ETO_OPAQUE, rect, digits, nullptr);
    dc->SelectObject(old);
    dc->RestoreDC(saved);
}

using QuarnUiGdi::CGauge;
IMPLEMENT_DYNAMIC(CDroppedFramesGauge, CGauge)

CDroppedFramesGauge::CDroppedFramesGauge(CCaptureManager* manager) : m_manager(manager)
{
    AddRange(0, 0, 0);
    AddRange(1, 2147483647, 2);
    SetRefreshRate(250);
}

CDroppedFramesGauge::~CDroppedFramesGauge()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

CGraphOptions* CDroppedFramesGauge::GetCaptureOptions() const
{
    return m_manager ? m_manager->GetCaptureOptions() : nullptr;
}

void CDroppedFramesGauge::OnStartCapture()
{
    if (CGraphOptions* options = GetCaptureOptions())
        options->Get(GO_FramesDropped, m_startCount);
}

// False means there are no options to read. While no capture is running the result is true with a
// value of 0.
bool CDroppedFramesGauge::SampleValue(int& value)
{
    if (!m_manager && GetCaptureOptions() == nullptr)
        return false;
    value = 0;
    CGraphOptions* options = GetCaptureOptions();
    if (options == nullptr)
        return false;
    bool capturing = false;
    if (options->Get(GO_Recording, capturing) < 0 || !capturing)
        return true;
    long count = 0;
    if (options->Get(GO_FramesDropped, count) >= 0) {
        value = static_cast<int>(count - m_startCount);
        // With a baseline of 120, a count of 125 shows 5. A counter that has restarted and stands
        // at 3 would give -117, so 3 becomes the new baseline and the gauge shows 0.
        if (value < 0) {
            m_startCount = count;
            value = 0;
        }
    }
    return true;
}

QuarnUiGdi::CGaugePainter* CDroppedFramesGauge::CreatePainter(UINT)
{
    return new CStaticGaugePainter(this);
}

} // namespace QuarnAV::UI
