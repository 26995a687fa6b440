// Device-independent bitmap structures: the packed-DIB and .bmp file layouts
// are declared once, with the rest of the graphics structures.
#pragma once
#include <wingdi.h>
