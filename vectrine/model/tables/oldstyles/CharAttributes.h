// The attributes of a run of the older rich text: face, size, style bits,
// spacing, leading, alignment and offsets, sizes in 1/1440 inch. The font's
// metrics come from the glyph-outline cache at one em height and are scaled
// to the size, so a change of size needs no new font.
#pragma once

#include "model/objects/ObjectWa.h"

class CGlyphSet;

class CCharAttributes : public CObjectWa
{
    DECLARE_SERIAL(CCharAttributes)
public:
    enum { StyleBold = 1, StyleItalic = 2, StyleStrikeOut = 4, StyleUnderline = 8, StyleFifth = 0x10 };

    CCharAttributes() { SetDefaults(); }
    CCharAttributes(const CCharAttributes& other) : CObjectWa() { Copy(other); }
    CCharAttributes& operator=(const CCharAttributes& other)
    {
        Copy(other);
        return *this;
    }
    ~CCharAttributes() override { ReleaseGlyphSet(); }

    CObjectWa* CopyFrom(const CObjectWa* other) override;
    void Serialize(CArchive& ar) override;

    // Every number 0, no face, no glyph set.
    void Clear();
    void SetDefaults();
    void Copy(const CCharAttributes& other);
    // Equal archived fields; the glyph sets held do not count.
    bool IsSame(const CCharAttributes& other) const;

    void SetFont(const CString& face, BYTE charSet, BYTE pitchAndFamily);
    void SetStyle(DWORD value, DWORD mask);
    void SetSize(float size) { m_size = size; }
    void SetSpacing(float spacing, bool absolute) { m_spacing = spacing, m_spacingAbsolute = absolute ? 1 : 0; }
    void SetLeading(float leading, bool absolute) { m_leading = leading, m_leadingAbsolute = absolute ? 1 : 0; }
    void SetExtraSpacing(float extra) { m_extraSpacing = extra; }
    void SetAlignment(int alignment) { m_alignment = alignment; }
    void SetOffsets(float horizontal, float vertical) { m_offsetX = horizontal, m_offsetY = vertical; }
    void SetTenths(WORD tenths) { m_tenths = tenths; }

    const CString& GetFaceName() const { return m_face; }
    BYTE GetCharSet() const { return m_charSet; }
    BYTE GetPitchAndFamily() const { return m_pitchAndFamily; }
    DWORD GetStyle() const { return m_style; }
    float GetSize() const { return m_size; }
    float GetSpacing() const { return m_spacing; }
    bool IsSpacingAbsolute() const { return m_spacingAbsolute != 0; }
    float GetLeading() const { return m_leading; }
    bool IsLeadingAbsolute() const { return m_leadingAbsolute != 0; }
    float GetExtraSpacing() const { return m_extraSpacing; }
    int GetAlignment() const { return m_alignment; }
    float GetOffsetX() const { return m_offsetX; }
    float GetOffsetY() const { return m_offsetY; }
    WORD GetTenths() const { return m_tenths; }

    // The set of this font from the cache, looked up again when the font
    // changed; never null.
    CGlyphSet* GetGlyphSet();
    bool IsGlyphSetCurrent() const { return m_glyphSetValid != 0 && m_pGlyphSet != nullptr; }
    // Metrics at the size, in 1/1440 inch.
    int GetAscent();
    int GetDescent();
    int GetInternalLeading();
    double GetExternalLeading();

    // The height at which the cache holds every font: larger on the
    // platforms whose fonts scale exactly.
    static int GetEmHeight();

private:
    void ReleaseGlyphSet();
    // The size over the em height; a size no text could have (not finite,
    // or past 10 million twips) measures nothing.
    double Scale() const;

    CString m_face;
    float m_size { 0 };
    float m_spacing { 0 };
    DWORD m_style { 0 };
    BYTE m_charSet { 0 };
    BYTE m_pitchAndFamily { 0 };
    WORD m_tenths { 0 };
    int m_spacingAbsolute { 0 };
    int m_leadingAbsolute { 0 };
    float m_leading { 0 };
    float m_extraSpacing { 0 };
    int m_alignment { 0 };
    float m_offsetX { 0 }, m_offsetY { 0 };
    int m_glyphSetValid { 0 };
    CGlyphSet* m_pGlyphSet { nullptr };
};
