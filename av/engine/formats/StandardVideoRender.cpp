/*
 * Looks up frame formats in two constant tables, one for each frame rate, indexed by output
 * medium. GetStandardVideoRender is the way into the tables; CompareFormat checks a stream against
 * a row, IsDVFormat tries the DV rows, and GetDVFormat writes a row into a stream description.
 * Returned rows lie in static storage and must not be freed.
 */
#include "engine/formats/StandardVideoRender.h"

#include "engine/formats/VideoStreamInfo.h"

#include <cmath>

namespace QuarnAV {

namespace {

// Both tables need one row for each QuarnOutputMediaId from 0 to 7, in that order, because the id
// is the index.
constexpr int MediaCount = 8;

// 25 frames a second, shared by the first two standards.
constexpr tagVideoRender Rows50Hz[MediaCount] = {
    { 352, 288, 25.0, 59.0 / 54.0 },  { 352, 288, 25.0, 118.0 / 81.0 },
    { 480, 576, 25.0, 59.0 / 36.0 },  { 480, 576, 25.0, 59.0 / 27.0 },
    { 720, 576, 25.0, 59.0 / 54.0 },  { 720, 576, 25.0, 118.0 / 81.0 },
    { 720, 576, 25.0, 59.0 / 54.0 },  { 720, 576, 25.0, 118.0 / 81.0 },
};

// Each wide row has 4/3 of the pixel aspect of the row before it: 352 * 10/11 = 320 against 240
// lines is 4:3, and 352 * 40/33 = 426.67 is 16:9.
constexpr tagVideoRender Rows60Hz[MediaCount] = {
    { 352, 240, 29.97, 10.0 / 11.0 }, { 352, 240, 29.97, 40.0 / 33.0 },
    { 480, 480, 29.97, 15.0 / 11.0 }, { 480, 480, 29.97, 20.0 / 11.0 },
    { 720, 480, 29.97, 10.0 / 11.0 }, { 720, 480, 29.97, 40.0 / 33.0 },
    { 720, 480, 29.97, 10.0 / 11.0 }, { 720, 480, 29.97, 40.0 / 33.0 },
};

} // namespace

const tagVideoRender* GetStandardVideoRender(QuarnAnalogVideoStandardOutput standard, QuarnOutputMediaId media)
{
    // This also turns away OutputMedia_None, which is -1.
    if (media < 0 || media >= MediaCount)
        return nullptr;
    switch (standard) {
    case AnalogVideoStandard_PAL:
    case AnalogVideoStandard_SECAM:
        return &Rows50Hz[media];
    case AnalogVideoStandard_NTSC:
        return &Rows60Hz[media];
    case AnalogVideoStandard_None:
        break;
    }
    return nullptr;
}

bool CompareFormat(const CVideoStreamInfo& info, QuarnAnalogVideoStandardOutput standard, QuarnOutputMediaId media)
{
    const tagVideoRender* row = GetStandardVideoRender(standard, media);
    if (!row)
        return false;
    const CDIBFormat& format = info.GetDIBFormat();
    return format.GetWidth() == row->width && format.GetHeight() == row->height
        && std::fabs(info.GetFrameRate() - row->frameRate) <= 1e-6
        && std::fabs(format.GetPixelAspectRatio() - row->pixelAspect) <= 1e-6;
}

bool IsDVFormat(const CVideoStreamInfo& info)
{
    // SECAM needs no pass of its own, as it returns the same rows as PAL.
    for (QuarnAnalogVideoStandardOutput standard : { AnalogVideoStandard_PAL, AnalogVideoStandard_NTSC })
        for (QuarnOutputMediaId media : { OutputMedia_DV, OutputMedia_DVWide })
            if (CompareFormat(info, standard, media))
                return true;
    return false;
}

void GetDVFormat(DVFormat format, CVideoStreamInfo& info)
{
    if (format < DVFormat_PAL || format > DVFormat_NTSCWide)
        return;
    const bool ntsc = format == DVFormat_NTSC || format == DVFormat_NTSCWide;
    const bool wide = format == DVFormat_PALWide || format == DVFormat_NTSCWide;
    const tagVideoRender* row = GetStandardVideoRender(ntsc ? AnalogVideoStandard_NTSC : AnalogVideoStandard_PAL,
                                                       wide ? OutputMedia_DVWide : OutputMedia_DV);
    // The row cannot be null here: the range check leaves four values, and each maps to a standard
    // and medium that the tables hold.
    info.SetFrameRate(row->frameRate);
    info.SetInterlacingType(Interlace_Field1First);
    // Built from a default CDIBFormat, so nothing of the earlier picture format survives, while
    // the sample count and file time in info stay.
    CDIBFormat dib;
    dib.SetFrameSize(CSize(row->width, row->height));
    dib.SetPixelAspectRatio(row->pixelAspect);
    dib.SetPixelFormat(PixelFormat(1));
    info.SetDIBFormat(dib);
}

} // namespace QuarnAV
