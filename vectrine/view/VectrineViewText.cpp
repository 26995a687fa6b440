// The drawing view's text caret and the story events it listens to: text
// drawn again, the caret moving and the edited text selection changing.
#include "view/VectrineView.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/TextAtt.h"
#include "view/print/PrintPreviewView.h"

#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuiStory/Caret.h>
#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Root.h>

namespace {

// The drawing object showing a layout (its first column's frame's owner).
CBaseDo* TextObjectOf(const Story::CLayout* pLayout)
{
    CTextAtt* pFrame = pLayout != nullptr && pLayout->GetColumnCount() > 0 ? CTextAtt::GetTextAttOfColumn(pLayout->GetColumn(0))
                                                                           : nullptr;
    return pFrame != nullptr ? pFrame->GetOwner() : nullptr;
}

} // namespace

Q2DLtGeneral CVectrineView::GetTextFrameToLayoutTransform(const CBaseDo* pText) const
{
    const CTextAtt* pFrame = pText != nullptr ? pText->GetTextAtt() : nullptr;
    const CVectrineDoc* pDoc = GetDocument();
    Q2DLtGeneral toLayout;
    if (pFrame == nullptr || pDoc == nullptr)
        return toLayout;
    toLayout = pFrame->GetTransform();
    if (const CSpread* pSpread = GetSpreadOfObject(pText))
        toLayout += GetSpreadToLayoutTransform(pDoc->GetSpreadIndex(pSpread));
    return toLayout;
}

void CVectrineView::AddStoryListeners()
{
    CVectrineDoc* pDoc = GetDocument();
    // The print preview shows sheets, not text being edited.
    if (pDoc == nullptr || m_pListenedRoot != nullptr || IsKindOf(RUNTIME_CLASS(CVectrinePrintPreviewView)))
        return;
    Story::CRoot& root = pDoc->GetStoryRoot();
    m_pCaret->Bind(this, &root);
    m_pCaret->SetPaperToDevice(m_ltLayoutToWindow);
    Story::CEventRouter& router = root.GetEventRouter();
    m_storyListeners = {
        router.AddDrawListener([this](Story::CColumn& column, const CRect& rect) { OnTextDraw(column, rect); }),
        router.AddShowCaretListener([this](const Story::CLayPos& pos) { OnTextShowCaret(pos); }),
        router.AddSelectionListener([this](const Story::CSelection& selection) { OnTextSelection(selection); }),
    };
    m_pListenedRoot = &root;
}

void CVectrineView::RemoveStoryListeners()
{
    // A document that went first took its root and the listeners with it.
    if (m_pListenedRoot != nullptr && GetDocument() != nullptr && &GetDocument()->GetStoryRoot() == m_pListenedRoot)
        for (int id : m_storyListeners)
            m_pListenedRoot->GetEventRouter().RemoveListener(id);
    m_storyListeners.clear();
    m_pListenedRoot = nullptr;
    m_pCaret->Bind(nullptr, nullptr);
}

void CVectrineView::OnTextDraw(Story::CColumn& column, const CRect& rect)
{
    CTextAtt* pFrame = CTextAtt::GetTextAttOfColumn(&column);
    CBaseDo* pObject = pFrame != nullptr ? pFrame->GetOwner() : nullptr;
    const CVectrineDoc* pDoc = GetDocument();
    if (pObject == nullptr || pDoc == nullptr || !IsObjectSpreadCurrent(pObject))
        return;
    CRect area = rect;
    area.NormalizeRect();
    pFrame->GetTransform().ApplyToMaxRect(area);
    area.NormalizeRect();
    // A container draws its children together (clipping, effects): all of
    // it, up to the layer.
    for (CDoContainer* pList = pObject->GetParent(); pList != nullptr && dynamic_cast<CLayer*>(pList) == nullptr;) {
        auto* pContainer = dynamic_cast<CBaseDo*>(pList);
        if (pContainer == nullptr)
            break;
        area = pContainer->GetBoundsRect(2);
        pList = pContainer->GetParent();
    }
    InvalidateSpreadArea(pDoc->GetSpreadIndex(GetSpreadOfObject(pObject)), area);
}

void CVectrineView::OnTextShowCaret(const Story::CLayPos& pos)
{
    CBaseDo* pObject = TextObjectOf(pos.layout);
    // A caret of no text, or of a spread this view does not show, is off.
    if (pObject == nullptr || !IsObjectSpreadCurrent(pObject)) {
        m_pCaret->Hide();
        return;
    }
    m_pCaret->Show(pos, GetTextFrameToLayoutTransform(pObject));
}

void CVectrineView::OnTextSelection(const Story::CSelection&)
{
    CBaseDo* pObject = TextObjectOf(m_pCaret->GetLayout());
    if (!m_pCaret->IsComposed() || pObject == nullptr || !IsObjectSpreadCurrent(pObject) || GetSafeHwnd() == nullptr)
        return;
    const CSize by = m_pCaret->GetScrollToShow(GetTextFrameToLayoutTransform(pObject), m_rcVisible);
    if (by.cx != 0 || by.cy != 0)
        ScrollBy(by.cx, by.cy);
}

void CVectrineView::RefreshCaret()
{
    if (m_pListenedRoot == nullptr || GetDocument() == nullptr)
        return;
    m_pCaret->SetPaperToDevice(m_ltLayoutToWindow);
    OnTextShowCaret(m_pListenedRoot->GetCaretPos());
}

void CVectrineView::SetCaretMode(bool active)
{
    if (m_pListenedRoot == nullptr || GetDocument() == nullptr)
        return;
    // Placed first, so that the caret is drawn where it belongs.
    RefreshCaret();
    m_pCaret->SetMode(active ? QuiStory::CCaret::ModeShown : QuiStory::CCaret::ModeHidden, m_pListenedRoot->GetCurrentLayout());
}

void CVectrineView::PaintWithCaret(CDC& dc, const CRect& clip)
{
    // The caret on the window where it belongs now, then taken off and put
    // back around the copy, so that it never enters the buffer and leaves
    // nothing behind.
    RefreshCaret();
    const int saved = dc.SaveDC();
    CRgn region;
    if (!clip.IsRectEmpty() && region.CreateRectRgnIndirect(&clip))
        dc.SelectClipRgn(&region);
    m_pCaret->Undraw(dc);
    m_pScreen->UpdateDC(dc.GetSafeHdc(), clip.IsRectEmpty() ? nullptr : &clip);
    m_pCaret->Draw(dc);
    dc.RestoreDC(saved);
}
