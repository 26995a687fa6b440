// CClipartBrowser: the launcher of the separate clip-art browser program.
// The program is named in the application registry ("ClipartBrowser",
// "Program"); it is started with an argument vector, never through a shell,
// so a gallery name reaches it as one argument whatever it holds.
#pragma once

#include <afxstr.h>

#include <string>
#include <vector>

class CClipartBrowser
{
public:
    // The process-wide launcher, made on first use.
    static CClipartBrowser& Instance();

    // True when the browser is running or could be started.
    bool MakeSureRunning();
    // Asks the browser to show the gallery (started with "--gallery" and
    // the name) or itself alone.
    bool ShowGallery(const CString& name);
    bool Show();

    // The program registered, empty when none.
    static CString GetProgram();
    // The argument vector a request starts the program with.
    static std::vector<std::wstring> Arguments(const CString& program, const CString* pGallery);

private:
    CClipartBrowser() = default;
    bool Start(const CString* pGallery);
    bool IsRunning() const;

    void* m_hProcess { nullptr };
};
