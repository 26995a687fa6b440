// Restart data: at the end of a session every open document that would be
// lost is written to a copy and every open document is noted in the
// registry ("Restart data"); the next start opens them again, unsaved ones
// from their copies with their old paths and titles, marked changed.
#pragma once

#include <afxwin.h>

// Registers the command line with the system's restart service, where the
// system has one; else nothing.
void RegisterRestartCommandLine(LPCTSTR commandLine);
// Ends the start-up wizard with IDCANCEL when one is shown.
void CloseStartupWizard();
// Writes the copies and entries, then closes every document.
void SaveRestartData();
// Opens what the entries name and removes them; true when a document was
// opened.
bool RestoreFromRestartData();
// Removes the section with everything in it.
void DeleteRestartData();

// The private folder of the copies (ending in a backslash), made when
// missing; empty when it cannot be had.
CString GetRestartFolder();
