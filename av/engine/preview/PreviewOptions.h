// Which output shows the video and where the sound goes.
#pragma once

#include <windef.h>

namespace QuarnAV {

enum DisplayMode : LONG
{
    DisplayMode_Window = 0,
    DisplayMode_None = 1,
    DisplayMode_Renderer = 2,
    DisplayMode_DV = 3,
    DisplayMode_WindowAndDV = 4,
};

struct CPreviewOptions
{
    LONG displayMode { -1 };
    // 1: with the DV modes the DV device plays the sound.
    LONG dvAudio { -1 };
    // How far ahead of the clock the DV output sends frames, in ms.
    LONG dvDelay { 0 };
    LONG dvFormat { 0 };

    bool IsDV() const { return displayMode == DisplayMode_DV || displayMode == DisplayMode_WindowAndDV; }
};

} // namespace QuarnAV
