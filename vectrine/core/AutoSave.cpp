/*
 * Keeps a process-wide list of autosave objects, which join on construction and leave on
 * destruction, so that one options change can restart all their timers.
 */
#include "core/AutoSave.h"

#include <afxcoll.h>

int CAutoSave::s_nInterval = 15;
BOOL CAutoSave::s_bEnabled = TRUE;

namespace {

constexpr UINT kMinute = 60000;

} // namespace

CPtrArray& CAutoSave::AllAutoSaves()
{
    static CPtrArray list;
    if (list.GetSize() == 0)
        list.SetSize(0, 16);
    return list;
}

CAutoSave::CAutoSave()
{
    AllAutoSaves().Add(this);
}

CAutoSave::~CAutoSave()
{
    CPtrArray& list = AllAutoSaves();
    // Runs backwards so that a removal does not shift entries still to be checked.
    for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
        if (list[i] == this)
            list.RemoveAt(i);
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
    // A timer needs a window; without one nothing is started.
    if (!GetSafeHwnd())
        return;
    KillTimer(0);
    if (s_bEnabled)
        SetTimer(0, kMinute, nullptr);
}
