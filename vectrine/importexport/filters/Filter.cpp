/*
 * Gives the default behaviour of a filter and the factory that picks a kind by the description's
 * first character. CreateFilter makes the object, then the virtual Init splits the description
 * into its fields. Imports and exports that a kind does not override answer NoFilter.
 */
#include "importexport/filters/Filter.h"

#include "importexport/filters/FilterCAD.h"
#include "importexport/filters/FilterGdi.h"
#include "importexport/filters/FilterInso.h"
#include "importexport/filters/FilterLeadTools.h"
#include "model/base/ParseStringList.h"

namespace {

// Kept outside the objects, so a message set through one filter also holds for others that use the
// base setter.
UINT g_progressMessage = 0;

} // namespace

int CFilter::Init(LPCTSTR displayName, LPCTSTR description)
{
    m_displayName = displayName ? displayName : L"";
    CParseStringList fields(description ? description : L"");
    const CString kind = fields.NextToken();
    // The fields are taken in the order they stand, so a token may not be skipped or moved. A
    // missing kind gives 0.
    m_kind = kind.IsEmpty() ? 0 : kind[0];
    m_library = fields.NextToken();
    m_extension = fields.NextToken();
    m_format = fields.NextInt(0, 10000, 0);
    m_subtype = fields.NextInt(0, 100, 0);
    const CString kindOfPicture = fields.NextToken();
    const wchar_t pictureClass = kindOfPicture.IsEmpty() ? 0 : kindOfPicture[0];
    m_vector = pictureClass == L'V' ? 1 : 0;
    m_animation = pictureClass == L'A' ? 1 : 0;
    m_extra = fields.NextToken();
    return 0;
}

int CFilter::Import(LPCTSTR, CGdiFile*& picture, INT_PTR, LONG*)
{
    picture = nullptr;
    return NoFilter;
}

int CFilter::ExportBitmap(LPCTSTR, _IMGBITMAPHANDLE* bitmap, QCProgress*, CExportOptions*)
{
    // The filter owns the bitmap even when it exports nothing, so it is freed here.
    FreeExportBitmap(bitmap);
    return NoFilter;
}

int CFilter::ExportPicture(LPCTSTR, CGdiFile*, QCProgress*, CExportOptions*)
{
    return NoFilter;
}

void CFilter::SetProgressMessage(UINT message)
{
    g_progressMessage = message;
}

UINT CFilter::GetSharedProgressMessage()
{
    return g_progressMessage;
}

CFilter* CreateFilter(LPCTSTR displayName, LPCTSTR description)
{
    CFilter* filter = nullptr;
    switch (description ? description[0] : 0) {
    case L'-':
        filter = new CFilterGdi;
        break;
    case L'D':
        filter = new CFilterCAD;
        break;
    case L'I':
        filter = new CFilterInso;
        break;
    case L'L':
        filter = new CFilterLeadTools;
        break;
    default:
        return nullptr;
    }
    filter->Init(displayName, description);
    return filter;
}
