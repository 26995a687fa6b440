// CFillSolid: one colour everywhere.
#pragma once
#include "Fill.h"

namespace QuarnGDI {

class CFillSolid : public CFill {
    DECLARE_SERIAL(CFillSolid)
public:
    // Black.
    CFillSolid();
    // An RGB colour of the value and name.
    explicit CFillSolid(COLORREF colour, LPCTSTR name = nullptr);
    // A copy of the colour.
    explicit CFillSolid(const CColour &colour);
    CFillSolid(const CFillSolid &other);
    ~CFillSolid() override;

    const CColour *GetColour() const { return m_colour.get(); }
    CColour *GetColour() { return m_colour.get(); }
    // Keeps a copy (null: black).
    void SetColour(const CColour *pColour);
    void SetColour(const CColour &colour) { SetColour(&colour); }
    // The colour's value with the fill's shade.
    COLORREF GetRGB(const CGDIColourTransform *pTransform = nullptr) const;

    CFill *Clone() const override { return new CFillSolid(*this); }
    bool operator==(const CFill &other) const override;
    UINT GetHash() const override;
    bool IsSolid() const override { return true; }
    void Accept(CColourVisitor &visitor) override;
    std::unique_ptr<CFillPainter> CreatePainter(const CPaintSetup &setup) const override;
    // Own schema, the base, then the colour as an archive object.
    void Serialize(CArchive &ar) override;

private:
    std::unique_ptr<CColour> m_colour;
};

}  // namespace QuarnGDI
