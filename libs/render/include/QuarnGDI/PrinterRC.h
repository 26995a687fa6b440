// CPrinterRC: a device-context render context over a printer's page: a
// layout rectangle (a sheet, in document units) maps onto the printable
// area. CPdfRC prints pages of one sheet size into a PDF file through the
// GDI layer's PDF printer.
#pragma once
#include "DeviceContextRC.h"

namespace QuarnGDI {

class CPrinterRC : public CDeviceContextRC {
public:
    CPrinterRC();
    ~CPrinterRC() override;

    // Draws on the printer DC (not owned): the layout rectangle onto the
    // printable area, keeping its proportions unless told to stretch.
    BOOL Create(HDC hdcPrinter, const CRect &layoutRect, BOOL bStretch = FALSE);
    // The printable area in device pixels.
    CRect GetPrintableRect() const { return m_printable; }

private:
    CRect m_printable;
};

class CPdfRC : public CPrinterRC {
public:
    CPdfRC();
    // An unfinished file is removed.
    ~CPdfRC() override;

    // A PDF file whose pages are the sheet's size (document units,
    // nUnitsPerInch an inch; 72000 by default); the file is written when
    // Close ends it. Fills the PDF cannot hold are rasterised at the raster
    // resolution (SetRasterDpi; 300 unless set).
    BOOL Create(LPCWSTR lpszPath, const CRect &sheetRect, int nUnitsPerInch = 72000, LPCWSTR lpszTitle = nullptr);
    BOOL BeginPage();
    BOOL EndPage();
    // Ends the document (the last page too); false when the file could not be written.
    BOOL Close();
    // Stops and removes the file.
    void Abort();
    int GetPageCount() const { return m_pages; }

private:
    HDC m_printer { nullptr };
    CRect m_sheet;
    bool m_inPage { false };
    bool m_inDoc { false };
    int m_pages { 0 };
};

}  // namespace QuarnGDI
