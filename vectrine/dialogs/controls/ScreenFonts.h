// The faces the program offers (the Character dialog, the toolbar's face
// box): the font manager's set, filled from the screen's font families the
// first time it is asked for. On this system they are fontconfig's families,
// as the drawing layer lists them.
#pragma once

#include <Common/FontManager.h>

const QCFontManager& ScreenFontSet();
