// CTransparencyAttributes: what of a picture is left out when it is drawn: a
// transparent colour (given as RGB, or as CMYK shown through its RGB
// equivalent) and, for palette pictures, a transparent palette index. Pushed
// on a render-context stack, it applies to every bitmap drawn until popped.
#pragma once
#include <afxobject.h>
#include <windef.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CTransparencyAttributes : public CObject {
    DECLARE_SERIAL(CTransparencyAttributes)
public:
    enum ColourModel : BYTE { ModelNone = 0, ModelRGB = 1, ModelCMYK = 2 };

    CTransparencyAttributes() = default;
    CTransparencyAttributes(const CTransparencyAttributes &other)
        : CObject(), m_model(other.m_model), m_rgb(other.m_rgb), m_cmyk(other.m_cmyk), m_index(other.m_index)
    {
    }
    CTransparencyAttributes &operator=(const CTransparencyAttributes &other)
    {
        m_model = other.m_model;
        m_rgb = other.m_rgb;
        m_cmyk = other.m_cmyk;
        m_index = other.m_index;
        return *this;
    }
    ~CTransparencyAttributes() override = default;
    CTransparencyAttributes *Clone() const { return new CTransparencyAttributes(*this); }
    bool operator==(const CTransparencyAttributes &other) const;
    bool operator!=(const CTransparencyAttributes &other) const { return !(*this == other); }

    void SetTransparentRGB(COLORREF rgb);
    // Cyan, magenta, yellow and black, 0..255 each.
    void SetTransparentCMYK(BYTE c, BYTE m, BYTE y, BYTE k);
    void ClearTransparentColour() { m_model = ModelNone; }
    // -1: none.
    void SetTransparentIndex(int index) { m_index = index >= 0 && index < 256 ? index : -1; }

    ColourModel GetColourModel() const { return m_model; }
    // The colour left out, as RGB; false when there is none.
    bool GetTransparentRGB(COLORREF &rgb) const;
    // 0xCCMMYYKK for CMYK colours.
    DWORD GetTransparentCMYK() const { return m_cmyk; }
    int GetTransparentIndex() const { return m_index; }
    bool IsEmpty() const { return m_model == ModelNone && m_index < 0; }

    // A 32-bit copy of the bitmap whose transparent pixels are fully
    // transparent; the caller takes the reference. Null when nothing would
    // change (nothing matches, or the attributes are empty).
    CLtBitmap *Apply(const CLtBitmap &bitmap) const;

    void Serialize(CArchive &ar) override;

private:
    ColourModel m_model { ModelNone };
    COLORREF m_rgb { 0 };
    DWORD m_cmyk { 0 };
    int m_index { -1 };
};

CArchive &AFXAPI operator>>(CArchive &ar, CTransparencyAttributes *&pAttributes);

}  // namespace QuarnGDI
