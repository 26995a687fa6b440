// Records of a fatal fault or of an exception nothing handled: a text file
// for its owner alone, crash-<UTC time>-<process id>.txt in a folder the
// program names, never over an older one. It holds the program's name, the
// time, the process, the fault or exception, a backtrace of the thread, and
// then the text the program adds.
#pragma once
#include "windef.h"

#include <string>

struct VnCrashInfo {
    int signal { 0 };                 // the fatal signal; 0 for an exception
    int code { 0 };                   // the signal's si_code
    const void *address { nullptr };  // the faulting address
    const char *what { nullptr };     // the exception's text
};

// The program's part of a record. It may allocate and take locks: after a
// fault it runs in a copy of the process.
typedef std::string (*VNCRASHDETAILPROC)();

// Writes a record now; FALSE when the folder takes no new file.
BOOL VnWriteCrashRecord(LPCWSTR folder, LPCSTR program, const VnCrashInfo &info, const std::string &detail);

// Records the fatal faults of the whole process from now on: segmentation and
// bus faults, arithmetic and illegal-instruction faults, and abort. The
// header and backtrace are written from the fault itself, without allocating,
// on a stack of their own so that a stack overflow is recorded too; detail
// runs in a copy of the process given a few seconds, so that a lock held by
// the faulting thread can cost the detail but never hang the program's end.
// Then the fault ends the program as it would have. FALSE when the folder or
// the name is too long, or the handlers cannot be set.
BOOL VnInstallCrashRecorder(LPCWSTR folder, LPCSTR program, VNCRASHDETAILPROC detail);
