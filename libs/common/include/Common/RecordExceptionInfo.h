// Crash records: a text file in the per-user area ("Crash Records") with the
// time, the signal or exception, a backtrace, and dumps of the registry keys
// the program names. Values whose names suggest secrets are withheld and
// binary values are given by size only.
#pragma once

#include "CommonForward.h"

#include <afxstr.h>

#ifndef EXCEPTION_EXECUTE_HANDLER
#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#endif

struct QCExceptionInfo {
    int signal { 0 };  // 0: an exception of the program, described by what
    int code { 0 };  // the signal's si_code
    const void* address { nullptr };  // the faulting address
    const char* what { nullptr };
};

// registryKeys: "<file>;<root>\<key>;..." pairs, as
// "CurrentUserReg.txt;HKCU\Software\Quarn\Vectrine\8.0;LocalMachineReg.txt;HKLM\...";
// each key is dumped under its file name's heading. Writes the record and
// answers EXCEPTION_EXECUTE_HANDLER.
LONG QCRecordExceptionInfo(const QCExceptionInfo* info, const char* registryKeys);

// Records the fatal signals (segmentation and bus faults, arithmetic and
// illegal-instruction faults, abort) of the whole process, then lets each end
// the program as it would have. The handler runs on an alternate stack of the
// calling thread, so a stack overflow there is recorded too.
BOOL QCInstallCrashRecorder(const char* registryKeys);

// The folder records go to; empty when there is none.
CString QCGetCrashRecordFolder();
