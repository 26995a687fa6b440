// Starting other programs, and this program's own arguments. A program is
// always started with an argument vector, each argument passed exactly as
// given: no shell, no command line that is split again.
#pragma once
#include "windows.h"

#include <string>
#include <vector>

// Starts program (a path in the program's or the native form, or a bare name
// looked up on the search path) with arguments, the first of which is the
// name the program sees as its own. The environment, the working folder and
// the standard handles are this process's. The handle in
// lpProcessInformation is signalled when the program ends (WaitFor...,
// GetExitCodeProcess); close it with CloseHandle. FALSE with
// ERROR_FILE_NOT_FOUND when there is no such program, ERROR_ACCESS_DENIED
// when it may not run, ERROR_INVALID_PARAMETER without arguments.
BOOL VnCreateProcess(LPCWSTR program, const std::vector<std::wstring> &arguments,
                     LPPROCESS_INFORMATION lpProcessInformation);

// A Windows command line as the arguments its program gets: white space
// separates arguments outside quotes; a quote starts or ends a quoted part
// and is dropped; inside a quoted part two quotes give one; 2n backslashes
// before a quote give n backslashes (the quote then counts as one), 2n + 1
// give n and a literal quote; other backslashes are kept. The first argument,
// the program's name, ends at the next white space, or at the closing quote
// when it starts with one, and takes no escapes.
std::vector<std::wstring> VnSplitCommandLine(LPCWSTR commandLine);

// The arguments this process was started with, its own name first, verbatim.
std::vector<std::wstring> VnGetProcessArguments();
