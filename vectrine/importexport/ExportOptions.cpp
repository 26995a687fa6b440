#include "importexport/ExportOptions.h"

#include "importexport/FilterRegistry.h"

#include <Common/AppRegistry.h>

#include <algorithm>

namespace {

QCRegistry& UserRegistry() { return QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User); }

// The stored fields in their registry order, with the default a missing
// value takes.
struct StoredField {
    LPCTSTR name;
    int CExportOptions::*field;
    int missing;
};

constexpr StoredField kStored[] = {
    { L"BitDepth", &CExportOptions::m_nBitDepth, 8 },
    { L"Palette", &CExportOptions::m_nPalette, 1 },
    { L"Dither", &CExportOptions::m_nDither, 2 },
    { L"Compression", &CExportOptions::m_nCompression, 0 },
    { L"Quality", &CExportOptions::m_nQuality, 100 },
    { L"Transparent", &CExportOptions::m_bTransparent, 0 },
    { L"Transparency Dither", &CExportOptions::m_nTransparencyDither, 0 },
    { L"Interlaced", &CExportOptions::m_bInterlaced, 0 },
    { L"Antialiased", &CExportOptions::m_bAntiAliased, 1 },
    { L"Cmyk", &CExportOptions::m_bCmyk, 0 },
    { L"Num Colours", &CExportOptions::m_nNumColours, 0 },
    { L"Dpi", &CExportOptions::m_nResolution, 96 },
};

} // namespace

void ReadExportOptions(CExportOptions& options, LPCTSTR keyName)
{
    QCRegistry& registry = UserRegistry();
    for (const StoredField& stored : kStored)
        options.*stored.field = registry.GetInt(keyName, stored.name, stored.missing);
    if (options.m_nBitDepth < 1 || options.m_nBitDepth > 32)
        options.m_nBitDepth = 8;
    const CFilterRegistry::ExportFilter* pFilter = GetFilterRegistry().GetExportFilter(options.m_nFilterIndex);
    const int type = pFilter != nullptr ? pFilter->type : -1;
    options.m_bAnimatedGif = pFilter != nullptr && pFilter->animation && type == CFilterRegistry::TypeGif ? 1 : 0;
    if (type == CFilterRegistry::TypeJpeg || type == CFilterRegistry::TypeVideo)
        options.m_nBitDepth = 24;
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
