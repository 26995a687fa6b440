/*
 * Names a transparency for the default transparency table: the constructor clones it and proposes
 * a free name, and OnOK refuses one that is taken.
 */
#include "dialogs/fills/AddToTransGalDial.h"

#include "dialogs/fills/GalleryEntryName.h"
#include "studio/editors/FillPreviewWnd.h"

#include "Vectrine/FillsRes.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"

#include <QuarnGDI/fills/Fill.h>

// The default table has to exist by now, since it is dereferenced here and again in OnOK.
CAddToTransGalDial::CAddToTransGalDial(const QuarnGDI::CFill& transparency, CWnd* pParent)
    : CAnsweredDialog(IDD_ADD_TRANS_GALLERY, pParent), m_pTransparency(transparency.Clone()),
      m_strName(FirstFreeGalleryName(*GetDefaultTransTable(), GalleryBaseName(transparency, true)))
{
}

// Defined here because the header only declares the preview class, whose full type unique_ptr
// needs.
CAddToTransGalDial::~CAddToTransGalDial() = default;

void CAddToTransGalDial::OnControlsReady()
{
    m_pPreview = std::make_unique<CFillPreviewWnd>();
    if (m_pPreview->CreateInPlaceOf(this, IDC_GALLERY_TRANS_PREVIEW))
        m_pPreview->SetTransparency(*m_pTransparency);
}

void CAddToTransGalDial::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GALLERY_NAME, m_strName);
}

void CAddToTransGalDial::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // FindByName gives a negative index for a free name.
    if (GetDefaultTransTable()->FindByName(m_strName) >= 0) {
        AfxMessageBox(IDS_GALLERY_NAME_NOT_UNIQUE);
        return;
    }
    EndDialog(IDOK);
}
