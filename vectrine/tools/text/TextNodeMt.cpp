#include "tools/text/TextNodeMt.h"

#include "Vectrine/ShapeToolsRes.h"
#include "core/Preferences.h"
#include "core/VectrineDoc.h"
#include "core/undo/DocEditScope.h"
#include "core/units/Measure.h"
#include "objects/text/ArtTextDo.h"
#include "objects/text/CmdScaleLeading.h"
#include "objects/text/TextAtt.h"
#include "objects/text/TextFrameSettings.h"
#include "tools/ToolText.h"
#include "view/Selection.h"
#include "view/VectrineView.h"

#include <Q2DDblSize.h>
#include <QuarnGDI/ScreenRC.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNCREATE(CTextNodeMt, CBaseMt)

namespace {

// The smallest leading scale a drag gives: the lines never fold onto one.
constexpr double kLeastLeadingScale = 0.05;

// %u of a ratio, as the unit keeps its values (32-bit or double).
void FormatRatio(CString& text, UINT formatId, double value)
{
    if (GetUnitRecord(kUnitFraction).m_bInteger)
        FormatUnits(text, LoadToolText(formatId), kUnitFraction, static_cast<int32_t>(std::lround(value)));
    else
        FormatUnits(text, LoadToolText(formatId), kUnitFraction, value);
}

} // namespace

CTextNodeMt::CTextNodeMt() = default;

CTextNodeMt::~CTextNodeMt() = default;

CArtTextDo* CTextNodeMt::GetText() const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    return pSelection != nullptr && pSelection->GetCount() == 1 ? dynamic_cast<CArtTextDo*>(pSelection->GetItem(0)) : nullptr;
}

bool CTextNodeMt::CanEdit(CSelection& selection)
{
    return selection.GetCount() == 1 && selection.GetItem(0)->IsKindOf(RUNTIME_CLASS(CArtTextDo));
}

Q2DLtGeneral CTextNodeMt::TextToLayout(const CArtTextDo& text) const
{
    Q2DLtGeneral transform = text.GetTransform();
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    transform += GetSpreadToLayout(pSelection != nullptr ? pSelection->GetSpreadIndex() : 0);
    return transform;
}

void CTextNodeMt::GetHandles(const CArtTextDo& text, CPoint points[3]) const
{
    CRect box = text.GetLocalBox(false);
    box.NormalizeRect();
    int a = 6;
    if (m_pView != nullptr) {
        Q2DDblSize across(m_pView->WindowToLayoutLength(6), 0.0);
        TextToLayout(text).GetInverse().ApplyTo(across);
        a = static_cast<int>(std::lround(std::hypot(across.cx, across.cy)));
    }
    points[HandleLeading] = CPoint(box.left - a, box.bottom);
    points[HandleLetterSpacing] = CPoint(box.right, box.bottom + a);
    points[HandleMeasure] = CPoint(box.right, box.top - a);
}

CPoint CTextNodeMt::GetHandleLayoutPoint(int n) const
{
    CArtTextDo* pText = GetText();
    if (pText == nullptr || n < 0 || n > 2)
        return CPoint(0, 0);
    CPoint points[3];
    GetHandles(*pText, points);
    TextToLayout(*pText).ApplyTo(points[n]);
    return points[n];
}

CSize CTextNodeMt::GetDragOffset() const
{
    CArtTextDo* pText = GetText();
    CSize offset = m_ptDragCurrent - m_ptDragStart;
    if (pText != nullptr)
        TextToLayout(*pText).GetInverse().ApplyTo(offset);
    return offset;
}

void CTextNodeMt::GetGlyphs(int& count, int& size, double& spacing) const
{
    count = 0;
    size = 0;
    spacing = 0.0;
    CArtTextDo* pText = GetText();
    CTextAtt* pFrame = pText != nullptr ? pText->GetTextAtt() : nullptr;
    if (pFrame == nullptr || pFrame->GetStory() == nullptr)
        return;
    count = pFrame->GetStory()->GetClientGlyphCount();
    const Story::CSelection start(pFrame->GetStory());
    size = start.GetCurrentGlyphAtts().GetInt(Story::GlyphIntSize);
    spacing = start.GetCurrentGlyphAtts().GetFloat(Story::GlyphFloatLetterSpace);
}

// --- the gesture -----------------------------------------------------------------------

void CTextNodeMt::HitTest(UINT flags, const CPoint& layout)
{
    m_nKind = -1;
    if (GetText() != nullptr)
        for (int n = 0; n < 3 && m_nKind < 0; ++n)
            if (IsClose(GetHandleLayoutPoint(n), layout, 6))
                m_nKind = n;
    if (m_nKind < 0) {
        CNodeMt::HitTest(flags, layout);
        return;
    }
    m_nHitCode = HitHandle;
    m_pView->UpdateMouseFeedback(3);
}

void CTextNodeMt::OnPress(UINT flags, const CPoint& layout)
{
    if (m_nHitCode != HitHandle || m_nKind < 0) {
        CNodeMt::OnPress(flags, layout);
        return;
    }
    BeginDrag(HitLeading + m_nKind, flags, layout);
}

void CTextNodeMt::OnDragStart()
{
    CArtTextDo* pText = GetText();
    if (pText == nullptr || m_nHitCode < HitLeading || m_nHitCode > HitMeasure) {
        CNodeMt::OnDragStart();
        return;
    }
    m_box = pText->GetLocalBox(false);
    m_box.NormalizeRect();
    m_dragRect = m_box;
    m_dScale = 1.0;
    int count = 0, size = 0;
    GetGlyphs(count, size, m_dStartSpacing);
    m_dSpacing = m_dStartSpacing;
    CTextAtt* pFrame = pText->GetTextAtt();
    m_bWrapping = pFrame != nullptr && pFrame->GetSettings().wrapping == CTextFrameSettings::WrapMeasure;
    m_nStartMeasure = m_nMeasure = m_bWrapping ? pFrame->GetMeasure() : m_box.Width();
}

void CTextNodeMt::OnDragUpdate(UINT flags)
{
    CArtTextDo* pText = GetText();
    if (pText == nullptr || m_nHitCode < HitLeading || m_nHitCode > HitMeasure) {
        CNodeMt::OnDragUpdate(flags);
        return;
    }
    const CSize offset = GetDragOffset();
    m_dragRect = m_box;
    switch (m_nHitCode) {
    case HitLeading: {
        // The lines spread over the dragged height.
        m_dragRect.bottom = std::max(m_box.bottom + offset.cy, m_box.top + 1);
        const int height = std::max(m_box.Height(), 1);
        m_dScale = std::max(static_cast<double>(m_dragRect.Height()) / height, kLeastLeadingScale);
        return;
    }
    case HitLetterSpacing: {
        // The extra width shared by the gaps between the glyphs, as a
        // fraction of the font height.
        int count = 0, size = 0;
        double spacing = 0.0;
        GetGlyphs(count, size, spacing);
        const int gaps = std::max(count - 1, 1);
        m_dSpacing = size > 0 ? m_dStartSpacing + static_cast<double>(offset.cx) / gaps / size : m_dStartSpacing;
        m_dragRect.right = std::max(m_box.right + offset.cx, m_box.left + 1);
        return;
    }
    default: {
        // Never wider than the text's natural width; narrower, it wraps.
        Kernel::CPtr<CArtTextDo> natural(static_cast<CArtTextDo*>(pText->Clone()));
        if (CTextAtt* pCopy = natural->GetTextAtt())
            pCopy->SetWrapping(CTextFrameSettings::WrapArtistic);
        natural->InvalidateAll();
        const int naturalWidth = std::max(natural->GetLocalBox(false).Width(), 1);
        m_nMeasure = std::clamp(m_nStartMeasure + offset.cx, 1, naturalWidth);
        m_bWrapping = m_nMeasure < naturalWidth;
        m_dragRect.right = m_dragRect.left + m_nMeasure;
        return;
    }
    }
}

void CTextNodeMt::ApplyMeasure(int measure, bool wrapping)
{
    CArtTextDo* pText = GetText();
    CTextAtt* pFrame = pText != nullptr ? pText->GetTextAtt() : nullptr;
    if (pFrame == nullptr || m_pDoc == nullptr)
        return;
    const CString description = LoadToolText(IDS_TEXTNODE_MEASURE_STEP);
    CDocEditScope scope(*m_pDoc, &description);
    // Wrapping first: the measure is then the wrapping column's width.
    pFrame->SetWrapping(wrapping ? CTextFrameSettings::WrapMeasure : CTextFrameSettings::WrapArtistic);
    pFrame->SetMeasure(measure);
    pText->InvalidateAll();
    m_pView->GetSelection()->SetDirty();
}

void CTextNodeMt::OnDragEnd(UINT flags)
{
    CArtTextDo* pText = GetText();
    if (pText == nullptr || m_nHitCode < HitLeading || m_nHitCode > HitMeasure) {
        CNodeMt::OnDragEnd(flags);
        return;
    }
    if (m_ptDragCurrent == m_ptDragStart || m_pDoc == nullptr)
        return;
    switch (m_nHitCode) {
    case HitLeading: {
        Kernel::CPtr<QCCmd> command(new CCmdScaleLeading(m_dScale));
        const CString description = command->GetDescription(25);
        CDocEditScope scope(*m_pDoc, &description);
        pText->ApplyCommand(command.Get());
        break;
    }
    case HitLetterSpacing: {
        const CString description = LoadToolText(IDS_TEXTNODE_SPACING_STEP);
        CDocEditScope scope(*m_pDoc, &description);
        Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
        delta->SetFloat(Story::GlyphFloatLetterSpace, m_dSpacing);
        pText->ApplyGlyphDelta(delta.Get());
        break;
    }
    default:
        ApplyMeasure(m_nMeasure, m_bWrapping);
        return;
    }
    m_pView->GetSelection()->SetDirty();
}

void CTextNodeMt::OnDoubleClick(const CPoint& layout)
{
    CArtTextDo* pText = GetText();
    if (pText == nullptr || m_pDoc == nullptr || m_nHitCode != HitHandle || m_nKind < 0) {
        CNodeMt::OnDoubleClick(layout);
        return;
    }
    switch (m_nKind) {
    case HandleLeading: {
        const CString description = LoadToolText(IDS_TEXTNODE_LEADING);
        CDocEditScope scope(*m_pDoc, &description);
        Kernel::CPtr<Story::CParaAttsDelta> delta(new Story::CParaAttsDelta);
        delta->SetInt(Story::ParaIntLeadingType, 0);
        delta->SetFloat(Story::ParaFloatLeading, 1.0);
        pText->ApplyParaDelta(delta.Get());
        break;
    }
    case HandleLetterSpacing: {
        const CString description = LoadToolText(IDS_TEXTNODE_SPACING_STEP);
        CDocEditScope scope(*m_pDoc, &description);
        Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
        delta->SetFloat(Story::GlyphFloatLetterSpace, 0.0);
        pText->ApplyGlyphDelta(delta.Get());
        break;
    }
    default:
        ApplyMeasure(pText->GetTextAtt() != nullptr ? pText->GetTextAtt()->GetMeasure() : 0, false);
        return;
    }
    m_pView->GetSelection()->SetDirty();
}

// --- feedback --------------------------------------------------------------------------

void CTextNodeMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing)
{
    CArtTextDo* pText = GetText();
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    if (m_bDragging && (m_nHitCode < HitLeading || m_nHitCode > HitMeasure)) {
        CNodeMt::DrawFeedback(pView, pScreen, erasing);
        return;
    }
    if (pText == nullptr || hdc == nullptr || pSelection == nullptr || !IsSpreadVisible(pSelection->GetSpreadIndex()))
        return;
    CDC& dc = *CDC::FromHandle(hdc);
    Q2DLtGeneral toWindow = TextToLayout(*pText);
    toWindow += pView->m_ltLayoutToWindow;
    CPen pen(PS_DOT, 1, m_handleColour);
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    if (m_bDragging) {
        // The box the drag gives.
        POINT corners[5] = { { m_dragRect.left, m_dragRect.top }, { m_dragRect.right, m_dragRect.top },
                             { m_dragRect.right, m_dragRect.bottom }, { m_dragRect.left, m_dragRect.bottom },
                             { m_dragRect.left, m_dragRect.top } };
        toWindow.ApplyTo(corners, 5);
        dc.Polyline(corners, 5);
    } else {
        CPoint points[3];
        GetHandles(*pText, points);
        toWindow.ApplyTo(points, 3);
        CGdiObject* pBlack = dc.SelectStockObject(BLACK_PEN);
        for (const CPoint& at : points)
            dc.Rectangle(at.x - 3, at.y - 3, at.x + 3, at.y + 3);
        dc.SelectObject(pBlack);
    }
    dc.SetROP2(oldRop);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

bool CTextNodeMt::GetCursor(HCURSOR& cursor)
{
    if (m_nHitCode != HitHandle && (m_nHitCode < HitLeading || m_nHitCode > HitMeasure))
        return CNodeMt::GetCursor(cursor);
    const CPreferences* pPreferences = CPreferences::Instance();
    cursor = nullptr;
    if (pPreferences != nullptr && pPreferences->IsHelpfulCursors() && AfxGetApp() != nullptr)
        cursor = AfxGetApp()->LoadCursor(m_nKind == HandleLetterSpacing ? 529 : m_nKind == HandleMeasure ? 528 : 530);
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_CROSS);
    return true;
}

bool CTextNodeMt::GetStatusText(CString& text, CSelectionBox& box)
{
    if (m_nHitCode != HitHandle && (m_nHitCode < HitLeading || m_nHitCode > HitMeasure))
        return CNodeMt::GetStatusText(text, box);
    switch (m_nKind) {
    case HandleLeading:
        FormatRatio(text, IDS_TEXTNODE_LEADING, m_dScale);
        return true;
    case HandleLetterSpacing:
        FormatRatio(text, IDS_TEXTNODE_LETTER_SPACING, m_dSpacing);
        return true;
    default: {
        const CString wrapping = LoadToolText(m_bWrapping ? IDS_TEXTNODE_ON : IDS_TEXTNODE_OFF);
        FormatUnits(text, LoadToolText(IDS_TEXTNODE_MEASURE), static_cast<double>(m_nMeasure),
                    static_cast<LPCWSTR>(wrapping));
        return true;
    }
    }
}
