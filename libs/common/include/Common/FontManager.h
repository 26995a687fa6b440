// The fonts the program offers: the point sizes of the size lists (in
// tenths of a point), the same on every machine, and the set of faces with
// the styles each has. The common library draws nothing: the program fills
// the set from the faces its drawing layer knows.
#pragma once

#include <afx.h>

#include <vector>

struct QCFontRecord
{
    // Style bits.
    enum { StyleItalic = 1u << 0, StyleBold = 1u << 5, StyleRegular = 1u << 6 };
    // Flag bits: bit 0, a face the program does not offer.
    enum { FlagHidden = 1u << 0 };

    CString faceName;
    BYTE charSet { 0 };
    BYTE pitchAndFamily { 0 };
    DWORD flags { 0 };
    DWORD styles { 0 };
};

class QCFontManager
{
public:
    enum { CURRENT_SET = 0 };

    static QCFontManager& Instance();

    int GetNumPtSizes() const;
    // Tenths of a point; 0 outside the list.
    int GetPtSize(int index) const;

    // The set's faces, sorted without regard to case, one record a face.
    bool HasFonts() const { return !m_fonts.empty(); }
    void SetFonts(std::vector<QCFontRecord> fonts);
    int GetNumFonts(int set = CURRENT_SET) const;
    // Null outside the set.
    const QCFontRecord* GetFont(int index, int set = CURRENT_SET) const;
    // The record of a face named in any case; null when the set has none.
    const QCFontRecord* FindFont(LPCTSTR faceName) const;

private:
    std::vector<QCFontRecord> m_fonts;
};
