// Pen libraries and custom colours, kept in the application registry under
// "HPGL": a key per saved library under "HPGL\Pens" with one value a used
// pen ("3" = "Red,35,32": colour name, width in hundredths of a millimetre,
// velocity in cm/s), and the custom colours as numbers under
// "HPGL\Colours". What cannot be read reads as an empty name or zero and
// is clamped into the pens' ranges; nothing is reported.
#pragma once

#include "HPGLSettings.h"

#include <vector>

class QCRegistry;

namespace QuarnHPGL {

struct CHPGLPenLibrary {
    // All pens unused, 0.35 mm and 32 cm/s.
    explicit CHPGLPenLibrary(const CString& libraryName = CString());

    CString name;
    CHPGLPens pens;
};

// The eight colours every export knows, in their order.
struct CBuiltInColour {
    UINT nameId;
    COLORREF colour;
};
extern const CBuiltInColour kBuiltInColours[8];
bool IsBuiltInColourName(const CString& name);

// Pens 1 to 8 carry the built-in colours, the rest are unused.
CHPGLPenLibrary MakeDefaultLibrary();

class CHPGLPenStore
{
public:
    // The application registry's user section.
    CHPGLPenStore();
    explicit CHPGLPenStore(QCRegistry& registry) : m_registry(registry) {}

    // The libraries' names in the registry's order.
    std::vector<CString> GetLibraryNames() const;
    CHPGLPenLibrary LoadLibrary(const CString& name) const;
    // One value a used pen; values of pens now unused stay.
    void SaveLibrary(const CHPGLPenLibrary& library);
    void DeleteLibrary(const CString& name);

    // The custom colours in the registry's order.
    std::vector<std::pair<CString, COLORREF>> LoadColours() const;
    // Every colour of the table that is none of the built-in ones.
    void SaveColours(const CHPGLColourTable& colours);

private:
    QCRegistry& m_registry;
};

} // namespace QuarnHPGL
