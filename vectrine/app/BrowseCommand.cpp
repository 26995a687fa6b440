// The Browse command: the open-documents browser over the recent-file list;
// the start-up wizard, which offers the same browser among its choices.
#include "app/VectrineApp.h"

#include "app/recent/History.h"
#include "app/recent/HistoryPresets.h"
#include "browser/BrowserOpenDlg.h"
#include "browser/StartupWizard.h"
#include "browser/VNTemplate.h"
#include "model/document/VectrineDoc.h"
#include "model/settings/Preferences.h"

#include <Vectrine/resource.h>

namespace {

// The recent-file list, grouped by date, as the browser sees it.
class CAppBrowserHistory : public IBrowserHistory
{
public:
    explicit CAppBrowserHistory(CHistory* pHistory) : m_pHistory(pHistory) {}

    // Built afresh on every call, so the browser sees what Remove and Clear have done to the list;
    // empty when there is no list.
    std::vector<Group> GetGroups() const override
    {
        std::vector<Group> groups;
        if (m_pHistory == nullptr)
            return groups;
        CHistoryPresets presets;
        presets.Fill(*m_pHistory);
        for (int i = 0; i < presets.GetCount(); ++i) {
            const CHistoryPresetItem* pGroup = presets.GetAt(i);
            groups.push_back({ pGroup->GetPathName(), pGroup->GetPaths() });
        }
        return groups;
    }
    void Remove(const CString& path) override
    {
        if (m_pHistory != nullptr)
            m_pHistory->RemoveByName(path);
    }
    void Clear() override
    {
        if (m_pHistory == nullptr)
            return;
        m_pHistory->Clear();
        // Written out at once, so the stored list is emptied together with the one in memory.
        m_pHistory->WriteList();
    }

private:
    // Not owned; null when the application's list is no CHistory, which the methods above allow
    // for.
    CHistory* m_pHistory;
};

} // namespace

void CVectrineApp::OnFileBrowse()
{
    // Declared before the dialog, which is given a pointer to it, and so outlives it.
    CAppBrowserHistory history(dynamic_cast<CHistory*>(m_pRecentFileList));
    CBrowserOpenDlg dlg(m_pMainWnd);
    dlg.SetHistory(&history);
    if (dlg.DoModal() == IDOK)
        CPreferences::Layers().SetViewAllLayers(TRUE);
}

void CVectrineApp::RunStartupWizard()
{
    auto* pFrame = dynamic_cast<CMDIFrameWnd*>(m_pMainWnd);
    // Asked twice, before the wizard and after, because the wizard may have changed which document
    // is active; null when no document window is open.
    const auto activeDocument = [pFrame]() -> CDocument* {
        CMDIChildWnd* pChild = pFrame ? pFrame->MDIGetActive() : nullptr;
        return pChild ? pChild->GetActiveDocument() : nullptr;
    };
    CAppBrowserHistory history(dynamic_cast<CHistory*>(m_pRecentFileList));
    StartupWizard wizard;
    wizard.SetActiveDocument(activeDocument());
    wizard.SetMainFrame(m_pMainWnd);
    wizard.SetHistory(&history);
    // Points at a local, so it may be used only while DoModal runs and is cleared straight after.
    m_pStartupWizard = &wizard;
    const INT_PTR result = wizard.DoModal();
    m_pStartupWizard = nullptr;
    if (result == IDOK) {
        if (wizard.IsCustomPageSetup()) {
            CWinApp::OnFileNew();
            if (m_pMainWnd != nullptr)
                m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PAGE_SETUP);
        }
    } else if (m_pDocTemplate != nullptr && m_pDocTemplate->GetFirstDocPosition() == nullptr) {
        // Wizard left without IDOK and no document open: a new one is made, so the frame does not
        // stay empty.
        CWinApp::OnFileNew();
    }
    if (m_pDocTemplate != nullptr)
        if (auto* pDoc = dynamic_cast<CVectrineDoc*>(activeDocument()))
            m_pDocTemplate->LoadDocStrings(pDoc->IsAnimation() ? IDR_ANIMATIONTYPE : IDR_VECTRINETYPE);
}
