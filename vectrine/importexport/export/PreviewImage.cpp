/*
 * Measures an export by performing it: the picture goes through a registered filter into a newly
 * made temporary file, whose length becomes the file size. The size is reset first, so each early
 * return leaves 0. LoadFile is virtual and runs while the file still exists, so a derived preview
 * must take what it needs before the deletion at the end.
 */
#include "importexport/export/PreviewImage.h"

#include "importexport/ExportOptions.h"
#include "importexport/FilterRegistry.h"

#include <Common/FileName.h>

#include <objbase.h>
#include <vnfolders.h>

CString CPreviewImage::MakePrivateTempFile(LPCTSTR extension)
{
    // The runtime folder is this user's alone; the name is not one another
    // process could guess and put a link in its place beforehand.
    const std::string folder = VnGetUserFolder(VnUserFolder::RuntimeDir);
    if (folder.empty())
        return CString();
    GUID guid {};
    if (FAILED(::CoCreateGuid(&guid)))
        return CString();
    CString name;
    name.Format(L"%S/export-%08lX%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X.%s", folder.c_str(),
                (unsigned long)guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7],
                extension != nullptr ? extension : L"tmp");
    // CREATE_NEW fails if the name exists, so success means this call made the file. Share mode 0
    // keeps others from opening it, so the handle must be closed before the path is handed on.
    HANDLE file = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return CString();
    ::CloseHandle(file);
    return name;
}

void CPreviewImage::ExportAndMeasure(CGdiFile* picture, const CExportOptions& options)
{
    m_fileSize = 0;
    const CFilterRegistry& registry = GetFilterRegistry();
    const CKPtrArray<CFilter>& filters = registry.GetExportFilters();
    CExportOptions written = options;
    // A video's preview is one frame of it as a bitmap.
    if (options.m_nFormat == CFilterRegistry::TypeVideo) {
        written.m_nFormat = CFilterRegistry::TypeBmp;
        written.m_nFilterIndex = registry.FindExportFilterByFormat(CFilterRegistry::TypeBmp);
    }
    // Tested after the video case, so that the index looked up there is range-checked too.
    if (picture == nullptr || written.m_nFilterIndex < 0 || written.m_nFilterIndex >= filters.GetSize())
        return;
    CFilter& filter = *filters[written.m_nFilterIndex];
    const CString path = MakePrivateTempFile(filter.GetExtension());
    if (path.IsEmpty())
        return;
    if (filter.ExportPicture(path, picture, nullptr, &written) == CFilter::Done) {
        LoadFile(path);
        const LONGLONG size = QCFileName::GetSize(path);
        m_fileSize = size > 0 ? size : 0;
    }
    ::DeleteFileW(path);
}
