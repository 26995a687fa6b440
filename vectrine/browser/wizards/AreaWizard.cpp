/*
 * Runs a wizard whose question pages are all added up front, together with a last page and, when a
 * template is given, a first one. Both outer pages are constructed with template 0, so
 * SetFirstAndLastPages has to supply the last page's real template before the sheet is shown. Next
 * on the first page and Back on the last ask the wizard for their target instead of following the
 * order of adding. Finish passes the answers and the placement settings to a CPageWizard, which
 * builds the design.
 */
#include "browser/wizards/AreaWizard.h"

#include "browser/wizards/PageWizard.h"
#include "dialogs/BitmapPane.h"
#include "model/tables/database/Database.h"
#include "model/tables/gallery/GalleryTables.h"

IMPLEMENT_DYNAMIC(CAreaWizard, CDataWizard)

BEGIN_MESSAGE_MAP(CAreaWizard, CDataWizard)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CAreaWizard::CAreaWizard()
{
    AddWizardPage(&m_category, this);
    AddWizardPage(&m_registryFiles, this);
    AddWizardPage(&m_folderFiles, this);
    AddWizardPage(&m_text, this);
    AddWizardPage(&m_picture, this);
    AddWizardPage(&m_envelope, this);
    AddWizardPage(&m_shade, this);
    AddWizardPage(&m_random, this);
    AddWizardPage(&m_fill, this);
    AddWizardPage(&m_object, this);
    AddWizardPage(&m_pictureFill, this);
    AddWizardPage(&m_contrast, this);
    AddWizardPage(&m_last, this);
}

CAreaWizard::~CAreaWizard() = default;

// Default() hands the message straight to the window procedure, so no base class OnCreate runs.
int CAreaWizard::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }

void CAreaWizard::SetFirstAndLastPages(int firstTemplate, int lastTemplate)
{
    // The first page is added behind the pages from the constructor, so it has to be made active
    // explicitly. With 0 it stays out of the sheet.
    if (firstTemplate > 0) {
        AddWizardPage(&m_first, this);
        m_first.SetTemplate(firstTemplate);
        SetActivePage(&m_first);
    }
    m_last.SetTemplate(lastTemplate);
    for (CPropertyPage* pPage : { static_cast<CPropertyPage*>(&m_first), static_cast<CPropertyPage*>(&m_last) })
        pPage->m_psp.dwFlags &= ~PSP_HASHELP;
    SetPageTemplates(firstTemplate, lastTemplate);
    if (m_pageTitles)
        for (CPropertyPage* pPage : { static_cast<CPropertyPage*>(&m_first), static_cast<CPropertyPage*>(&m_last) }) {
            pPage->m_psp.dwFlags |= PSP_USETITLE;
            pPage->m_psp.pszTitle = GetTitle();
        }
}

INT_PTR CAreaWizard::DoModal() { return CDataWizard::DoModal(); }

// --- first page -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CAreaWzFirst, CDataWzPage)

BEGIN_MESSAGE_MAP(CAreaWzFirst, CDataWzPage)
    ON_LBN_DBLCLK(5010, &CAreaWzFirst::OnListDoubleClick)
END_MESSAGE_MAP()

CAreaWzFirst::CAreaWzFirst() : CDataWzPage(0)
{
    SetWizardButtons(PSWIZB_NEXT);
    SetRepaintControl(DataWizardControls::SidePicture);
}

void CAreaWzFirst::SetTemplate(int templateId) { m_psp.pszTemplate = MAKEINTRESOURCE(templateId); }

BOOL CAreaWzFirst::OnSetActive()
{
    if (!CWizardPage::OnSetActive())
        return FALSE;
    // FromHandlePermanent finds only a control that already has a CWnd attached. Otherwise the
    // cast gives null and the page opens without setting a picture.
    if (auto* pPane = DYNAMIC_DOWNCAST(CBitmapPane, CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, DataWizardControls::SidePicture))))
        pPane->SetBitmap(m_pWizard->m_pictureId);
    return TRUE;
}

LRESULT CAreaWzFirst::OnWizardNext() { return m_pWizard->GetNextPage(); }

void CAreaWzFirst::OnListDoubleClick() { PressNextButton(); }

// --- last page --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CAreaWzLast, CDataWzPage)

CAreaWzLast::CAreaWzLast() : CDataWzPage(0)
{
    SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    SetRepaintControl(DataWizardControls::SidePicture);
}

void CAreaWzLast::SetTemplate(int templateId) { m_psp.pszTemplate = MAKEINTRESOURCE(templateId); }

BOOL CAreaWzLast::OnSetActive()
{
    if (m_pWizard->m_pageTitles) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_pWizard->GetTitle();
    }
    if (!CWizardPage::OnSetActive())
        return FALSE;
    if (auto* pPane = DYNAMIC_DOWNCAST(CBitmapPane, CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, DataWizardControls::SidePicture))))
        pPane->SetBitmap(m_pWizard->m_pictureId);
    return TRUE;
}

LRESULT CAreaWzLast::OnWizardBack() { return m_pWizard->GetPreviousPage(); }

BOOL CAreaWzLast::OnWizardFinish()
{
    auto* pWizard = static_cast<CAreaWizard*>(m_pWizard);
    CDatabase* pQuestions = pWizard->GetQuestions();
    // At least two records are needed: a null table, or one with 0 or 1 records, builds nothing.
    // In that case placement modes 1 and 2 still remove the decorations of the wizard's kind.
    const bool loaded = pQuestions != nullptr && pQuestions->GetRecordCount() >= 2;
    if (!loaded) {
        if (pWizard->GetPlacementMode() == 1 || pWizard->GetPlacementMode() == 2)
            RemovePageDecorations(pWizard->GetKindTag(), pWizard->GetDocument(), pWizard->GetView());
        ReleaseWizardFillTable();
        return TRUE;
    }
    {
        CWaitCursor wait;
        SetWizardButtons(PSWIZB_DISABLEDFINISH);
        if (GetSafeHwnd() != nullptr && GetDlgItem(BuildingMessage) != nullptr) {
            // Hides controls by counting up to the first missing id: with 5027, 5028 and 5030 in
            // the template, 5030 stays visible. Controls to be hidden therefore need consecutive
            // ids.
            for (int id = FirstHidden; GetDlgItem(id) != nullptr; ++id)
                GetDlgItem(id)->ShowWindow(SW_HIDE);
            GetDlgItem(BuildingMessage)->ShowWindow(SW_SHOW);
            // Paints at once, because the build below keeps this thread from handling paint
            // messages and the notice would show too late.
            pWizard->UpdateWindow();
        }
        CPageWizard builder;
        builder.Init(pWizard->GetDocument(), pWizard->GetView(), pQuestions, pWizard->GetSelection(), pWizard->GetName());
        CPageWizardRequest request;
        request.wizardFile = pWizard->GetDataFile();
        request.placementMode = pWizard->GetPlacementMode();
        request.commandId = pWizard->GetPlacementCommand();
        request.kindTag = pWizard->GetKindTag();
        builder.BuildDesign(request);
    }
    // Both ways out release the fill table; here the builder has already been destroyed at the end
    // of the block.
    ReleaseWizardFillTable();
    return TRUE;
}
