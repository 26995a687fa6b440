#include "dialogs/fills/AddToFillGalDial.h"

#include "dialogs/fills/GalleryEntryName.h"

#include "Vectrine/FillsRes.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"

#include <QuarnGDI/fills/FillConical.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillEllipse.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSquare.h>
#include <QuarnGDI/fills/FillThreeColour.h>

namespace {

struct Gallery {
    const wchar_t* name;
    CFillTable* (*table)();
};

// In the order the galleries register with the preferences.
const Gallery kGalleries[] = {
    { L"Linear", &GetLinearFillTable },   { L"Radial", &GetRadialFillTable },
    { L"Ellipse", &GetEllipseFillTable }, { L"Conical", &GetConicalFillTable },
    { L"Plasma", &GetFractalFillTable },  { L"Mesh", &GetMeshFillTable },
    { L"Square", &GetSquareFillTable },   { L"Four Colour", &GetFourColourFillTable },
    { L"Three Colour", &GetThreeColourFillTable },
};

int GalleryOf(const QuarnGDI::CFill& fill)
{
    using namespace QuarnGDI;
    if (dynamic_cast<const CFillRadial*>(&fill) != nullptr)
        return 1;
    if (dynamic_cast<const CFillEllipse*>(&fill) != nullptr)
        return 2;
    if (dynamic_cast<const CFillConical*>(&fill) != nullptr)
        return 3;
    if (dynamic_cast<const CFillFractal*>(&fill) != nullptr)
        return 4;
    if (dynamic_cast<const CFillDiscreteMesh*>(&fill) != nullptr)
        return 5;
    if (dynamic_cast<const CFillSquare*>(&fill) != nullptr)
        return 6;
    if (dynamic_cast<const CFillFourColour*>(&fill) != nullptr)
        return 7;
    if (dynamic_cast<const CFillThreeColour*>(&fill) != nullptr)
        return 8;
    return 0;
}

} // namespace

CAddToFillGalDial::CAddToFillGalDial(const QuarnGDI::CFill& fill, LPCTSTR name, CWnd* pParent)
    : CAnsweredDialog(IDD_ADD_FILL_GALLERY, pParent), m_fill(fill), m_strName(name != nullptr ? name : L""),
      m_nTable(GalleryOf(fill))
{
}

void CAddToFillGalDial::TakeProposal()
{
    m_pTable = kGalleries[m_nTable].table();
    if (m_strName.IsEmpty())
        m_strName = ProposeGalleryEntryName(*m_pTable, IDS_GALLERY_FILL_NAME);
}

void CAddToFillGalDial::OnControlsReady()
{
    // The combo box is talked to by messages: the window the dialog hands
    // out is a plain window object.
    if (GetDlgItem(IDC_GALLERY_TABLE) != nullptr) {
        for (const Gallery& gallery : kGalleries)
            SendDlgItemMessage(IDC_GALLERY_TABLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(gallery.name)));
        SendDlgItemMessage(IDC_GALLERY_TABLE, CB_SETCURSEL, m_nTable, 0);
    }
    if (m_strName.IsEmpty())
        SetDlgItemText(IDC_GALLERY_NAME, ProposeGalleryEntryName(*kGalleries[m_nTable].table(), IDS_GALLERY_FILL_NAME));
}

void CAddToFillGalDial::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GALLERY_NAME, m_strName);
    if (!pDX->m_bSaveAndValidate)
        return;
    if (GetDlgItem(IDC_GALLERY_TABLE) != nullptr) {
        const int chosen = static_cast<int>(SendDlgItemMessage(IDC_GALLERY_TABLE, CB_GETCURSEL, 0, 0));
        if (chosen >= 0)
            m_nTable = chosen;
    }
    TakeProposal();
}
