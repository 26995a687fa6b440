// A fill of the rendering library with its control rectangle: the rectangle
// in which the fill's own geometry (a gradient's end points and the like) is
// expressed. The title text's fill and transparency attributes hold one.
#pragma once

#include <afx.h>
#include <atltypes.h>

#include <memory>

namespace QuarnGDI {
class CFill;
}

namespace QuarnAV {

class CTextFillTransAtt
{
public:
    // No fill and a zero rectangle.
    CTextFillTransAtt();
    // A copy of the fill in the fills' default control rectangle.
    explicit CTextFillTransAtt(const QuarnGDI::CFill& fill);
    CTextFillTransAtt(const CTextFillTransAtt& other);
    CTextFillTransAtt& operator=(const CTextFillTransAtt& other);
    virtual ~CTextFillTransAtt();

    // Null when there is none.
    const QuarnGDI::CFill* GetFill() const { return m_fill.get(); }
    const CRect& GetBBox() const { return m_rect; }
    // Keeps a copy; the rectangle is the given one or the default.
    void SetFill(const QuarnGDI::CFill& fill, const CRect* rect = nullptr);
    // A copy of the fill mapped from the control rectangle onto the default
    // one (left as it is when the rectangle is empty), owned by the caller;
    // null when there is no fill.
    QuarnGDI::CFill* CloneFillAndTransform() const;

    size_t GetHash() const;
    bool operator==(const CTextFillTransAtt& other) const;

    // Schema 10, the fill as an object, the rectangle (left, top, right, bottom).
    void Serialize(CArchive& ar);

private:
    std::unique_ptr<QuarnGDI::CFill> m_fill;
    CRect m_rect { 0, 0, 0, 0 };
};

} // namespace QuarnAV
