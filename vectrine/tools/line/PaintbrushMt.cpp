/*
 * Makes a drag into a brush line whose width can follow the pressure of a pen. FitStroke derives
 * the path from the recorded points and the pressure curve from the pen samples; ApplyDefaults
 * gives the object a stroke style with the document's brush, which ApplyPressure needs before it
 * can set the curve. DrawLastSegment paints a rough preview straight onto the window, and
 * ToggleFeedback shows the brush's size as circles at the pointer. The smoothness is a preference
 * of its own, read through GetSmoothness by both the fit and the slider.
 */
#include "tools/line/PaintbrushMt.h"

#include "Vectrine/LineToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "model/settings/Preferences.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/tables/brushes/ObjectStrokeBrushUIVisitor.h"
#include "studio/BrushPreviewWnd.h"
#include "model/tables/brushes/StrokeBrushManager_Doc.h"
#include "tools/line/CurveFitting.h"
#include "tools/line/PressureFit.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <Q2DGeometry.h>
#include <QUI/SpinEditSlider.h>
#include <QuarnGDI/lines/LineStyleStroke.h>

#include <cmath>

IMPLEMENT_DYNCREATE(CPaintbrushMt, CFreehandMt)

BEGIN_MESSAGE_MAP(CPaintbrushMt, CFreehandMt)
    ON_UPDATE_COMMAND_UI(IDC_PAINTBRUSH_SMOOTHNESS, &CPaintbrushMt::OnUpdateBrushSmoothness)
    ON_CONTROL(QUI_SES_SLIDER, IDC_PAINTBRUSH_SMOOTHNESS, &CPaintbrushMt::OnBrushSmoothnessSlider)
    ON_CONTROL(QUI_SES_SPIN, IDC_PAINTBRUSH_SMOOTHNESS, &CPaintbrushMt::OnBrushSmoothnessSlider)
    ON_CONTROL(QUI_SES_EDIT, IDC_PAINTBRUSH_SMOOTHNESS, &CPaintbrushMt::OnBrushSmoothnessSlider)
END_MESSAGE_MAP()

namespace {

constexpr UINT kBrushPreview = 1872, kBrushList = 1928, kBrushWidth = 1879, kBrushOpacity = 1877;

} // namespace

int CPaintbrushMt::GetSmoothness() const
{
    return CPreferences::Tools().GetPaintbrushSmoothness();
}

void CPaintbrushMt::OnSmoothnessChanged(double value)
{
    // Halves go up: 42.5 becomes 43 and 42.4 becomes 42. Slider movements that round to the stored
    // value end here and cost no new fit.
    const int rounded = static_cast<int>(std::floor(value + 0.5));
    if (rounded == CPreferences::Tools().GetPaintbrushSmoothness())
        return;
    // The preference must be stored before the refit, because FitStroke reads it back through
    // GetSmoothness.
    CPreferences::Tools().SetPaintbrushSmoothness(rounded);
    // The path is fitted again; its pressure stays.
    RefitLastStroke();
    // UpdateWindow paints the invalid area at once, so the line follows the slider instead of
    // waiting for the message queue to empty.
    if (m_pView != nullptr)
        m_pView->UpdateWindow();
}

void CPaintbrushMt::OnUpdateBrushSmoothness(CCmdUI* pCmdUI)
{
    CObjectStrokeBrushUIVisitor brushes;
    if (CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr)
        brushes.VisitSelection(pSelection);
    pCmdUI->Enable(!brushes.IsMixed());
    auto* pSlider = dynamic_cast<QUISpinEditSlider*>(pCmdUI->m_pOther);
    // Update handlers run repeatedly while the program is idle, so setting the value while the
    // user is typing would overwrite the unfinished entry. The cast gives null when the update is
    // for some other kind of control.
    if (pSlider == nullptr || pSlider->HasEditFocus())
        return;
    pSlider->SetRange(0, 100);
    pSlider->SetValue(GetSmoothness());
}

void CPaintbrushMt::OnBrushSmoothnessSlider()
{
    if (const QUISpinEditSlider* pSlider = FindSlider(IDC_PAINTBRUSH_SMOOTHNESS))
        OnSmoothnessChanged(pSlider->GetValue());
}

void CPaintbrushMt::ToggleFeedback(CVectrineView* pView)
{
    const auto* pStyle = m_pDoc != nullptr
                             ? dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&m_pDoc->GetObjectDefaults().GetBrushLineStyle())
                             : nullptr;
    // Without a view or a stroke style nothing is toggled, not even the base class's feedback.
    if (pView == nullptr || pStyle == nullptr)
        return;
    // The radii are computed only when the circles are about to appear. Erasing uses the stored
    // ones, so it hits the same pixels even if the width or the zoom has changed since.
    if (!m_bFeedbackShowing) {
        // Half the brush width in window pixels, from the inverse of the window-to-layout matrix.
        // A width of 200 at a factor of 0.1 gives 10; pressure limits of 0.5 and 1 then give radii
        // of 5 and 10.
        const double h = pStyle->GetEffectiveWidth() * 0.5 * pView->m_ltWindowToLayout.GetInverse().GetM11();
        const QuarnGDI::CStroke_Pressure& pressure = pStyle->GetStroke().GetPressure();
        m_nInner = static_cast<int>(std::floor(h * pressure.GetLower() + 0.5));
        m_nOuter = static_cast<int>(std::floor(h * pressure.GetUpper() + 0.5));
    }
    if (pView->GetSafeHwnd() != nullptr) {
        CClientDC dc(pView);
        if (dc.GetSafeHdc() != nullptr) {
            const int oldRop = dc.SetROP2(R2_NOTXORPEN);
            CGdiObject* pOldPen = dc.SelectStockObject(BLACK_PEN);
            CGdiObject* pOldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
            const CPoint& at = m_ptLastPointer;
            dc.Ellipse(at.x - m_nInner, at.y - m_nInner, at.x + m_nInner, at.y + m_nInner);
            // Two equal circles would cancel each other in this inverting mode, so the outer one
            // is drawn only when its radius differs.
            if (m_nOuter != m_nInner && m_nOuter >= 1)
                dc.Ellipse(at.x - m_nOuter, at.y - m_nOuter, at.x + m_nOuter, at.y + m_nOuter);
            dc.SelectObject(pOldBrush);
            dc.SelectObject(pOldPen);
            dc.SetROP2(oldRop);
        }
    }
    CFreehandMt::ToggleFeedback(pView);
}

void CPaintbrushMt::Activate(CVectrineView* pView)
{
    CFreehandMt::Activate(pView);
    if (pView != nullptr && pView->GetColourTarget() != 2)
        pView->SetColourTarget(2);
}

void CPaintbrushMt::FillContextToolbarIds()
{
    // The list is built from scratch without calling the base class, so the general line controls
    // are not on it.
    ResetContextToolbarIds();
    for (UINT id : { kBrushPreview, kBrushList, kBrushWidth, kBrushOpacity, UINT(IDC_PAINTBRUSH_SMOOTHNESS) }) {
        AddContextToolbarId(id);
        AddContextToolbarId(0);
    }
    AddContextToolbarId(ID_TOOL_SELECT_ON_CREATE);
}

void CPaintbrushMt::OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint)
{
    CFreehandMt::OnDocumentUpdate(pView, pSender, hint, pHint);
    // The preview is left alone during a drag and while the tool is inactive. A hint of 0 matches
    // none of the flags and also stops here.
    if (!m_bActive || m_bDragging || (hint & (DocHint::EndChange | DocHint::EndEdit | DocHint::ObjectDefaults)) == 0)
        return;
    CBrushPreviewWnd::RefreshFromSelection(pView != nullptr ? pView->GetSelection() : nullptr);
}

bool CPaintbrushMt::FitStroke(Q2DCurve& curve, QuarnGDI::CPressureProfile* pPressure, bool closed)
{
    // Cleaning works on a copy, so the recorded points stay complete for another fit with a
    // different smoothness. The cleaning distance is two window pixels in layout units.
    Q2DArrayPoint points(m_points);
    Q2DGeometry::Clean(points, m_pView != nullptr ? m_pView->WindowToLayoutLength(2) : 2);
    CurveFitting::FitCurveToPoints(curve, points, closed, false, GetSmoothness(), GetMaxSegmentLength());
    const bool fitted = !curve.IsEmpty();
    // A caller that passes null gets the path only, which is how the pressure can be left
    // untouched.
    if (pPressure == nullptr)
        return fitted;
    // Emptied before the checks, so the early returns below leave no pressure from a previous
    // stroke. A pressure curve needs pen pressure switched on and at least two samples, and at
    // least two points must also remain after profiling and after smoothing.
    pPressure->RemoveAll();
    if (!m_bPenPressure || m_samples.size() <= 1)
        return fitted;
    const std::vector<Q2DDblPoint> profile = PressureFit::Profile(m_samples);
    if (profile.size() < 2)
        return fitted;
    const CPenTablet& tablet = CPenTablet::Instance();
    const std::vector<Q2DDblPoint> smoothed = PressureFit::Smooth(profile, tablet.GetExtentX(), tablet.GetExtentY());
    if (smoothed.size() >= 2)
        PressureFit::FitPressureCurve(smoothed, tablet.GetPressureMin(), tablet.GetPressureMax(), *pPressure);
    return true;
}

void CPaintbrushMt::ApplyPressure(CPolyCurveDo* pObject, const QuarnGDI::CPressureProfile& pressure)
{
    auto* pStyle = pObject != nullptr ? dynamic_cast<QuarnGDI::CLineStyleStroke*>(pObject->GetLineStyle()) : nullptr;
    if (pStyle != nullptr)
        pStyle->GetStroke().GetPressure().SetPressure(&pressure);
}

void CPaintbrushMt::ApplyDefaults(CBaseDo* pObject, bool closed)
{
    CFreehandMt::ApplyDefaults(pObject, closed);
    if (m_pDoc == nullptr || pObject == nullptr)
        return;
    const auto* pDefault =
        dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&m_pDoc->GetObjectDefaults().GetBrushLineStyle());
    if (pDefault == nullptr)
        return;
    // A stroke style that the general defaults already gave is kept and only receives the brush;
    // any other style is replaced by the default brush style as a whole. The style is then fetched
    // again, since the replacement may have changed the object behind it.
    if (dynamic_cast<QuarnGDI::CLineStyleStroke*>(pObject->GetLineStyle()) == nullptr)
        pObject->SetLineStyle(*pDefault, QuarnGDI::CLineStyle::MaskAll);
    auto* pStyle = dynamic_cast<QuarnGDI::CLineStyleStroke*>(pObject->GetLineStyle());
    QuarnGDI::CStroke_Brush* pBrush = pDefault->GetStroke().GetBrush();
    if (pStyle == nullptr || pBrush == nullptr)
        return;
    // The document keeps one brush per identity: its own when it has it.
    StrokeBrushManager_Doc& brushes = m_pDoc->GetStrokeBrushes();
    QuarnGDI::CStroke_Brush* pKept = brushes.GetBrush(pBrush->GetID());
    if (pKept == nullptr) {
        // The line gets the pointer that Share returns, not the copy, whose local reference ends
        // with this block.
        Kernel::CPtr<QuarnGDI::CStroke_Brush> copy(new QuarnGDI::CStroke_Brush(*pBrush));
        pKept = brushes.Share(copy.Get());
    }
    pStyle->GetStroke().SetBrush(pKept);
}

void CPaintbrushMt::DrawLastSegment()
{
    if (m_pView == nullptr || m_pView->GetSafeHwnd() == nullptr || m_nSpread < 0 || m_points.GetSize() < 2)
        return;
    const CPenTablet& tablet = CPenTablet::Instance();
    const bool withSamples = tablet.IsActive() && m_bPenPressure;
    // Widths come from the last two samples, so one sample is not enough. Without pen pressure the
    // samples are ignored and both ends get half the full width.
    if (withSamples && m_samples.size() < 2)
        return;
    const double width = m_pDoc != nullptr ? m_pDoc->GetObjectDefaults().GetBrushLineStyle().GetWidth() : 0;
    // At least 1, because the pressure is divided by it.
    const double maximum = std::max(1, tablet.GetPressureMax());
    auto halfWidth = [&](size_t sample) {
        if (!withSamples)
            return width / 2;
        // With a width of 200 and a maximum of 1000, a pressure of 500 gives 500 * 200 / 2000 =
        // 50, half of the full half-width of 100.
        return double(static_cast<unsigned>(m_samples[sample].pressure)) * width / (2 * maximum);
    };
    const CPoint p = m_points[m_points.GetSize() - 2], c = m_points[m_points.GetSize() - 1];
    const double wp = halfWidth(m_samples.size() >= 2 ? m_samples.size() - 2 : 0);
    const double wc = halfWidth(m_samples.empty() ? 0 : m_samples.size() - 1);
    const double dx = double(c.x - p.x), dy = double(c.y - p.y), len = std::hypot(dx, dy);
    // Two equal points have no direction, and the division by the length below would fail.
    if (!(len > 0))
        return;
    // The unit vector across the segment. From (0, 0) to (30, 40) the length is 50 and the vector
    // (-0.8, 0.6), so a half-width of 10 puts one corner at (22, 46) and the other at (38, 34).
    const double nx = -dy / len, ny = dx / len;
    auto at = [&](const CPoint& base, double w, double side) {
        return ToWindow(CPoint(static_cast<LONG>(std::lround(base.x + side * w * nx)),
                               static_cast<LONG>(std::lround(base.y + side * w * ny))),
                        m_nSpread);
    };
    CClientDC dc(m_pView);
    // A 50 % checker, masked onto the drawing.
    const WORD rows[8] = { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 };
    CBitmap pattern;
    pattern.CreateBitmap(8, 8, 1, 1, rows);
    CBrush brush(&pattern);
    CBrush* pOldBrush = dc.SelectObject(&brush);
    CGdiObject* pOldPen = dc.SelectStockObject(NULL_PEN);
    const int oldRop = dc.SetROP2(R2_MASKPEN);
    // A monochrome pattern brush takes its colours from the device context's text and background
    // colours, so this sets one of the two tones.
    dc.SetBkColor(RGB(0x50, 0x50, 0x50));
    const CPoint centre = ToWindow(c, m_nSpread);
    // The radius is measured by converting a point wc to the right of the centre, which brings in
    // the zoom.
    const int r = static_cast<int>(std::lround(std::abs(ToWindow(c + CSize(static_cast<LONG>(wc), 0), m_nSpread).x -
                                                        centre.x)));
    dc.Ellipse(centre.x - r, centre.y - r, centre.x + r + 1, centre.y + r + 1);
    // The corners go round the outline: both sides of the new point, then the previous point's in
    // reverse. Listing the last two the other way would make the edges cross.
    const POINT quad[4] = { at(c, wc, 1), at(c, wc, -1), at(p, wp, -1), at(p, wp, 1) };
    dc.Polygon(quad, 4);
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
    // Drawn after the raster mode is restored, so the centre line is not masked like the checker
    // beneath it.
    CPen line(PS_SOLID, 1, RGB(0x14, 0x14, 0x14));
    CPen* pOld = dc.SelectObject(&line);
    dc.MoveTo(ToWindow(p, m_nSpread));
    dc.LineTo(centre);
    dc.SelectObject(pOld);
}
