// The names of the program's registry sections and values, grouped by the
// part of the program that reads and writes them. Several owners share a
// section ("Directories", "Import/Export", "Preferences"): a value one
// writes, another reads under the same names. What the values mean belongs
// to their owners.
#pragma once


namespace SettingsNames {

// The product's registry roots.
namespace Roots {
inline constexpr const wchar_t* kProduct = L"Vectrine";
inline constexpr const wchar_t* kVersion = L"8.0";
inline constexpr const wchar_t* kMakerKey = L"Software\\Quarn";
inline constexpr const wchar_t* kSharedMakerKey = L"Software\\Quarn\\Common";
inline constexpr const wchar_t* kAppRegistryKey = L"Quarn\\Vectrine";
} // namespace Roots

// Application start-up and help.
namespace Application {
inline constexpr const wchar_t* kDirectories = L"Directories";
inline constexpr const wchar_t* kOnlineHelpDirTitle = L"OnlineHelpDirTitle";
} // namespace Application

// Configuration objects: the folder of the per-user configuration files and
// the section of the miscellaneous settings.
namespace Configuration {
inline constexpr const wchar_t* kDirectories = L"Directories";
inline constexpr const wchar_t* kMisc = L"Misc";
} // namespace Configuration

// The preferences' save-on-exit group, in its order after the group's own name.
namespace SaveOnExit {
inline constexpr const wchar_t* kGroup = L"Save On Exit";
inline constexpr const wchar_t* kValues[] = { L"Save Preferences", L"Save Page Size", L"Save Objects",
                                       L"Save Colours",     L"Save Fills",     L"Save Transparency",
                                       L"Save Colour Schemes" };
} // namespace SaveOnExit

// The preferences' update check.
namespace UpdateCheck {
inline constexpr const wchar_t* kEnabled = L"AutoUpdateEnabled";
inline constexpr const wchar_t* kInterval = L"AutoUpdateInterval";
} // namespace UpdateCheck

namespace AutoSave {
inline constexpr const wchar_t* kSection = L"Auto Save";
} // namespace AutoSave

namespace PageSizes {
inline constexpr const wchar_t* kPageSizes = L"Page Sizes";
inline constexpr const wchar_t* kAnimationSizes = L"Animation Sizes";
inline constexpr const wchar_t* kCustomPages = L"Custom Pages";
} // namespace PageSizes

// The snap grid and artistic text.
namespace SnapGrid {
inline constexpr const wchar_t* kSection = L"Preferences";
inline constexpr const wchar_t* kValue = L"Snap Grid";
} // namespace SnapGrid

namespace Connectors {
inline constexpr const wchar_t* kSection = L"Preferences";
inline constexpr const wchar_t* kStandoff = L"Connector Standoff";
inline constexpr const wchar_t* kBridgeRadius = L"Connector Bridge Radius";
inline constexpr const wchar_t* kBridgeGap = L"Connector Bridge Gap";
} // namespace Connectors

namespace DocumentStyles {
inline constexpr const wchar_t* kPreferences = L"Document Preferences";
inline constexpr const wchar_t* kPreferencesInPlace = L"Document Preferences In-Place";
} // namespace DocumentStyles

// One fill gallery table per name.
namespace FillGalleries {
inline constexpr const wchar_t* kLinear = L"LinearFills";
inline constexpr const wchar_t* kRadial = L"RadialFills";
inline constexpr const wchar_t* kEllipse = L"EllipseFills";
inline constexpr const wchar_t* kSquare = L"SquareFills";
inline constexpr const wchar_t* kFourColour = L"FourColourFills";
inline constexpr const wchar_t* kThreeColour = L"ThreeColourFills";
inline constexpr const wchar_t* kConical = L"ConicalFills";
inline constexpr const wchar_t* kFractal = L"FractalFills";
inline constexpr const wchar_t* kWizard = L"WizardFills";
inline constexpr const wchar_t* kMesh = L"MeshFills";
} // namespace FillGalleries

// The command targets: curve settings, file commands, group and envelope commands.
namespace Commands {
inline constexpr const wchar_t* kCurveSettings = L"Curve Settings";
inline constexpr const wchar_t* kLineError = L"Line Error";
inline constexpr const wchar_t* kJoinError = L"Join Error";
inline constexpr const wchar_t* kDirectories = L"Directories";
inline constexpr const wchar_t* kSaveDir = L"SaveDir";
inline constexpr const wchar_t* kImportExport = L"Import/Export";
inline constexpr const wchar_t* kObjectDefaults = L"Object Defaults";
inline constexpr const wchar_t* kEnvelopes = L"Envelopes";
} // namespace Commands

namespace GalleryPane {
inline constexpr const wchar_t* kDocumentExtension = L".vnd";
} // namespace GalleryPane

namespace FileDialogs {
inline constexpr const wchar_t* kDirectories = L"Directories";
inline constexpr const wchar_t* kGraphicImportDir = L"GraphicImportDir";
inline constexpr const wchar_t* kGraphicExportDir = L"GraphicExportDir";
inline constexpr const wchar_t* kLoadDir = L"LoadDir";
inline constexpr const wchar_t* kBrowserDir = L"BrowserDir";
inline constexpr const wchar_t* kImportExport = L"Import/Export";
inline constexpr const wchar_t* kLastGraphicImport = L"LastGraphicImport";
inline constexpr const wchar_t* kLastGraphicExport = L"LastGraphicExport";
inline constexpr const wchar_t* kShowFilterOptions = L"Show Filter Options";
} // namespace FileDialogs

// The export options dialog: a section per format, the same values in each.
namespace ExportOptions {
inline constexpr const wchar_t* kSections[] = {
    L"ExportOptionsBmp", L"ExportOptionsGif", L"ExportOptionsJpg", L"ExportOptionsPng", L"ExportOptionsTif",
    L"ExportOptionsTga", L"ExportOptionsFpx", L"ExportOptionsPcx", L"ExportOptionsWmf", L"ExportOptionsImg",
    L"ExportOptionsRas", L"ExportOptionsWpg", L"ExportOptionsMac", L"ExportOptionsMsp", L"ExportOptionsPct",
    L"ExportOptionsPsd", L"ExportOptionsEps", L"ExportOptionsAvi",
};
inline constexpr const wchar_t* kBitDepth = L"BitDepth";
inline constexpr const wchar_t* kPalette = L"Palette";
inline constexpr const wchar_t* kDither = L"Dither";
inline constexpr const wchar_t* kCompression = L"Compression";
inline constexpr const wchar_t* kQuality = L"Quality";
inline constexpr const wchar_t* kTransparent = L"Transparent";
inline constexpr const wchar_t* kTransparencyDither = L"Transparency Dither";
inline constexpr const wchar_t* kInterlaced = L"Interlaced";
inline constexpr const wchar_t* kAntialiased = L"Antialiased";
inline constexpr const wchar_t* kCmyk = L"Cmyk";
inline constexpr const wchar_t* kNumColours = L"Num Colours";
inline constexpr const wchar_t* kDpi = L"Dpi";
} // namespace ExportOptions

namespace FilterLists {
inline constexpr const wchar_t* kImport = L"GraphicImportFilters";
inline constexpr const wchar_t* kExport = L"GraphicExportFilters";
} // namespace FilterLists

namespace HintsAndTips {
inline constexpr const wchar_t* kSection = L"HintsAndTips";
inline constexpr const wchar_t* kAllEnabled = L"All EventTips Enabled";
inline constexpr const wchar_t* kEnabled = L"EventTips Enabled";
inline constexpr const wchar_t* kFired = L"EventTips Fired";
} // namespace HintsAndTips

namespace WizardGallery {
inline constexpr const wchar_t* kLogoTemplates = L"Templates\\Logo";
} // namespace WizardGallery

} // namespace SettingsNames
