/*
 * Runs the import wizard's four pages, which exchange their answers straight into the members of
 * the CImportWiz that holds them. The source decides whether the type page is shown, and the
 * filter found for the type decides whether the group page follows. The last page's Back works out
 * the same route again from those members, so Next and Back must apply the same tests.
 */
#include "browser/wizards/ImportWiz.h"

#include "Vectrine/ImportWizardRes.h"
#include "Vectrine/WizardsRes.h"
#include "importexport/FilterRegistry.h"
#include "importexport/filters/Filter.h"

namespace {

// Turns the wizard's one-based filter number into a filter: 1 gives filters[0], while 0, a
// negative number or one past the list's end gives null.
const CFilter* ImportFilterAt(int oneBased)
{
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetImportFilters();
    if (oneBased <= 0 || oneBased > int(filters.GetSize()))
        return nullptr;
    return filters[oneBased - 1];
}

} // namespace

// --- first page: the source --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImportWFirst, CWizardPage)
ON_BN_CLICKED(IDC_IMPORT_PHOTO_CD, &CImportWFirst::OnSourceClicked)
ON_BN_CLICKED(IDC_IMPORT_SCANNER, &CImportWFirst::OnSourceClicked)
ON_BN_CLICKED(IDC_IMPORT_OTHER, &CImportWFirst::OnSourceClicked)
END_MESSAGE_MAP()

CImportWFirst::CImportWFirst(CImportWiz* pWizard) : CWizardPage(IDD_IMPORT_WIZ_FIRST, 0), m_pWizard(pWizard)
{
    SetWizardButtons(PSWIZB_NEXT);
}

void CImportWFirst::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_IMPORT_PHOTO_CD, m_pWizard->m_source);
}

void CImportWFirst::ShowHint()
{
    // The scanner's hint stands unless one of the other two buttons is checked.
    UINT hint = IDS_IMPORT_HINT_SCANNER;
    if (IsDlgButtonChecked(IDC_IMPORT_PHOTO_CD))
        hint = IDS_IMPORT_HINT_PHOTO_CD;
    else if (IsDlgButtonChecked(IDC_IMPORT_OTHER))
        hint = IDS_IMPORT_HINT_OTHER;
    CString text;
    text.LoadString(hint);
    if (CWnd* pHint = GetDlgItem(IDC_WIZ_HINT)) {
        pHint->SetWindowText(text);
        pHint->Invalidate(TRUE);
    }
    SetWizardButtons(PSWIZB_NEXT);
}

BOOL CImportWFirst::OnSetActive()
{
    if (!CWizardPage::OnSetActive())
        return FALSE;
    ShowHint();
    return TRUE;
}

void CImportWFirst::OnSourceClicked() { ShowHint(); }

LRESULT CImportWFirst::OnWizardNext()
{
    if (!UpdateData(TRUE))
        return -1;
    // Photo CD and scanner have no file type to ask for, so they go straight to the last page.
    return m_pWizard->m_source == CImportWiz::PictureFile ? IDD_IMPORT_WIZ_TYPE : IDD_IMPORT_WIZ_LAST;
}

// --- the picture's type ------------------------------------------------------------------------

CImportWType::CImportWType(CImportWiz* pWizard) : CWizardPage(IDD_IMPORT_WIZ_TYPE, 0), m_pWizard(pWizard) {}

LPCTSTR CImportWType::TypeOf(int button)
{
    // The order is that of the radio buttons, since DDX_Radio's index is used here unchanged:
    // button 2 is BMP.
    static const LPCTSTR types[TypeCount] = { L"WMF", L"EMF", L"BMP", L"EPS", L"JPG", L"TIF", L"GIF", L"" };
    return button >= 0 && button < TypeCount ? types[button] : L"";
}

void CImportWType::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        // The type of the filter used last, when it is one of the list.
        m_type = TypeCount - 1;
        if (const CFilter* pFilter = ImportFilterAt(m_pWizard->m_importFilter))
            for (int i = 0; i < TypeCount - 1; ++i)
                if (pFilter->GetExtension().CompareNoCase(TypeOf(i)) == 0) {
                    m_type = i;
                    break;
                }
    }
    DDX_Radio(pDX, IDC_IMPORT_TYPE_FIRST, m_type);
    if (pDX->m_bSaveAndValidate) {
        // A name of the type alone finds its filter; none for another type.
        const CString name = m_type >= 0 && m_type < TypeCount - 1 ? CString(L".") + TypeOf(m_type) : CString();
        // The registry counts from zero and m_importFilter from one, so a filter found at 3 is
        // stored as 4. Button 7 stores 0, for no filter.
        m_pWizard->m_importFilter = name.IsEmpty() ? 0 : GetFilterRegistry().FindImportFilter(name) + 1;
    }
}

LRESULT CImportWType::OnWizardNext()
{
    if (!UpdateData(TRUE))
        return -1;
    // UpdateData has just stored the new filter, which NeedsGrouping reads; asked earlier, it
    // would answer for the previous type.
    return m_pWizard->NeedsGrouping() ? IDD_IMPORT_WIZ_GROUP : IDD_IMPORT_WIZ_LAST;
}

LRESULT CImportWType::OnWizardBack() { return IDD_IMPORT_WIZ_FIRST; }

// --- grouping ----------------------------------------------------------------------------------

CImportWGroup::CImportWGroup(CImportWiz* pWizard) : CWizardPage(IDD_IMPORT_WIZ_GROUP, 0), m_pWizard(pWizard) {}

void CImportWGroup::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_IMPORT_GROUPED, m_pWizard->m_group);
}

// --- the last page -----------------------------------------------------------------------------

CImportWLast::CImportWLast(CImportWiz* pWizard) : CWizardPage(IDD_IMPORT_WIZ_LAST, 0), m_pWizard(pWizard)
{
    SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

void CImportWLast::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_IMPORT_SHOW_AGAIN, m_pWizard->m_dontShowAgain);
}

LRESULT CImportWLast::OnWizardBack()
{
    // Keeps the show-again answer when the user goes back, and stays on the page if the exchange
    // fails.
    if (!UpdateData(TRUE))
        return -1;
    if (m_pWizard->m_source != CImportWiz::PictureFile)
        return IDD_IMPORT_WIZ_FIRST;
    return m_pWizard->NeedsGrouping() ? IDD_IMPORT_WIZ_GROUP : IDD_IMPORT_WIZ_TYPE;
}

// --- the sheet ---------------------------------------------------------------------------------

CImportWiz::CImportWiz(CWnd* pParent)
    : CWizardSheet(IDS_IMPORT_WIZARD, pParent, 0), m_first(this), m_type(this), m_groupPage(this), m_last(this)
{
    // The pages were handed this wizard while it was still being constructed, which works because
    // their constructors only keep the pointer. The order added is the default order for Next and
    // Back: the group page relies on it, having no routing of its own.
    AddPage(&m_first);
    AddPage(&m_type);
    AddPage(&m_groupPage);
    AddPage(&m_last);
    SetWizardMode();
    // Takes the Help button off the sheet.
    m_psh.dwFlags &= ~PSH_HASHELP;
}

bool CImportWiz::NeedsGrouping() const
{
    const CFilter* pFilter = ImportFilterAt(m_importFilter);
    // Without a filter the file may turn out to be vector art, so the grouping question is asked
    // then too.
    return pFilter == nullptr || pFilter->IsVector();
}
