// A solid colour source: a fill at a transparency over the whole project
// frame, with an optional rectangular hole given in fractions of it.
#pragma once

#include "effects/SourceParams.h"

#include <Q2DDblRect.h>

namespace QuarnGDI {
class CFill;
}

namespace QuarnAV::Sources {

class CColourParams final : public CSourceParams
{
public:
    // A solid white fill at full opacity and no hole.
    CColourParams();
    CColourParams(const CColourParams& other);
    CColourParams& operator=(const CColourParams& other);
    ~CColourParams() override;

    // Schema 12: the set part, the fill and the transparency as objects, the
    // cut-out. 11 and 10 held one colour with red and blue exchanged in place
    // of the objects; 10 had no cut-out.
    void Serialize(CArchive& ar) override;
    CColourParams* Clone() const override { return new CColourParams(*this); }
    CParams* TweenParams(double t, const CParams* other) const override;
    CParamsTarget* CreateTarget() const override;
    bool SetIntoTarget(CParamsTarget* target) const override;
    // Any scale: the fill follows the source rectangle.
    bool Scale(double sx, double sy) override { return true; }
    bool operator==(const CSourceParams& other) const override;
    bool operator==(const CColourParams& other) const;
    using CSourceParams::operator==;

    // The top byte is the opacity (255 opaque), the rest the colour 0xRRGGBB.
    void SetARGB(DWORD argb);
    const QuarnGDI::CFill* GetFill() const { return m_fill; }
    const QuarnGDI::CFill* GetTrans() const { return m_trans; }
    // Each keeps a copy; null leaves none.
    void SetFill(const QuarnGDI::CFill* fill);
    void SetTrans(const QuarnGDI::CFill* trans);
    const Q2DDblRect& GetCutOutRect() const { return m_cutOut; }
    void SetCutOutRect(const Q2DDblRect& rect) { m_cutOut = rect; }

private:
    Q2DDblRect m_cutOut;
    QuarnGDI::CFill* m_fill { nullptr };
    QuarnGDI::CFill* m_trans { nullptr };
};

} // namespace QuarnAV::Sources
