/*
 * Answers which bit rates, frame rates and sample rates an MPEG type allows, with a default for
 * most of them. Video limits and sample rates come from one table row per type, while audio bit
 * rates are lists in the code, selected by type and channel count. The functions keep no state,
 * and the lists they fill are not cleared first.
 */
#include "export/dx/Mpg.h"

#include <initializer_list>

namespace QuarnAV::DX::Mpg {

namespace {

struct Row
{
    double videoMinimum;
    double videoMaximum;
    double videoDefault;
    bool variable;
    // False means a single audio bit rate whatever the channel count.
    bool audioByChannels;
    long sampleRates[3];
    // How many entries of sampleRates are in use; the rest are zero and must not be offered.
    int sampleRateCount;
    long sampleRateDefault;
};

// Indexed directly by QuarnMpegType, so the rows must keep the order of its values, and a new type
// needs a row here as well as a wider InRange.
const Row kRows[] = {
    { 192000, 14000000, 1700000, true, true, { 32000, 44100, 48000 }, 3, 44100 },
    { 192000, 14000000, 4200000, true, true, { 32000, 44100, 48000 }, 3, 44100 },
    { 1140000, 1151000, 1150000, false, false, { 44100 }, 1, 44100 },
    { 192000, 2600000, 2376000, true, true, { 44100 }, 1, 44100 },
    { 192000, 8000000, 6000000, true, true, { 48000 }, 1, 48000 },
};

bool InRange(QuarnMpegType type)
{
    return type >= QuarnMpeg_MPEG1 && type <= QuarnMpeg_DVD;
}

const Row& RowOf(QuarnMpegType type)
{
    return InRange(type) ? kRows[type] : kRows[QuarnMpeg_VCD];
}

} // namespace

bool GetVideoBitrates(QuarnMpegType type, QuarnBitrateType kind, double& minimum, double& maximum, double& fallback)
{
    const Row& row = RowOf(type);
    minimum = row.videoMinimum;
    maximum = row.videoMaximum;
    fallback = row.videoDefault;
    // The three values are filled in even when the answer is false, as for VCD with a variable
    // rate.
    return InRange(type) && !(type == QuarnMpeg_VCD && kind == QuarnBitrate_Variable);
}

void GetFrameRates(CList<double, double>& rates)
{
    // These are rounded decimals: 23.976 stands for 24000/1001, so compare with a tolerance.
    for (double rate : { 23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0 })
        rates.AddTail(rate);
}

bool GetVideoBitrateTypes(QuarnMpegType type, CList<long, long>& kinds)
{
    kinds.AddTail(long(QuarnBitrate_Constant));
    if (type != QuarnMpeg_VCD)
        kinds.AddTail(long(QuarnBitrate_Variable));
    return true;
}

bool GetAudioBitrates(QuarnMpegType type, QuarnMpegAudioType audioType, int channels, CList<double, double>& rates,
                      double& fallback)
{
    // LPCM has no bit rate to choose, so nothing is appended and the default is 0.
    if (audioType == QuarnMpegAudio_LPCM) {
        fallback = 0;
        return InRange(type);
    }
    // This default appears in all three lists below, so it is always one of the offered rates.
    fallback = 224000;
    if (!InRange(type))
        return false;
    if (!kRows[type].audioByChannels) {
        rates.AddTail(224000);
        return true;
    }
    // Only mono gets 32000, 48000, 56000 and 80000; any other channel count, zero included, takes
    // the shorter list.
    if (channels == 1) {
        for (double rate : { 32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000,
                             320000, 384000 })
            rates.AddTail(rate);
    } else {
        for (double rate : { 64000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 384000 })
            rates.AddTail(rate);
    }
    return true;
}

bool GetAudioSampleRates(QuarnMpegType type, CList<long, long>& rates, long& fallback)
{
    const Row& row = RowOf(type);
    fallback = row.sampleRateDefault;
    if (!InRange(type))
        return false;
    for (int i = 0; i < row.sampleRateCount; ++i)
        rates.AddTail(row.sampleRates[i]);
    return true;
}

} // namespace QuarnAV::DX::Mpg
