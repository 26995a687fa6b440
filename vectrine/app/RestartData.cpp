/*
 * Carries the open documents across a restart of the program, through a per-user registry section
 * and a folder of temporary copies. SaveRestartData records the documents of the first template,
 * copying those whose content is not on disk, and then closes them. RestoreFromRestartData walks
 * the same numbered entries at the next start, reopens what they name and deletes the section.
 * Both sides depend on the same value names, copy prefix and folder, so a change to one of these
 * must suit both. Separate helpers register the command line with Windows for a restart and cancel
 * the start-up wizard.
 */
#include "app/RestartData.h"

#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "model/document/VectrineDoc.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/RecordExceptionInfo.h>

#include <vnfolders.h>

#include <string>

namespace {

constexpr const wchar_t* kRestartSection = L"Restart data";
constexpr const wchar_t* kRestartCopyPrefix = L"Rst";
// Titles come back from the registry; one longer than a path is not ours.
constexpr int kMaxTitle = MAX_PATH;

QCRegistry& RestartRegistry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

// Entry 3 with kind 'o' gives "file03o". The kinds are 'o' for the document's own path, 'n' for
// its copy and 't' for its title.
CString ValueName(int entry, wchar_t kind)
{
    CString name;
    name.Format(L"file%02d%c", entry, kind);
    return name;
}

// The registry is outside input at the next start: a copy it names is
// opened and deleted only when it is one of ours, straight in the folder of
// the copies.
bool IsRestartCopyPath(const CString& path, const CString& folder)
{
    // The folder must end in a backslash, as GetRestartFolder returns it. An empty folder refuses
    // every copy, and the length test refuses the bare folder itself.
    if (folder.IsEmpty() || path.GetLength() <= folder.GetLength()
        || path.Left(folder.GetLength()).CompareNoCase(folder) != 0)
        return false;
    const CString name = path.Mid(folder.GetLength());
    // With the folder "C:\U\Restart\", "C:\U\Restart\Rst1A.tmp" passes, while
    // "C:\U\Restart\sub\Rst1A.tmp" fails because a separator is left in the name.
    return name.FindOneOf(L"\\/") < 0 && name.Left(3).CompareNoCase(kRestartCopyPrefix) == 0;
}

std::string Narrow(const CString& text)
{
    // Characters outside ASCII become '?', so "Zoë" is recorded as "Zo?".
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

// A copy that could not be written is not pointed at; the crash record says
// which document went without one.
CString WriteCopy(CVectrineDoc& doc, const CString& folder)
{
    wchar_t path[MAX_PATH] = {};
    // The order matters: a unique number of 0 makes GetTempFileNameW create the file, which
    // SaveCopy then fills. If saving fails, that file is already on disk and is deleted below.
    if (folder.IsEmpty() || ::GetTempFileNameW(folder, kRestartCopyPrefix, 0, path) == 0 || !doc.SaveCopy(path)) {
        if (path[0] != 0)
            ::DeleteFileW(path);
        // Kept in a named string because the record holds only a pointer to its text.
        const std::string what = "The restart copy of \"" + Narrow(doc.GetTitle()) + "\" could not be written";
        QCExceptionInfo info;
        info.what = what.c_str();
        QCRecordExceptionInfo(&info, GetCrashRegistryKeys().c_str());
        return CString();
    }
    return path;
}

CVNTemplate* FirstTemplate()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return nullptr;
    POSITION pos = pApp->GetFirstDocTemplatePosition();
    // Null too when the first template is of another type; callers then have no documents to save
    // or restore.
    return pos ? dynamic_cast<CVNTemplate*>(pApp->GetNextDocTemplate(pos)) : nullptr;
}

} // namespace

CString GetRestartFolder()
{
    CString area;
    if (!QCAppUserFile::Instance().IsInitialised() || !QCAppUserFile::Instance().GetUserFolder(area, TRUE))
        return CString();
    if (!area.IsEmpty() && area[area.GetLength() - 1] != L'\\')
        area += L'\\';
    const CString folder = area + L"Restart";
    if (!VnCreatePrivateFolder(folder))
        return CString();
    // The closing backslash is part of the result: IsRestartCopyPath compares it as a prefix.
    return folder + L'\\';
}

void RegisterRestartCommandLine(LPCTSTR commandLine)
{
    static OSVERSIONINFOW version = [] {
        OSVERSIONINFOW info {};
        info.dwOSVersionInfoSize = sizeof info;
        ::GetVersionExW(&info);
        return info;
    }();
    // RegisterApplicationRestart exists from Windows Vista (6.0) on; it is looked up at run time,
    // so the program does not need it in order to load.
    if (version.dwMajorVersion < 6)
        return;
    HMODULE hKernel = ::LoadLibraryW(L"kernel32.dll");
    if (hKernel == nullptr)
        return;
    using RegisterRestart = HRESULT (*)(LPCWSTR, DWORD);
    if (auto pRegister = reinterpret_cast<RegisterRestart>(
            reinterpret_cast<void*>(::GetProcAddress(hKernel, "RegisterApplicationRestart"))))
        pRegister(commandLine ? commandLine : L"", 0);
    ::FreeLibrary(hKernel);
}

void CloseStartupWizard()
{
    CVectrineApp* pApp = GetVectrineApp();
    if (pApp != nullptr && pApp->GetStartupWizard() != nullptr && pApp->GetStartupWizard()->GetSafeHwnd() != nullptr)
        pApp->GetStartupWizard()->EndDialog(IDCANCEL);
}

void DeleteRestartData() { RestartRegistry().DeleteKey(kRestartSection); }

void SaveRestartData()
{
    // Cleared first, or entries of an earlier, longer save would follow the new ones and be
    // restored with them.
    DeleteRestartData();
    CVNTemplate* pTemplate = FirstTemplate();
    if (pTemplate == nullptr)
        return;
    const CString folder = GetRestartFolder();
    QCRegistry& registry = RestartRegistry();
    int entry = 0;
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos != nullptr;) {
        auto* pDoc = dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos));
        if (pDoc == nullptr)
            continue;
        const CString path = pDoc->GetPathName();
        const CString title = pDoc->GetTitle();
        CString copy;
        // An unmodified document with a path needs no copy. If a copy fails, its value is stored
        // empty and restoring falls back to the path, if there is one.
        if (pDoc->IsModified() || path.IsEmpty())
            copy = WriteCopy(*pDoc, folder);
        registry.Set(kRestartSection, ValueName(entry, L'o'), path);
        registry.Set(kRestartSection, ValueName(entry, L'n'), copy);
        registry.Set(kRestartSection, ValueName(entry, L't'), title);
        // Counts only recorded documents, which keeps the numbers free of gaps; restoring stops at
        // the first gap.
        ++entry;
    }
    // Comes after the loop, since the copies are written from the open documents.
    pTemplate->CloseAllDocuments(TRUE);
}

bool RestoreFromRestartData()
{
    bool opened = false;
    if (CVNTemplate* pTemplate = FirstTemplate()) {
        QCRegistry& registry = RestartRegistry();
        const CString folder = GetRestartFolder();
        for (int entry = 0;; ++entry) {
            CString path, copy, title;
            if (!registry.Get(kRestartSection, ValueName(entry, L'o'), path) || !registry.Get(kRestartSection, ValueName(entry, L'n'), copy)
                || !registry.Get(kRestartSection, ValueName(entry, L't'), title))
                break;
            title = title.Left(kMaxTitle);
            if (!copy.IsEmpty()) {
                // A refused copy skips the whole entry: nothing is opened or deleted for it.
                if (!IsRestartCopyPath(copy, folder))
                    continue;
                auto* pDoc = dynamic_cast<CVectrineDoc*>(pTemplate->OpenDocumentFile(copy, TRUE));
                if (pDoc != nullptr) {
                    if (!path.IsEmpty())
                        pDoc->SetPathName(path);
                    else {
                        // Not bound to the copy, which goes below.
                        pDoc->MakeUntitled();
                        pDoc->CreateScratchStorage();
                    }
                    // The content came from the copy and may differ from the file at the path, so
                    // the document must count as unsaved.
                    pDoc->SetModifiedFlag(TRUE);
                    pDoc->SetTitle(title);
                    pDoc->SetTitle(pDoc->GetDisplayTitle());
                    opened = true;
                }
                ::DeleteFileW(copy);
            } else if (!path.IsEmpty()) {
                // Counted whatever the open gives: a file gone since is
                // reported by the open, and start-up ends here all the same.
                pTemplate->OpenDocumentFile(path, TRUE);
                opened = true;
            }
        }
    }
    if (CWnd* pMainWnd = AfxGetMainWnd())
        pMainWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // Done even when nothing was opened, so the same entries are not tried again at the next
    // start.
    DeleteRestartData();
    return opened;
}
