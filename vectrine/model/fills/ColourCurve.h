// The transfer curve of one interval of a colour-curve fill: for each whole
// percent x of the interval, the share y (0..100) of the interval's end
// colour, with the two bezier handles the curve was drawn from.
#pragma once

#include <afx.h>

#include <utility>

class PPt : public CObject
{
    DECLARE_SERIAL(PPt)
public:
    PPt() = default;
    PPt(int x, int y) : x(x), y(y) {}
    void Serialize(CArchive& ar) override;
    // True the first time an owner takes it from an archive; a damaged
    // archive naming one object twice gets a copy the second time.
    bool AdoptFromArchive() { return !std::exchange(m_adopted, true); }

    LONG x { 0 };
    LONG y { 0 };

private:
    bool m_adopted { false };
};

class Grabba : public CObject
{
    DECLARE_SERIAL(Grabba)
public:
    Grabba() = default;
    Grabba(BYTE x, BYTE y) : x(x), y(y) {}
    Grabba(const Grabba& other) : CObject(), x(other.x), y(other.y) {}
    Grabba& operator=(const Grabba& other)
    {
        x = other.x;
        y = other.y;
        return *this;
    }
    bool operator==(const Grabba& other) const { return x == other.x && y == other.y; }
    void Serialize(CArchive& ar) override;

    BYTE x { 25 };
    BYTE y { 75 };
};

class CColourCurve : public CObject
{
    DECLARE_SERIAL(CColourCurve)
public:
    CColourCurve() = default;
    // Deep copy of the samples and both handles.
    CColourCurve(const CColourCurve& other);
    CColourCurve& operator=(const CColourCurve& other);
    ~CColourCurve() override;

    // A sample per whole percent from x0 to x1, y from the function.
    template <typename F>
    void SetSamples(int x0, int x1, F share)
    {
        RemoveSamples();
        for (int x = x0; x <= x1; ++x)
            m_samples.Add(new PPt(x, share(x)));
    }
    void RemoveSamples();

    int GetSampleCount() const { return int(m_samples.GetSize()); }
    const PPt& GetSample(int i) const { return *static_cast<const PPt*>(m_samples[i]); }
    // The interval's end: the last sample's x (0 without samples).
    int GetEndPosition() const { return GetSampleCount() ? GetSample(GetSampleCount() - 1).x : 0; }
    bool operator==(const CColourCurve& other) const;

    // Version 10, the samples, then the two handles. Loading refuses samples
    // of another class or not one per consecutive x.
    void Serialize(CArchive& ar) override;
    bool AdoptFromArchive() { return !std::exchange(m_adopted, true); }

    Grabba m_first;
    Grabba m_second;

private:
    CObArray m_samples;
    bool m_adopted { false };
};
