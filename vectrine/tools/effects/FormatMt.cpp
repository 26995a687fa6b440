/*
 * Carries formatting from one object to others in two phases. Activate clones the source's
 * attributes into members, and HasCapture reports whether they are held. A press then settles
 * which objects are the targets, and the release applies the capture to each of them inside one
 * edit scope, drops it and returns to the pointer tool. Shift turns a click into selecting only,
 * so the capture survives until a release without Shift. Hit codes computed from the Shift key and
 * the locked state drive the cursor and the status text.
 */
#include "tools/effects/FormatMt.h"

#include "Vectrine/EffectToolsRes.h"
#include "Vectrine/ToolsRes.h"
#include "Vectrine/ViewRes.h"
#include "model/document/VectrineDoc.h"
#include "model/effects/Do3dBaseEffects.h"
#include "model/effects/DoFX.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"
#include "model/settings/Preferences.h"
#include "model/undo/DocEditScope.h"
#include "tools/ToolText.h"
#include "view/VectrineView.h"

#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/fills/Fill.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <Story/Story.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(CFormatMt, CBaseMt)

CFormatMt::CFormatMt() = default;

CFormatMt::~CFormatMt() = default;

// Empties the capture. Clearing m_pFill is what makes HasCapture false; m_sourceBounds keeps its
// old value, which is read only while a capture is held.
void CFormatMt::Free()
{
    m_pLineStyle.reset();
    m_pLineFill.reset();
    m_pFill.reset();
    m_pTransparency.reset();
    m_3d.reset();
    m_pEffects.reset();
    m_text = nullptr;
}

void CFormatMt::Activate(CVectrineView* pView)
{
    CBaseMt::Activate(pView);
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    // Three cases return with the capture untouched: a selection OnPress is making at this moment,
    // no selection to read, and an emptied selection while formatting is held. Otherwise the tool
    // captures afresh, replacing what it held.
    if (m_bSelecting || pSelection == nullptr || (HasCapture() && pSelection->GetCount() == 0))
        return;
    Free();
    // With no object, several objects or no filled object found, there is no source: the user is
    // told so and the tool is given up, with the capture already emptied.
    CFilledDo* pSource = pSelection->GetCount() == 1 ? FindFirstFilledDo(*pSelection) : nullptr;
    if (pSource == nullptr) {
        AfxMessageBox(IDS_FORMAT_ONE_OBJECT, MB_OK | MB_ICONINFORMATION);
        SendCommand(ID_TOOL_REVERT);
        return;
    }
    // Without a line style the member stays null, and the targets later keep their own.
    if (const QuarnGDI::CLineStyle* pStyle = pSource->GetLineStyle())
        m_pLineStyle.reset(pStyle->Clone());
    m_pLineFill.reset(pSource->GetLineFill().Clone());
    m_pFill.reset(pSource->GetFill(false, false).Clone());
    m_pTransparency.reset(pSource->GetTransparency().Clone());
    m_pEffects.reset(pSource->GetEffectsHolder()->Clone());
    m_sourceBounds = pSource->GetBoundsRect(0);
    if (const CDo3dBaseEffects* p3d = pSource->Get3dEffects(); p3d != nullptr && p3d->IsEnabled())
        m_3d = p3d->GetParameters();
    // Unlike the clones above, this points at the source's live story, so its text formatting is
    // read when it is applied, not now.
    if (const CTextAtt* pText = pSource->GetTextAtt(); pText != nullptr && pText->GetStory() != nullptr)
        m_text = pText->GetStory();
}

// Walks both stories with one index each, s and t, moving them on by the same number of glyphs.
// The steps end where either story enters its last paragraph; what is left of the target then gets
// one uniform formatting. A source of a single paragraph skips the stepping, so the whole target
// takes the formatting of its first glyph.
void CFormatMt::CopyTextFormatting(const Story::CStory& source, Story::CStory& target)
{
    using Story::CGlyphAtts;
    // An empty story gives a last index of -1 and is turned away before a glyph is read.
    const int sourceLast = source.GetParagraphCount() - 1, targetLast = target.GetParagraphCount() - 1;
    const int sourceEnd = source.GetClientGlyphCount(), targetEnd = target.GetClientGlyphCount();
    if (sourceLast < 0 || targetLast < 0)
        return;
    // Glyph and paragraph sets are shared and never changed, so the target
    // may hold the source's.
    auto atts = [&](int glyph) { return const_cast<CGlyphAtts*>(&source.GetGlyphAtts(std::clamp(glyph, 0, sourceEnd))); };
    auto paraOf = [&](int glyph) {
        return const_cast<Story::CParaAtts*>(&source.GetParaAtts(source.GetLogPos(std::clamp(glyph, 0, sourceEnd)).para));
    };
    // Character by character in step, a run of the source at a time, while
    // neither story is in its last paragraph.
    int s = 0, t = 0;
    CGlyphAtts* pRun = atts(0);
    while (source.GetLogPos(s).para < sourceLast && target.GetLogPos(t).para < targetLast) {
        int n = 0;
        // Runs are told apart by the address of the shared set, not by comparing its contents.
        while (s + n < sourceEnd && &source.GetGlyphAtts(s + n) == pRun)
            ++n;
        // What is left of the target's paragraph, its end mark included.
        const Story::CLogPos at = target.GetLogPos(t);
        const int m = static_cast<int>(target.GetParagraph(at.para).text.size()) - at.offset + 1;
        // The step ends at whichever comes first, the run's end or the paragraph's. With 5 glyphs
        // left in the run and a target paragraph of 3 characters at offset 0, n is 5, m is 4 and k
        // is 4; the fifth glyph of the run opens the next target paragraph.
        const int k = std::min(n, m);
        for (int i = 0; i < k; ++i)
            target.SetGlyphAtts(t + i, pRun);
        // Paragraph formatting is set once the step covers the end mark, taken from the source
        // paragraph that holds the glyph matched with that mark.
        if (k == m)
            target.SetParaAtts(at.para, paraOf(s + k - 1));
        s += k;
        t += k;
        // A run cut short by the paragraph's end stays current for the next round.
        if (k == n)
            pRun = atts(s);
    }
    // The rest of the target takes the formatting where the source stopped:
    // the start of its last paragraph, or its only one.
    CGlyphAtts* pLast = atts(s);
    Story::CParaAtts* pPara = paraOf(s);
    // Position targetEnd is included, so the formatting also reaches the place after the last
    // counted glyph.
    for (int g = t; g <= targetEnd; ++g)
        target.SetGlyphAtts(g, pLast);
    for (int p = target.GetLogPos(std::min(t, targetEnd)).para; p <= targetLast; ++p)
        target.SetParaAtts(p, pPara);
}

// --- the gesture ------------------------------------------------------------------------

bool CFormatMt::IsInsideSelection(const CPoint& layout) const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    if (pSelection == nullptr || pSelection->GetCount() == 0)
        return false;
    pSelection->RecalcBounds();
    const CRect bounds = pSelection->GetOutlineBounds();
    CPoint corners[2] = { bounds.TopLeft(), bounds.BottomRight() };
    const Q2DLtGeneral toLayout = GetSpreadToLayout(pSelection->GetSpreadIndex());
    toLayout.ApplyTo(corners[0]);
    toLayout.ApplyTo(corners[1]);
    CRect area(corners[0], corners[1]);
    area.NormalizeRect();
    return area.PtInRect(layout) != FALSE;
}

int CFormatMt::CodeAt(UINT flags, const CPoint& layout) const
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    // The lock outranks Shift, but only over the selection's own area; elsewhere a click may still
    // choose other objects.
    if (pSelection != nullptr && pSelection->AnyLocked() && IsInsideSelection(layout))
        return HitSelectionLocked;
    return (flags & MK_SHIFT) != 0 ? HitSelectMode : HitApply;
}

void CFormatMt::HitTest(UINT flags, const CPoint& layout) { m_nHitCode = CodeAt(flags, layout); }

void CFormatMt::OnPress(UINT flags, const CPoint& layout)
{
    int mode = HitApply;
    if ((flags & MK_SHIFT) != 0) {
        if (!SelectAtPoint(flags, layout))
            return;
        mode = CodeAt(flags, layout) == HitSelectionLocked ? HitSelectionLocked : HitSelectMode;
    } else {
        // A press inside the selection keeps it whole, so that several objects collected with
        // Shift all get the formatting. A press outside selects what lies there first.
        if (!IsInsideSelection(layout)) {
            // While the flag is up, Activate returns early; without it a selection change that
            // activates the tool again would capture the target as the new source.
            m_bSelecting = true;
            const bool selected = SelectAtPoint(0, layout);
            m_bSelecting = false;
            if (!selected) {
                SendCommand(ID_TOOL_POINTER);
                return;
            }
        }
        mode = CodeAt(0, layout);
    }
    BeginDrag(mode, flags, layout);
}

void CFormatMt::OnDragUpdate(UINT flags) { m_nHitCode = CodeAt(flags, m_ptDragCurrent); }

void CFormatMt::OnDragEnd(UINT flags)
{
    CSelection* pSelection = m_pView != nullptr ? m_pView->GetSelection() : nullptr;
    // Releasing with Shift held only leaves the selection as built. The capture is kept in all
    // these cases, so a later click can still apply it.
    if ((flags & MK_SHIFT) != 0 || pSelection == nullptr || pSelection->GetCount() == 0 || pSelection->AnyLocked() ||
        m_pDoc == nullptr || !HasCapture())
        return;
    {
        const CString description = LoadToolText(IDS_FORMAT);
        CDocEditScope scope(*m_pDoc, &description);
        for (int i = 0; i < pSelection->GetCount(); ++i) {
            CBaseDo* pObject = pSelection->GetItem(i);
            const CRect target = pObject->GetBoundsRect(0);
            // Each target takes the fills mapped from the source's bounds onto its own.
            auto mapped = [&](const QuarnGDI::CFill& fill) {
                std::unique_ptr<QuarnGDI::CFill> copy(fill.Clone());
                copy->Transform(m_sourceBounds, target);
                return copy;
            };
            if (m_pLineStyle)
                pObject->SetLineStyle(*m_pLineStyle, ~0ul);
            pObject->SetLineFill(*mapped(*m_pLineFill));
            pObject->SetFill(*mapped(*m_pFill), false, false);
            pObject->SetTransparency(*mapped(*m_pTransparency));
            pObject->SetEffects(m_pEffects.get());
            if (m_3d && pObject->Get3dEffects() != nullptr) {
                // The effects object is fetched again after enabling, and checked again, instead
                // of reusing the pointer from before.
                pObject->Set3dEffectsEnabled(true);
                if (CDo3dBaseEffects* p3d = pObject->Get3dEffects())
                    p3d->SetParameters(*m_3d);
            }
            // An object that shows the source's own story is passed over, as it would be copied
            // onto itself.
            if (CTextAtt* pText = pObject->GetTextAtt(); m_text && pText != nullptr && pText->GetStory() != nullptr &&
                                                         pText->GetStory() != m_text.Get()) {
                CopyTextFormatting(*m_text, *pText->GetStory());
                pObject->InvalidateAll();
            }
        }
    }
    Free();
    SendCommand(ID_TOOL_POINTER);
}

// --- feedback ---------------------------------------------------------------------------

void CFormatMt::DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int)
{
    CSelection* pSelection = pView != nullptr ? pView->GetSelection() : nullptr;
    HDC hdc = pScreen != nullptr ? pScreen->GetDeviceDC() : nullptr;
    if (hdc == nullptr || pSelection == nullptr || pSelection->GetCount() == 0 ||
        pSelection->GetSpreadIndex() != pView->GetCurrentSpreadIndex())
        return;
    pSelection->RecalcBounds();
    const CRect box = LayoutToWindowRect([&] {
        const CRect bounds = pSelection->GetOutlineBounds();
        CPoint corners[2] = { bounds.TopLeft(), bounds.BottomRight() };
        const Q2DLtGeneral toLayout = GetSpreadToLayout(pSelection->GetSpreadIndex());
        toLayout.ApplyTo(corners[0]);
        toLayout.ApplyTo(corners[1]);
        return CRect(corners[0], corners[1]);
    }());
    const int midX = box.left + (box.right - box.left) / 2, midY = box.top + (box.bottom - box.top) / 2;
    // Eight marks sit just outside the box, at its corners and the middles of its sides.
    const CPoint marks[] = { { box.left - 4, box.top - 4 },     { box.right + 3, box.top - 4 },
                             { box.left - 4, box.bottom + 3 },  { box.right + 3, box.bottom + 3 },
                             { midX, box.top - 4 },             { box.left - 4, midY },
                             { box.right + 3, midY },           { midX, box.bottom + 3 } };
    CDC& dc = *CDC::FromHandle(hdc);
    // With this mode a black brush inverts the pixels under it, so drawing the same marks a second
    // time restores the screen.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    CGdiObject* pOldPen = dc.SelectStockObject(NULL_PEN);
    CGdiObject* pOldBrush = dc.SelectStockObject(BLACK_BRUSH);
    for (const CPoint& at : marks)
        dc.Rectangle(at.x - 3, at.y - 3, at.x + 4, at.y + 4);
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
    dc.SetROP2(oldRop);
}

bool CFormatMt::GetCursor(HCURSOR& cursor)
{
    UINT own = 0;
    switch (m_nHitCode) {
    case HitSelectionLocked:
        own = CPreferences::View().IsHelpfulCursors() ? 248 : 247;
        break;
    case HitSelectMode:
        own = 255;
        break;
    case HitApply:
        own = 254;
        break;
    default:
        return CBaseMt::GetCursor(cursor);
    }
    cursor = AfxGetApp() != nullptr ? AfxGetApp()->LoadCursor(own) : nullptr;
    // Falls back to the system arrow when the application's cursor cannot be loaded.
    if (cursor == nullptr)
        cursor = ::LoadCursor(nullptr, IDC_ARROW);
    return true;
}

bool CFormatMt::GetStatusText(CString& text, CSelectionBox& box)
{
    if (m_nHitCode == HitSelectionLocked || m_nHitCode == HitSelectMode || m_nHitCode == HitApply) {
        text = LoadToolText(IDS_FORMAT_HINT);
        return true;
    }
    return CBaseMt::GetStatusText(text, box);
}
