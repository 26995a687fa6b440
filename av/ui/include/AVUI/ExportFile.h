// One export run: the export file prepares the engine, puts it into export
// mode with its template's options and plays it; the progress dialog shows
// position, percentage and passes, lets the user cancel and reports the
// outcome. The engine's notifications arrive on its threads and come to the
// dialog as posted messages.
//
// The exporter writes to a name of its own beside the target; only a run that
// completed without being cancelled puts that file in the target's place, so
// a cancelled or failed run leaves the target as it was.
#pragma once

#include "engine/state/PlayState.h"
#include "engine/time/TRange.h"
#include "pipeline/AVQuality.h"

#include <Kernel/Ptr.h>
#include <afxcmn.h>
#include <afxdialog.h>

namespace QuarnAV {
class CPlayable;
class CRenderEngine;
}

namespace QuarnAV::UI {

class CExportTemplate;

// The export notice, posted to the notice window: wParam 0 end of stream,
// 1 the engine stopped, 2 an export result (the code in lParam).
constexpr UINT WM_AVUI_EXPORT_NOTICE = WM_APP + 0x5DC;

class CExportFile
{
public:
    CExportFile(CExportTemplate& preset, const CString& path);
    CExportFile(const CExportFile& other);
    CExportFile& operator=(const CExportFile&) = delete;
    virtual ~CExportFile();

    // Saves what the run changes in the engine, stops it and goes to the
    // range's start.
    virtual bool Prepare(CRenderEngine* engine, const CTRange& range, ManufactureQuality level);
    // Gives the engine back what Prepare saved; an uncommitted working file goes.
    virtual void Restore();
    virtual CExportTemplate& GetTemplate() const { return m_template; }
    virtual CString GetPathName() const { return m_path; }
    // Enters export mode and plays; false when the engine did not stop in
    // time or the format's configuration failed.
    virtual bool Start(CWnd* noticeWindow);
    // Ends the run at once: the engine's end moves just past the range start.
    virtual void Cancel();
    virtual void Stop();
    virtual void RestartPass();
    virtual CTPos GetProgress();
    virtual CTRange GetRange() const { return m_range; }
    virtual bool ConfigureExport() { return true; }
    virtual void PostNotice(WPARAM wParam, LPARAM lParam);

    // The file the exporter writes: beside the target, under a name nobody
    // can guess.
    const CString& GetWorkingPathName() const { return m_working; }
    // Puts the working file in the target's place; false when it cannot.
    bool Commit();
    // Removes the working file (when the run did not commit it).
    void Discard();

protected:
    CRenderEngine* GetEngine() const { return m_engine.Get(); }

private:
    static void Observe(CPlayable* sender, NotifyMsg msg, LONGLONG parameter, DWORD_PTR cookie);

    CExportTemplate& m_template;
    CString m_path;
    CString m_working;
    HWND m_notice { nullptr };
    Kernel::CPtr<CRenderEngine> m_engine;
    CTRange m_range;
    CTPos m_savedPosition;
    PlayState m_savedState { PlayState_Stop };
    CAVQuality m_savedQuality;
    ManufactureQuality m_level { ManufactureQuality_High };
    bool m_observing { false };
    bool m_committed { false };
};

class CExportProgressDlg : public CDialog
{
public:
    CExportProgressDlg(CExportFile& file, UINT dialogId, CWnd* parent);
    INT_PTR DoModal() override;
    virtual CExportFile& GetExportFile() const { return m_file; }
    virtual void SetCloseText(const CString& text) { m_closeText = text; }
    // Never shown: keeps the wait cursor up and closes itself on completion.
    void SetSilentMode(bool silent) { m_silent = silent; }
    bool IsSilent() const { return m_silent; }

protected:
    afx_msg void OnWindowPosChanging(WINDOWPOS* position);
    DECLARE_MESSAGE_MAP()

    CExportFile& m_file;
    CString m_closeText;
    bool m_silent { false };
};

class CSimpleExportProgressDlg : public CExportProgressDlg
{
public:
    enum RunState { Running = 0, Cancelled = 1, Complete = 2, Failed = 3 };

    CSimpleExportProgressDlg(CExportFile& file, UINT dialogId, CWnd* parent);
    RunState GetRunState() const { return m_state; }
    int GetPass() const { return m_pass; }

    // The bar's percentage of a position within a range.
    static int Percent(const CTPos& position, const CTRange& range);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnExportNotice(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCancelButton();
    afx_msg void OnOpen();
    afx_msg void OnOpenFolder();
    DECLARE_MESSAGE_MAP()

private:
    void OnEngineStopped();
    void OnResult(HRESULT code);
    void ShowOutcome(UINT textId);
    void ShowPosition(const CTPos& position, int percent);

    CProgressCtrl m_bar;
    UINT_PTR m_timer { 0 };
    RunState m_state { Running };
    int m_pass { 1 };
    int m_upper { 100 };
};

class CGraphExportProgressDlg : public CSimpleExportProgressDlg
{
public:
    explicit CGraphExportProgressDlg(CExportFile& file);
};

// The failure texts of export and capture result codes, in message boxes.
UINT ExportErrorStringId(HRESULT code);
CString ExportErrorText(HRESULT code);
void ReportExportError(HRESULT code);
void ReportCaptureError(HRESULT code);
void ReportWindowsError(HRESULT code);

} // namespace QuarnAV::UI
