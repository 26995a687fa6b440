// CFilterRegistry: the picture filters the program reads and writes. Export
// filters are listed in a fixed order; the export options name one by its
// position and its type id (2 GIF, 6 BMP, 10 JPEG, 59 video, 75 PNG).
#pragma once

#include <afxstr.h>

#include <vector>

class CGdiFile;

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

    int GetExportFilterCount() const { return static_cast<int>(m_export.size()); }
    // Null for a position outside the list.
    const ExportFilter* GetExportFilter(int index) const;
    // The position of the export filter for the name's extension (an
    // animation filter when asked), -1 when none.
    int FindExportFilter(LPCTSTR fileName, bool animation) const;

    // Whether an import filter reads files of the name's extension.
    bool HasImportFilter(LPCTSTR fileName) const;
    // The picture of a file through the import filter for its extension, as
    // a new graphic-file object (width and height -1: the picture's own
    // size). False, result null, when no filter takes the file.
    bool ImportFile(LPCTSTR fileName, CGdiFile*& result, int width = -1, int height = -1,
                    const void* options = nullptr) const;

private:
    std::vector<ExportFilter> m_export;
};

// The process-wide filter registry.
CFilterRegistry& GetFilterRegistry();
