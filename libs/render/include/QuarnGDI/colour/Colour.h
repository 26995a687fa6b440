// CColour: the base of the library's colours. A colour has a name, a tint and
// a value that its class gives (an RGB value, a grey level, the registration
// colour, or another colour it stands for).
//
// The tint is a percentage from -100 to 100: positive values lighten towards
// white, negative ones darken towards black, 0 leaves the colour as it is
// (each channel c becomes 255 - (255 - c)(100 - t)/100, or c (100 + t)/100).
#pragma once
#include <afxobject.h>
#include <afxstr.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CColour : public CObject {
    DECLARE_DYNAMIC(CColour)
public:
    ~CColour() override = default;

    // A copy the caller owns.
    virtual CColour *Clone() const = 0;
    // Same class, value, tint and name.
    virtual bool operator==(const CColour &other) const;
    bool operator!=(const CColour &other) const { return !(*this == other); }
    // Same class, value and tint; the names may differ.
    virtual bool EqualColourValue(const CColour &other) const;
    // Equal colours hash equal (the name takes no part).
    virtual UINT GetHash() const;

    const CString &GetName() const { return m_name; }
    void SetName(LPCTSTR name) { m_name = name ? name : _T(""); }
    // The name shown to the user; a colour that stands for another may show that one's.
    virtual CString GetDisplayName() const { return m_name; }

    double GetTint() const { return m_tint; }
    // Clamped to -100..100 (NaN gives 0).
    void SetTint(double tint);
    // The one tint that does what tint a and then tint b do: same signs
    // compose exactly; opposite signs nearly cancel, so they add.
    static double CombineTints(double a, double b);

    // The colour as a Windows colour value (red in the low byte), tinted,
    // then through the colour transform when one is given.
    COLORREF GetRGB(const CGDIColourTransform *pTransform = nullptr) const;
    // The value without the tint (and without the transform).
    virtual COLORREF GetUntintedRGB() const = 0;
    // The same value with red in the third byte (0x00RRGGBB).
    COLORREF GetBGR(const CGDIColourTransform *pTransform = nullptr) const;
    // Ink amounts (cyan in the low byte, then magenta, yellow, black), tinted;
    // through the transform's CMYK output when it has one, else computed.
    DWORD GetKYMC(const CGDIColourTransform *pTransform = nullptr) const;
    virtual DWORD GetUntintedKYMC() const;
    // Whether the colour is better given to a CMYK device as inks.
    virtual bool IsCMYKPreferred() const { return false; }

    // Visits this colour (and, for colours that hold others, those).
    virtual void Accept(CColourVisitor &visitor) = 0;

    // For owners that read a colour from an archive: true the first time
    // (the caller now owns it), false when the archive handed out an object
    // it had already given (a second reference in a damaged or crafted
    // file): the caller then keeps a copy, so no object is owned twice.
    bool AdoptFromArchive()
    {
        const bool first = !m_adopted;
        m_adopted = true;
        return first;
    }

    // Own schema, then name and tint.
    void Serialize(CArchive &ar) override;

protected:
    explicit CColour(LPCTSTR name = nullptr, double tint = 0);
    CColour(const CColour &other) : CObject(), m_name(other.m_name), m_tint(other.m_tint) {}
    CColour &operator=(const CColour &other)
    {
        m_name = other.m_name;
        m_tint = other.m_tint;
        return *this;
    }
    // Whether the class-specific values equal (other is of the same class).
    virtual bool SameValue(const CColour &other) const = 0;

private:
    CString m_name;
    double m_tint { 0 };
    bool m_adopted { false };
};

// Reads a colour object (any colour class) written with the archive's object writing.
CArchive &AFXAPI operator>>(CArchive &ar, CColour *&pColour);

}  // namespace QuarnGDI
