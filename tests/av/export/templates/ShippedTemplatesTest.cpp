// The template files that come with the program: each is found through the
// installation's "Export Plugins" registration, reads, passes xmllint, and
// every preset in it applies to its file type's option set and fills back
// to the very texts it holds.
#include "TemplateTestSupport.h"

#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/templates/MediaTemplateFormatVisitors.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/FileName.h>
#include <Kernel/Ptr.h>
#include <TestSupport/Sandbox.h>
#include <gtest/gtest.h>
#include <vnpath.h>
#include <vntext.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

using namespace QuarnAV;
using namespace TemplateTests;

namespace ShippedTemplateTests {

// What the round trip needs to know about one file type. The name does triple duty: it is the
// file's base name, the type each preset in it must report, and the key by which the test decides
// whether to blank a preset.
struct FileType
{
    const char* name;
    std::function<CExportOptions*()> makeOptions;
    std::function<void(const CMediaTemplate&, CExportOptions*)> apply;
    std::function<void(CMediaTemplate&, const CExportOptions*)> fill;
};

// Describes a format that is handled below the preset node in both directions. The casts to const
// or non-const options, together with the matching cast of the preset, pick applying or filling.
// Each call builds its own visitor, so nothing is carried from one preset to the next.
template <class Visitor>
FileType StreamFormat(const char* name, std::function<CExportOptions*()> make)
{
    return { name, make,
             [](const CMediaTemplate& preset, CExportOptions* options) {
                 Visitor(static_cast<CGraphOptions*>(options), true).VisitChildren(static_cast<const CMediaTemplateObject*>(&preset));
             },
             [](CMediaTemplate& preset, const CExportOptions* options) {
                 Visitor(static_cast<const CGraphOptions*>(options), true).VisitChildren(static_cast<CMediaTemplateObject*>(&preset));
             } };
}

// AVI, WAV and MOV share StreamFormat. MPG applies through the children but fills through the
// preset node, and WMV visits the preset node both ways, the route by which its top-level settings
// and embedded profile are taken.
std::vector<FileType> FileTypes()
{
    return {
        StreamFormat<CMediaTemplateVisitorAvi>("AVI", [] { return new CAviExportOptions; }),
        { "MPG", [] { return new CMpgExportOptions; },
          [](const CMediaTemplate& preset, CExportOptions* options) {
              CMediaTemplateVisitorMpg(static_cast<CGraphOptions*>(options), true)
                  .VisitChildren(static_cast<const CMediaTemplateObject*>(&preset));
          },
          // The whole preset, so that its category is filled from the MPEG type too.
          [](CMediaTemplate& preset, const CExportOptions* options) {
              CMediaTemplateVisitorMpg(static_cast<const CGraphOptions*>(options), true).VisitMediaTemplate(&preset);
          } },
        StreamFormat<CMediaTemplateVisitorWav>("WAV", [] { return new CWavExportOptions; }),
        { "WMV", [] { return new CWmvExportOptions; },
          [](const CMediaTemplate& preset, CExportOptions* options) {
              CMediaTemplateVisitorWmv(static_cast<CGraphOptions*>(options), true).VisitMediaTemplate(&preset);
          },
          [](CMediaTemplate& preset, const CExportOptions* options) {
              CMediaTemplateVisitorWmv(static_cast<const CGraphOptions*>(options), true).VisitMediaTemplate(&preset);
          } },
        StreamFormat<CMediaTemplateVisitorMov>("MOV", [] { return new CQuickTimeExportOptions; }),
    };
}

// A preset whose every attribute is emptied: filling must write them all again.
void Blank(CMediaTemplateObject* node)
{
    // Values and embedded XML are emptied at all depths, but the nodes, their names and their
    // read-only flags stay. Filling depends on that, since it writes only into attributes that
    // exist.
    for (CMediaTemplateObject* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (auto* attribute = dynamic_cast<CMediaTemplateAttribute*>(child))
            attribute->SetValue(L"");
        if (auto* xml = dynamic_cast<CMediaTemplateEmbeddedXml*>(child))
            xml->SetXml(L"");
        Blank(child);
    }
}

TEST(ShippedTemplates, EachPresetAppliesAndFillsBackToItsOwnTexts)
{
    for (const FileType& type : FileTypes()) {
        const std::string file = std::string(VN_SHIPPED_TEMPLATES) + "/" + type.name + ".xml";
        // The check runs the external xmllint, so a machine without that tool fails here too. The
        // quotes keep a path with spaces in one piece for the shell.
        EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0) << file;
        std::unique_ptr<CMediaTemplates> presets(CMediaTemplates::Load(VnFromNativePath(file).c_str()));
        // A file that cannot be read ends the whole test, so the types after it are not looked at.
        ASSERT_TRUE(presets) << file;
        ASSERT_GE(presets->GetChildCount(), 3) << file;
        for (CMediaTemplateObject* child = presets->GetFirstChild(); child; child = child->GetNextSibling()) {
            auto* preset = dynamic_cast<CMediaTemplate*>(child);
            ASSERT_TRUE(preset);
            SCOPED_TRACE(std::string(type.name) + ": " + VnWideToUtf8(preset->GetName().GetString()));
            EXPECT_EQ(preset->GetType(), CString(type.name));
            // A fresh option set for each preset, since a value left by the previous one could
            // hide an attribute that failed to apply.
            Kernel::CPtr<CExportOptions> options(type.makeOptions());
            type.apply(*preset, options.Get());
            std::unique_ptr<CMediaTemplate> filled(preset->Clone());
            // The WMV and WAV visitors leave parts of a preset alone, such as the stream size for
            // WMV and the video for WAV, and blanked texts there would not come back. For these
            // two the comparison shows that filling leaves the texts as they were; for the others
            // it shows that every text is written anew.
            if (std::string(type.name) != "WMV" && std::string(type.name) != "WAV")
                Blank(filled.get());
            type.fill(*filled, options.Get());
            // The comparison is between texts, not numbers: a rate written back as "25" would
            // differ from "25.000000". Names, categories and read-only marks are compared along
            // with the values.
            EXPECT_EQ(Dump(filled.get()), Dump(preset));
        }
    }
}

TEST(ShippedTemplates, TheFirstAviPresetIsMotionJpegAtHighQuality)
{
    std::unique_ptr<CMediaTemplates> presets(
        CMediaTemplates::Load(VnFromNativePath(std::string(VN_SHIPPED_TEMPLATES) + "/AVI.xml").c_str()));
    ASSERT_TRUE(presets);
    Kernel::CPtr<CExportOptions> options(new CAviExportOptions);
    // The first child of the collection is the first preset, and its streams are what the visitor
    // walks. The cast to the const base pairs with the writable options to select applying.
    CMediaTemplateVisitorAvi(static_cast<CGraphOptions*>(options.Get()), true)
        .VisitChildren(static_cast<const CMediaTemplateObject*>(presets->GetFirstChild()));
    CString compressor;
    double quality = 0;
    SIZE size {};
    options->Get(GO_VideoCompressor, compressor);
    options->Get(GO_VideoQuality, quality);
    options->Get(GO_VideoSize, size);
    EXPECT_EQ(compressor, CString(L"MJPEG Compressor"));
    // A lower bound instead of one number, so the preset's quality may be tuned between 0.9 and
    // the top without breaking this test.
    EXPECT_GE(quality, 0.9);
    EXPECT_EQ(size.cx, 720);
}

TEST(ShippedTemplates, TheInstallationNamesEachFileUnderExportPlugins)
{
    // Must come first: the registry calls below are meant to see the sandbox's installed machine
    // registry.
    TestSupport::Sandbox sandbox(TestSupport::Sandbox::MachineRegistry::Installed);
    ASSERT_TRUE(QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine",
                                                       L"8.0", L"Misc"));
    // The order of the set-up matters. The registry has to be initialised before the install
    // target can be read from it, and the target is in turn an argument for initialising the user
    // files, which look up the registered names below.
    const CString target = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Install", L"Target");
    ASSERT_FALSE(target.IsEmpty());
    ASSERT_TRUE(QCAppUserFile::Instance().InitInstance(target, L"Quarn\\Vectrine\\8.0"));
    for (const char* type : { "AVI", "MPG", "WAV", "WMV", "MOV" }) {
        QCFileName file;
        // The type name is looked up under "Export Plugins" and the path comes back in file. A
        // path alone proves little, so the file is then loaded as well.
        ASSERT_TRUE(QCAppUserFile::Instance().GetUserRegFile(L"Export Plugins", CString(type), file, nullptr, TRUE))
            << type;
        std::unique_ptr<CMediaTemplates> presets(CMediaTemplates::Load(file));
        EXPECT_TRUE(presets) << type;
    }
}

} // namespace ShippedTemplateTests
