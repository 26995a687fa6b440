// The start-up of the small programs the desktop flows run beside Vectrine to
// write a drawing for it or read a saved one back: the registry and per-user
// area under the program's own names, as the program itself has them.
#pragma once

#include "model/settings/RegistryKey.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>

#include <cstdio>
#include <cstring>

namespace DrawingProgram {

// Holds the registry and per-user area for its scope.
class CScope
{
public:
    CScope()
    {
        m_ready = QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine",
                                                         L"8.0", L"Misc") &&
                  QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0",
                                                         L"Quarn\\Vectrine\\8.0");
        if (m_ready)
            InitRegistryKeys(L"Vectrine", L"8.0");
    }
    ~CScope()
    {
        if (m_ready)
            FreeRegistryKeys();
    }
    CScope(const CScope&) = delete;
    CScope& operator=(const CScope&) = delete;

    bool IsReady() const { return m_ready; }

private:
    bool m_ready { false };
};

// "write FILE" or "dump FILE": 2 for any other use, 1 when the start-up fails,
// else what the operation answers.
inline int WriteOrDump(int argc, char** argv, int (*write)(const CString&), int (*dump)(const CString&))
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s write|dump FILE\n", argv[0]);
        return 2;
    }
    const CScope scope;
    if (!scope.IsReady())
        return 1;
    const CString path(argv[2]);
    if (std::strcmp(argv[1], "write") == 0)
        return write(path);
    if (std::strcmp(argv[1], "dump") == 0)
        return dump(path);
    return 2;
}

} // namespace DrawingProgram
