// Two fills mixed by an amount (percent); the polygon renderer combines the
// parts, so the blend paints nothing itself.
#pragma once

#include "model/fills/WinDEFill.h"

class WinDEFillBlend : public WinDEFill
{
    DECLARE_SERIAL(WinDEFillBlend)
public:
    WinDEFillBlend() : WinDEFill(FillKind_Blend) {}
    // Private clones of both parts.
    WinDEFillBlend(const WinDEFill& first, const WinDEFill& second, int amount);
    ~WinDEFillBlend() override;

    // Base, both parts as objects, the amount. Loading refuses missing parts.
    void Serialize(CArchive& ar) override;

    bool UsesColour(LPCTSTR name) override;
    bool UsesBitmap(const CRefBitmap& bitmap) const override;
    void ReplaceColourName(LPCTSTR name, LPCTSTR replacement) override;
    void Transform(const CLtBase& map) override;
    bool IsRenderable() override;
    // The parts take the shade; the blend's own stays.
    void SetShade(int percent) override;
    void CopyFrom(const WinDEFill& other) override;
    bool IsEqual(const WinDEFill& other) const override;
    bool ForEachColour(const ColourVisitor& visitor) override;

    const WinDEFill* GetFirst() const { return m_first; }
    const WinDEFill* GetSecond() const { return m_second; }
    int GetAmount() const { return m_amount; }

private:
    void SetParts(WinDEFill* first, WinDEFill* second);

    WinDEFill* m_first { nullptr };
    WinDEFill* m_second { nullptr };
    LONG m_amount { 0 };
    // While loading: being read, and named as a part meanwhile.
    bool m_reading { false };
    bool m_namedWhileReading { false };
};
