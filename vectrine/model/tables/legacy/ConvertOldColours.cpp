/*
 * Turns older colour references into the library's colours, using a scheme and a working table
 * held in one shared scope. Begin opens the scope, ReadOldColourTable fills the tables, and later
 * conversions look linked names up in them, so the table has to be read before the objects that
 * refer to it. ConvertOldColour tries the conversion for the document's version, then well-known
 * names, then the plain colour value.
 */
#include "model/tables/legacy/ConvertOldColours.h"

#include "model/colour/ColourScheme.h"
#include "model/colour/ColourTable.h"
#include "model/colour/LinkedColour.h"
#include "model/colour/RefColour.h"

#include <QuarnGDI/colour/RGBColour.h>

#include <cwchar>
#include <memory>

namespace {

struct OldColourScope {
    int depth { 0 };
    // Not owned: the scheme has to outlive the outermost scope.
    CColourScheme* pScheme { nullptr };
    // Exists only while a scheme is held; both are dropped together.
    std::unique_ptr<CColourTableVn> working;
    bool earlyVersion { false };
};

OldColourScope& Scope()
{
    static OldColourScope s_scope;
    return s_scope;
}

struct NamedColour {
    const wchar_t* name;
    COLORREF colour;
};

const NamedColour kNamedColours[] = {
    { L"Black", RGB(0, 0, 0) },         { L"White", RGB(255, 255, 255) },  { L"Red", RGB(255, 0, 0) },
    { L"Green", RGB(0, 255, 0) },       { L"Blue", RGB(0, 0, 255) },       { L"Cyan", RGB(0, 255, 255) },
    { L"Magenta", RGB(255, 0, 255) },   { L"Yellow", RGB(255, 255, 0) },   { L"Orange", RGB(255, 128, 0) },
    { L"Burgundy", RGB(128, 0, 0) },    { L"Dark Green", RGB(0, 128, 0) }, { L"Mustard", RGB(128, 128, 0) },
    { L"Dark Blue", RGB(0, 0, 128) },   { L"Purple", RGB(128, 0, 128) },   { L"Sea Green", RGB(0, 128, 128) },
};

// Older tints are 16-bit.
int TintOf(const CRefColour& old)
{
    // The cast restores the sign: a stored 65486 comes out as -50.
    return static_cast<short>(old.GetTint());
}

const QuarnGDI::CColour* FindByName(const CColourTableVn* pTable, const CString& name)
{
    // A name that is not found goes to GetAt as a negative index; callers take null to mean no
    // such colour.
    return pTable != nullptr ? pTable->GetAt(pTable->FindByName(name)) : nullptr;
}

// Documents of versions 11 and 12.
QuarnGDI::CColour* ConvertCurrent(const CRefColour& old)
{
    const OldColourScope& scope = Scope();
    if (old.GetName().IsEmpty())
        return MakeRGBColour(TintOf(old), old.GetColour(), nullptr);
    // A name without a followed name is a plain colour that keeps its name.
    if (old.GetRefName().IsEmpty())
        return MakeRGBColour(TintOf(old), old.GetColour(), old.GetName());
    if (scope.pScheme == nullptr || !scope.working)
        return nullptr;
    // A working colour that is itself linked is not linked to again: the new colour follows the
    // same base with that entry's tint, and the reference's own tint is not used.
    if (const auto* pLinked = dynamic_cast<const CLinkedColour*>(FindByName(scope.working.get(), old.GetName())))
        return new CLinkedColour(pLinked->GetBase(), nullptr, pLinked->GetTint());
    const QuarnGDI::CColour* pSchemeColour = FindByName(scope.pScheme, old.GetRefName());
    return pSchemeColour ? new CLinkedColour(pSchemeColour, old.GetName(), TintOf(old)) : nullptr;
}

// Documents up to version 10.
QuarnGDI::CColour* ConvertEarly(const CRefColour& old)
{
    const OldColourScope& scope = Scope();
    // Here the followed name alone decides, and a plain colour loses its name.
    if (old.GetRefName().IsEmpty())
        return MakeRGBColour(TintOf(old), old.GetColour(), nullptr);
    if (scope.pScheme == nullptr || !scope.working)
        return nullptr;
    if (const QuarnGDI::CColour* pBase = FindByName(scope.working.get(), old.GetRefName()))
        return new CLinkedColour(pBase, old.GetName(), TintOf(old));
    // A linked working colour of the same name overrides the reference's tint.
    double tint = TintOf(old);
    if (const auto* pLinked = dynamic_cast<const CLinkedColour*>(FindByName(scope.working.get(), old.GetName())))
        tint = pLinked->GetTint();
    if (const QuarnGDI::CColour* pSchemeColour = FindByName(scope.pScheme, old.GetRefName()))
        return new CLinkedColour(pSchemeColour, nullptr, tint);
    return MakeRGBColour(static_cast<int>(tint), old.GetColour(), nullptr);
}

// The well-known names and "RGB(r, g, b)" names.
QuarnGDI::CColour* ConvertByName(const CRefColour& old)
{
    // Names must match exactly, case included.
    for (const NamedColour& row : kNamedColours)
        if (old.GetName() == row.name)
            return MakeRGBColour(TintOf(old), row.colour, nullptr);
    int red = -1;
    int green = -1;
    int blue = -1;
    // "RGB(12, 34, 56)" gives that colour; "RGB(300, 0, 0)" fails the range test and falls back to
    // the stored value.
    if (std::swscanf(old.GetName().GetString(), L"RGB( %d , %d , %d", &red, &green, &blue) == 3 && red >= 0 &&
        red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255)
        return MakeRGBColour(TintOf(old), RGB(red, green, blue), nullptr);
    return nullptr;
}

// The earliest tables: colours may follow colours later in the table, so
// up to three passes take them over in the order they can be resolved.
void TakeOverEarlyTable(const CColourTable& table, CColourTableVn& working)
{
    std::vector<bool> done(size_t(table.GetCount()), false);
    // If A follows B, B follows C and the table runs A, B, C, the passes take C, then B, then A. A
    // longer chain in this order stays incomplete, and its rest is left out.
    for (int pass = 0; pass < 3; ++pass) {
        bool all = true;
        for (int i = 0; i < table.GetCount(); ++i) {
            const CRefColour& old = *table.GetAt(i);
            // Of several colours with one name the first one taken over wins.
            if (done[size_t(i)] || working.FindByName(old.GetName()) >= 0)
                continue;
            std::unique_ptr<QuarnGDI::CColour> converted;
            if (old.GetRefName().IsEmpty())
                converted.reset(MakeRGBColour(TintOf(old), old.GetColour(), old.GetName()));
            else if (const QuarnGDI::CColour* pBase = FindByName(&working, old.GetRefName()))
                converted = std::make_unique<CLinkedColour>(pBase, old.GetName(), TintOf(old));
            if (!converted) {
                all = false;
                continue;
            }
            working.Add(*converted);
            done[size_t(i)] = true;
        }
        if (all)
            break;
    }
}

} // namespace

void BeginOldColourConversion(CColourScheme* pScheme, bool earlyVersion)
{
    OldColourScope& scope = Scope();
    ++scope.depth;
    // An inner scope leaves the held scheme and its working table alone.
    if (scope.pScheme == nullptr) {
        scope.pScheme = pScheme;
        if (pScheme != nullptr)
            scope.working = std::make_unique<CColourTableVn>();
    }
    scope.earlyVersion = earlyVersion;
}

void EndOldColourConversion()
{
    OldColourScope& scope = Scope();
    // An End without a Begin does nothing.
    if (scope.depth <= 0)
        return;
    if (--scope.depth > 0)
        return;
    // Done once, when the outermost scope closes, and before the scheme pointer is dropped.
    if (scope.earlyVersion && scope.pScheme != nullptr)
        scope.pScheme->NameSchemeColours();
    scope.pScheme = nullptr;
    scope.working.reset();
}

QuarnGDI::CRGBColour* MakeRGBColour(int tint, COLORREF colour, LPCTSTR name)
{
    return new QuarnGDI::CRGBColour(colour, name, tint < -100 || tint > 100 ? 0 : tint);
}

QuarnGDI::CColour* ConvertOldColour(const CRefColour& old)
{
    // Each step runs only if the one before gave null; the last always succeeds.
    QuarnGDI::CColour* pColour = Scope().earlyVersion ? ConvertEarly(old) : ConvertCurrent(old);
    if (pColour == nullptr)
        pColour = ConvertByName(old);
    if (pColour == nullptr)
        pColour = MakeRGBColour(TintOf(old), old.GetColour(), nullptr);
    return pColour;
}

void ReadOldColourTable(CArchive& ar, CColourScheme& scheme)
{
    CColourTable table;
    table.Serialize(ar);
    OldColourScope& scope = Scope();
    if (!scope.earlyVersion) {
        scheme.RemoveAll();
        for (int i = 0; i < table.GetCount(); ++i) {
            // Colours convert one by one while the tables fill, so a linked colour finds only
            // those already added. Entries 0 to 9 go to the scheme, from 10 on to the working
            // table.
            std::unique_ptr<QuarnGDI::CColour> converted(ConvertOldColour(*table.GetAt(i)));
            if (i < 10)
                scheme.Add(*converted);
            else if (scope.working)
                scope.working->Add(*converted);
        }
        return;
    }
    if (scope.working)
        TakeOverEarlyTable(table, *scope.working);
    // The earliest documents had no scheme of their own: they take the
    // user's default one.
    CColourScheme defaults;
    defaults.Load();
    scheme = defaults;
}
