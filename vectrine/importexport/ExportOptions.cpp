/*
 * Loads and saves export settings under a registry key and finds the key section that belongs to a
 * format. One table of names, fields and defaults drives both directions, so a setting added there
 * is read and written alike. After reading, the values are fitted to the filter the caller has
 * chosen.
 */
#include "importexport/ExportOptions.h"
#include "model/settings/SettingsNames.h"

#include "importexport/FilterRegistry.h"

#include <Common/AppRegistry.h>

#include <algorithm>
#include <iterator>

namespace {

QCRegistry& UserRegistry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

// The stored fields in their registry order, with the default a missing
// value takes.
struct StoredField {
    LPCTSTR name;
    int CExportOptions::*field;
    // Can differ from the field's initialiser in the class: a missing palette reads as 1, while a
    // new record holds 0.
    int missing;
};

constexpr StoredField kStored[] = {
    { SettingsNames::ExportOptions::kBitDepth, &CExportOptions::m_nBitDepth, 8 },
    { SettingsNames::ExportOptions::kPalette, &CExportOptions::m_nPalette, 1 },
    { SettingsNames::ExportOptions::kDither, &CExportOptions::m_nDither, 2 },
    { SettingsNames::ExportOptions::kCompression, &CExportOptions::m_nCompression, 0 },
    { SettingsNames::ExportOptions::kQuality, &CExportOptions::m_nQuality, 100 },
    { SettingsNames::ExportOptions::kTransparent, &CExportOptions::m_bTransparent, 0 },
    { SettingsNames::ExportOptions::kTransparencyDither, &CExportOptions::m_nTransparencyDither, 0 },
    { SettingsNames::ExportOptions::kInterlaced, &CExportOptions::m_bInterlaced, 0 },
    { SettingsNames::ExportOptions::kAntialiased, &CExportOptions::m_bAntiAliased, 1 },
    { SettingsNames::ExportOptions::kCmyk, &CExportOptions::m_bCmyk, 0 },
    { SettingsNames::ExportOptions::kNumColours, &CExportOptions::m_nNumColours, 0 },
    { SettingsNames::ExportOptions::kDpi, &CExportOptions::m_nResolution, 96 },
};

} // namespace

void ReadExportOptions(CExportOptions& options, LPCTSTR keyName)
{
    QCRegistry& registry = UserRegistry();
    for (const StoredField& stored : kStored)
        options.*stored.field = registry.GetInt(keyName, stored.name, stored.missing);
    if (options.m_nBitDepth < 1 || options.m_nBitDepth > 32)
        options.m_nBitDepth = 8;
    // The record's filter index names a filter of the registry's export list.
    const CKPtrArray<CFilter>& filters = GetFilterRegistry().GetExportFilters();
    // The filter index is not among the stored fields, so the caller must set it before reading.
    // An index outside the list means no filter, and the animation flag becomes 0.
    const CFilter* pFilter = options.m_nFilterIndex >= 0 && options.m_nFilterIndex < filters.GetSize()
                                 ? filters[options.m_nFilterIndex]
                                 : nullptr;
    const int type = pFilter != nullptr ? pFilter->GetFormat() : -1;
    options.m_bAnimatedGif = pFilter != nullptr && pFilter->IsAnimation() && type == CFilterRegistry::TypeGif ? 1 : 0;
    // Comes after the range check and overrides whatever depth was stored.
    if (type == CFilterRegistry::TypeJpeg || type == CFilterRegistry::TypeVideo)
        options.m_nBitDepth = 24;
    // Clamping comes before the GIF test, so a stored -5 becomes 0 and then 256 for GIF.
    options.m_nNumColours = std::clamp(options.m_nNumColours, 0, 256);
    if (type == CFilterRegistry::TypeGif && options.m_nNumColours == 0)
        options.m_nNumColours = 256;
}

void WriteExportOptions(const CExportOptions& options, LPCTSTR keyName)
{
    QCRegistry& registry = UserRegistry();
    for (const StoredField& stored : kStored)
        registry.SetInt(keyName, stored.name, options.*stored.field);
}

namespace {

// The formats whose settings the export dialog keeps, by position; the
// position names the section. The last format has no section of its own:
// its settings are never stored.
constexpr int kSectionFormats[] = { 6, 2, 10, 75, 3, 4, 80, 1, 15, 52, 55, 54, 51, 53, 56, 76, 16, 59, 124 };
// Matched to the formats by position alone: an entry inserted in one list needs its partner at the
// same place in the other.
constexpr const auto& kSectionNames = SettingsNames::ExportOptions::kSections;

} // namespace

int ExportOptionsSectionIndex(int format)
{
    // The search runs to the end without stopping, so a format entered twice would give its later
    // position.
    int found = -1;
    for (int i = 0; i < int(std::size(kSectionFormats)); ++i)
        if (kSectionFormats[i] == format)
            found = i;
    return found;
}

LPCTSTR ExportOptionsSection(int format)
{
    const int index = ExportOptionsSectionIndex(format);
    // Format 10 is at position 2 and takes the third name. The bound is the length of the name
    // list, so a format placed beyond it gets null, just as an unknown one does.
    return index >= 0 && index < int(std::size(kSectionNames)) ? kSectionNames[index] : nullptr;
}
