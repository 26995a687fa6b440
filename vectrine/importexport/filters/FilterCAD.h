// CAD entries of the filter lists: they only put CAD extensions into the
// file-type lists; CAD files open as documents of their own.
#pragma once

#include "importexport/filters/Filter.h"

class CFilterCAD : public CFilter
{
public:
    int ExportPicture(LPCTSTR, CGdiFile*, QCProgress*, CExportOptions*) override { return ConversionFailed; }
};
