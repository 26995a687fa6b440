// A colour of the older object model: an RGB value with a tint, its own name
// and the name of the table colour it was taken from. Reference names are
// kept, copied and saved, never resolved: the RGB value is always the colour.
#pragma once

#include <afx.h>

#include <utility>

class CRefColour : public CObject
{
    DECLARE_SERIAL(CRefColour)
public:
    // Kind 1 is white, any other kind black.
    explicit CRefColour(int kind = 0);
    CRefColour(COLORREF colour, LPCTSTR name);
    CRefColour(const CRefColour& other);
    CRefColour& operator=(const CRefColour& other);

    virtual void Assign(const CRefColour& other) { *this = other; }
    virtual bool IsEqual(const CRefColour& other) const;
    virtual bool IsDifferent(const CRefColour& other) const { return !IsEqual(other); }
    bool operator==(const CRefColour& other) const { return IsEqual(other); }
    CRefColour* Clone() const { return new CRefColour(*this); }

    void Serialize(CArchive& ar) override;
    // True the first time an owner takes it from an archive; a damaged
    // archive naming one colour twice gets a copy the second time.
    bool AdoptFromArchive() { return !std::exchange(m_adopted, true); }

    // The value with the tint applied.
    COLORREF GetRGB() const { return Tint(m_colour, m_tint); }
    // The tinted value becomes the plain colour, with no names and no tint.
    void Unlink();
    // Its own name, or the name of the table colour it came from.
    bool RefersTo(LPCTSTR name) const;
    // A table colour was renamed: acts only when the new name is empty, and
    // then forgets its own name when that was the old one (and not also the
    // colour it came from).
    void ReplaceName(LPCTSTR name, LPCTSTR replacement);

    const CString& GetName() const { return m_name; }
    const CString& GetRefName() const { return m_refName; }
    void SetRefName(LPCTSTR name) { m_refName = name ? name : _T(""); }
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour) { m_colour = colour; }
    LONG GetTint() const { return m_tint; }
    void SetTint(LONG tint) { m_tint = tint; }

    // Per channel: t < 0 darkens towards black, t > 0 lightens towards white.
    static COLORREF Tint(COLORREF colour, LONG tint);

private:
    CString m_name;
    CString m_refName;
    COLORREF m_colour { 0 };
    LONG m_tint { 0 };
    bool m_adopted { false };
};
