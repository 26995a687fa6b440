/*
 * Lets the user pick a layer's paper texture and turns the pick into a new texture object. The
 * constructor copies the layer's settings into the fields and gathers the bitmaps, OnControlsReady
 * shows them, and OnOK reads them back. MakeTexture works from the fields alone. List rows are
 * taken as indexes into m_bitmaps, so a list box that sorts its strings would break the match.
 */
#include "dialogs/document/PaperTextureDlg.h"

#include "Vectrine/CommandsRes.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/TransparencySharedBitmap.h"
#include "model/document/Layer.h"

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CPaperTextureDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_TEXTURE_REMOVE, &CPaperTextureDlg::OnRemove)
END_MESSAGE_MAP()

CPaperTextureDlg::CPaperTextureDlg(CWnd* pParent, const CLayer& layer) : CAnsweredDialog(IDD_PAPER_TEXTURE, pParent)
{
    if (auto* pOwn = dynamic_cast<const CTransparencySharedBitmap*>(layer.GetPaperTexture())) {
        m_own = static_cast<CTransparencySharedBitmap*>(pOwn->Clone());
        // Rounded, not cut: a factor of 0.29 times 100 is slightly under 29 in floating point and
        // would otherwise show as 28.
        m_nScale = std::clamp(static_cast<int>(std::lround(layer.GetTextureScale() * 100)), int(MinScale), int(MaxScale));
        m_nOpacity = std::clamp(pOwn->GetShade(), 0, 100);
        m_bTransparent = layer.IsTextureOpaque() ? TRUE : FALSE;
        if (pOwn->GetSharedBitmap() != nullptr)
            m_bitmaps.emplace_back(pOwn->GetSharedBitmap());
    }
    const CBitmapTableVn& table = CBitmapTableVn::Instance();
    // Skips null and bitmaps already offered, so the layer's own bitmap keeps its first row and is
    // not listed again when the table holds it too.
    auto offer = [&](CSharedBitmap* pBitmap) {
        if (pBitmap != nullptr && std::find(m_bitmaps.begin(), m_bitmaps.end(), Kernel::CPtr<CSharedBitmap>(pBitmap)) == m_bitmaps.end())
            m_bitmaps.emplace_back(pBitmap);
    };
    offer(table.GetDefault());
    for (int i = 0; i < table.GetCount(); ++i)
        offer(table.GetAt(i));
    m_nChosen = m_bitmaps.empty() ? -1 : 0;
}

CPaperTextureDlg::~CPaperTextureDlg() = default;

void CPaperTextureDlg::OnControlsReady()
{
    for (const Kernel::CPtr<CSharedBitmap>& bitmap : m_bitmaps)
        SendDlgItemMessage(IDC_TEXTURE_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(bitmap->GetName())));
    if (m_nChosen >= 0)
        SendDlgItemMessage(IDC_TEXTURE_LIST, LB_SETCURSEL, static_cast<WPARAM>(m_nChosen), 0);
    SetDlgItemInt(IDC_TEXTURE_SCALE, static_cast<UINT>(m_nScale), FALSE);
    SetDlgItemInt(IDC_TEXTURE_OPACITY, static_cast<UINT>(m_nOpacity), FALSE);
    CheckDlgButton(IDC_TEXTURE_TRANSPARENT, m_bTransparent ? BST_CHECKED : BST_UNCHECKED);
}

void CPaperTextureDlg::OnOK()
{
    // Numbers out of range are brought into it; text that is no number
    // leaves the value as it was.
    BOOL read = FALSE;
    // Read as signed so that -5 counts as a number and is brought up to MinScale; an unsigned read
    // would reject it and keep the old scale.
    const int scale = static_cast<int>(GetDlgItemInt(IDC_TEXTURE_SCALE, &read, TRUE));
    if (read)
        m_nScale = std::clamp(scale, int(MinScale), int(MaxScale));
    const int opacity = static_cast<int>(GetDlgItemInt(IDC_TEXTURE_OPACITY, &read, TRUE));
    if (read)
        m_nOpacity = std::clamp(opacity, 0, 100);
    m_bTransparent = IsDlgButtonChecked(IDC_TEXTURE_TRANSPARENT) == BST_CHECKED ? TRUE : FALSE;
    const int row = static_cast<int>(SendDlgItemMessage(IDC_TEXTURE_LIST, LB_GETCURSEL, 0, 0));
    // With no row selected LB_GETCURSEL gives -1, and the earlier choice stays.
    if (row >= 0 && row < static_cast<int>(m_bitmaps.size()))
        m_nChosen = row;
    CAnsweredDialog::OnOK();
}

void CPaperTextureDlg::OnRemove()
{
    // Set before OnOK, which ends the dialog the same way as a plain OK; only this flag tells the
    // two apart.
    m_bRemove = true;
    OnOK();
}

Kernel::CPtr<CTransparencySharedBitmap> CPaperTextureDlg::MakeTexture() const
{
    if (m_nChosen < 0 || m_nChosen >= static_cast<int>(m_bitmaps.size()))
        return nullptr;
    CSharedBitmap* pChosen = m_bitmaps[static_cast<size_t>(m_nChosen)].Get();
    Kernel::CPtr<CTransparencySharedBitmap> texture;
    // Keeping the same bitmap starts from a clone of the layer's texture. m_own itself stays
    // unchanged, so repeated calls start from the same state.
    if (m_own && m_own->GetSharedBitmap() == pChosen)
        texture = static_cast<CTransparencySharedBitmap*>(m_own->Clone());
    else
        texture = new CTransparencySharedBitmap(pChosen, false);
    // A fill's shade runs -100 to 100: the opacity is held as its percent.
    texture->SetShade(m_nOpacity);
    // At 100 percent the side is 72000, giving the points (36000, 36000), (72000, 36000) and
    // (36000, 0): the tile's centre and the middles of two adjoining edges.
    const double side = static_cast<double>(m_nScale) * kUnitsPerScalePercent;
    texture->SetControlsForTiling(Q2DDblPoint(side / 2, side / 2), Q2DDblPoint(side, side / 2), Q2DDblPoint(side / 2, 0));
    return texture;
}
