#include "dialogs/document/LayerPropertiesDlg.h"

#include "Vectrine/CommandsRes.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"

#include <random>

CLayerPropertiesDlg::CLayerPropertiesDlg(CWnd* pParent, const CSpread& spread, const CLayer* pLayer)
    : CAnsweredDialog(IDD_LAYER_PROPERTIES, pParent)
{
    if (pLayer != nullptr) {
        m_strName = pLayer->GetName();
        m_bVisible = pLayer->HasFlag(CLayer::FlagVisible);
        m_bPrintable = pLayer->HasFlag(CLayer::FlagPrintable);
        m_bLocked = pLayer->HasFlag(CLayer::FlagLocked);
        m_colour = pLayer->GetColour();
        return;
    }
    m_strName = FreeName(spread);
    std::random_device seed;
    std::mt19937 generator(seed());
    std::uniform_int_distribution<int> channel(0, 255);
    m_colour = RGB(channel(generator), channel(generator), channel(generator));
}

CString CLayerPropertiesDlg::FreeName(const CSpread& spread)
{
    for (int n = 1;; ++n) {
        CString name;
        name.Format(L"Layer %d", n);
        bool used = false;
        for (int i = 0; i < spread.GetLayerCount() && !used; ++i)
            used = spread.GetLayer(i)->GetName().CompareNoCase(name) == 0;
        if (!used)
            return name;
    }
}

void CLayerPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LAYER_NAME, m_strName);
    DDX_Check(pDX, IDC_LAYER_VISIBLE, m_bVisible);
    DDX_Check(pDX, IDC_LAYER_PRINTABLE, m_bPrintable);
    DDX_Check(pDX, IDC_LAYER_LOCKED, m_bLocked);
}
