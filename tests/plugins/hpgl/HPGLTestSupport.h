// What the plotter plug-in's tests share: a sandbox with the program's
// registry, paths in the program's form, the default pens and the colours
// the Pens page would give an export, and the lines of a written file.
#pragma once

#include <QuarnHPGL/HPGLPenLibrary.h>
#include <QuarnHPGL/HPGLSettings.h>

#include <Common/AppRegistry.h>

#include <TestSupport/PrintCString.h>
#include <TestSupport/SandboxTest.h>

#include <vnpath.h>

#include <filesystem>
#include <string>
#include <vector>

namespace HPGLTest {

constexpr int kInch = 72000;

class PluginTest : public TestSupport::SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0",
                                               L"Misc");
        m_plots = m_root / "plots";
        std::filesystem::create_directories(m_plots);
    }
    // A folder of its own for the files a test writes.
    std::filesystem::path m_plots;
    static CString Win(const std::filesystem::path& path) { return CString(VnFromNativePath(path.string()).c_str()); }
};

// The "(Default)" library and the built-in colours, as the Pens page leaves them.
inline void UseDefaultPens(QuarnHPGL::CHPGLSettings& settings)
{
    const QuarnHPGL::CHPGLPenLibrary library = QuarnHPGL::MakeDefaultLibrary();
    settings.pens = library.pens;
    for (int i = 0; i < 8; ++i)
        settings.colours[library.pens[i].colourName] = QuarnHPGL::kBuiltInColours[i].colour;
}

// The file's lines without their CR LF; a line that lacks its CR keeps what it has.
inline std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

} // namespace HPGLTest
