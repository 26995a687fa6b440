// Colours of older documents, display lists and gallery tables: older
// colour references (plain, named, or following another colour by name)
// become colours of the rendering library, and an older colour table is
// taken over into the document's colour scheme.
//
// The conversion runs inside one process-wide scope that holds the scheme
// linked colours follow and a working table of the converted colours that
// are not scheme colours. Scopes nest; only the outermost one's scheme is
// held. The early-version flag (documents up to version 10) chooses the
// older of the two conversions; every Begin sets it, End does not restore it.
#pragma once

#include <afxstr.h>
#include <windef.h>

class CArchive;
class CColourScheme;
class CRefColour;

namespace QuarnGDI {
class CColour;
class CRGBColour;
}

void BeginOldColourConversion(CColourScheme* pScheme, bool earlyVersion);
void EndOldColourConversion();

// A new colour the caller owns; never null.
QuarnGDI::CColour* ConvertOldColour(const CRefColour& old);
// Reads an older colour table and takes it over into the scheme (the first
// ten colours, later ones into the working table) or, for the earliest
// documents, into the working table with the scheme taken from the user's
// default scheme.
void ReadOldColourTable(CArchive& ar, CColourScheme& scheme);
// A tint outside -100 to 100 becomes 0.
QuarnGDI::CRGBColour* MakeRGBColour(int tint, COLORREF colour, LPCTSTR name);

// Opens a scope for its life.
class COldColourConversionScope
{
public:
    COldColourConversionScope(CColourScheme* pScheme, bool earlyVersion)
    {
        BeginOldColourConversion(pScheme, earlyVersion);
    }
    ~COldColourConversionScope() { EndOldColourConversion(); }
    COldColourConversionScope(const COldColourConversionScope&) = delete;
    COldColourConversionScope& operator=(const COldColourConversionScope&) = delete;
};
