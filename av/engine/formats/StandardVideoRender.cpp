#include "engine/formats/StandardVideoRender.h"

namespace QuarnAV {

namespace {

constexpr int MediaCount = 8;

// 25 frames a second, shared by the first two standards.
constexpr tagVideoRender Rows50Hz[MediaCount] = {
    { 352, 288, 25.0, 59.0 / 54.0 },  { 352, 288, 25.0, 118.0 / 81.0 },
    { 480, 576, 25.0, 59.0 / 36.0 },  { 480, 576, 25.0, 59.0 / 27.0 },
    { 720, 576, 25.0, 59.0 / 54.0 },  { 720, 576, 25.0, 118.0 / 81.0 },
    { 720, 576, 25.0, 59.0 / 54.0 },  { 720, 576, 25.0, 118.0 / 81.0 },
};

constexpr tagVideoRender Rows60Hz[MediaCount] = {
    { 352, 240, 29.97, 10.0 / 11.0 }, { 352, 240, 29.97, 40.0 / 33.0 },
    { 480, 480, 29.97, 15.0 / 11.0 }, { 480, 480, 29.97, 20.0 / 11.0 },
    { 720, 480, 29.97, 10.0 / 11.0 }, { 720, 480, 29.97, 40.0 / 33.0 },
    { 720, 480, 29.97, 10.0 / 11.0 }, { 720, 480, 29.97, 40.0 / 33.0 },
};

} // namespace

const tagVideoRender* GetStandardVideoRender(QuarnAnalogVideoStandardOutput standard, QuarnOutputMediaId media)
{
    if (media < 0 || media >= MediaCount)
        return nullptr;
    switch (standard) {
    case AnalogVideoStandard_PAL:
    case AnalogVideoStandard_SECAM:
        return &Rows50Hz[media];
    case AnalogVideoStandard_NTSC:
        return &Rows60Hz[media];
    }
    return nullptr;
}

} // namespace QuarnAV
