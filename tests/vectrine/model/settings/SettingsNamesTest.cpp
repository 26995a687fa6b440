// The names of the program's registry sections and values by owner: the
// texts the stored settings are found under, the sections several owners
// share, and a value one owner writes that another reads.
#include "../CoreTestSupport.h"

#include "model/settings/Configurable.h"
#include "model/settings/SettingsNames.h"
#include "view/snap/SnapGrid.h"

#include <Common/AppRegistry.h>

namespace {

class SettingsNamesTest : public CoreTest
{
protected:
    QCRegistry& Registry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }
};

TEST_F(SettingsNamesTest, OwnersFindTheirSettingsUnderTheirNames)
{
    using namespace SettingsNames;
    const struct
    {
        LPCWSTR name;
        const wchar_t* text;
    } names[] = {
        { Roots::kProduct, L"Vectrine" },
        { Roots::kVersion, L"8.0" },
        { Roots::kMakerKey, L"Software\\Quarn" },
        { Roots::kSharedMakerKey, L"Software\\Quarn\\Common" },
        { Roots::kAppRegistryKey, L"Quarn\\Vectrine" },
        { Application::kOnlineHelpDirTitle, L"OnlineHelpDirTitle" },
        { Configuration::kMisc, L"Misc" },
        { SaveOnExit::kGroup, L"Save On Exit" },
        { SaveOnExit::kValues[6], L"Save Colour Schemes" },
        { UpdateCheck::kInterval, L"AutoUpdateInterval" },
        { AutoSave::kSection, L"Auto Save" },
        { PageSizes::kCustomPages, L"Custom Pages" },
        { SnapGrid::kValue, L"Snap Grid" },
        { Connectors::kBridgeRadius, L"Connector Bridge Radius" },
        { DocumentStyles::kPreferencesInPlace, L"Document Preferences In-Place" },
        { FillGalleries::kFourColour, L"FourColourFills" },
        { Commands::kLineError, L"Line Error" },
        { GalleryPane::kDocumentExtension, L".vnd" },
        { FileDialogs::kShowFilterOptions, L"Show Filter Options" },
        { ExportOptions::kSections[17], L"ExportOptionsAvi" },
        { ExportOptions::kTransparencyDither, L"Transparency Dither" },
        { FilterLists::kExport, L"GraphicExportFilters" },
        { HintsAndTips::kAllEnabled, L"All EventTips Enabled" },
        { WizardGallery::kLogoTemplates, L"Templates\\Logo" },
    };
    for (const auto& n : names)
        EXPECT_EQ(CString(n.name), CString(n.text));
    EXPECT_EQ(std::size(ExportOptions::kSections), 18u);
    EXPECT_EQ(std::size(SaveOnExit::kValues), 7u);
    // The owners that keep their names in objects use the table's.
    EXPECT_EQ(g_strKeyMisc, CString(L"Misc"));
    EXPECT_EQ(g_strKeyDirectories, CString(L"Directories"));
    const CSnapGrid grid;
    EXPECT_EQ(grid.GetKeyName(), CString(SnapGrid::kSection));
    EXPECT_EQ(grid.GetValueName(), CString(SnapGrid::kValue));
}

// "Directories", "Import/Export" and "Preferences" are each one section of
// several owners: what one writes there, the others read.
TEST_F(SettingsNamesTest, AValueOneOwnerWritesAnotherReads)
{
    using namespace SettingsNames;
    for (LPCWSTR section : { Application::kDirectories, Configuration::kDirectories, FileDialogs::kDirectories })
        EXPECT_EQ(CString(section), CString(Commands::kDirectories));
    EXPECT_EQ(CString(FileDialogs::kImportExport), CString(Commands::kImportExport));
    EXPECT_EQ(CString(Connectors::kSection), CString(SnapGrid::kSection));

    // The folder the file commands keep is where the file dialogs start.
    Registry().SetString(Commands::kDirectories, Commands::kSaveDir, L"/home/drawings");
    EXPECT_EQ(Registry().GetString(FileDialogs::kDirectories, Commands::kSaveDir, L""), CString(L"/home/drawings"));
    // The connectors' standoff beside the snap grid in the preferences section.
    Registry().SetInt(Connectors::kSection, Connectors::kStandoff, 1234);
    EXPECT_EQ(Registry().GetInt(SnapGrid::kSection, Connectors::kStandoff, 0), 1234);
    // The configuration folder is read from the section the application writes.
    Registry().SetString(Application::kDirectories, L"Config", L"/home/config");
    EXPECT_EQ(Registry().GetString(g_strKeyDirectories, L"Config", L""), CString(L"/home/config"));
}

} // namespace
