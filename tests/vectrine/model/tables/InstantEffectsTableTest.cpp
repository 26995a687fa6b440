// Instant-effect presets and their folder: presets through the table's file,
// the previews, and category names that would lead out of the folder.
#include "../CoreTestSupport.h"

#include "model/tables/gallery/InstantEffect.h"
#include "model/tables/gallery/InstantEffectsTable.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <Raster/DropShadowEffect.h>
#include <Raster/LayerEffects.h>
#include <TestSupport/ArchiveBytes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class InstantEffectsTableTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        CStringList folders, files;
        ASSERT_TRUE(CInstantEffectsTable::ListFolder(folders, files));
        m_root = UserArea() / "InstantEffects";
        ASSERT_TRUE(fs::is_directory(m_root));
    }

    static Raster::CLayerEffects Shadow()
    {
        Raster::CLayerEffects effects;
        Raster::CDropShadowEffect shadow;
        shadow.SetEnabled(true);
        shadow.SetOffset(3000, 3000);
        shadow.SetBlur(2250);
        effects.SetEffect(shadow);
        return effects;
    }

    fs::path m_root;
};

} // namespace

TEST_F(InstantEffectsTableTest, PresetsComeBackFromTheTablesFile)
{
    ASSERT_TRUE(CInstantEffectsTable::CreateCategory(L"Shadows"));
    {
        CInstantEffectsTable table(L"Shadows\\Soft");
        const Raster::CLayerEffects shadow = Shadow();
        table.Add(new CInstantEffect(L"Soft shadow", &shadow, true));
        table.Add(new CInstantEffect(L"Plain", nullptr, false));
        table.Save();
    }
    ASSERT_TRUE(fs::is_regular_file(m_root / "Shadows" / "Soft"));
    CInstantEffectsTable table(L"Shadows\\Soft");
    table.Load();
    ASSERT_EQ(table.GetCount(), 2);
    const CInstantEffect* soft = table.GetAt(0);
    EXPECT_EQ(soft->GetName(), CString(L"Soft shadow"));
    EXPECT_TRUE(soft->GetOption());
    ASSERT_TRUE(soft->GetEffects());
    EXPECT_TRUE(*soft->GetEffects() == Shadow());
    const auto preview = soft->GetPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->Width(), 80);
    // The shadow darkens the preview below and right of the sample.
    EXPECT_LT(preview->GetPixel(61, 40) & 0xFF, 0xF0u);
    EXPECT_EQ(preview->GetPixel(4, 4) & 0xFFFFFF, 0xFFFFFFu);

    // Without effects the preview is the grey and white checkerboard.
    const auto plain = table.GetAt(1)->GetPreview();
    EXPECT_EQ(plain->GetPixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(plain->GetPixel(50, 10) & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(plain->GetPixel(10, 50) & 0xFFFFFF, 0x7F7F7Fu);
    EXPECT_EQ(plain->GetPixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(table.GetAt(1)->GetOption());

    // Renamed, the table keeps its category in its name.
    EXPECT_TRUE(table.RenameFile(L"Softer"));
    EXPECT_EQ(table.GetTableName(), CString(L"Shadows\\Softer"));
    EXPECT_TRUE(fs::is_regular_file(m_root / "Shadows" / "Softer"));
    EXPECT_FALSE(fs::exists(m_root / "Shadows" / "Soft"));
}

TEST_F(InstantEffectsTableTest, AFileCountingMorePresetsThanItsBytesIsRefused)
{
    // A count of 0xFFFF presets followed by nothing.
    CInstantEffectsTable table(L"Huge");
    const TestSupport::Bytes bytes = TestSupport::Bytes().Word(0xFFFE).Byte(1);
    EXPECT_GT(TestSupport::LoadCause(bytes, [&](CArchive& ar) { table.Serialize(ar); }), 0);
    EXPECT_EQ(table.GetCount(), 0);
}

TEST_F(InstantEffectsTableTest, HostileNamesAreRefusedAndDeletionStaysInItsFolder)
{
    // A category with a file, a neighbour, and something outside the folder
    // that a link inside the category points at.
    ASSERT_TRUE(CInstantEffectsTable::CreateCategory(L"Mine"));
    ASSERT_TRUE(CInstantEffectsTable::CreateCategory(L"Neighbour"));
    std::ofstream(m_root / "Mine" / "table") << "x";
    std::ofstream(m_root / "Neighbour" / "table") << "y";
    const fs::path outside = UserArea() / "Outside";
    fs::create_directories(outside / "deep");
    std::ofstream(outside / "deep" / "keep") << "z";
    fs::create_directory_symlink(outside, m_root / "Mine" / "link");

    struct Case
    {
        const wchar_t* name;
        const char* why;
    };
    const Case hostile[] = {
        { L"", "empty: the effects folder itself" },
        { L".", "the folder itself" },
        { L"..", "the folder above" },
        { L"..\\Outside", "climbs out" },
        { L"Mine\\..\\..", "climbs out through a category" },
        { L"Neighbour\\table", "a separator" },
        { L"Neighbour/table", "the other separator" },
        { L"C:\\Windows", "a drive" },
        { L"\\Mine", "rooted" },
    };
    for (const Case& c : hostile) {
        EXPECT_FALSE(CInstantEffectsTable::DeleteCategory(c.name)) << c.why;
        EXPECT_FALSE(CInstantEffectsTable::CreateCategory(c.name)) << c.why;
        EXPECT_FALSE(CInstantEffectsTable::RenameCategory(L"Mine", c.name)) << c.why;
        EXPECT_FALSE(CInstantEffectsTable::RenameCategory(c.name, L"Other")) << c.why;
        CInstantEffectsTable table(L"Mine\\table");
        EXPECT_FALSE(table.RenameFile(c.name)) << c.why;
    }
    EXPECT_TRUE(fs::is_directory(m_root));
    EXPECT_TRUE(fs::exists(m_root / "Mine" / "table"));
    EXPECT_TRUE(fs::exists(m_root / "Neighbour" / "table"));
    // A table named out of the folder is neither written nor read there.
    for (const wchar_t* name : { L"..\\escaped", L"Mine\\..\\..\\escaped", L"\\escaped" }) {
        CInstantEffectsTable table(name);
        table.Add(new CInstantEffect(L"x", nullptr, false));
        table.Save();
        EXPECT_TRUE(table.GetFilePath(table.GetKeyName()).IsEmpty());
    }
    EXPECT_FALSE(fs::exists(UserArea() / "escaped"));

    // Renaming onto a category that exists moves nothing.
    EXPECT_FALSE(CInstantEffectsTable::RenameCategory(L"Mine", L"Neighbour"));
    EXPECT_TRUE(fs::exists(m_root / "Mine" / "table"));

    // Deleting a category takes exactly its folder: the link goes, what it
    // pointed at stays, and so do the neighbour and the effects folder.
    EXPECT_TRUE(CInstantEffectsTable::DeleteCategory(L"Mine"));
    EXPECT_FALSE(fs::exists(m_root / "Mine"));
    EXPECT_TRUE(fs::exists(outside / "deep" / "keep"));
    EXPECT_TRUE(fs::exists(m_root / "Neighbour" / "table"));
    EXPECT_TRUE(fs::is_directory(m_root));
    EXPECT_FALSE(CInstantEffectsTable::DeleteCategory(L"Mine"));
}
