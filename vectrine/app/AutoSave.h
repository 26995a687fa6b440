// A document's recovery copies: once a minute a hidden window's timer checks
// whether the document is due; after the interval, when it changed, a copy
// is written into the user's private autosave folder and noted in the
// registry ("Auto Save"). A normal close removes both; what a crash leaves
// is offered for recovery at the next start.
#pragma once

#include "model/host/AutosaveHold.h"

#include <afxwin.h>

class CVectrineDoc;

class CAutoSave : public CWnd, public IAutosaveHold
{
public:
    explicit CAutoSave(CVectrineDoc* pDoc);
    ~CAutoSave() override;

    // The document's own, made with it; null when it has none.
    static CAutoSave* Of(const CVectrineDoc& doc);

    // Stores both for every document and restarts every autosave timer.
    static void SetOptions(int intervalMinutes, BOOL enabled);
    static int GetInterval() { return s_nInterval; }
    static BOOL IsEnabled() { return s_bEnabled; }

    // Export and printing bracket their work with these: no copy meanwhile.
    void Suspend() override { ++m_nSuspend; }
    void Resume() override;
    int GetSuspendCount() const override { return m_nSuspend; }

    // Removes the copy file and its registry entry.
    void DeleteCopy();

    // Offers the copies a crash left for recovery; true when the user chose
    // to recover them.
    static bool RecoverAtStartup();

    // The private folder of the copies (ending in a backslash), made when
    // missing; empty when it cannot be had.
    static CString GetFolder();

    const CString& GetCopyPath() const { return m_strCopyPath; }
    const CString& GetRegistryKey() const { return m_strRegistryKey; }
    bool IsCopyWritten() const { return m_bCopyWritten; }
    int GetMinuteCount() const { return m_nMinutes; }

    // A copy now, as the due minute does: false when skipped or failed.
    bool WriteCopy();

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    // Timer 0 killed, and set to a minute again while autosave is on.
    void RestartTimer();

private:
    void SetUpCopy();
    static CPtrArray& AllAutoSaves();

    CVectrineDoc* m_pDoc;
    int m_nMinutes { 0 };
    CString m_strFolder;
    CString m_strCopyPath;
    CString m_strRegistryKey;
    bool m_bCopyWritten { false };
    int m_nSuspend { 0 };

    static int s_nInterval;
    static BOOL s_bEnabled;

    DECLARE_MESSAGE_MAP()
};
