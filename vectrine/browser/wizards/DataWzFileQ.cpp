/*
 * Lets the user pick a wizard file from the current category, then loads its questions and moves
 * the wizard to question 0. The base page takes the entries' file names from registry values; the
 * derived page builds them from a resolved folder and works on local expanded copies. Both keep
 * the names in m_names, whose order must match the list box, because a selection is passed around
 * as an index. The derived page also previews the selected file, after a short delay driven by a
 * timer.
 */
#include "browser/wizards/DataWzFileQ.h"

#include "dialogs/GdiFilePane.h"
#include "model/base/KArrayG.h"
#include "model/file/KStorage.h"
#include "model/file/SummaryInfo.h"
#include "model/pictures/GdiFile.h"
#include "model/settings/FileName.h"

#include "Vectrine/SharedControlsRes.h"
#include "Vectrine/WizardsRes.h"

#include <Common/AppRegistry.h>

IMPLEMENT_DYNAMIC(CDataWzFileQ, CDataWzPage)

BEGIN_MESSAGE_MAP(CDataWzFileQ, CDataWzPage)
    ON_LBN_DBLCLK(CDataWzFileQ::List, &CDataWzFileQ::OnListDoubleClick)
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kPreviewTimer = 0;
constexpr UINT kPreviewDelay = 250;

} // namespace

CDataWzFileQ::CDataWzFileQ() : CDataWzFileQ(DataWizardPages::RegistryFiles) {}

CDataWzFileQ::CDataWzFileQ(UINT nIDTemplate) : CDataWzPage(nIDTemplate), m_pPreviewPane(std::make_unique<CGdiFilePane>())
{
    SetRepaintControl(DataWizardControls::SidePicture);
}

// Defined here, where the types held by the smart pointers are complete and can be deleted.
CDataWzFileQ::~CDataWzFileQ() = default;

// Gives -1 both when the list has no selection and when the index lies outside m_names, so callers
// need to test only for a negative value.
int CDataWzFileQ::SelectedEntry() const
{
    const int selected = static_cast<int>(SendDlgItemMessage(List, LB_GETCURSEL, 0, 0));
    return selected >= 0 && selected < m_names.GetSize() ? selected : -1;
}

BOOL CDataWzFileQ::OnSetActive()
{
    if (!CDataWzPage::OnSetActive())
        return FALSE;
    // At the root Back would leave the catalogue, so the button is offered there only when a first
    // page template of 1 or more is set.
    const bool first = m_pWizard->IsAtRoot() && m_pWizard->GetFirstPageTemplate() < 1;
    SetWizardButtons(first ? PSWIZB_NEXT : (PSWIZB_BACK | PSWIZB_NEXT));
    m_pWizard->ListWizards(m_pWizard->GetCurrentPath(), m_names);
    SortStringArray(m_names);
    // The entry named like this resource string goes to the top whatever its place in the sort;
    // the others keep their order.
    const CString none = CString(MAKEINTRESOURCE(IDS_NONE));
    for (INT_PTR i = 0; i < m_names.GetSize(); ++i)
        if (m_names[i].CompareNoCase(none) == 0) {
            const CString name = m_names[i];
            m_names.RemoveAt(i);
            m_names.InsertAt(0, name);
            break;
        }
    // Looked up after the reordering, since the index must fit the final list. An unknown name
    // gives 0, the top entry.
    m_selected = IndexOfNameNoCase(m_names, m_pWizard->GetRememberedChild());
    ShowNames();
    return TRUE;
}

void CDataWzFileQ::ShowNames()
{
    CString prompt;
    if (m_names.GetSize() == 0)
        prompt.LoadString(IDS_WIZARD_NO_WIZARDS);
    else if (m_pWizard->IsAtRoot())
        prompt = CDataWizard::GetCategoryText(m_pWizard->GetCurrentPath());
    else
        prompt.LoadString(IDS_WIZARD_CHOOSE_WIZARD);
    SetDlgItemText(DataWizardControls::Prompt, prompt);
    // The page can be activated repeatedly, but the placeholder is replaced only while the pane
    // has no window of its own.
    if (m_pPreviewPane->GetSafeHwnd() == nullptr && GetDlgItem(PreviewPlace) != nullptr)
        m_pPreviewPane->ReplaceControl(this, PreviewPlace);
    SendDlgItemMessage(List, LB_RESETCONTENT, 0, 0);
    // The strings go in by m_names order, and the list control must not sort them itself, or
    // SelectedEntry would point to another name.
    for (INT_PTR i = 0; i < m_names.GetSize(); ++i)
        SendDlgItemMessage(List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_names[i].GetString()));
    if (m_names.GetSize() > 0)
        SendDlgItemMessage(List, LB_SETCURSEL, static_cast<WPARAM>(m_selected), 0);
}

void CDataWzFileQ::OnListDoubleClick() { PressNextButton(); }

LRESULT CDataWzFileQ::OnWizardBack()
{
    // A path longer than the root folder lies below it and goes up one level; at the root itself
    // the wizard returns to its first page.
    if (m_pWizard->GetCurrentPath().GetLength() > m_pWizard->GetRootFolder().GetLength()) {
        m_pWizard->SetCurrentPath(CDataWizard::ParentOf(m_pWizard->GetCurrentPath()));
        m_pWizard->SetQuestion(DataWizardPosition::CategoryPage);
    } else {
        m_pWizard->SetQuestion(DataWizardPosition::FirstPage);
    }
    return m_pWizard->GetPageTemplate();
}

LRESULT CDataWzFileQ::OnWizardNext()
{
    const int entry = SelectedEntry();
    if (entry >= 0) {
        CString value;
        QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
        registry.Get(m_pWizard->GetCurrentPath(), m_names[entry], value);
        // An entry's value names its wizard file, after any disc label.
        CString named = value;
        // For "[CD2] x.vnd" the closing bracket is at 4, so the text from 5 on is kept and trimmed
        // to "x.vnd". A value without brackets is used whole.
        if (const int close = named.Find(L']'); named.Find(L'[') >= 0 && close >= 0)
            named = named.Mid(close + 1);
        named.Trim();
        if (!named.IsEmpty() && CFileName(named).IsNonEmptyFile())
            m_pWizard->SetDataFile(named);
        const CString dataFile = m_pWizard->GetDataFile();
        if (!CFileName(dataFile).IsNonEmptyFile()) {
            const int open = value.Find(L'['), close = value.Find(L']');
            if (open >= 0 && close > open) {
                // With "[CD2] x.vnd", open is 0 and close is 4, so three characters from position
                // 1 give "CD2". That label is a key whose Name value supplies the disc name for
                // the message.
                const CString label = value.Mid(open + 1, close - open - 1);
                CString disc;
                registry.Get(CString(MAKEINTRESOURCE(IDS_WIZARD_DISC_LABELS)) + L"\\" + label, L"Name", disc);
                CString message;
                if (!disc.IsEmpty())
                    AfxFormatString1(message, IDS_WIZARD_INSERT_DISC, disc);
                else
                    AfxFormatString1(message, IDS_WIZARD_INSERT_DISC_FOR, dataFile);
                while (!CFileName(m_pWizard->GetDataFile()).IsNonEmptyFile() &&
                       AfxMessageBox(message, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY) {
                }
            } else {
                CString message;
                AfxFormatString1(message, IDS_WIZARD_NOT_FOUND, dataFile);
                AfxMessageBox(message, MB_OK);
            }
        }
        // Appended only now, because the registry lookup above needs the category's own path as
        // its key.
        m_pWizard->SetCurrentPath(m_pWizard->GetCurrentPath() + L"\\" + m_names[entry]);
    }
    m_pWizard->LoadQuestions(m_pWizard->GetDataFile());
    // The questions have to be loaded first, as the page template asked for next depends on the
    // question set here.
    m_pWizard->SetQuestion(0);
    return m_pWizard->GetPageTemplate();
}

IMPLEMENT_DYNAMIC(CDataWzFileNetQ, CDataWzFileQ)

BEGIN_MESSAGE_MAP(CDataWzFileNetQ, CDataWzFileQ)
    ON_LBN_SELCHANGE(CDataWzFileQ::List, &CDataWzFileNetQ::OnWizardSelected)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CDataWzFileNetQ::CDataWzFileNetQ() : CDataWzFileQ(DataWizardPages::FolderFiles) {}

BOOL CDataWzFileNetQ::OnSetActive()
{
    if (!CDataWzFileQ::OnSetActive())
        return FALSE;
    // Selecting an entry by code sends no LBN_SELCHANGE, so the first preview is started by hand.
    OnWizardSelected();
    return TRUE;
}

// Relies on the current path still being the category's. The entry must be valid, as it is not
// checked here.
CString CDataWzFileNetQ::EntryFile(int entry) const
{
    return m_pWizard->ResolveFolder(m_pWizard->GetCurrentPath() + L"\\" + m_names[entry]) + L".vnd";
}

void CDataWzFileNetQ::OnWizardSelected()
{
    // The pane is given a plain pointer to the preview, so it lets go of it before the page
    // deletes the file.
    m_pPreviewPane->SetPreview(nullptr);
    m_pPreview.reset();
    SetDialogItemText(this, DataWizardControls::Hint, L"", nullptr);
    const int entry = SelectedEntry();
    m_selected = entry >= 0 ? entry : 0;
    if (entry < 0)
        return;
    m_pWizard->RememberPath(m_pWizard->GetCurrentPath() + L"\\" + m_names[entry]);
    // Only the entry that stays selected a moment is copied and previewed.
    SetTimer(kPreviewTimer, kPreviewDelay, nullptr);
}

void CDataWzFileNetQ::OnTimer(UINT_PTR id)
{
    if (id != kPreviewTimer) {
        CDataWzFileQ::OnTimer(id);
        return;
    }
    // Makes the timer fire once per selection. Setting it again under the same id restarts the 250
    // ms, so with selections at 0, 100 and 200 ms only the last is previewed, at about 450. The
    // returns below leave the pane and hint empty, as OnWizardSelected cleared them.
    KillTimer(kPreviewTimer);
    const int entry = SelectedEntry();
    if (entry < 0)
        return;
    CString local;
    if (!m_pWizard->MakeLocalCopy(EntryFile(entry), local))
        return;
    // Opened on the expanded copy, since the catalogue's file is an imploded stream. The copy is
    // made once a run, so Next can use it again.
    CKStorage storage(local, CKStorage::modeOpen);
    if (!storage.IsOpen())
        return;
    CSummaryInfo summary(L"");
    if (!summary.ReadFromStorage(storage))
        return;
    // The page takes over the thumbnail and has to keep it for as long as the pane shows it.
    m_pPreview.reset(summary.TakeThumbnail());
    m_pPreviewPane->SetPreview(m_pPreview.get());
    SetDialogItemText(this, DataWizardControls::Hint, summary.GetComments(), nullptr);
}

LRESULT CDataWzFileNetQ::OnWizardNext()
{
    const int entry = SelectedEntry();
    BOOL loaded = FALSE;
    if (entry >= 0) {
        // Must be built before the path changes: afterwards EntryFile would append the name a
        // second time, as in "Cards\Birthday\Birthday".
        const CString source = EntryFile(entry);
        m_pWizard->SetCurrentPath(m_pWizard->GetCurrentPath() + L"\\" + m_names[entry]);
        CString local;
        if (m_pWizard->MakeLocalCopy(source, local)) {
            m_pWizard->SetDataFile(local);
            loaded = m_pWizard->LoadQuestions(local);
        }
    }
    // A file that could not be copied leads to the last page.
    if (!loaded)
        m_pWizard->LoadQuestions(CString());
    m_pWizard->SetQuestion(0);
    return m_pWizard->GetPageTemplate();
}
