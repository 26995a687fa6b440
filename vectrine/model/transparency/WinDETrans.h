// The transparency evaluators of the older object model: small serialisable
// objects describing an opacity field (a level per point, 255 opaque) with
// the kinds and geometry of the fills, levels in place of colours. Their
// Render paints a grey preview (opaque dark, clear light); the polygon
// renderer paints the levels themselves into its maps.
#pragma once

#include <afx.h>
#include <atltypes.h>

#include <utility>

class CLtBase;
class CRefBitmap;
namespace Kernel {
class CBaseBitmap;
}

enum WinDETransKind : LONG {
    TransKind_None = 0,
    TransKind_Solid = 1,
    TransKind_Linear = 2,
    TransKind_Radial = 3,
    TransKind_Ellipse = 4,
    TransKind_Conical = 5,
    TransKind_Bitmap = 6,
    TransKind_Fractal = 7,
    TransKind_Square = 8,
    TransKind_FourColour = 9,
    TransKind_ThreeColour = 10,
    TransKind_Blend = 11,
};

class WinDETrans : public CObject
{
    DECLARE_SERIAL(WinDETrans)
public:
    static constexpr int CurrentVersion = 16;

    WinDETrans() = default;
    ~WinDETrans() override = default;
    WinDETrans(const WinDETrans&) = delete;
    WinDETrans& operator=(const WinDETrans&) = delete;

    // The version (written 16); a version-15 stream has one more byte.
    void Serialize(CArchive& ar) override;

    virtual bool UsesBitmap(const CRefBitmap&) const { return false; }
    virtual bool IsBitmapFill() const { return false; }
    virtual void SetFromRect(const CRect&) {}
    virtual void FromRelative(const CRect&) {}
    virtual void ToRelative(const CRect&) {}
    virtual void GetPoints(CPoint& p1, CPoint& p2, CPoint& p3) const;
    virtual void SetPoints(const CPoint&, const CPoint&, const CPoint&) {}
    virtual void Transform(const CLtBase&) {}
    virtual int GetLevel() const { return 0; }
    virtual void SetLevel(int) {}
    virtual void CopyFrom(const WinDETrans&) {}
    // Paints the grey preview into a 32-bit bitmap.
    virtual void Render(Kernel::CBaseBitmap*, bool asStrip, bool useGeometry, bool reuseCache);

    // A new transparency of the same class with this one's data.
    WinDETrans* Clone() const;
    LONG GetKind() const { return m_kind; }
    int GetVersion() const { return m_version; }
    // True the first time an owner takes it from an archive; a damaged
    // archive naming one transparency twice gets a clone the second time.
    bool AdoptFromArchive() { return !std::exchange(m_adopted, true); }

    // The preview's grey for a level.
    static COLORREF PreviewGrey(int level)
    {
        const BYTE grey = BYTE(255 - level);
        return RGB(grey, grey, grey);
    }

protected:
    explicit WinDETrans(LONG kind) : m_kind(kind) {}

    LONG m_kind { TransKind_None };
    int m_version { CurrentVersion };

private:
    bool m_adopted { false };
};

// Reads an object that must be a transparency (the archive's bad-class error otherwise).
WinDETrans* ReadTransObject(CArchive& ar);
