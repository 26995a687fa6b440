// CFillBitmap: a picture laid over the object as an endless tile. P0 is where
// the picture's centre lands, P1 the middle of its right edge and P2 the
// middle of its top edge; SetControlsForTiling places the tile so. With
// inverted tiling every other tile is mirrored. With gradient recolouring the
// picture's brightness picks colours from the stops (dark = 0, light = 10000);
// otherwise the fill's shade lightens or darkens the picture. A fill without
// a picture draws nothing.
//
// The picture is held by reference (several fills may share one). It is
// stored in the archive with the fill unless a subclass keeps it elsewhere
// (SerializesBitmap).
#pragma once
#include <Kernel/Ptr.h>
#include "FillGradient.h"

namespace QuarnGDI {

class CFillBitmap : public CFillGradient {
    DECLARE_SERIAL(CFillBitmap)
public:
    CFillBitmap();
    CFillBitmap(const CFillBitmap &other);
    ~CFillBitmap() override;

    // The picture to draw (null: none).
    virtual void SetBitmapForFill(CLtBitmap *pBitmap);
    CLtBitmap *GetBitmap() const { return m_bitmap.Get(); }
    // The tile's centre, right-middle and top-middle points.
    void SetControlsForTiling(const Q2DDblPoint &p0, const Q2DDblPoint &p1, const Q2DDblPoint &p2)
    {
        SetControls(p0, p1, p2);
    }

    bool GetGradientRecolour() const { return m_recolour; }
    void SetGradientRecolour(bool recolour) { m_recolour = recolour; }
    bool WantInvertedTiling() const { return m_invertedTiling; }
    void SetWantInvertedTiling(bool inverted) { m_invertedTiling = inverted; }

    CFill *Clone() const override { return new CFillBitmap(*this); }
    // Also the same picture content (CLtBitmap equality).
    bool operator==(const CFill &other) const override;
    UINT GetHash() const override;
    int GetControlCount() const override { return 3; }
    // The picture's aspect kept, centred in the rectangle.
    void SetDefaultControls(const CRect &rect) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    void Serialize(CArchive &ar) override;

protected:
    // Whether Serialize writes the picture (a subclass that keeps pictures
    // by name answers false).
    virtual bool SerializesBitmap() const { return true; }

    Kernel::CPtr<CLtBitmap> m_bitmap;

private:
    bool m_recolour { false };
    bool m_invertedTiling { false };
};

}  // namespace QuarnGDI
