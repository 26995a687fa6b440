// Template files: a hand-written file loads into the expected tree, a saved
// tree loads back equal and passes xmllint, the reading rules for odd files,
// damaged files refused and reported without being touched, and the master
// and working copies through commit, revert, delete and save.
#include "TemplateTestSupport.h"

#include "../../KeptMessages.h"
#include "export/templates/PersistentMediaTemplates.h"

#include <TestSupport/Files.h>
#include <TestSupport/TempFolder.h>
#include <gtest/gtest.h>
#include <vnpath.h>
#include <vntext.h>

#include <cstdlib>
#include <memory>

using namespace QuarnAV;
using namespace TemplateTests;
using TestSupport::ReadFileBytes;
using TestSupport::WriteFileBytes;

namespace TemplateFileTests {

// Every element and attribute of the file form, with categories, read-only
// flags and an embedded profile.
const char* const kFixture = R"x(<QuarnXML version="1.0">
  <media_templates Name="Movie presets" FileExtension="avi" FileDescription="Movies">
    <media_template Name="PAL DV" Type="AVI" Category="DV;PAL" CustomTemplate="false" Generic="">
      <attribute Name="Note" ReadOnly="true" Value="shipped"/>
      <video_stream Name="Video">
        <attribute Name="Size" ReadOnly="true" Value="(720, 576)"/>
        <attribute Name="Framerate" Value="25.000000"/>
        <video_compression Name="Codec">
          <attribute Name="Compressor" Value="DV Video Encoder"/>
          <attribute Name="Quality" ReadOnly="true" Value="0.750000"/>
        </video_compression>
      </video_stream>
      <audio_stream Name="Audio">
        <attribute Name="SamplingRate" Value="48000"/>
        <audio_compression Name="Sound">
          <attribute Name="Compressor" Value=""/>
        </audio_compression>
      </audio_stream>
      <mux Name="Mux">
        <attribute Name="Type1DV" Value="1"/>
      </mux>
      <embedded_xml Name="Windows Media Profile" ReadOnly="true"><profile version="589824" name="Web"><streamconfig majortype="video" bitrate="250000"/></profile></embedded_xml>
    </media_template>
    <media_template Name="Mine" Type="AVI" Category="" CustomTemplate="true" Generic="PAL DV">
      <attribute Name="Note" Value="a &lt;copy&gt; &amp; more"/>
    </media_template>
  </media_templates>
</QuarnXML>
)x";

// The fixture as Dump prints it: two spaces a level, "ro" for read-only and "custom" for
// CustomTemplate="true". Escapes such as &lt; appear as their characters, while the embedded
// profile stays a piece of XML text and does not become nodes of the tree.
const char* const kFixtureTree = R"x(media_templates 'Movie presets' ext=avi description=Movies
  media_template 'PAL DV' type=AVI category=DV;PAL generic=
    attribute 'Note'=shipped ro
    video_stream 'Video'
      attribute 'Size'=(720, 576) ro
      attribute 'Framerate'=25.000000
      video_compression 'Codec'
        attribute 'Compressor'=DV Video Encoder
        attribute 'Quality'=0.750000 ro
    audio_stream 'Audio'
      attribute 'SamplingRate'=48000
      audio_compression 'Sound'
        attribute 'Compressor'=
    mux 'Mux'
      attribute 'Type1DV'=1
    embedded_xml 'Windows Media Profile' <profile version="589824" name="Web"><streamconfig majortype="video" bitrate="250000"/></profile> ro
  media_template 'Mine' type=AVI category= custom generic=PAL DV
    attribute 'Note'=a <copy> & more
)x";

class TemplateFilesTest : public ::testing::Test
{
protected:
    std::wstring Path(const char* name) const { return VnFromNativePath(m_folder.Native(name)); }
    // Writes the text to case.xml, over that of the call before, and loads it from there. The
    // caller owns the tree; a refused file gives null.
    std::unique_ptr<CMediaTemplates> LoadText(const std::string& text, CString* why = nullptr)
    {
        WriteFileBytes(m_folder.Native("case.xml"), text);
        return std::unique_ptr<CMediaTemplates>(CMediaTemplates::Load(Path("case.xml").c_str(), why));
    }
    // Gives 0 when xmllint ran and found the file well-formed. A machine without xmllint gives
    // another value, so the check fails there and is not skipped.
    int Xmllint(const char* name) const
    {
        return std::system(("xmllint --noout '" + m_folder.Native(name) + "' 2>/dev/null").c_str());
    }

    TestSupport::TempFolder m_folder;
};

// Compares dumps instead of files, so a saved file may be laid out differently as long as it reads
// back as the same tree.
TEST_F(TemplateFilesTest, AHandWrittenFileLoadsIntoTheExpectedTreeAndSavesBackEqual)
{
    std::unique_ptr<CMediaTemplates> loaded = LoadText(kFixture);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Dump(loaded.get()), kFixtureTree);

    ASSERT_TRUE(loaded->Save(Path("saved.xml").c_str()));
    EXPECT_EQ(Xmllint("saved.xml"), 0);
    const std::string written = ReadFileBytes(m_folder.Native("saved.xml"));
    // Searching backwards from position 0 can match at the very start alone. It matters because
    // the reader refuses a file with a declaration or comment in front of the root, so such a
    // saved file could not be loaded again.
    EXPECT_EQ(written.rfind("<QuarnXML version=\"1.0\">", 0), 0u) << "nothing may come before the root";
    std::unique_ptr<CMediaTemplates> again(CMediaTemplates::Load(Path("saved.xml").c_str()));
    ASSERT_TRUE(again);
    EXPECT_EQ(Dump(again.get()), kFixtureTree);

    // A copy is the whole tree, independent of the original.
    std::unique_ptr<CMediaTemplates> copy(loaded->Clone());
    // Changes the original and then looks at the copy: a node shared by the two would show the new
    // name. The lower-case search also shows that names are found whatever their case.
    loaded->FindTemplate(L"pal dv")->SetName(L"Renamed");
    EXPECT_EQ(Dump(copy.get()), kFixtureTree);
}

TEST_F(TemplateFilesTest, ReadingRulesForOddFiles)
{
    // Left open on purpose: the cases add what follows the attribute and the closing tag.
    const std::string video = R"x(<video_stream Name="V"><attribute Name="Size" Value="(1, 2)"/>)x";
    struct Case
    {
        const char* what;
        std::string file;
        const char* tree;  // null: the file does not load
    };
    // The parts of a preset are read in a fixed order. One that comes too late is dropped, as the
    // attribute after the compression is, while the mux behind it still loads. A video stream
    // without its compression is lost together with all that follows, so just attribute A remains;
    // having no video stream at all does no harm. The version must match as text, since "1.00" is
    // refused, and a foreign element in a preset's place refuses the whole file.
    const Case cases[] = {
        { "declaration in front", "<?xml version=\"1.0\"?>" + TemplateFile(""), nullptr },
        { "comment in front", "<!-- presets -->" + TemplateFile(""), nullptr },
        { "version with a blank", TemplateFile("", "1.0 "), nullptr },
        { "version with two decimals", TemplateFile("", "1.00"), nullptr },
        { "a preset of another element", TemplateFile("<preset Name=\"x\"/>"), nullptr },
        { "late attribute of a video stream",
          TemplateFile("<media_template Name=\"P\">" + video
                       + "<video_compression Name=\"C\"/><attribute Name=\"Late\" Value=\"1\"/></video_stream>"
                         "<mux Name=\"M\"/></media_template>"),
          "  media_template 'P' type= category= generic=\n    video_stream 'V'\n      attribute 'Size'=(1, 2)\n"
          "      video_compression 'C'\n    mux 'M'\n" },
        { "video stream without its compression",
          TemplateFile("<media_template Name=\"P\"><attribute Name=\"A\" Value=\"1\"/>" + video
                       + "<mux Name=\"Wrong\"/></video_stream><audio_stream Name=\"Au\"/><mux Name=\"M\"/>"
                         "</media_template>"),
          "  media_template 'P' type= category= generic=\n    attribute 'A'=1\n" },
        { "no video stream", TemplateFile("<media_template Name=\"P\"><attribute Name=\"A\" Value=\"1\"/>"
                                          "<audio_stream Name=\"Au\"><attribute Name=\"Channels\" Value=\"2\"/>"
                                          "<audio_compression Name=\"C\"/></audio_stream><mux Name=\"M\"/>"
                                          "<attribute Name=\"After\" Value=\"x\"/></media_template>"),
          "  media_template 'P' type= category= generic=\n    attribute 'A'=1\n    audio_stream 'Au'\n"
          "      attribute 'Channels'=2\n      audio_compression 'C'\n    mux 'M'\n" },
        { "mux then embedded XML", TemplateFile("<media_template Name=\"P\"><mux Name=\"M\"/>"
                                                "<embedded_xml Name=\"E\"><p/></embedded_xml></media_template>"),
          "  media_template 'P' type= category= generic=\n    mux 'M'\n    embedded_xml 'E' <p/>\n" },
        { "empty embedded XML", TemplateFile("<media_template Name=\"P\"><embedded_xml Name=\"E\"/></media_template>"),
          "  media_template 'P' type= category= generic=\n" },
    };
    // The line Dump prints for the root that TemplateFile writes; it is common to all cases, so
    // their trees begin one level down.
    const std::string head = "media_templates 'Tests' ext=avi description=Test presets\n";
    for (const Case& c : cases) {
        std::unique_ptr<CMediaTemplates> loaded = LoadText(c.file);
        if (!c.tree) {
            EXPECT_FALSE(loaded) << c.what;
            continue;
        }
        ASSERT_TRUE(loaded) << c.what;
        EXPECT_EQ(Dump(loaded.get()), head + c.tree) << c.what;
    }
}

// Follows a damaged file through a load and a save: both fail, the user gets one message naming
// the file and the reason, and the bytes stay as they were.
TEST_F(TemplateFilesTest, DamagedFilesAreReportedAndLeftAsTheyAre)
{
    // The external entity case points at this file. Were the entity resolved, the text could turn
    // up in the message, which is checked for it below.
    TestSupport::WriteFileBytes(m_folder.Native("secret.txt"), "not for presets");
    const std::string secret = m_folder.Native("secret.txt");
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* reason;  // a part of the message
    };
    const std::string good = kFixture;
    // Both entity cases expect the document type itself to be refused, whatever it declares. In
    // the nested one a is 8 characters, b is 8 * 8 = 64 and c is 8 * 64 = 512; each further level
    // would multiply the size by eight again.
    const Case cases[] = {
        { "truncated", good.substr(0, good.size() / 2), "line" },
        { "not XML", "MZ\x90\x00 this is no preset file", "line" },
        { "another root", "<presets version=\"1.0\"><media_templates/></presets>", "QuarnXML" },
        { "newer version", TemplateFile("", "2.0"), "version \"2.0\"" },
        { "external entity", "<!DOCTYPE QuarnXML [<!ENTITY s SYSTEM \"file://" + secret
                                 + "\">]><QuarnXML version=\"1.0\"><media_templates Name=\"&s;\"/></QuarnXML>",
          "document type" },
        { "nested entities", "<!DOCTYPE QuarnXML [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                             "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><QuarnXML version=\"1.0\">&c;</QuarnXML>",
          "document type" },
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the count below is that of this file alone.
        AVTest::MessageScope messages;
        const std::string name = "damaged.xml";
        WriteFileBytes(m_folder.Native(name), c.bytes);
        CPersistentMediaTemplates presets;
        EXPECT_FALSE(presets.LoadTemplates(Path("damaged.xml").c_str())) << c.what;
        EXPECT_EQ(presets.GetMediaTemplates(), nullptr) << c.what;
        // After a failed load there are no presets to write. Saving all the same would replace a
        // file that the user might still repair.
        EXPECT_FALSE(presets.SaveTemplates(Path("damaged.xml").c_str())) << c.what;
        // One message for two failed calls: the load reports, and the save after it adds nothing.
        ASSERT_EQ(messages.Messages().Count(), 1u) << c.what;
        const std::string text = VnWideToUtf8(messages.Messages().Last().GetString());
        EXPECT_NE(text.find("damaged.xml"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.find("not for presets"), std::string::npos) << text;
        EXPECT_EQ(ReadFileBytes(m_folder.Native(name)), c.bytes) << c.what;
    }
}

// Starts each test with presets.xml on disk and loaded. Tests edit the working copy, commit or
// delete, save, and then read the file again.
class PersistentPresetsTest : public TemplateFilesTest
{
protected:
    void SetUp() override
    {
        WriteFileBytes(m_folder.Native("presets.xml"), kFixture);
        // If the load fails, this fatal check keeps the test body from running on presets that are
        // not there.
        ASSERT_TRUE(m_presets.LoadTemplates(File()));
    }
    // m_file keeps the characters alive for the returned pointer and is mutable because this
    // method is const. Use the pointer before the next call, which assigns the string again.
    const wchar_t* File() const
    {
        m_file = Path("presets.xml");
        return m_file.c_str();
    }
    // Looks in the working copy, not in the file. The pointer belongs to that tree, so it must not
    // be used once the preset is deleted.
    CMediaTemplate* Working(const wchar_t* name) { return m_presets.GetMediaTemplates()->FindTemplate(name); }
    // Loads from disk on each call, so it shows what was saved and not what is in memory. In a
    // chained call the tree goes at the end of the statement, and presets found in it go too.
    std::unique_ptr<CMediaTemplates> Reread() const { return std::unique_ptr<CMediaTemplates>(CMediaTemplates::Load(File())); }

    CPersistentMediaTemplates m_presets;
    mutable std::wstring m_file;
};

TEST_F(PersistentPresetsTest, SavingWithoutChangesWritesNothing)
{
    // With the file gone, any write would bring it back, so its absence after the save proves that
    // nothing was written.
    std::filesystem::remove(m_folder.Native("presets.xml"));
    EXPECT_TRUE(m_presets.SaveTemplates(File()));
    EXPECT_FALSE(std::filesystem::exists(m_folder.Native("presets.xml")));
}

TEST_F(PersistentPresetsTest, CommittedCopiesAndDeletionsReachTheFile)
{
    CMediaTemplate* copy = m_presets.GetMediaTemplates()->CloneTemplate(Working(L"PAL DV"), false);
    copy->SetName(L"PAL DV wide");
    // The test marks the edit itself; committing then sets the state back to unchanged.
    copy->SetState(CMediaTemplate::State_Modified);
    m_presets.GetMediaTemplates()->AddNewTemplate(copy);
    EXPECT_TRUE(m_presets.CommitChanges(copy));
    EXPECT_EQ(copy->GetState(), CMediaTemplate::State_Unchanged);
    // The commit has reached the master but not the disk; the flag stays up until the save.
    EXPECT_TRUE(m_presets.IsModified());
    ASSERT_TRUE(m_presets.SaveTemplates(File()));
    EXPECT_FALSE(m_presets.IsModified());
    ASSERT_TRUE(Reread());
    EXPECT_TRUE(Reread()->FindTemplate(L"PAL DV wide"));

    // A preset only in the working copy: deleted, and the file is rewritten anyway.
    CMediaTemplate* scratch = Preset(L"Scratch");
    // Added but not committed, so the master does not know this preset.
    m_presets.GetMediaTemplates()->AddNewTemplate(scratch);
    // Removed so that the reload further down can succeed just when the save has written the file
    // anew.
    std::filesystem::remove(m_folder.Native("presets.xml"));
    EXPECT_TRUE(m_presets.DeleteTemplate(scratch));
    EXPECT_TRUE(m_presets.SaveTemplates(File()));
    EXPECT_TRUE(Reread());
    // A deletion needs no CommitChanges: the next save leaves the preset out of the file.
    EXPECT_TRUE(m_presets.DeleteTemplate(Working(L"mine")));
    EXPECT_TRUE(m_presets.SaveTemplates(File()));
    EXPECT_FALSE(Reread()->FindTemplate(L"Mine"));
}

// Makes three kinds of change, a new value, a removed child and an added one, so that a revert
// restoring just the values would be caught.
TEST_F(PersistentPresetsTest, RevertGivesTheHeldPresetTheMastersValues)
{
    CMediaTemplate* held = Working(L"PAL DV");
    held->SetCategory(L"Changed");
    held->SetState(CMediaTemplate::State_Modified);
    // Deleting a node has to take it out of its parent as well, since the tree is used and dumped
    // afterwards.
    delete held->GetFirstChild();  // the "Note" attribute
    held->AppendChild(Attribute(L"Extra", L"1"));
    // Nothing has been committed, so the file still holds what the master holds and can stand in
    // for it.
    const std::string master = Dump(Reread()->FindTemplate(L"PAL DV"));

    EXPECT_TRUE(m_presets.RevertChanges(held));
    // The same object is refilled and not replaced, so code that holds a pointer to the preset can
    // go on using it.
    EXPECT_EQ(Working(L"PAL DV"), held);
    EXPECT_EQ(Dump(held), master);
    EXPECT_FALSE(m_presets.IsModified());

    // Never committed: nothing to go back to.
    CMediaTemplate* fresh = Preset(L"Fresh", L"New");
    m_presets.GetMediaTemplates()->AddNewTemplate(fresh);
    // With no counterpart in the master the revert fails and, as the category shows, leaves the
    // preset alone.
    EXPECT_FALSE(m_presets.RevertChanges(fresh));
    EXPECT_EQ(fresh->GetCategory(), CString(L"New"));
}

TEST_F(PersistentPresetsTest, AFailedSaveKeepsTheOldFileAndTheChangesToSave)
{
    const std::string before = ReadFileBytes(m_folder.Native("presets.xml"));
    ASSERT_TRUE(m_presets.DeleteTemplate(Working(L"Mine")));
    // The new file cannot be made beside the old one.
    std::filesystem::create_directory(m_folder.Native("presets.xml.vnxml-new"));
    EXPECT_FALSE(m_presets.SaveTemplates(File()));
    // The change is still counted as unsaved, which is what lets the second attempt write it.
    EXPECT_TRUE(m_presets.IsModified());
    EXPECT_EQ(ReadFileBytes(m_folder.Native("presets.xml")), before);
    std::filesystem::remove(m_folder.Native("presets.xml.vnxml-new"));
    // Succeeds with no further edit once the obstacle is gone, and the reload shows that the
    // deletion was not lost.
    EXPECT_TRUE(m_presets.SaveTemplates(File()));
    EXPECT_FALSE(Reread()->FindTemplate(L"Mine"));
}

} // namespace TemplateFileTests
