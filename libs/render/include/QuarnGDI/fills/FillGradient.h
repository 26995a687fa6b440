// CFillGradient: the base of fills coloured by stops (CColourIntPair): the
// graded kinds, the corner-colour kinds, plasma and bitmap fills. New
// gradients run from black at 0 to white at 10000; new graded transparencies
// from level 255 at 0 to 0 at 10000.
#pragma once
#include <QuarnGDI/colour/ColourIntPairs.h>
#include "Fill.h"

namespace QuarnGDI {

class CFillGradient : public CFill {
    DECLARE_DYNAMIC(CFillGradient)
public:
    ~CFillGradient() override;

    void Clear() { m_stops.RemoveAll(); }
    // Inserts a copy in position order; returns its index.
    INT_PTR Add(const CColourIntPair &pair) { return m_stops.Add(pair); }
    const ColourIntPairs &GetColourIntPairs() const { return m_stops; }
    ColourIntPairs &GetColourIntPairs() { return m_stops; }
    void SetColourIntPairs(const ColourIntPairs &pairs);
    INT_PTR GetStopCount() const { return m_stops.GetSize(); }

    bool operator==(const CFill &other) const override;
    UINT GetHash() const override;
    void Accept(CColourVisitor &visitor) override;
    // Own schema, the base, then the stops.
    void Serialize(CArchive &ar) override;

protected:
    CFillGradient();
    CFillGradient(const CFillGradient &other);
    // Sets two stops: black to white, or for transparencies 255 to 0.
    void SetDefaultStops();
    // The stops as a ramp of n + 1 pixels with the shade (for painters).
    void BuildRamp(DWORD *ramp, int n, const CPaintSetup &setup) const;

private:
    ColourIntPairs m_stops;
};

}  // namespace QuarnGDI
