// Colour profiles named in the settings, found as files. A name that is a
// path of an existing file is that file; a bare name is looked up in the
// user's ICC folders ($XDG_DATA_HOME/icc, ~/.local/share/icc, ~/.color/icc)
// and then the system's (/usr/local/share/color/icc, /usr/share/color/icc,
// /var/lib/color/icc), each with its subfolders.
#pragma once

#include <afxstr.h>
#include <afxcoll.h>

// The program's default RGB profile: sRGB, built in, no file needed.
extern const wchar_t* const kDefaultRgbProfileName;
// The program's default CMYK profile; without a file of that name the
// system's default CMYK profile of the PostScript interpreter's data stands
// in for it.
extern const wchar_t* const kDefaultCmykProfileName;

// The profile's path in the program's form (QuarnGDI::CT_BUILTIN_SRGB for
// the built-in sRGB); empty when no such profile can be found.
CString ResolveColourProfile(LPCTSTR name);

// What a profile list of the colour-management settings offers.
enum class ColourProfileUse { Rgb, Cmyk, Monitor, Printer };
// The installed profiles of that use, in the folders above, as pairs: the
// profile's description (its file name when it has none) at an even index,
// its file name at the next. Each file name once (the first folder wins);
// empty when none is installed.
void ListColourProfiles(ColourProfileUse use, CStringArray& pairs);
