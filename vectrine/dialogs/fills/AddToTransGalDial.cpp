#include "dialogs/fills/AddToTransGalDial.h"

#include "dialogs/fills/GalleryEntryName.h"

#include "Vectrine/FillsRes.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"

CAddToTransGalDial::CAddToTransGalDial(const QuarnGDI::CFill& transparency, CWnd* pParent)
    : CAnsweredDialog(IDD_ADD_TRANS_GALLERY, pParent), m_transparency(transparency)
{
}

void CAddToTransGalDial::TakeProposal()
{
    m_strName = ProposeGalleryEntryName(*GetDefaultTransTable(), IDS_GALLERY_TRANS_NAME);
}

void CAddToTransGalDial::OnControlsReady()
{
    SetDlgItemText(IDC_GALLERY_NAME, ProposeGalleryEntryName(*GetDefaultTransTable(), IDS_GALLERY_TRANS_NAME));
}

void CAddToTransGalDial::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GALLERY_NAME, m_strName);
    if (pDX->m_bSaveAndValidate && m_strName.IsEmpty())
        TakeProposal();
}
