// The settings of a PDF publication, kept in a section of the application
// registry ("PDF Settings"): compatibility or PDF/X level, passwords and
// permissions, linearising, font subsetting, the opening view, imposition,
// page marks and bleed, page hints as notes, colour mode and the pages.
// Passwords are never stored: they live in memory for the run of the
// program, and a new run asks for them again.
#pragma once

#include "QuarnUiGdiForward.h"

#include <afx.h>

#include <vector>

namespace QuarnUiGdi {

class PublishPDFSettings
{
public:
    enum Compatibility : int { Pdf13 = 0, Pdf14 = 1, Pdf15 = 2, PdfX1 = 3, PdfX1a = 4 };
    enum Range : int { RangeAll = 0, RangeCurrent = 1, RangePages = 2 };
    // Colour modes: 0 RGB, 1 CMYK, 2 RGB with pictures as they are, 3 CMYK
    // with pictures as they are; 1 and 3 write process colour.
    enum ColourMode : int { ColourRGB = 0, ColourCMYK = 1 };
    // The longest password the PDF security handler holds (bytes).
    static constexpr int kMaxPassword = 32;

    explicit PublishPDFSettings(LPCTSTR section = L"PDF Settings");

    void LoadSettings();
    void SaveSettings() const;

    bool IsPDFX() const { return m_nCompatibility == PdfX1 || m_nCompatibility == PdfX1a; }
    // Whether the PDF security handler can hold the password as it is: text
    // of the Western code page, at most 32 characters.
    static bool CanHoldPassword(const CString& password);
    // The passwords that will be used, each held; false names the first
    // that cannot be.
    bool CanHoldPasswords() const;

    // The pages to publish (numbers from 1, in order, each once) for a
    // document of the page count, current page as told.
    std::vector<int> GetPageList() const;
    void SetDocumentPages(int pageCount, int currentPage);
    int GetPageCount() const { return m_nPageCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }

    // The print settings of a publication: page marks as these settings ask,
    // no separations (the publication is composite), every page.
    void PreparePrintInfo(CDocPrintInfo& info) const;

    // Document units (72000 an inch).
    int GetBleedSize() const { return m_bBleed ? m_nBleed : 0; }

    // The settings by role.
    int m_nCompatibility { Pdf14 };
    bool m_bUserPassword { false };
    CString m_strUserPassword;
    bool m_bMasterPassword { false };
    CString m_strMasterPassword;
    bool m_bNoPrinting { false };
    bool m_bNoModifying { false };
    bool m_bNoCopying { false };
    bool m_bNoAnnotations { false };
    bool m_bLinearise { false };
    bool m_bSubsetFonts { true };
    int m_nSubsetLimit { 100 };
    bool m_bFitPage { false };
    bool m_bFitWidth { false };
    bool m_bOpenAfter { false };
    bool m_bImposition { false };
    bool m_bHintsAsNotes { false };
    bool m_bPageMarks { false };
    bool m_bBleed { false };
    int m_nBleed { 8504 };  // 3 mm
    int m_nColourMode { ColourRGB };
    bool m_bRenderer { false };
    int m_nRenderer { 300 };
    int m_nRange { RangeAll };
    CString m_strPages;
    CString m_strPath;

private:
    CString m_strSection;
    int m_nPageCount { 1 };
    int m_nCurrentPage { 1 };
};

} // namespace QuarnUiGdi
