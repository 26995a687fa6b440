/*
 * Edits the corner colours and the tiling of a private copy of a three- or four-colour fill. A
 * derived dialog supplies the template and the control ids of each corner, and changes colours
 * through SetCornerColour. Colour changes and the tile box alter the copy first and then redraw
 * the preview from a second copy. Callers get yet another copy, so the edited fill never leaves
 * the dialog's ownership.
 */
#include "dialogs/fills/CornerDlgBase.h"

#include "studio/editors/FillPreviewWnd.h"

#include "Vectrine/FillsRes.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/ColourIntPairs.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillThreeColour.h>

BEGIN_MESSAGE_MAP(CCornerDlgBase, CAnsweredDialog)
    ON_BN_CLICKED(IDC_TILE_INVERTED, &CCornerDlgBase::OnTile)
END_MESSAGE_MAP()

CCornerDlgBase::CCornerDlgBase(UINT templateId, const QuarnGDI::CFillGradient& fill, bool transparency, CWnd* pParent)
    : CAnsweredDialog(templateId, pParent), m_pFill(static_cast<QuarnGDI::CFillGradient*>(fill.Clone())),
      m_transparency(transparency)
{
}

CCornerDlgBase::~CCornerDlgBase() = default;

QuarnGDI::CFill* CCornerDlgBase::GetResultFill() const { return m_pFill->Clone(); }

int CCornerDlgBase::GetCornerCount() const { return static_cast<int>(m_pFill->GetColourIntPairs().GetSize()); }

const QuarnGDI::CColour* CCornerDlgBase::GetCornerColour(int corner) const
{
    // An index outside the fill's keys gives null, as corner 3 does for a three-colour fill.
    if (corner < 0 || corner >= GetCornerCount())
        return nullptr;
    return m_pFill->GetColourIntPairs()[corner].GetColour();
}

void CCornerDlgBase::SetCornerColour(int corner, const QuarnGDI::CColour& colour)
{
    if (corner < 0 || corner >= GetCornerCount())
        return;
    m_pFill->GetColourIntPairs()[corner].SetColour(&colour);
    RefreshPreview();
}

// Asks the four-colour class first, then the three-colour one; another gradient counts as not
// tiled, and SetTiled leaves it alone.
bool CCornerDlgBase::IsTiled() const
{
    if (const auto* pFour = dynamic_cast<const QuarnGDI::CFillFourColour*>(m_pFill.get()))
        return pFour->IsTiled();
    const auto* pThree = dynamic_cast<const QuarnGDI::CFillThreeColour*>(m_pFill.get());
    return pThree != nullptr && pThree->IsTiled();
}

void CCornerDlgBase::SetTiled(bool tiled)
{
    if (auto* pFour = dynamic_cast<QuarnGDI::CFillFourColour*>(m_pFill.get()))
        pFour->SetTiled(tiled);
    else if (auto* pThree = dynamic_cast<QuarnGDI::CFillThreeColour*>(m_pFill.get()))
        pThree->SetTiled(tiled);
}

void CCornerDlgBase::OnControlsReady()
{
    m_pPreview = std::make_unique<CFillPreviewWnd>();
    m_pPreview->CreateInPlaceOf(this, IDC_EDITOR_PREVIEW);
    if (GetCornerCount() != 4) {
        // No top left corner: the top right one's controls take its places.
        const std::vector<UINT> topLeft = GetCornerControls(3);
        // The derived class must name the controls of corner 3 even for three colours, and list
        // both corners in the same order, since they are paired by index.
        const std::vector<UINT> topRight = GetCornerControls(2);
        for (size_t i = 0; i < topLeft.size() && i < topRight.size(); ++i) {
            CWnd* pFrom = GetDlgItem(static_cast<int>(topRight[i]));
            CWnd* pPlace = GetDlgItem(static_cast<int>(topLeft[i]));
            if (pFrom == nullptr || pPlace == nullptr)
                continue;
            CRect place;
            pPlace->GetWindowRect(&place);
            // Window rectangles are in screen coordinates, while SetWindowPos expects those of the
            // dialog's client area.
            ScreenToClient(&place);
            pPlace->ShowWindow(SW_HIDE);
            pFrom->SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Top left controls without a partner in the other list are hidden as well.
        for (size_t i = topRight.size(); i < topLeft.size(); ++i)
            if (CWnd* pPlace = GetDlgItem(static_cast<int>(topLeft[i])))
                pPlace->ShowWindow(SW_HIDE);
    }
    CheckDlgButton(IDC_TILE_INVERTED, IsTiled() ? BST_CHECKED : BST_UNCHECKED);
    RefreshPreview();
}

void CCornerDlgBase::OnTile()
{
    SetTiled(IsDlgButtonChecked(IDC_TILE_INVERTED) == BST_CHECKED);
    RefreshPreview();
}

void CCornerDlgBase::RefreshPreview()
{
    // Without a preview, before the controls are ready, a colour can still be set; OnControlsReady
    // draws the result later.
    if (!m_pPreview)
        return;
    // A little more than the corners' rectangle, so that the tiling shows.
    const std::unique_ptr<QuarnGDI::CFill> shown(m_pFill->Clone());
    CRect rect = QuarnGDI::CFill::GetDefaultControlRect();
    rect.InflateRect(rect.Width() / 5, rect.Height() / 5);
    // Only the copy's control points move, so the result keeps its own. InflateRect widens both
    // sides: 100 units become 140.
    shown->SetDefaultControls(rect);
    if (m_transparency)
        m_pPreview->SetTransparency(*shown);
    else
        m_pPreview->SetFill(*shown);
}
