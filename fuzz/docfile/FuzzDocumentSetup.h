// What a document needs before it can be made outside the program: a
// registry and per-user area of its own (in a scratch home), as start-up
// sets them up, and message boxes answered without a display.
#pragma once

#include "model/settings/RegistryKey.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

inline int AnswerQuietly(HWND, LPCWSTR, LPCWSTR, UINT)
{
    return IDOK;
}

inline void SetUpDocuments()
{
    static const bool done = [] {
        char home[] = "/tmp/vn-docfuzz-XXXXXX";
        if (mkdtemp(home) == nullptr)
            std::abort();
        setenv("HOME", home, 1);
        setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
        QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
        InitRegistryKeys(L"Vectrine", L"8.0");
        VnSetMessageBoxHook(&AnswerQuietly);
        return true;
    }();
    (void)done;
}
