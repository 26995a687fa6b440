/*
 * Keeps private copies of a fill, a transparency and a brush line style and paints one sample
 * stroke with them. The UpdateFrom methods choose the source, from selection to object to document
 * defaults, and end in the three setters. The setters only replace the copies, so UpdatePreview
 * has to follow before the change is seen. Draw needs all three copies and paints nothing when one
 * is missing.
 */
#include "studio/BrushPreviewWnd.h"

#include "Vectrine/ShapeToolsRes.h"
#include "app/MainFrame.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"
#include "model/tables/brushes/ObjectStrokeBrushUIVisitor.h"

#include <QUI/ToolBar.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleStroke.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

#include <algorithm>
#include <cmath>

using QuarnUiGdi::CPreviewWnd;

IMPLEMENT_DYNAMIC(CBrushPreviewWnd, CPreviewWnd)

BEGIN_MESSAGE_MAP(CBrushPreviewWnd, CPreviewWnd)
    ON_WM_PAINT()
    ON_WM_ENABLE()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kDisabledGrey = RGB(0xA0, 0xA0, 0xA0);
// How much of the disabled grey lies over the sample (flat opacity).
constexpr int kDisabledCover = 64;

// A colour made lighter: each channel times the factor, at most 255.
COLORREF Lighter(COLORREF colour, double factor)
{
    // With factor 1.5 a channel of 120 becomes 180, while 200 would give 300 and is held at 255 so
    // that it fits a byte. Fractions are cut off.
    auto channel = [factor](int c) { return static_cast<BYTE>(std::min(255.0, c * factor)); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

} // namespace

CBrushPreviewWnd::CBrushPreviewWnd() = default;

CBrushPreviewWnd::~CBrushPreviewWnd() = default;

// The caller owns the preview; if the window fails, the half-made object is deleted on return.
std::unique_ptr<CBrushPreviewWnd> CBrushPreviewWnd::CreateControl(CWnd* pParent, DWORD style, const CRect& rect, UINT id)
{
    auto preview = std::make_unique<CBrushPreviewWnd>();
    if (!preview->CreateWnd(pParent, style, rect, id))
        return nullptr;
    return preview;
}

BOOL CBrushPreviewWnd::CreateWnd(CWnd* pParent, DWORD style, const CRect& rect, UINT id)
{
    CRect window(rect);
    // A button 24 pixels high gets a window of 20.
    window.bottom -= 4;
    if (!Create(L"", style, window, pParent, id))
        return FALSE;
    // The label the button shows with its text: the tooltip of the command.
    CString text, label;
    // The command string holds its parts separated by newlines, and part 1 is the second one:
    // "Edit the brush\nBrush:" gives "Brush:". Without a newline the label stays empty.
    text.LoadString(id);
    AfxExtractSubString(label, text, 1, L'\n');
    {
        CClientDC dc(this);
        // Text is measured in the font selected into the context, so the GUI font has to go in
        // first. The old font goes back before the context is released at the end of the block.
        CFont* pOld = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        m_labelSize = dc.GetTextExtent(label);
        dc.SelectObject(pOld);
    }
    InitPreview();
    // Comes after the window exists, because SetLineStyle takes the stroke width from the client
    // height.
    ShowActiveSelection();
    return TRUE;
}

// Without an active document this passes null, which leads to UpdateFromDefaults; that finds no
// document either and leaves the copies as they were.
void CBrushPreviewWnd::ShowActiveSelection()
{
    CVectrineDoc* pDoc = CVectrineDoc::GetActiveDoc();
    UpdateFromSelection(pDoc != nullptr ? &pDoc->GetSelection() : nullptr);
    UpdatePreview();
}

// Each step may fail: no main frame, no toolbar, no control for the command, or a control of
// another class. All of them give null.
CBrushPreviewWnd* CBrushPreviewWnd::FromContextToolBar()
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    QUIToolBar* pBar = pFrame != nullptr && pFrame->GetSafeHwnd() != nullptr ? pFrame->GetContextToolBar() : nullptr;
    CWnd* pControl = pBar != nullptr ? pBar->GetControlButton(ID_CONTEXT_BRUSH) : nullptr;
    return dynamic_cast<CBrushPreviewWnd*>(pControl);
}

bool CBrushPreviewWnd::RefreshFromSelection(CSelection* pSelection)
{
    CBrushPreviewWnd* pPreview = FromContextToolBar();
    if (pPreview == nullptr || pPreview->GetSafeHwnd() == nullptr)
        return false;
    pPreview->UpdateFromSelection(pSelection);
    pPreview->UpdatePreview();
    return true;
}

void CBrushPreviewWnd::UpdateFromSelection(CSelection* pSelection)
{
    if (pSelection == nullptr || pSelection->GetCount() == 0) {
        UpdateFromDefaults();
        return;
    }
    CObjectStrokeBrushUIVisitor brushes;
    brushes.VisitSelection(pSelection);
    // When the visitor found no object, GetFirst's null leads on to the defaults.
    UpdateFromObject(brushes.GetFirst());
}

void CBrushPreviewWnd::UpdateFromObject(const CBaseDo* pObject)
{
    if (pObject == nullptr) {
        UpdateFromDefaults();
        return;
    }
    // The stroke is painted with the object's line fill.
    const auto* pFilled = dynamic_cast<const CFilledDo*>(pObject);
    SetFill(pFilled != nullptr ? &pFilled->GetLineFill() : nullptr);
    SetTransparency(pFilled != nullptr ? &pFilled->GetTransparency() : nullptr);
    // An object that is not filled clears all three copies, and a line style other than a stroke
    // clears the last one. In both cases Draw leaves the sample empty.
    SetLineStyle(pFilled != nullptr ? dynamic_cast<const QuarnGDI::CLineStyleStroke*>(pFilled->GetLineStyle()) : nullptr);
}

void CBrushPreviewWnd::UpdateFromDefaults()
{
    CVectrineDoc* pDoc = CVectrineDoc::GetActiveDoc();
    // With no document the previous sample is kept rather than cleared.
    if (pDoc == nullptr)
        return;
    const CObjectDefaults& defaults = pDoc->GetObjectDefaults();
    SetFill(&defaults.GetLineFill(0));
    SetTransparency(&defaults.GetTransparency(0));
    SetLineStyle(dynamic_cast<const QuarnGDI::CLineStyleStroke*>(&defaults.GetBrushLineStyle()));
}

void CBrushPreviewWnd::SetFill(const QuarnGDI::CFill* pFill)
{
    // The clone is made before the old copy is released, so the pointer from GetFill may be passed
    // in.
    m_pFill.reset(pFill != nullptr ? pFill->Clone() : nullptr);
}

void CBrushPreviewWnd::SetTransparency(const QuarnGDI::CFill* pTransparency)
{
    m_pTransparency.reset(pTransparency != nullptr ? pTransparency->Clone() : nullptr);
}

void CBrushPreviewWnd::SetLineStyle(const QuarnGDI::CLineStyleStroke* pStyle)
{
    // Pressure and width are then changed on this copy.
    m_pLineStyle.reset(pStyle != nullptr ? new QuarnGDI::CLineStyleStroke(*pStyle) : nullptr);
    if (!m_pLineStyle)
        return;
    // The sample shows the brush at its full width all along.
    m_pLineStyle->GetStroke().GetPressure().SetPressure(nullptr);
    CRect client;
    if (GetSafeHwnd() != nullptr)
        GetClientRect(&client);
    // A client height of 20 gives a width of 17. The height is read now, so after a resize the
    // width stays until a line style is set again.
    m_pLineStyle->SetWidth(0.85 * client.Height());
}

void CBrushPreviewWnd::Draw(QuarnGDI::CScreenRC& context)
{
    if (!m_pFill || !m_pTransparency || !m_pLineStyle)
        return;
    const bool disabled = GetSafeHwnd() != nullptr && !IsWindowEnabled();
    const QuarnGDI::CFillSolid grey(kDisabledGrey);
    const CRect client(CPoint(0, 0), context.GetScreenRect().Size());
    // Rounds the middle to the nearest pixel, halves upwards: height 20 gives 10, and so does 19.
    const int y = static_cast<int>(std::floor(client.Height() / 2.0 + 0.5));
    {
        // The block ends this pen session before the disabled cover opens its own.
        QuarnGDI::CPenSession pen(&context, disabled ? &grey : m_pFill.get(), m_pTransparency.get(), m_pLineStyle.get());
        context.DrawLine(CPoint(client.left + 1, y), CPoint(client.right - 1, y));
    }
    // A disabled sample is greyed twice: the stroke above took the grey fill, with its own
    // transparency, and now a partly transparent grey sheet covers the whole client area.
    if (disabled) {
        QuarnGDI::CPenSession pen(&context, m_pFill.get(), nullptr, nullptr);
        const QuarnGDI::CTransparencyFlat cover(kDisabledCover);
        QuarnGDI::CBrushSession brush(&context, &grey, &cover);
        context.DrawRectangle(client);
    }
}

void CBrushPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    UpdateDC(dc);
    CRect client;
    GetClientRect(&client);
    CBrush frame(Lighter(::GetSysColor(COLOR_HIGHLIGHT), 1.5));
    // Drawn after the sample, which would otherwise paint over the border.
    dc.FrameRect(&client, &frame);
}

void CBrushPreviewWnd::OnEnable(BOOL bEnable)
{
    // WM_ENABLE arrives once the window's state has changed, so the IsWindowEnabled test in Draw
    // already sees the new state.
    CPreviewWnd::OnEnable(bEnable);
    // Disabled, the sample is drawn in grey.
    UpdatePreview();
}
