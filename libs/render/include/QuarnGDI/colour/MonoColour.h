// CMonoColour: a grey level 0 (black) to 255 (white). Transparencies hold
// their opacity levels as mono colours (255 fully opaque).
#pragma once
#include "Colour.h"

namespace QuarnGDI {

class CMonoColour : public CColour {
    DECLARE_SERIAL(CMonoColour)
public:
    // The level is clamped to 0..255.
    explicit CMonoColour(int level = 0, double tint = 0);
    CMonoColour(const CMonoColour &other) : CColour(other), m_level(other.m_level) {}

    int GetLevel() const { return m_level; }
    void SetLevel(int level);

    CColour *Clone() const override { return new CMonoColour(*this); }
    COLORREF GetUntintedRGB() const override { return RGB(m_level, m_level, m_level); }
    DWORD GetUntintedKYMC() const override;
    UINT GetHash() const override;
    void Accept(CColourVisitor &visitor) override;
    void Serialize(CArchive &ar) override;

protected:
    bool SameValue(const CColour &other) const override;

private:
    int m_level { 0 };
};

}  // namespace QuarnGDI
