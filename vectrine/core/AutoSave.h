// A document's recovery copies, made once a minute when due. What is here
// so far is the process-wide part that the preferences set: the interval,
// the enabled flag and the restart of every autosave object's timer. The
// copies themselves, their hidden window and their registry records come
// with the autosave and recovery work.
#pragma once

#include <afxwin.h>

class CAutoSave : public CWnd
{
public:
    ~CAutoSave() override;

    // Stores both for every document and restarts every autosave timer.
    static void SetOptions(int intervalMinutes, BOOL enabled);
    static int GetInterval() { return s_nInterval; }
    static BOOL IsEnabled() { return s_bEnabled; }

protected:
    CAutoSave();
    // Timer 0 killed, and set to a minute again while autosave is on.
    void RestartTimer();

private:
    static CPtrArray& AllAutoSaves();

    static int s_nInterval;
    static BOOL s_bEnabled;
};
