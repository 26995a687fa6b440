// File types and templates over template files the tests write: which
// templates a file type shows, copies of built-in and generic templates,
// deleting before and at the current template, saving only what changed, and
// damaged files left alone. The factory finds the installation's files.
#include "AVUI/ExportFileType.h"
#include "AVUI/GraphExport.h"
#include "AVUI/ExportBitmapList.h"

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateAttribute.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <TestSupport/PrintCString.h>
#include <TestSupport/Programs.h>
#include <TestSupport/Sandbox.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <vnpath.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace QuarnAV;
using namespace QuarnAV::UI;
namespace fs = std::filesystem;

namespace FileTypeTests {

// Builds one template element with three attributes. The readOnly argument reaches Export and Size
// but not Framerate, so a read-only preset holds exactly two read-only attributes; the copy test
// counts on that 2. The arguments go into the XML unescaped, so they must not contain quotes,
// ampersands or angle brackets.
std::string Preset(const char* name, const char* type, const char* category, bool custom, const char* generic,
                   bool readOnly)
{
    std::ostringstream text;
    const char* ro = readOnly ? "true" : "false";
    text << "<media_template Name=\"" << name << "\" Type=\"" << type << "\" Category=\"" << category
         << "\" CustomTemplate=\"" << (custom ? "true" : "false") << "\" Generic=\"" << generic << "\">"
         << "<video_stream Name=\"Video\">"
         << "<attribute Name=\"Export\" ReadOnly=\"" << ro << "\" Value=\"1\"/>"
         << "<attribute Name=\"Size\" ReadOnly=\"" << ro << "\" Value=\"(320, 240)\"/>"
         << "<attribute Name=\"Framerate\" ReadOnly=\"false\" Value=\"25.000000\"/>"
         << "</video_stream></media_template>\n";
    return text.str();
}

// Wraps the presets in the root and the file type's own element. The version is a parameter so
// that a test can change it alone and leave the rest of the text valid.
std::string TemplateFile(const std::string& presets, const char* version = "1.0")
{
    return std::string("<QuarnXML version=\"") + version +
           "\">\n<media_templates Name=\"AVI\" FileExtension=\"avi\" FileDescription=\"Video for Windows\">\n" +
           presets + "</media_templates>\n</QuarnXML>\n";
}

// Built-in "Alpha" (read-only size), a custom "Beta" on it, a built-in
// "Gamma" of another category, and "delta" of the type in lower case.
std::string FourPresets()
{
    return Preset("Alpha", "AVI", "PAL", false, "", true) + Preset("Beta", "AVI", "PAL", true, "Alpha", false) +
           Preset("Gamma", "AVI", "NTSC", false, "", false) + Preset("delta", "avi", "PAL", false, "", false);
}

// Reads in binary so that comparisons are byte for byte, line ends included. A file that can't be
// opened reads as an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Walks the tree depth first and counts the node itself as well as its descendants; each flag adds
// 0 or 1. The node must not be null.
int CountReadOnly(const CMediaTemplateObject* node)
{
    int count = 0;
    if (auto* attribute = dynamic_cast<const CMediaTemplateAttribute*>(node))
        count += attribute->IsReadOnly();
    for (const CMediaTemplateObject* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        count += CountReadOnly(child);
    return count;
}

// Each test gets its own folder and file type, so edits saved by one test can't reach another.
class FileTypes : public ::testing::Test
{
protected:
    // Calls with the same name overwrite the same file, and m_path follows the last one written.
    CString Write(const std::string& text, const char* name = "AVI.xml")
    {
        const fs::path path = m_folder.Root() / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a file type gets the path to read.
        std::ofstream(path, std::ios::binary) << text;
        m_path = path;
        return CString(VnFromNativePath(path.string()).c_str());
    }
    // Init's result is dropped on purpose: the test of damaged files needs the object even when
    // loading gives nothing. A null category shows the templates of all categories.
    std::unique_ptr<CGraphExportFileType> Open(const std::string& text, const wchar_t* category = nullptr)
    {
        auto type = std::make_unique<CGraphExportFileType>(Write(text));
        type->Init(category);
        return type;
    }

    TestSupport::TempFolder m_folder;
    fs::path m_path;
};

TEST_F(FileTypes, ShowTheirCategoryAndWrapOnlyTypesOfTheirOwnCase)
{
    struct Case { const wchar_t* category; std::vector<CString> names; };
    for (const Case& c : std::initializer_list<Case> {
             { nullptr, { L"Alpha", L"Beta", L"Gamma", L"delta" } },
             { L"PAL", { L"Alpha", L"Beta", L"delta" } },
             { L"NTSC", { L"Gamma" } } }) {
        auto type = Open(TemplateFile(FourPresets()), c.category);
        std::vector<CString> names;
        for (int i = 0; i < type->GetTemplateCount(); ++i)
            names.push_back(type->GetTemplateName(i));
        EXPECT_EQ(names, c.names);
    }
    // Indexes count within the filtered list: under PAL, Alpha is 0, Beta 1 and delta 2, and Gamma
    // has no index.
    auto type = Open(TemplateFile(FourPresets()), L"PAL");
    // Names are found without regard to letter case, unlike the template types further down.
    EXPECT_EQ(type->GetTemplateIndex(L"beta"), 1);
    EXPECT_EQ(type->GetTemplateIndex(L"Gamma"), -1);
    EXPECT_EQ(type->GetTemplateName(7), CString());
    const CExportFileTypeInfo info = type->GetFileTypeInfo();
    EXPECT_EQ(info.GetFilterString(), CString(L"Video for Windows (*.avi)"));
    ASSERT_NE(type->SelectExporter(1), nullptr);
    EXPECT_EQ(type->GetCurrentTemplate()->GetName(), CString(L"Beta"));
    // A type compared with its letter case: "avi" has no wrapper.
    EXPECT_EQ(type->SelectExporter(2), nullptr);
    // Beta was current until the failed selection, so a failure clears the current template
    // instead of keeping the old one.
    EXPECT_EQ(type->GetCurrentTemplateIndex(), -1);
    // Nothing matches a format no template describes: the first, not none.
    CVideoStreamInfo video;
    video.SetFrameRate(7.0);
    EXPECT_EQ(type->FindNearestTemplateIndex(video, CAudioStreamInfo()), 0);
}

TEST_F(FileTypes, CopiesOfBuiltInTemplatesAreFreeAndCopiesOfGenericOnesKeepTheirFlags)
{
    auto type = Open(TemplateFile(FourPresets()));
    // The file fills indexes 0 to 3, and a copy is appended, hence 4 here and 5 for the next one.
    const int free = type->CopyTemplate(0, L"Mine");
    ASSERT_EQ(free, 4);
    CMediaTemplate* copy = type->GetTemplate(free);
    EXPECT_TRUE(copy->IsCustomTemplate());
    // Alpha starts with two read-only attributes, Export and Size; copying a built-in template
    // clears both.
    EXPECT_EQ(CountReadOnly(copy), 0);
    EXPECT_EQ(copy->GetState(), CMediaTemplate::State_Unchanged);

    const int kept = type->CopyTemplate(1, L"Mine too");
    ASSERT_EQ(kept, 5);
    copy = type->GetTemplate(kept);
    // Beta's own text has no read-only attribute, so these two come from Alpha, the generic
    // template it names. The copy keeps the flags but no longer names a generic template.
    EXPECT_EQ(CountReadOnly(copy), 2);
    EXPECT_EQ(copy->GetGenericTemplate(), CString());
    EXPECT_EQ(copy->GetCategory(), CString(L"PAL"));

    // An empty name and an index past the end are both refused with -1.
    EXPECT_EQ(type->CopyTemplate(0, L""), -1);
    EXPECT_EQ(type->CopyTemplate(9, L"Nothing"), -1);
}

TEST_F(FileTypes, DeletingBeforeTheCurrentTemplateMovesItAndAtItLeavesNone)
{
    auto type = Open(TemplateFile(FourPresets()));
    ASSERT_NE(type->SelectExporter(2), nullptr);
    ASSERT_TRUE(type->DeleteTemplate(0));
    // Gamma was selected at 2; removing Alpha in front of it shifts the index to 1, and the same
    // template stays current.
    EXPECT_EQ(type->GetCurrentTemplateIndex(), 1);
    EXPECT_EQ(type->GetCurrentTemplate()->GetName(), CString(L"Gamma"));
    ASSERT_TRUE(type->DeleteTemplate(1));
    EXPECT_EQ(type->GetCurrentTemplateIndex(), -1);
    EXPECT_EQ(type->GetCurrentTemplate(), nullptr);
    // Two templates are left by now, so index 5 is out of range.
    EXPECT_FALSE(type->DeleteTemplate(5));
}

TEST_F(FileTypes, SavedEditsReadBackAndAnUntouchedSetIsNeverRewritten)
{
    auto type = Open(TemplateFile(FourPresets()));
    const std::string before = ReadAll(m_path);
    const auto written = fs::last_write_time(m_path);
    EXPECT_TRUE(type->SaveTemplates());
    EXPECT_EQ(ReadAll(m_path), before);
    // The time is compared as well as the bytes, because rewriting identical text would pass the
    // check above.
    EXPECT_EQ(fs::last_write_time(m_path), written);

    // Change the working copy, commit it, copy another, delete one, save.
    CMediaTemplate* beta = type->GetTemplate(1);
    beta->SetCategory(L"PAL;Wide");
    beta->SetState(CMediaTemplate::State_Modified);
    ASSERT_TRUE(type->CommitTemplate(1));
    ASSERT_EQ(type->CopyTemplate(0, L"Copy of Alpha"), 4);
    // The copy went in at 4; deleting Gamma at 2 moves delta to 2 and the copy to 3, which is the
    // order read back below.
    ASSERT_TRUE(type->DeleteTemplate(2));
    ASSERT_TRUE(type->SaveTemplates());

    // A second object loads the file afresh, so the checks see what was saved and not what the
    // first object holds in memory.
    CGraphExportFileType again(type->GetXMLPath());
    ASSERT_TRUE(again.Init(nullptr));
    std::vector<CString> names;
    for (int i = 0; i < again.GetTemplateCount(); ++i)
        names.push_back(again.GetTemplateName(i));
    EXPECT_EQ(names, (std::vector<CString> { L"Alpha", L"Beta", L"delta", L"Copy of Alpha" }));
    EXPECT_EQ(again.GetTemplate(1)->GetCategory(), CString(L"PAL;Wide"));
    // The outside check for well-formed XML runs only on machines that have the tool.
    if (TestSupport::HasProgram("xmllint")) {
        EXPECT_EQ(TestSupport::RunProgram({ "xmllint", "--noout", m_path.string() }), 0);
    }

    // A renamed template, committed and saved, leaves no copy under its old name.
    CMediaTemplate* copied = again.GetTemplate(3);
    copied->SetName(L"Renamed copy");
    ASSERT_TRUE(again.CommitTemplate(3));
    ASSERT_TRUE(again.SaveTemplates());
    {
        CGraphExportFileType third(type->GetXMLPath());
        ASSERT_TRUE(third.Init(nullptr));
        EXPECT_EQ(third.GetTemplateIndex(L"Copy of Alpha"), -1);
        EXPECT_EQ(third.GetTemplateIndex(L"Renamed copy"), 3);
        // Still four: the rename replaced the saved entry and did not add a fifth.
        EXPECT_EQ(third.GetTemplateCount(), 4);
    }
    // Reverting a renamed template gives it its saved name back.
    again.GetTemplate(3)->SetName(L"Another name");
    ASSERT_TRUE(again.RevertTemplate(3));
    EXPECT_EQ(again.GetTemplateName(3), CString(L"Renamed copy"));

    // Reverting gives the working copy the master's fields back.
    again.GetTemplate(0)->SetCategory(L"Changed");
    // The changed category was not committed, so the master still holds PAL.
    ASSERT_TRUE(again.RevertTemplate(0));
    EXPECT_EQ(again.GetTemplate(0)->GetCategory(), CString(L"PAL"));
}

TEST_F(FileTypes, MissingDamagedOrNewerFilesGiveNoTemplatesAndStayAsTheyAre)
{
    // The first 200 characters end just inside the first preset, leaving its element and both
    // outer ones unclosed.
    const std::string damaged = TemplateFile(FourPresets()).substr(0, 200);
    const std::string newer = TemplateFile(FourPresets(), "9.0");
    for (const std::string& text : { damaged, newer }) {
        auto type = Open(text);
        EXPECT_EQ(type->GetTemplateCount(), 0);
        EXPECT_EQ(type->SelectExporter(0), nullptr);
        // The extension is blank too, although both texts spell it out before the first preset.
        EXPECT_EQ(type->GetFileTypeInfo().GetFileExtension(), CString());
        // The result is not checked; what matters is that saving an unloaded type leaves the
        // file's bytes alone.
        type->SaveTemplates();
        EXPECT_EQ(ReadAll(m_path), text);
    }
    CGraphExportFileType missing(L"");
    EXPECT_FALSE(missing.Init(nullptr));
    EXPECT_EQ(missing.GetTemplateCount(), 0);
}

TEST(FileTypeFactory, OffersEachNameOnceAndFindsTheInstalledTemplateFiles)
{
    // Must come before the registry is opened, and lives until the test ends.
    TestSupport::Sandbox sandbox(TestSupport::Sandbox::MachineRegistry::Installed);
    ASSERT_TRUE(QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine",
                                                       L"8.0", L"Misc"));
    // The user file setup needs the install folder, which is read from the registry, so the
    // registry has to be initialised first.
    const CString target = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).GetString(L"Install", L"Target");
    ASSERT_TRUE(QCAppUserFile::Instance().InitInstance(target, L"Quarn\\Vectrine\\8.0"));
    CString area;
    ASSERT_TRUE(QCAppUserFile::Instance().GetUserFolder(area, TRUE));

    CVideoStreamInfo video;
    CAudioStreamInfo audio;
    CBitmapListExportFileTypeFactoryXML factory(L"Export Plugins", video, audio);
    // Before Init the factory has no file types, and index 0 gives null or an empty path.
    EXPECT_EQ(factory.SelectFileType(0), nullptr);
    EXPECT_EQ(factory.GetXMLPathName(0), CString());
    factory.Init();
    factory.AddFileType(L"avi");
    factory.AddFileType(L"WAV");
    ASSERT_EQ(factory.GetFileTypeCount(), 2);
    EXPECT_FALSE(factory.GetXMLPathName(0).IsEmpty());
    EXPECT_EQ(factory.GetFileTypeInfo(0).GetFileExtension(), CString(L"avi"));
    // The bitmap-list export makes no WAV file type.
    EXPECT_EQ(factory.SelectFileType(1), nullptr);
    ASSERT_NE(factory.SelectFileType(0), nullptr);
    EXPECT_EQ(factory.SelectFileType(1), nullptr);
    // A failed selection here keeps the AVI type current, whereas a failed SelectExporter on a
    // file type clears its current template.
    EXPECT_EQ(factory.GetCurrentFileTypeIndex(), 0);
    // Template 0 of the AVI file: MJPEG at high quality.
    CExportTemplate* preset = factory.GetCurrentFileType()->SelectExporter(0);
    ASSERT_NE(preset, nullptr);
    EXPECT_NE(preset->GetName().Find(L"MJPEG High Quality"), -1);
    // Wrapped in CString to compare the text; the call returns a pointer, which is null for a name
    // without a category.
    EXPECT_EQ(CString(factory.GetCategory(L"mpg")), CString(L"MPEG1"));
    EXPECT_EQ(factory.GetCategory(L"AVI"), nullptr);
}

} // namespace FileTypeTests
