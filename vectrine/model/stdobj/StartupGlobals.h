// The process-wide names and objects the program makes before its
// application object runs, when its library is loaded: the clipboard formats
// and window messages it registers by name, the preset shadow transforms,
// the light colour of image slices, and the shared objects of the older
// library (the default progress reporter). They are made in one order and
// freed at exit in the reverse order; registered names are never released.
#pragma once

#include <Q2DLtGeneral.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <afxwin.h>

#include <vector>

class CProgress;

// A registration that failed leaves its number 0.
struct CStartupFormats
{
    UINT selection;  // "Quarn Vectrine 8.0 Selection"
    UINT positionalSelection;  // "Quarn Vectrine 8.0 Positional Selection"
    UINT text;  // "Quarn Vectrine 8.0 Text"
    UINT richText;  // "Rich Text Format"
    UINT transparentDib;  // "Quarn Transparent DIB"
    UINT embeddedObject;  // "Embedded Object"
    UINT linkObject;  // "Link Object"
    UINT objectDescriptor;  // "Object Descriptor"
};

struct CStartupMessages
{
    UINT paletteRButtonUp;  // "PALETTERBUTTONUP"
    UINT sizeToDockBar;  // "SIZETODOCKBAR"
    UINT studioEmptied;  // "STUDIOEMPTIED"
    UINT dockBarTooSmall;  // "DOCKBARTOOSMALL"
    UINT floatingPaletteClosed;  // "FLOATINGPALETTECLOSED"
    UINT unitEditFocusHasChanged;  // "UINTEDITFOCUSHASCHANGED"
    UINT toolbarClosed;  // "TOOLBARCLOSED"
    UINT toolbarVisible;  // "TOOLBARVISIBLE"
    UINT unitEditFocusChange;  // "UNITEDITFOCUSCHANGE"
};

namespace StartupGlobals {

constexpr int kShadowPresetCount = 18;
// The factors for MulDiv from drawing units (72000 per inch) to HIMETRIC
// (2540 per inch), and back.
constexpr SIZE kDrawToHimetric { 2540, 72000 };
constexpr SIZE kHimetricToDraw { 72000, 2540 };

const CStartupFormats& GetClipboardFormats();
const CStartupMessages& GetWindowMessages();
// Where a shadow of a preset lies against its object's bounds (as a unit
// square); null for an index outside 0 .. 17.
const Q2DLtGeneral* GetShadowPreset(int index);
// The light blue of image slices.
const QuarnGDI::CRGBColour& GetSliceColour();
// The progress reporter of callers that pass none: its operations do nothing.
CProgress& GetDefaultProgress();

// The objects in the order they were made.
std::vector<const char*> GetConstructionOrder();
// Told the name of each object as it is freed at exit, after the
// application has ended (a test's record of the order).
using ExitObserver = void (*)(const char* name);
void SetExitObserver(ExitObserver observer);

} // namespace StartupGlobals
