#include "importexport/FilterRegistry.h"

CFilterRegistry::CFilterRegistry()
    : m_export {
          { L"BMP Image", L"bmp", TypeBmp, false },
          { L"GIF Image", L"gif", TypeGif, false },
          { L"Animated GIF", L"gif", TypeGif, true },
          { L"JPEG Image", L"jpg", TypeJpeg, false },
          { L"PNG Image", L"png", TypePng, false },
          { L"Video", L"avi", TypeVideo, true },
      }
{
}

const CFilterRegistry::ExportFilter* CFilterRegistry::GetExportFilter(int index) const
{
    return index >= 0 && index < GetExportFilterCount() ? &m_export[static_cast<size_t>(index)] : nullptr;
}

int CFilterRegistry::FindExportFilter(LPCTSTR fileName, bool animation) const
{
    const CString name(fileName);
    const int dot = name.ReverseFind(L'.');
    const int slash = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
    if (dot < 0 || dot < slash)
        return -1;
    const CString extension = name.Mid(dot + 1);
    for (int i = 0; i < GetExportFilterCount(); ++i)
        if (m_export[static_cast<size_t>(i)].animation == animation
            && m_export[static_cast<size_t>(i)].extension.CompareNoCase(extension) == 0)
            return i;
    return -1;
}

CFilterRegistry& GetFilterRegistry()
{
    static CFilterRegistry registry;
    return registry;
}
