// What the engine's drawing context fills with: a fill of the rendering library
// and a transparency (a fill kind too), both owned and always present.
#pragma once

#include <afxobject.h>
#include <atltypes.h>

namespace QuarnGDI {
class CFill;
}

namespace QuarnAV {

class CBrush : public CObject
{
    DECLARE_SERIAL(CBrush)
public:
    // No fill, no transparency.
    CBrush();
    // Keeps copies.
    CBrush(const QuarnGDI::CFill& fill, const QuarnGDI::CFill& transparency);
    explicit CBrush(const QuarnGDI::CFill& fill);
    // A solid fill of the colour, no transparency.
    explicit CBrush(COLORREF colour);
    CBrush(const CBrush& other);
    CBrush& operator=(const CBrush&) = delete;
    ~CBrush() override;

    const QuarnGDI::CFill& GetFill() const { return *m_fill; }
    const QuarnGDI::CFill& GetTransparency() const { return *m_transparency; }
    // Keep copies.
    void SetFill(const QuarnGDI::CFill& fill);
    void SetTransparency(const QuarnGDI::CFill& transparency);
    // Take the object; null leaves the brush as it is.
    void AttachFill(QuarnGDI::CFill* fill);
    void AttachTransparency(QuarnGDI::CFill* transparency);

    // Maps the fills' control geometry from one rectangle onto the other.
    void Transform(const CRect& from, const CRect& to);
    bool operator==(const CBrush& other) const;
    // Draws nothing: a flat transparency of level 0, or no fill.
    virtual bool IsNull() const;
    UINT GetHash() const;

    // Schema 10, then the fill and the transparency as objects.
    void Serialize(CArchive& ar) override;

private:
    QuarnGDI::CFill* m_fill;
    QuarnGDI::CFill* m_transparency;
};

// A fill object read from an archive, owned by the caller; null when the
// archive held none.
QuarnGDI::CFill* ReadFillObject(CArchive& ar);

} // namespace QuarnAV
