// CFilterRegistry: the picture filters the program reads and writes. The
// import and export lists hold the filters described in the machine's
// "GraphicImportFilters" and "GraphicExportFilters" keys (built-in metafile
// and bitmap entries written there when a key is missing); the export
// options name their export types from a fixed list by position and type id
// (2 GIF, 6 BMP, 10 JPEG, 59 video, 75 PNG).
#pragma once

#include "importexport/filters/Filter.h"
#include "model/base/KPtrArray.h"

#include <afxstr.h>

#include <vector>

class CGdiFile;
class CExportOptions;
class QCProgress;

class CFilterRegistry
{
public:
    enum { TypeGif = 2, TypeBmp = 6, TypeJpeg = 10, TypeVideo = 59, TypePng = 75 };

    struct ExportFilter {
        CString name;
        CString extension;  // without the dot
        int type;
        bool animation;  // writes the frames of an animation
    };

    CFilterRegistry();
    ~CFilterRegistry();
    CFilterRegistry(const CFilterRegistry&) = delete;
    CFilterRegistry& operator=(const CFilterRegistry&) = delete;

    // The export types of the export options.
    int GetExportFilterCount() const { return static_cast<int>(m_exportTypes.size()); }
    // Null for a position outside the list.
    const ExportFilter* GetExportFilter(int index) const;
    // The position of the export type for the name's extension (an
    // animation type when asked), -1 when none.
    int FindExportType(LPCTSTR fileName, bool animation) const;

    // Whether the picture of a file of the name's extension can be read.
    bool HasImportFilter(LPCTSTR fileName) const;
    // The picture of a raster file (recognised by its signature), as a new
    // graphic-file object with its alpha (width and height -1: the picture's
    // own size). False, result null, when none is read.
    bool ImportFile(LPCTSTR fileName, CGdiFile*& result, int width = -1, int height = -1,
                    const void* options = nullptr) const;

    // The filter lists, which own their filters.
    const CKPtrArray<CFilter>& GetImportFilters() const { return m_import; }
    const CKPtrArray<CFilter>& GetExportFilters() const { return m_export; }
    void AddImportFilter(CFilter* filter) { m_import.Add(filter); }
    void AddExportFilter(CFilter* filter) { m_export.Add(filter); }
    // Both lists by display name, without regard to case.
    void SortFilters();
    static int FindFilterByExtension(const CKPtrArray<CFilter>& list, LPCTSTR fileName, bool allowAnimation);
    int FindImportFilter(LPCTSTR fileName) const;
    int FindExportFilter(LPCTSTR fileName, bool allowAnimation) const;
    int FindExportFilterByFormat(int format) const;
    // Result codes of CFilter. The third arguments are not used.
    int ImportFile(LPCTSTR fileName, CGdiFile*& picture, int ignored, INT_PTR context, LONG* options) const;
    int ExportPicture(LPCTSTR fileName, CGdiFile* picture, int ignored, QCProgress* progress,
                      CExportOptions* options) const;
    int ExportBitmap(LPCTSTR fileName, _IMGBITMAPHANDLE* bitmap, int ignored, QCProgress* progress,
                     CExportOptions* options) const;
    // The file dialog filter strings.
    void BuildImportFilterString(CString& filters) const;
    void BuildRasterImportFilterString(CString& filters) const;
    void BuildExportFilterString(CString& filters) const;
    // The import filter for the document type the type detector library
    // (IMSTYPE.DLL, when installed) finds in the file; -1 for none.
    int DetectInsoType(LPCTSTR fileName) const;

    // Fills both lists from the registry (writing the defaults to a missing key).
    void Load();

private:
    std::vector<ExportFilter> m_exportTypes;
    CKPtrArray<CFilter> m_import;
    CKPtrArray<CFilter> m_export;
};

// Builds the process-wide registry once; later calls do nothing.
void InitFilterRegistry();
// Deletes every filter and the registry.
void DestroyFilterRegistry();
// The process-wide registry, built on first use.
CFilterRegistry& GetFilterRegistry();
