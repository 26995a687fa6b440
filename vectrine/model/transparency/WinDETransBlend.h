// Two transparencies mixed by an amount (percent); the polygon renderer
// combines the parts, so the blend paints no preview.
#pragma once

#include "model/transparency/WinDETrans.h"

class WinDETransBlend : public WinDETrans
{
    DECLARE_SERIAL(WinDETransBlend)
public:
    WinDETransBlend() : WinDETrans(TransKind_Blend) {}
    // Private clones of both parts.
    WinDETransBlend(const WinDETrans& first, const WinDETrans& second, int amount);
    ~WinDETransBlend() override;

    // Base, both parts as objects, the amount. Loading refuses missing parts.
    void Serialize(CArchive& ar) override;
    bool UsesBitmap(const CRefBitmap& bitmap) const override;
    void Transform(const CLtBase& map) override;
    void CopyFrom(const WinDETrans& other) override;

    const WinDETrans* GetFirst() const { return m_first; }
    const WinDETrans* GetSecond() const { return m_second; }
    int GetAmount() const { return m_amount; }

private:
    void SetParts(WinDETrans* first, WinDETrans* second);

    WinDETrans* m_first { nullptr };
    WinDETrans* m_second { nullptr };
    LONG m_amount { 0 };
    // While loading: being read, and named as a part meanwhile.
    bool m_reading { false };
    bool m_namedWhileReading { false };
};
