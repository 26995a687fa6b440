// Input and output ranges with a gamma, per colour channel and then for all.
#pragma once

#include "effects/colourmaps/ColourTableParams.h"

namespace QuarnAV::Effects {

class CLevelsParams : public CColourTableParams
{
public:
    static constexpr LONG s_nSchema = 10;

    // Records 0 to 2 belong to the colour bytes; the master one applies after them.
    enum Channel : int { Channel_0 = 0, Channel_1 = 1, Channel_2 = 2, Channel_Master = 3 };

    CLevelsParams() = default;
    CLevelsParams(const CLevelsParams& other) = default;
    CLevelsParams& operator=(const CLevelsParams& other) = default;
    ~CLevelsParams() override = default;

    double GetInputMin(Channel channel) const { return m_records[channel].inputMin; }
    double GetInputMax(Channel channel) const { return m_records[channel].inputMax; }
    double GetOutputMin(Channel channel) const { return m_records[channel].outputMin; }
    double GetOutputMax(Channel channel) const { return m_records[channel].outputMax; }
    double GetGamma(Channel channel) const { return m_records[channel].gamma; }
    // Each range stays ordered: setting one end moves the other with it when needed.
    void SetInputMin(double value, Channel channel);
    void SetInputMax(double value, Channel channel);
    void SetOutputMin(double value, Channel channel);
    void SetOutputMax(double value, Channel channel);
    void SetGamma(double value, Channel channel) { m_records[channel].gamma = value; }

    void Serialize(CArchive& ar) override;
    CLevelsParams* Clone() const override { return new CLevelsParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    // Linear only while every gamma is 1.
    bool IsLinear() const override;
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CLevelsParams& other) const;
    using CEffectParams::operator==;

protected:
    void MakeColourTable(BYTE* table, BYTE channel) const override;

private:
    struct Record
    {
        double inputMin { 0.0 };
        double inputMax { 1.0 };
        double outputMin { 0.0 };
        double outputMax { 1.0 };
        double gamma { 1.0 };

        double Level(double x) const;
    };

    Record m_records[4];
};

} // namespace QuarnAV::Effects
