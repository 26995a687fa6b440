#include "app/AutoSave.h"
#include "model/settings/SettingsNames.h"

#include "browser/VNTemplate.h"
#include "model/settings/PreferenceChange.h"
#include "model/settings/PreferenceListener.h"
#include "model/document/DocHint.h"
#include "app/VectrineApp.h"
#include "model/document/VectrineDoc.h"
#include "model/host/DocumentParts.h"
#include "dialogs/controls/VNProgress.h"

#include <Vectrine/AppRes.h>
#include <Vectrine/resource.h>

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/CmdStack.h>

#include <afxcoll.h>
#include <vnfolders.h>
#include <vnpath.h>

#include <algorithm>
#include <memory>
#include <vector>

int CAutoSave::s_nInterval = 15;
BOOL CAutoSave::s_bEnabled = TRUE;

BEGIN_MESSAGE_MAP(CAutoSave, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// The options follow the preferences from the start: loading them or
// changing either option restarts every document's timer.
class CAutoSaveOptions : public CPreferenceListener
{
public:
    CAutoSaveOptions() { CPreferenceListeners::Add(this); }
    ~CAutoSaveOptions() { CPreferenceListeners::Remove(this); }
    CAutoSaveOptions(const CAutoSaveOptions&) = delete;
    CAutoSaveOptions& operator=(const CAutoSaveOptions&) = delete;

    void OnPreferenceChange(const PreferenceChange& change) override
    {
        if (change.autosaveInterval && change.autosaveEnabled)
            CAutoSave::SetOptions(*change.autosaveInterval, *change.autosaveEnabled ? TRUE : FALSE);
    }
};

CAutoSaveOptions g_autoSaveOptions;

constexpr UINT kMinute = 60000;
constexpr const wchar_t* kSection = SettingsNames::AutoSave::kSection;
constexpr const wchar_t* kPathValue = L"Path";
constexpr const wchar_t* kSavedValue = L"Saved";
constexpr const wchar_t* kCopyPrefix = L"ASv";
// The animation view's command that brings up its frame controls.
constexpr UINT kShowAnimationFrames = 32989;

QCRegistry& UserRegistry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

bool FileExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

CString FileTitle(const CString& path)
{
    CString name = path.Mid(std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1);
    const int dot = name.ReverseFind(L'.');
    return dot > 0 ? name.Left(dot) : name;
}

// A path the registry names is only taken as a copy when it is one: a file
// of ours, straight in the autosave folder. Anything else named there is not
// the program's to open or delete.
bool IsCopyPath(const CString& path, const CString& folder)
{
    if (folder.IsEmpty() || path.GetLength() <= folder.GetLength()
        || path.Left(folder.GetLength()).CompareNoCase(folder) != 0)
        return false;
    const CString name = path.Mid(folder.GetLength());
    return name.FindOneOf(L"\\/") < 0 && name != L"." && name != L".."
           && name.Left(3).CompareNoCase(kCopyPrefix) == 0;
}

struct CopyEntry {
    CString path;
    bool saved;
};

// Every document keeps a copy of its own from the start.
[[maybe_unused]] const bool kRecoveryCopyRegistered = DocumentParts::SetRecoveryCopyMaker(
    [](CVectrineDoc* pDoc) -> std::unique_ptr<CObject> { return std::make_unique<CAutoSave>(pDoc); });

} // namespace

CAutoSave* CAutoSave::Of(const CVectrineDoc& doc) { return dynamic_cast<CAutoSave*>(doc.GetRecoveryCopy()); }

CPtrArray& CAutoSave::AllAutoSaves()
{
    // Never destroyed: documents closed while the program's globals are torn
    // down still take their autosave entries out of the list.
    static CPtrArray* list = [] {
        auto* made = new CPtrArray;
        made->SetSize(0, 16);
        return made;
    }();
    return *list;
}

CString CAutoSave::GetFolder()
{
    CString name;
    name.Format(LoadVersionString(IDS_AUTOSAVE_FOLDER), L"Vectrine", L"8.0");
    CString area;
    if (name.IsEmpty() || !QCAppUserFile::Instance().IsInitialised()
        || !QCAppUserFile::Instance().GetUserFolder(area, TRUE))
        return CString();
    if (!area.IsEmpty() && area[area.GetLength() - 1] != L'\\')
        area += L'\\';
    const CString folder = area + name;
    // The copies hold the user's work: a folder of the user's alone, never a
    // shared one that another user could have prepared.
    if (!VnCreatePrivateFolder(folder))
        return CString();
    return folder + L'\\';
}

CAutoSave::CAutoSave(CVectrineDoc* pDoc) : m_pDoc(pDoc)
{
    SetUpCopy();
    RestartTimer();
    // A window of its own only for the timer: nothing to show.
    CreateEx(0, AfxRegisterWndClass(0), L"Vectrine AutoSave", WS_POPUP, 0, 0, 1, 1, HWND_MESSAGE, nullptr);
    AllAutoSaves().Add(this);
    RestartTimer();
}

CAutoSave::~CAutoSave()
{
    CPtrArray& list = AllAutoSaves();
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
        if (list[i] == this)
            list.RemoveAt(i);
    if (GetSafeHwnd())
        DestroyWindow();
    DeleteCopy();
}

void CAutoSave::SetUpCopy()
{
    DeleteCopy();
    m_strFolder = GetFolder();
    if (m_strFolder.IsEmpty())
        return;
    // The name is made with its file, exclusively: no one else's file is
    // ever taken for the copy.
    wchar_t path[MAX_PATH] = {};
    if (::GetTempFileNameW(m_strFolder, kCopyPrefix, 0, path) == 0)
        return;
    m_strCopyPath = path;
    m_strRegistryKey.Format(L"%s\\%s", kSection, FileTitle(m_strCopyPath).GetString());
    UserRegistry().Set(m_strRegistryKey, kPathValue, m_strCopyPath);
    UserRegistry().Set(m_strRegistryKey, kSavedValue, DWORD(0));
}

void CAutoSave::DeleteCopy()
{
    if (!m_strCopyPath.IsEmpty() && FileExists(m_strCopyPath))
        ::DeleteFileW(m_strCopyPath);
    if (!m_strRegistryKey.IsEmpty())
        UserRegistry().DeleteKey(m_strRegistryKey);
    m_bCopyWritten = false;
}

void CAutoSave::Resume()
{
    if (m_nSuspend > 0)
        --m_nSuspend;
}

void CAutoSave::SetOptions(int intervalMinutes, BOOL enabled)
{
    s_nInterval = intervalMinutes;
    s_bEnabled = enabled;
    CPtrArray& list = AllAutoSaves();
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        static_cast<CAutoSave*>(list[i])->RestartTimer();
}

void CAutoSave::RestartTimer()
{
    if (!GetSafeHwnd())
        return;
    KillTimer(0);
    if (s_bEnabled)
        SetTimer(0, kMinute, nullptr);
}

void CAutoSave::OnTimer(UINT_PTR)
{
    RestartTimer();
    if (!s_bEnabled)
        return;
    ++m_nMinutes;
    if (m_nMinutes >= s_nInterval && WriteCopy())
        m_nMinutes = 0;
}

bool CAutoSave::WriteCopy()
{
    // Not in the middle of a change, a drag or an export.
    if (m_pDoc == nullptr || m_pDoc->GetCmdStack().IsOpen() || m_nSuspend > 0
        || (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0 || (::GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0)
        return false;
    if (!m_pDoc->IsModified())
        return true;
    if (AfxGetMainWnd() == nullptr || m_strCopyPath.IsEmpty())
        return false;
    bool saved = false;
    {
        // Two steps: the copy starts, the copy is written.
        VNProgress progress(0, 2, 1);
        progress.ShowCaption(AfxGetMainWnd(), IDS_AUTOSAVING);
        progress.Restart();
        progress.Step();
        saved = m_pDoc->SaveCopy(m_strCopyPath);
        progress.Complete();
    }
    m_pDoc->SetModifiedFlag(TRUE);
    // "Saved" promises a whole copy: a failed write leaves the previous copy
    // (the file is replaced only once complete) and its mark as they were.
    if (saved) {
        m_bCopyWritten = true;
        UserRegistry().Set(m_strRegistryKey, kSavedValue, DWORD(1));
    }
    return saved;
}

bool CAutoSave::RecoverAtStartup()
{
    QCRegistry& registry = UserRegistry();
    std::vector<CString> keys;
    std::vector<CopyEntry> entries;
    if (registry.GetKeyList(kSection, keys)) {
        for (const CString& key : keys) {
            const CString section = CString(kSection) + L"\\" + key;
            entries.push_back({ registry.GetString(section, kPathValue), registry.GetInt(section, kSavedValue, 0) != 0 });
            registry.DeleteKey(section);
        }
    }
    const CString folder = GetFolder();
    CVectrineApp* pApp = GetVectrineApp();
    CVNTemplate* pTemplate = pApp ? pApp->GetDocTemplate() : nullptr;

    bool asked = false;
    bool recover = false;
    std::vector<CString> kept;
    for (const CopyEntry& entry : entries) {
        if (!IsCopyPath(entry.path, folder) || !FileExists(entry.path) || !entry.saved)
            continue;
        if (!asked) {
            asked = true;
            recover = AfxMessageBox(LoadVersionString(IDS_RECOVER_ASK), MB_YESNO | MB_ICONQUESTION) == IDYES;
        }
        if (!recover || pTemplate == nullptr)
            continue;
        auto* pDoc = dynamic_cast<CVectrineDoc*>(pTemplate->OpenDocumentFile(nullptr, TRUE));
        if (pDoc == nullptr)
            continue;
        if (!pDoc->OnOpenDocument(entry.path)) {
            // The work may still be in it: kept for the user, and said where.
            kept.push_back(entry.path);
            CString message;
            message.Format(LoadVersionString(IDS_RECOVER_FAILED), VnDisplayPath(entry.path.GetString()).c_str());
            AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // The copy is not the document's file: it stays untitled and
        // changed, so that saving asks for a name.
        pDoc->CreateScratchStorage();
        pDoc->SetModifiedFlag(TRUE);
        if (pDoc->IsAnimation()) {
            pTemplate->LoadDocStrings(IDR_ANIMATIONTYPE);
            if (pDoc->GetFirstViewPosition() != nullptr && AfxGetMainWnd() != nullptr) {
                AfxGetMainWnd()->SendMessage(WM_COMMAND, kShowAnimationFrames);
                pDoc->OpenCmdGroup();
                pDoc->BroadcastHint(0);
                pDoc->CloseCmdGroup();
            }
        }
        pDoc->OpenCmdGroup();
        pDoc->BroadcastHint(DocHint::LayersChanged);
        pDoc->CloseCmdGroup();
    }

    for (const CopyEntry& entry : entries) {
        if (!IsCopyPath(entry.path, folder) || !FileExists(entry.path))
            continue;
        bool keep = false;
        for (const CString& path : kept)
            keep = keep || path == entry.path;
        if (!keep)
            ::DeleteFileW(entry.path);
    }
    return recover;
}
