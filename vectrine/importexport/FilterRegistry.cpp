/*
 * Keeps the import and export filter lists and answers questions about them by position. Load
 * fills each list through LoadList, from the machine settings key or the built-in defaults, and
 * then sorts it; the Find methods return a position in the sorted list, or -1. ImportFile,
 * ExportPicture and ExportBitmap look up such a position from the file name and pass the work to
 * that filter. A position holds only until the next Load, addition or sort. The free functions at
 * the end own the single shared instance.
 */
#include "importexport/FilterRegistry.h"
#include "model/settings/SettingsNames.h"

#include "importexport/filters/ExportBitmap.h"
#include "importexport/filters/FilterInso.h"
#include "model/base/LibraryLoader.h"
#include "model/settings/RegistryKey.h"

#include <algorithm>
#include <memory>

namespace {

// A value name and its text, as LoadList writes them to the settings key and hands them to
// CreateFilter.
struct Default {
    const wchar_t* name;
    const wchar_t* description;
};

constexpr Default kImportDefaults[] = {
    { L"Windows Metafile", L"-,-,WMF,1,1,V" },
    { L"Windows Enhanced Metafile", L"-,-,EMF,2,2,V" },
    { L"Windows Bitmap", L"-,-,BMP,3,3,R" },
};

constexpr Default kExportDefaults[] = {
    { L"Placable Metafile", L"-,-,WMF,0,0,V" },
    { L"Windows Metafile", L"-,-,WMF,1,1,V" },
    { L"Windows Enhanced Metafile", L"-,-,EMF,2,2,V" },
    { L"Windows Bitmap", L"-,-,BMP,3,3,R" },
    { L"Portable Network Graphics", L"-,-,PNG,5,5,R" },
};

// Returns the owning pointer itself by reference, so that InitFilterRegistry can fill it and
// DestroyFilterRegistry can empty it. The static is made on first call, whatever the start-up
// order of other globals.
std::unique_ptr<CFilterRegistry>& Instance()
{
    static std::unique_ptr<CFilterRegistry> registry;
    return registry;
}

CString FilterExtensionOf(LPCTSTR fileName)
{
    const CString name(fileName ? fileName : L"");
    const int dot = name.ReverseFind(L'.');
    const int slash = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
    // The last dot counts only when it follows the last slash: in "C:\dir.x\file" the dot is at 6
    // and the slash at 8, so the extension is empty, while "a.tar.gz" gives "gz".
    return dot < 0 || dot < slash ? CString() : name.Mid(dot + 1);
}

template <size_t N>
void LoadList(LPCTSTR keyName, const Default (&defaults)[N], CKPtrArray<CFilter>& list)
{
    RegistryKey* key = GetRegistryKey(REGKEY_MACHINE_PRODUCT);
    CStringArray names;
    // When the names can't be read, the defaults take their place and are also written back if
    // there is a key. With no key at all, the lists still come from the defaults.
    if (!key || !key->GetValueNames(keyName, names)) {
        names.RemoveAll();
        for (const Default& d : defaults) {
            if (key)
                key->SetString(keyName, d.name, d.description);
            names.Add(d.name);
        }
    }
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CString description;
        // A name whose text can't be read borrows the text of the default with the same name.
        if (key && !key->GetString(keyName, names[i], description)) {
            for (const Default& d : defaults)
                if (names[i] == d.name)
                    description = d.description;
        } else if (!key) {
            for (const Default& d : defaults)
                if (names[i] == d.name)
                    description = d.description;
        }
        // Entries for which CreateFilter gives null are left out, so a list position need not
        // match the order of the stored values.
        if (CFilter* filter = CreateFilter(names[i], description))
            list.Add(filter);
    }
}

void SortList(CKPtrArray<CFilter>& list)
{
    std::vector<CFilter*> filters;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        filters.push_back(list[i]);
    // Filters whose names compare equal keep their loading order, which makes the first match of a
    // search predictable.
    std::stable_sort(filters.begin(), filters.end(), [](const CFilter* a, const CFilter* b) {
        return ::lstrcmpiW(a->GetDisplayName(), b->GetDisplayName()) < 0;
    });
    for (size_t i = 0; i < filters.size(); ++i)
        list.SetAt(INT_PTR(i), filters[i]);
}

void AppendEntry(CString& out, const CFilter& filter)
{
    out += filter.GetDisplayName() + L" (*." + filter.GetExtension() + L")|*." + filter.GetExtension() + L"|";
}

// Gives one entry for each filter, then one for all their patterns joined by semicolons, such as
// "*.BMP;*.PNG", then one for all files. With rasterOnly the vector filters are skipped, so an
// entry's place in the string is then no longer its position in the list.
void BuildImportString(const CKPtrArray<CFilter>& list, bool rasterOnly, CString& out)
{
    out.Empty();
    CString patterns;
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        const CFilter& filter = *list[i];
        if (rasterOnly && filter.IsVector())
            continue;
        AppendEntry(out, filter);
        if (!patterns.IsEmpty())
            patterns += L";";
        patterns += L"*." + filter.GetExtension();
    }
    out += L"All pictures|" + patterns + L"|";
    // The double bar ends the filter string, as the MFC file dialog expects.
    out += L"All files (*.*)|*.*||";
}

} // namespace

CFilterRegistry::CFilterRegistry()
    : m_exportTypes {
          { L"BMP Image", L"bmp", TypeBmp, false },
          { L"GIF Image", L"gif", TypeGif, false },
          { L"Animated GIF", L"gif", TypeGif, true },
          { L"JPEG Image", L"jpg", TypeJpeg, false },
          { L"PNG Image", L"png", TypePng, false },
          { L"Video", L"avi", TypeVideo, true },
      }
{
}

CFilterRegistry::~CFilterRegistry()
{
    m_import.DeleteAll();
    m_export.DeleteAll();
}

void CFilterRegistry::Load()
{
    // Emptied first, so that a second Load replaces the filters instead of doubling them. Pointers
    // to the old filters are dead afterwards.
    m_import.DeleteAll();
    m_export.DeleteAll();
    LoadList(SettingsNames::FilterLists::kImport, kImportDefaults, m_import);
    LoadList(SettingsNames::FilterLists::kExport, kExportDefaults, m_export);
    SortFilters();
}

const CFilterRegistry::ExportFilter* CFilterRegistry::GetExportFilter(int index) const
{
    return index >= 0 && index < GetExportFilterCount() ? &m_exportTypes[static_cast<size_t>(index)] : nullptr;
}

// The animation flag must match exactly, since "gif" stands in the table twice: "a.gif" gives 1
// without animation and 2 with it, and "a.avi" without animation gives -1.
int CFilterRegistry::FindExportType(LPCTSTR fileName, bool animation) const
{
    const CString extension = FilterExtensionOf(fileName);
    if (extension.IsEmpty())
        return -1;
    for (int i = 0; i < GetExportFilterCount(); ++i)
        if (m_exportTypes[static_cast<size_t>(i)].animation == animation
            && m_exportTypes[static_cast<size_t>(i)].extension.CompareNoCase(extension) == 0)
            return i;
    return -1;
}

void CFilterRegistry::SortFilters()
{
    SortList(m_import);
    SortList(m_export);
}

// The first match wins, so where filters share an extension the sort order decides. A name without
// an extension never matches.
int CFilterRegistry::FindFilterByExtension(const CKPtrArray<CFilter>& list, LPCTSTR fileName, bool allowAnimation)
{
    const CString extension = FilterExtensionOf(fileName);
    if (extension.IsEmpty())
        return -1;
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if ((allowAnimation || !list[i]->IsAnimation()) && list[i]->GetExtension().CompareNoCase(extension) == 0)
            return int(i);
    return -1;
}

int CFilterRegistry::FindImportFilter(LPCTSTR fileName) const
{
    // What the detector finds in the file goes before its extension, so a misnamed file can still
    // reach the right filter.
    const int detected = DetectInsoType(fileName);
    return detected >= 0 ? detected : FindFilterByExtension(m_import, fileName, true);
}

int CFilterRegistry::FindExportFilter(LPCTSTR fileName, bool allowAnimation) const
{
    return FindFilterByExtension(m_export, fileName, allowAnimation);
}

int CFilterRegistry::FindExportFilterByFormat(int format) const
{
    for (INT_PTR i = 0; i < m_export.GetSize(); ++i)
        if (m_export[i]->GetFormat() == format)
            return int(i);
    return -1;
}

int CFilterRegistry::DetectInsoType(LPCTSTR fileName) const
{
    // The type detector answers a 16-bit document type for the path as ANSI
    // text; a path the code page cannot hold is no document of its.
    CLibraryLoader detector;
    if (!detector.Load(L"IMSTYPE.DLL"))
        return -1;
    using DetectEntry = WORD (*)(int, const char*, int, int);
    auto detect = detector.GetEntryAs<DetectEntry>(1);
    BYTE request[CFilterInso::RequestBytes] = {};
    // Without the entry point, or when the path can't be put into the request, the caller falls
    // back on the extension.
    if (!detect || !CFilterInso::PutPath(fileName, request))
        return -1;
    const WORD type = detect(0, reinterpret_cast<const char*>(request + CFilterInso::PathOffset), 0, 0);
    // 0xFFFF is the answer for no known type and must not be compared with the filters' types.
    if (type == 0xFFFF)
        return -1;
    for (INT_PTR i = 0; i < m_import.GetSize(); ++i)
        if (m_import[i]->GetInsoType() == type)
            return int(i);
    return -1;
}

int CFilterRegistry::ImportFile(LPCTSTR fileName, CGdiFile*& picture, int, INT_PTR context, LONG* options) const
{
    picture = nullptr;
    const int index = FindImportFilter(fileName);
    if (index < 0)
        return CFilter::NoFilter;
    WIN32_FILE_ATTRIBUTE_DATA data {};
    // The filter is looked up first, so an unknown kind gives NoFilter even if the file is absent.
    // A directory or an empty file counts as missing.
    if (!fileName || !::GetFileAttributesExW(fileName, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (data.nFileSizeLow == 0 && data.nFileSizeHigh == 0))
        return CFilter::FileMissing;
    return m_import[index]->Import(fileName, picture, context, options);
}

int CFilterRegistry::ExportPicture(LPCTSTR fileName, CGdiFile* picture, int, QCProgress* progress,
                                   CExportOptions* options) const
{
    const int index = FindExportFilter(fileName, true);
    return index < 0 ? CFilter::NoFilter : m_export[index]->ExportPicture(fileName, picture, progress, options);
}

int CFilterRegistry::ExportBitmap(LPCTSTR fileName, _IMGBITMAPHANDLE* bitmap, int, QCProgress* progress,
                                  CExportOptions* options) const
{
    const int index = FindExportFilter(fileName, true);
    if (index < 0) {
        // With no filter to take the bitmap it is freed here, so the caller must not use it after
        // NoFilter. ExportPicture leaves its picture alone in the same case.
        FreeExportBitmap(bitmap);
        return CFilter::NoFilter;
    }
    return m_export[index]->ExportBitmap(fileName, bitmap, progress, options);
}

void CFilterRegistry::BuildImportFilterString(CString& filters) const
{
    BuildImportString(m_import, false, filters);
}

void CFilterRegistry::BuildRasterImportFilterString(CString& filters) const
{
    BuildImportString(m_import, true, filters);
}

void CFilterRegistry::BuildExportFilterString(CString& filters) const
{
    filters.Empty();
    for (INT_PTR i = 0; i < m_export.GetSize(); ++i)
        AppendEntry(filters, *m_export[i]);
    // Each entry already ends in a bar; this second one closes the string. No filter is skipped,
    // so entry i is export filter i.
    filters += L"|";
}

void InitFilterRegistry()
{
    if (Instance())
        return;
    // Stored before Load runs, so a call to GetFilterRegistry during loading finds this object
    // instead of starting another.
    Instance() = std::make_unique<CFilterRegistry>();
    Instance()->Load();
}

void DestroyFilterRegistry()
{
    // References from GetFilterRegistry are dead after this; a later call builds and loads a new
    // registry.
    Instance().reset();
}

CFilterRegistry& GetFilterRegistry()
{
    InitFilterRegistry();
    return *Instance();
}
