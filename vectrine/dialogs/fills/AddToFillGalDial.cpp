/*
 * Picks the gallery table that matches a fill's class and asks for a name that is free in it. The
 * constructor clones the fill, looks up the table and settles the name, so the getters work even
 * if no window is shown. When the controls exist, the clone goes to the preview, and OnOK checks
 * the typed name against the same table.
 */
#include "dialogs/fills/AddToFillGalDial.h"

#include "dialogs/fills/GalleryEntryName.h"
#include "studio/editors/FillPreviewWnd.h"

#include "Vectrine/FillsRes.h"
#include "model/bitmaps/FillSharedBitmap.h"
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

CFillTableBase* CAddToFillGalDial::TableOf(const QuarnGDI::CFill& fill)
{
    using namespace QuarnGDI;
    // First match wins: a radial fill is also an elliptical one.
    if (dynamic_cast<const CFillLinear*>(&fill) != nullptr)
        return GetLinearFillTable();
    if (dynamic_cast<const CFillRadial*>(&fill) != nullptr)
        return GetRadialFillTable();
    if (dynamic_cast<const CFillEllipse*>(&fill) != nullptr)
        return GetEllipseFillTable();
    if (dynamic_cast<const CFillConical*>(&fill) != nullptr)
        return GetConicalFillTable();
    if (dynamic_cast<const CFillSquare*>(&fill) != nullptr)
        return GetSquareFillTable();
    if (dynamic_cast<const CFillFractal*>(&fill) != nullptr)
        return GetFractalFillTable();
    if (dynamic_cast<const CFillFourColour*>(&fill) != nullptr)
        return GetFourColourFillTable();
    if (dynamic_cast<const CFillThreeColour*>(&fill) != nullptr)
        return GetThreeColourFillTable();
    if (dynamic_cast<const CFillDiscreteMesh*>(&fill) != nullptr)
        return GetMeshFillTable();
    // A shared picture has no table, so no name is proposed for it and OnOK accepts a name without
    // a lookup.
    if (dynamic_cast<const CFillSharedBitmap*>(&fill) != nullptr)
        return nullptr;
    // A kind that none of the tests above matches goes to the linear gallery.
    return GetLinearFillTable();
}

CAddToFillGalDial::CAddToFillGalDial(const QuarnGDI::CFill& fill, LPCTSTR name, CWnd* pParent)
    : CAnsweredDialog(IDD_ADD_FILL_GALLERY, pParent), m_pFill(fill.Clone()), m_pTable(TableOf(fill))
{
    m_strName = name != nullptr ? name : L"";
    // A name passed in is kept as it stands; the proposal stays empty if the kind has no base
    // name.
    if (m_strName.IsEmpty() && m_pTable != nullptr)
        m_strName = FirstFreeGalleryName(*m_pTable, GalleryBaseName(fill, false));
}

// Defined here, where the preview class is complete; the header only declares it, and unique_ptr
// needs the full type to delete it.
CAddToFillGalDial::~CAddToFillGalDial() = default;

void CAddToFillGalDial::OnControlsReady()
{
    m_pPreview = std::make_unique<CFillPreviewWnd>();
    if (m_pPreview->CreateInPlaceOf(this, IDC_GALLERY_FILL_PREVIEW))
        m_pPreview->SetFill(*m_pFill);
}

void CAddToFillGalDial::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GALLERY_NAME, m_strName);
}

void CAddToFillGalDial::OnOK()
{
    // False when the exchange fails; the dialog then stays open.
    if (!UpdateData(TRUE))
        return;
    if (m_pTable != nullptr && m_pTable->FindByName(m_strName) >= 0) {
        AfxMessageBox(IDS_GALLERY_NAME_NOT_UNIQUE);
        return;
    }
    EndDialog(IDOK);
}
