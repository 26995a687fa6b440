// CFilter: one picture filter, known by its extension, described by a line
// of fields (kind, library, extension, format, subtype, class, extra). The
// kinds derive from it; each import or export answers a result code.
#pragma once

#include <afx.h>

class CExportOptions;
class CGdiFile;
class QCProgress;
struct _IMGBITMAPHANDLE;

class CFilter
{
public:
    // Result codes of the imports and exports.
    enum Result { Done = 0, NoFilter = 1, FileMissing = 2, ConversionFailed = 3, Cancelled = 4, LzwNotSupported = 5 };

    CFilter() = default;
    virtual ~CFilter() = default;
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // Fills the fields from the description; 0.
    virtual int Init(LPCTSTR displayName, LPCTSTR description);
    virtual int Import(LPCTSTR path, CGdiFile*& picture, INT_PTR context, LONG* options);
    // The bitmap is the filter's afterwards, whatever the result.
    virtual int ExportBitmap(LPCTSTR path, _IMGBITMAPHANDLE* bitmap, QCProgress* progress, CExportOptions* options);
    virtual int ExportPicture(LPCTSTR path, CGdiFile* picture, QCProgress* progress, CExportOptions* options);
    virtual void SetProgressMessage(UINT message);

    const CString& GetDisplayName() const { return m_displayName; }
    const CString& GetLibrary() const { return m_library; }
    const CString& GetExtension() const { return m_extension; }
    int GetFormat() const { return m_format; }
    int GetSubtype() const { return m_subtype; }
    bool IsVector() const { return m_vector != 0; }
    bool IsAnimation() const { return m_animation != 0; }
    wchar_t GetKind() const { return m_kind; }
    WORD GetInsoType() const { return m_insoType; }
    const CString& GetExtra() const { return m_extra; }

    // The progress message the base and the Photo CD filter share.
    static UINT GetSharedProgressMessage();

protected:
    CString m_displayName;
    CString m_library;
    CString m_extension;
    int m_format { 0 };
    int m_subtype { 0 };
    int m_vector { 0 };
    int m_animation { 0 };
    wchar_t m_kind { 0 };
    // No description field gives it: the type detector's answers match no filter.
    WORD m_insoType { 0xFFFF };
    CString m_extra;
};

// A filter of the kind the description's first character names, initialised
// from it; null for an unknown kind.
CFilter* CreateFilter(LPCTSTR displayName, LPCTSTR description);
