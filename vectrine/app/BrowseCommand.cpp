// The Browse command: the open-documents browser over the recent-file list.
#include "app/VectrineApp.h"

#include "app/recent/History.h"
#include "app/recent/HistoryPresets.h"
#include "browser/BrowserOpenDlg.h"
#include "model/settings/Preferences.h"

namespace {

// The recent-file list, grouped by date, as the browser sees it.
class CAppBrowserHistory : public IBrowserHistory
{
public:
    explicit CAppBrowserHistory(CHistory* pHistory) : m_pHistory(pHistory) {}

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
        m_pHistory->WriteList();
    }

private:
    CHistory* m_pHistory;
};

} // namespace

void CVectrineApp::OnFileBrowse()
{
    CAppBrowserHistory history(dynamic_cast<CHistory*>(m_pRecentFileList));
    CBrowserOpenDlg dlg(m_pMainWnd);
    dlg.SetHistory(&history);
    if (dlg.DoModal() == IDOK)
        CPreferences::Layers().SetViewAllLayers(TRUE);
}
