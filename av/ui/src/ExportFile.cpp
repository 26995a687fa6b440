/*
 * Carries out an export and shows its progress. CExportFile drives the render engine: Prepare
 * saves the engine's state and seeks to the range start, Start sets up the export and plays,
 * Commit moves the working file to the target, and Restore puts the engine back. Engine
 * notifications reach Observe, which posts them to the progress dialog, where m_state decides what
 * each one leads to. The target is not replaced before Commit, so a failed or cancelled run leaves
 * an older file there as it was. The last functions turn result codes into messages.
 */
#include "AVUI/ExportFile.h"

#include "AVUI/ExportFileType.h"
#include "AVUI/Module.h"
#include "AVUI/TimeText.h"
#include "engine/RenderEngine.h"

#include "QuarnAVUIURes.h"

#include <Common/FileName.h>
#include <afxctl.h>
#include <objbase.h>
#include <shellapi.h>

namespace QuarnAV::UI {

namespace {

constexpr UINT_PTR kProgressTimer = 1001;
constexpr LONGLONG kLatest = 0x3FFFFFFFFFFFFFFFLL;

// A name beside the target that nobody can know in advance, with the
// target's extension, which the writers go by.
CString WorkingName(const CString& target)
{
    GUID id {};
    CoCreateGuid(&id);
    CString unique;
    unique.Format(L"%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(id.Data1),
                  id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4],
                  id.Data4[5], id.Data4[6], id.Data4[7]);
    const CString folder = QCFileName::GetPath(target);
    const CString ext = QCFileName::GetExt(target);
    // The GUID's 16 bytes give 32 hex digits. The file stays in the target's folder so that Commit
    // can rename it there, and the target's extension follows .part, as in .part.avi.
    CString name = L"." + QCFileName::GetName(target) + L"-" + unique + L".part";
    if (!ext.IsEmpty())
        name += L"." + ext;
    return folder.IsEmpty() ? name : folder + L"\\" + name;
}

} // namespace

// ---------------------------------------------------------------------------
// CExportFile

CExportFile::CExportFile(CExportTemplate& preset, const CString& path)
    : m_template(preset), m_path(path), m_working(WorkingName(path))
{
}

// A copy gets a working name of its own, or the first of the two to be destroyed could delete the
// other's file. m_observing and m_committed are not copied, as the engine knows the original by
// its address.
CExportFile::CExportFile(const CExportFile& other)
    : m_template(other.m_template), m_path(other.m_path), m_working(WorkingName(other.m_path)),
      m_notice(other.m_notice), m_engine(other.m_engine), m_range(other.m_range),
      m_savedPosition(other.m_savedPosition), m_savedState(other.m_savedState),
      m_savedQuality(other.m_savedQuality), m_level(other.m_level)
{
}

// The engine holds this object as a bare cookie, so the registration has to go before the object
// does; a later notification would otherwise use freed memory.
CExportFile::~CExportFile()
{
    if (m_observing && m_engine)
        m_engine->RemoveObserver(&CExportFile::Observe, reinterpret_cast<DWORD_PTR>(this));
    Discard();
}

bool CExportFile::Prepare(CRenderEngine* engine, const CTRange& range, ManufactureQuality level)
{
    m_engine = engine;
    m_range = range;
    m_level = level;
    if (!engine)
        return false;
    // Read before Stop and Seek, which change the very values that Restore must bring back.
    m_savedPosition = engine->GetTimelineTime();
    m_savedState = engine->GetState();
    m_savedQuality = engine->GetAVQuality();
    engine->Stop();
    engine->Seek(range.GetLeft(), false);
    return true;
}

bool CExportFile::Start(CWnd* noticeWindow)
{
    m_notice = noticeWindow ? noticeWindow->GetSafeHwnd() : nullptr;
    if (!m_engine)
        return false;
    {
        CWaitCursor wait;
        // Prepare asked for the stop; it must have taken effect, within 15 seconds, before quality
        // and export mode are changed.
        if (!m_engine->WaitForState(PlayState_Stop, 15000))
            return false;
    }
    CAVQuality quality;
    InitQuality(quality, m_level);
    m_engine->SetAVQuality(quality, true);
    m_engine->SetEndTime(m_range.GetRight());
    m_engine->SetPlayRate(1.0);
    m_engine->EnterExportMode();
    if (!ConfigureExport())
        return false;
    // Registered before Play, so that a very short run cannot finish unheard. m_observing tells
    // Restore and the destructor that there is something to remove.
    m_engine->AddObserver(&CExportFile::Observe, reinterpret_cast<DWORD_PTR>(this));
    m_observing = true;
    m_engine->Play();
    return true;
}

// Moves the end to one step after the range's start instead of stopping the engine, so the run
// finishes by its usual way and the dialog gets the stop notice it waits for.
void CExportFile::Cancel()
{
    if (m_engine) {
        CTPos end = m_range.GetLeft();
        ++end;
        m_engine->SetEndTime(end);
    }
}

void CExportFile::Stop()
{
    if (m_engine)
        m_engine->Stop();
}

void CExportFile::RestartPass()
{
    if (m_engine)
        m_engine->Seek(m_range.GetLeft(), false);
}

CTPos CExportFile::GetProgress()
{
    return m_engine ? m_engine->GetExportProgress() : CTPos();
}

// The observer goes first, so the changes below send the dialog no notices. A committed run keeps
// its file, since Discard checks m_committed.
void CExportFile::Restore()
{
    if (!m_engine)
        return;
    if (m_observing) {
        m_engine->RemoveObserver(&CExportFile::Observe, reinterpret_cast<DWORD_PTR>(this));
        m_observing = false;
    }
    m_engine->LeaveExportMode();
    m_engine->SetEndTime(CTPos(kLatest));
    m_engine->SetAVQuality(m_savedQuality, true);
    m_engine->Seek(m_savedPosition, false);
    m_engine->SetState(m_savedState);
    Discard();
}

void CExportFile::PostNotice(WPARAM wParam, LPARAM lParam)
{
    if (m_notice && ::IsWindow(m_notice))
        ::PostMessageW(m_notice, WM_AVUI_EXPORT_NOTICE, wParam, lParam);
}

void CExportFile::Observe(CPlayable*, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie)
{
    auto* self = reinterpret_cast<CExportFile*>(cookie);
    switch (msg) {
    case Notify_StreamsEnded:
        self->PostNotice(0, 0);
        break;
    case Notify_StateReached:
        if (parameter == PlayState_Stop)
            self->PostNotice(1, 0);
        break;
    case Notify_ExportDone:
        // Going through LONG keeps the sign of the 32-bit code: 0x80040002 arrives as a negative
        // value, which the test for code < 0 in OnResult relies on.
        self->PostNotice(2, static_cast<LPARAM>(static_cast<LONG>(parameter & 0xFFFFFFFF)));
        break;
    default:
        break;
    }
}

// May be called again after success and then just returns true. The working file lies in the
// target's folder, so the move is a rename; when it fails, m_committed stays false and Discard can
// still remove the working file.
bool CExportFile::Commit()
{
    if (m_committed)
        return true;
    if (!QCFileName::Exists(m_working))
        return false;
    if (!::MoveFileExW(m_working, m_path, MOVEFILE_REPLACE_EXISTING))
        return false;
    m_committed = true;
    return true;
}

void CExportFile::Discard()
{
    if (!m_committed && QCFileName::Exists(m_working))
        QCFileName::DeleteFile(m_working);
}

// ---------------------------------------------------------------------------
// Progress dialogs

BEGIN_MESSAGE_MAP(CExportProgressDlg, CDialog)
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CExportProgressDlg::CExportProgressDlg(CExportFile& file, UINT dialogId, CWnd* parent)
    : CDialog(dialogId, parent), m_file(file)
{
    CResourceScope scope;
    LoadResourceString(m_closeText, IDS_AVUI_CLOSE);
}

INT_PTR CExportProgressDlg::DoModal()
{
    CResourceScope scope;
    return CDialog::DoModal();
}

void CExportProgressDlg::OnWindowPosChanging(WINDOWPOS* position)
{
    if (m_silent && position)
        position->flags &= ~SWP_SHOWWINDOW;
    CDialog::OnWindowPosChanging(position);
}

BEGIN_MESSAGE_MAP(CSimpleExportProgressDlg, CExportProgressDlg)
    ON_WM_TIMER()
    ON_MESSAGE(WM_AVUI_EXPORT_NOTICE, &CSimpleExportProgressDlg::OnExportNotice)
    ON_BN_CLICKED(IDC_AVUI_PROGRESS_CANCEL, &CSimpleExportProgressDlg::OnCancelButton)
    ON_BN_CLICKED(IDC_AVUI_OPEN, &CSimpleExportProgressDlg::OnOpen)
    ON_BN_CLICKED(IDC_AVUI_OPEN_FOLDER, &CSimpleExportProgressDlg::OnOpenFolder)
END_MESSAGE_MAP()

CSimpleExportProgressDlg::CSimpleExportProgressDlg(CExportFile& file, UINT dialogId, CWnd* parent)
    : CExportProgressDlg(file, dialogId, parent)
{
}

// For a range of 1000 to 3000 ticks, position 1500 gives 500 * 100 / 2000 = 25. Positions outside
// are clamped to 0 or 100 first, and an empty range gives 0 instead of a division by zero.
int CSimpleExportProgressDlg::Percent(const CTPos& position, const CTRange& range)
{
    if (position < range.GetLeft())
        return 0;
    if (range.GetRight() < position)
        return 100;
    const LONGLONG length = range.GetRight().Ticks() - range.GetLeft().Ticks();
    if (length <= 0)
        return 0;
    return static_cast<int>((position.Ticks() - range.GetLeft().Ticks()) * 100 / length);
}

BOOL CSimpleExportProgressDlg::OnInitDialog()
{
    CExportProgressDlg::OnInitDialog();
    m_bar.SubclassDlgItem(IDC_AVUI_PROGRESS, this);
    m_bar.SetRange32(0, m_upper);
    // Start needs the dialog's window for its notices, so it runs here. On failure the dialog ends
    // at once and no timer is set.
    if (!m_file.Start(this)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (CWnd* open = GetDlgItem(IDC_AVUI_OPEN))
        open->EnableWindow(FALSE);
    if (CWnd* folder = GetDlgItem(IDC_AVUI_OPEN_FOLDER))
        folder->EnableWindow(FALSE);
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE))
        ::DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
    SetDlgItemText(IDC_AVUI_DURATION, TPosToString(m_file.GetRange().GetRight(), 2));
    m_timer = SetTimer(kProgressTimer, 200, nullptr);
    return TRUE;
}

void CSimpleExportProgressDlg::ShowPosition(const CTPos& position, int percent)
{
    SetDlgItemText(IDC_AVUI_TIME, TPosToString(position, 2));
    m_bar.SetPos(percent);
}

void CSimpleExportProgressDlg::OnTimer(UINT_PTR id)
{
    if (id != kProgressTimer) {
        CExportProgressDlg::OnTimer(id);
        return;
    }
    // Once the state has changed, a late tick must not write over the outcome and position set by
    // OnEngineStopped.
    if (m_state != Running)
        return;
    const CTPos position = m_file.GetProgress();
    ShowPosition(position, Percent(position, m_file.GetRange()));
    if (m_silent)
        RestoreWaitCursor();
}

void CSimpleExportProgressDlg::ShowOutcome(UINT textId)
{
    const CString text = ResourceString(textId);
    SetWindowText(text);
    SetDlgItemText(IDC_AVUI_STATE, text);
}

LRESULT CSimpleExportProgressDlg::OnExportNotice(WPARAM wParam, LPARAM lParam)
{
    if (wParam == 1)
        OnEngineStopped();
    else if (wParam == 2)
        OnResult(static_cast<HRESULT>(lParam));
    return 0;
}

// Here m_state tells why the engine stopped. A stop while still Running means that no failure was
// reported and nobody cancelled, so the file can be committed. Cancelled leaves the dialog open
// with its button turned into Close, while Failed ends it.
void CSimpleExportProgressDlg::OnEngineStopped()
{
    CResourceScope scope;
    bool completed = false;
    switch (m_state) {
    case Running:
        // The file takes the target's place only now; when it cannot, the
        // run failed after all.
        if (m_file.Commit()) {
            m_state = Complete;
            completed = true;
            ShowOutcome(IDS_AVUI_EXPORT_COMPLETE);
            ShowPosition(m_file.GetRange().GetRight(), 100);
        } else {
            m_state = Failed;
            ShowOutcome(IDS_AVUI_EXPORT_FAILED);
            ShowPosition(CTPos(), 0);
            EndDialog(IDCANCEL);
        }
        break;
    case Cancelled:
        m_file.Discard();
        ShowOutcome(IDS_AVUI_EXPORT_CANCELLED);
        ShowPosition(CTPos(), 0);
        break;
    case Failed:
        m_file.Discard();
        ShowOutcome(IDS_AVUI_EXPORT_FAILED);
        ShowPosition(CTPos(), 0);
        EndDialog(IDCANCEL);
        break;
    case Complete:
        ShowPosition(CTPos(), 0);
        break;
    }
    SetDlgItemText(IDC_AVUI_PASS, L"");
    if (CWnd* button = GetDlgItem(IDC_AVUI_PROGRESS_CANCEL)) {
        button->SetWindowText(m_closeText);
        button->EnableWindow(TRUE);
    }
    if (CWnd* open = GetDlgItem(IDC_AVUI_OPEN))
        open->EnableWindow(completed);
    if (CWnd* folder = GetDlgItem(IDC_AVUI_OPEN_FOLDER))
        folder->EnableWindow(completed);
    if (completed && m_silent)
        EndDialog(IDOK);
}

void CSimpleExportProgressDlg::OnResult(HRESULT code)
{
    // This code starts one more pass and does not end the run. The engine is sent back even when
    // cancelled; the end time set by Cancel then cuts that pass down to one step.
    if (code == 0x40001) {
        m_file.RestartPass();
        ++m_pass;
        if (m_state != Cancelled) {
            CString text;
            text.Format(ResourceString(IDS_AVUI_PASS), m_pass);
            SetDlgItemText(IDC_AVUI_PASS, text);
            // The next pass runs from the range start: so does the bar.
            ShowPosition(m_file.GetRange().GetLeft(), 0);
        }
        return;
    }
    // Only the first failure is the user's news: stopping a failed run makes
    // the exporter report the abort as well.
    if (code < 0 && m_state == Running) {
        // Set before the message box, which keeps dispatching messages: a second failure notice
        // arriving meanwhile finds Failed and is not reported again.
        m_state = Failed;
        ReportExportError(code);
    }
    // Success comes here as well: the state stays Running, and the stop notice that follows leads
    // OnEngineStopped to commit.
    m_file.Stop();
}

// While running, a press asks the run to end and leaves the dialog up for the stop notice. In the
// other states it closes the dialog, with IDOK for a finished file and IDCANCEL otherwise.
void CSimpleExportProgressDlg::OnCancelButton()
{
    switch (m_state) {
    case Running:
        if (CWnd* button = GetDlgItem(IDC_AVUI_PROGRESS_CANCEL))
            button->EnableWindow(FALSE);
        m_file.Cancel();
        m_state = Cancelled;
        break;
    case Complete:
        EndDialog(IDOK);
        break;
    default:
        EndDialog(IDCANCEL);
        break;
    }
}

// Enter and Escape take the button's path; the base versions would end the dialog while the engine
// is still running.
void CSimpleExportProgressDlg::OnOK()
{
    OnCancelButton();
}

void CSimpleExportProgressDlg::OnCancel()
{
    OnCancelButton();
}

void CSimpleExportProgressDlg::OnOpen()
{
    ::ShellExecuteW(m_hWnd, L"open", m_file.GetPathName(), nullptr, nullptr, SW_SHOW);
}

void CSimpleExportProgressDlg::OnOpenFolder()
{
    ::ShellExecuteW(m_hWnd, L"open", QCFileName::GetPath(m_file.GetPathName()), nullptr, nullptr, SW_SHOW);
}

CGraphExportProgressDlg::CGraphExportProgressDlg(CExportFile& file)
    : CSimpleExportProgressDlg(file, IDD_AVUI_EXPORT_PROGRESS, nullptr)
{
}

// ---------------------------------------------------------------------------
// Failure texts

UINT ExportErrorStringId(HRESULT code)
{
    // HRESULT is signed, so the cast lets a negative code match these unsigned labels. A result of
    // 0 means there is no text for the code, and ExportErrorText then shows the number itself.
    switch (static_cast<uint32_t>(code)) {
    case 0x80040002: return IDS_AVUI_TRY_CODEC;
    case 0x80040003: return IDS_AVUI_GRAPH_RUN;
    case 0x80040004: return IDS_AVUI_DEVICE_REMOVED;
    case 0x80040100: return IDS_AVUI_WM_PROFILE;
    case 0x80040103: return IDS_AVUI_WM_SAMPLES;
    case 0x80040104: return IDS_AVUI_INDEX_ERROR;
    case 0x80040200: return IDS_AVUI_QT_INIT;
    case 0x80040201: return IDS_AVUI_NAME_TOO_LONG;
    case 0x80040202: return IDS_AVUI_QT_CREATE_MOVIE;
    case 0x80040203: return IDS_AVUI_QT_COMPRESS_VIDEO;
    case 0x80040204: return IDS_AVUI_QT_AUDIO;
    case 0x80040205: return IDS_AVUI_QT_ADD_VIDEO;
    case 0x80040206: return IDS_AVUI_QT_ADD_AUDIO;
    default: return 0;
    }
}

CString ExportErrorText(HRESULT code)
{
    CResourceScope scope;
    if (const UINT id = ExportErrorStringId(code))
        return ResourceString(id);
    CString text;
    text.Format(ResourceString(IDS_AVUI_EXPORT_FAILED_CODE), static_cast<unsigned>(code));
    return text;
}

namespace {

bool IsWin32Facility(HRESULT code)
{
    // Takes the 13 facility bits: 0x80070005 shifted gives 0x8007, masked 7, so true; 0x80040002
    // gives 4, so false.
    return ((static_cast<unsigned long>(code) >> 16) & 0x1FFF) == 7;
}

} // namespace

void ReportWindowsError(HRESULT code)
{
    // The system's own text for the code is not to be had here; the code is
    // shown in the export failure's words.
    CResourceScope scope;
    CString text;
    text.Format(ResourceString(IDS_AVUI_EXPORT_FAILED_CODE), static_cast<unsigned>(code));
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
}

void ReportExportError(HRESULT code)
{
    // Windows codes are sorted out first; the table in ExportErrorStringId holds facility 4 codes
    // and has no entry for them.
    if (IsWin32Facility(code)) {
        ReportWindowsError(code);
        return;
    }
    CResourceScope scope;
    AfxMessageBox(ExportErrorText(code), MB_OK | MB_ICONERROR);
}

void ReportCaptureError(HRESULT code)
{
    if (IsWin32Facility(code)) {
        ReportWindowsError(code);
        return;
    }
    CResourceScope scope;
    AfxMessageBox(ResourceString(IDS_AVUI_CAPTURE_INIT), MB_OK | MB_ICONERROR);
}

} // namespace QuarnAV::UI
