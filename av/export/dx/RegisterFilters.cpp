/*
 * Checks a fixed set of DirectShow filters by creating each one, and registers the file of any
 * that fails. Creation is tried again after registering, and that second attempt decides the
 * result, not the tool's exit code. COM must already be initialised on the calling thread.
 */
#include "export/dx/RegisterFilters.h"

#include <Common/FileName.h>
#include <objbase.h>
#include <strmif.h>
#include <vnprocess.h>

namespace QuarnAV {

namespace {

struct FilterFile
{
    CLSID clsid;
    LPCWSTR file;
};

// Two filters live in mcdsmpeg.ax, so registering it for the first can make the second available
// without another run.
const FilterFile kFilters[] = {
    { { 0x2BE4D120, 0x6F2E, 0x4B3A, { 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC } }, L"mcspmpeg.ax" },
    { { 0x2BE4D140, 0x6F2E, 0x4B3A, { 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC } }, L"mcdsmpeg.ax" },
    { { 0x2BE4D130, 0x6F2E, 0x4B3A, { 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC } }, L"mcdsmpeg.ax" },
    { { 0x2BE4D160, 0x6F2E, 0x4B3A, { 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC } }, L"mcevmpeg.ax" },
    { { 0x2BE4D170, 0x6F2E, 0x4B3A, { 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC } }, L"mceampeg.ax" },
    { { 0x2BE4D150, 0x6F2E, 0x4B3A, { 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC } }, L"mcesmpeg.ax" },
    { { 0x2BE4D180, 0x6F2E, 0x4B3A, { 0xB0, 0xBD, 0xE8, 0x80, 0x91, 0x72, 0x38, 0xDC } }, L"mcmuxmpeg.ax" },
};

bool CanCreate(const CLSID& clsid)
{
    IBaseFilter* filter = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IBaseFilter, reinterpret_cast<void**>(&filter))))
        return false;
    filter->Release();
    return true;
}

// Runs the folder's registration tool on the filter file, by their full
// paths; false when it cannot be started. Waits at most 5 s for it.
bool Register(LPCWSTR folder, LPCWSTR file)
{
    const QCFileName tool(folder, L"regsvr32.exe", nullptr);
    const QCFileName filterFile(folder, file, nullptr);
    if (tool.IsEmpty() || filterFile.IsEmpty())
        return false;
    PROCESS_INFORMATION process {};
    // The first argument repeats the program name, as the command line convention expects; /s
    // keeps the tool from showing message boxes.
    if (!VnCreateProcess(tool, { L"regsvr32.exe", L"/s", filterFile.GetPathName().GetString() }, &process))
        return false;
    // The result of the wait is not looked at: a tool still running after 5 s is left to finish by
    // itself, and the handles are closed either way. Seven missing filters could thus cost 35 s of
    // waiting.
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    if (process.hThread)
        CloseHandle(process.hThread);
    return true;
}

} // namespace

bool RegisterFilters(LPCWSTR folder)
{
    bool all = true;
    for (const FilterFile& filter : kFilters) {
        if (CanCreate(filter.clsid))
            continue;
        if (!Register(folder ? folder : L"", filter.file) || !CanCreate(filter.clsid))
            all = false;
    }
    return all;
}

} // namespace QuarnAV
