/*
 * Edits one layer's name, flags and colour, or collects them for a layer still to be made. The
 * constructor loads the members from the layer or fills in proposals. Data exchange then moves the
 * name and flags between members and controls, while the colour button is created in
 * OnControlsReady and holds the colour until OK. The spread is kept by const reference, so it must
 * outlive the dialog, and nothing here writes to a layer: the caller reads the public members
 * afterwards.
 */
#include "dialogs/document/LayerPropertiesDlg.h"

#include "Vectrine/PageDialogsRes.h"
#include "Vectrine/CommandsRes.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "studio/editors/FillSwatchFlyout.h"

#include <QuarnGDI/colour/Colour.h>

#include <Common/ResString.h>

#include <random>

namespace {

// The width sizes the flyout and also sets its left edge in OnColour, so both uses must keep the
// same value.
constexpr int kFlyoutWidth = 136;
constexpr int kFlyoutHeight = 138;

} // namespace

BEGIN_MESSAGE_MAP(CLayerPropertiesDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_LAYER_COLOUR, &CLayerPropertiesDlg::OnColour)
END_MESSAGE_MAP()

CLayerPropertiesDlg::CLayerPropertiesDlg(CWnd* pParent, const CSpread& spread, const CLayer* pLayer)
    : CAnsweredDialog(IDD_LAYER_PROPERTIES, pParent), m_spread(spread), m_bNew(pLayer == nullptr),
      m_colourButton(QCResString(IDS_LAYER_COLOUR), true)
{
    if (pLayer != nullptr) {
        m_strName = pLayer->GetName();
        m_bVisible = pLayer->HasFlag(CLayer::FlagVisible);
        m_bPrintable = pLayer->HasFlag(CLayer::FlagPrintable);
        m_bLocked = pLayer->HasFlag(CLayer::FlagLocked);
        m_colour = pLayer->GetColour();
        // An existing layer's values are complete, so the proposals below are for a new layer.
        return;
    }
    m_strName = FreeName(spread);
    std::random_device seed;
    std::mt19937 generator(seed());
    std::uniform_int_distribution<int> channel(0, 255);
    const int blue = channel(generator);
    const int green = channel(generator);
    const int red = channel(generator);
    m_colour = RGB(red, green, blue);
}

CString CLayerPropertiesDlg::FreeName(const CSpread& spread, const CString& format)
{
    int n = spread.GetLayerCount() + 1;
    CString name;
    name.Format(format, n);
    for (int i = 0; i < spread.GetLayerCount(); ++i) {
        // With layers "Layer 1" and "layer 3", n starts at 3, clashes because case is ignored, and
        // becomes 4.
        if (spread.GetLayer(i)->GetName().CompareNoCase(name) == 0) {
            name.Format(format, ++n);
            // The loop's ++i brings this back to layer 0, since a layer already passed may hold
            // the raised name.
            i = -1;
        }
    }
    return name;
}

CString CLayerPropertiesDlg::FreeName(const CSpread& spread)
{
    const CVectrineDoc* pDoc = spread.GetDocument();
    const bool frames = pDoc != nullptr && pDoc->IsAnimation();
    return FreeName(spread, QCResString(frames ? IDS_LAYER_FRAME_NAME : IDS_LAYER_DEFAULT_NAME));
}

void CLayerPropertiesDlg::OnControlsReady()
{
    if (CWnd* pStatic = GetDlgItem(IDC_LAYER_COLOUR)) {
        CRect rect;
        pStatic->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // The placeholder gives its position and its id to the colour button, so its rectangle is
        // read before it is destroyed.
        pStatic->DestroyWindow();
        m_colourButton.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, IDC_LAYER_COLOUR);
        m_colourButton.SetColour(m_colour, false);
    }
    if (m_bNew)
        SetWindowText(QCResString(IDS_CMD_ADD_LAYER));
    if (CEdit* pName = static_cast<CEdit*>(GetDlgItem(IDC_LAYER_NAME))) {
        pName->SetSel(0, -1);
        pName->SetFocus();
    }
}

BOOL CLayerPropertiesDlg::OnInitDialog()
{
    CAnsweredDialog::OnInitDialog();
    // The name has the focus.
    return FALSE;
}

void CLayerPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LAYER_NAME, m_strName);
    // Fail throws, so after a clash the flags and colour below keep their old values and the
    // dialog stays open.
    if (pDX->m_bSaveAndValidate && m_bNew) {
        for (int i = 0; i < m_spread.GetLayerCount(); ++i) {
            if (m_spread.GetLayer(i)->GetName().CompareNoCase(m_strName) == 0) {
                CString message;
                message.Format(QCResString(IDS_DLG_NAME_TAKEN), m_strName.GetString());
                AfxMessageBox(message, MB_OK);
                pDX->Fail();
            }
        }
    }
    DDX_Check(pDX, IDC_LAYER_VISIBLE, m_bVisible);
    DDX_Check(pDX, IDC_LAYER_PRINTABLE, m_bPrintable);
    DDX_Check(pDX, IDC_LAYER_LOCKED, m_bLocked);
    // The button exists only if the template had the placeholder; otherwise m_colour keeps its
    // value.
    if (pDX->m_bSaveAndValidate && m_colourButton.GetSafeHwnd())
        m_colour = m_colourButton.GetColour();
}

void CLayerPropertiesDlg::OnColour()
{
    CRect button;
    m_colourButton.GetWindowRect(&button);
    FillSwatchFlyout flyout(m_spread.GetDocument(), CRect(0, 0, kFlyoutWidth, kFlyoutHeight), false);
    flyout.SetOwner(this, nullptr);
    flyout.SetRGB(m_colourButton.GetColour());
    // Lines up the right edges: a button ending at x = 500 puts the flyout's left edge at 364.
    flyout.TrackFlyout(button.right - kFlyoutWidth, button.bottom, this);
    // A null choice leaves the button alone. m_colour follows on OK, so Cancel drops the pick.
    if (const QuarnGDI::CColour* pChosen = flyout.GetChosenColour())
        m_colourButton.SetColour(pChosen->GetRGB(), true);
}
