/*
 * Makes the gallery tables on first request, keeps each in a file-wide pointer, and finds fills in
 * them from short texts of a letter, a colon and a name. The getters hand out tables that stay
 * owned here, so callers must not delete them. The destroy functions take a table out of the
 * preferences, delete it and reset its pointer, after which another request would build it anew.
 * The wizard's fill table differs, as a caller may put its own in place.
 */
#include "model/tables/gallery/GalleryTables.h"
#include "model/settings/SettingsNames.h"

#include "model/base/ParseStringList.h"
#include "model/settings/Preferences.h"
#include "model/tables/gallery/FillTable.h"

#include <QuarnGDI/fills/FillBitmapMesh.h>
#include <QuarnGDI/fills/FillConical.h>
#include <QuarnGDI/fills/FillDiscreteMesh.h>
#include <QuarnGDI/fills/FillEllipse.h>
#include <QuarnGDI/fills/FillFourColour.h>
#include <QuarnGDI/fills/FillFractal.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillRadial.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/fills/FillSquare.h>
#include <QuarnGDI/fills/FillThreeColour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>

#include <functional>

namespace {

CFillTable* g_linear = nullptr;
CFillTable* g_radial = nullptr;
CFillTable* g_ellipse = nullptr;
CFillTable* g_conical = nullptr;
CFillTable* g_fractal = nullptr;
CFillTable* g_square = nullptr;
CFillTable* g_fourColour = nullptr;
CFillTable* g_threeColour = nullptr;
CFillTable* g_mesh = nullptr;
CFillTable* g_wizard = nullptr;
// True only while g_wizard is a table made by GetWizardFillTable; a table set from outside is
// never deleted here.
bool g_wizardOwned = false;
CTransTable* g_wizardTrans = nullptr;
CTransTable* g_defaultTrans = nullptr;

CFillTable* MakeTable(CFillTable*& global, LPCTSTR name, const std::function<QuarnGDI::CFill*()>& builtIn)
{
    if (global == nullptr) {
        global = new CFillTable(name);
        // The built-in entry has to be there before Load, which falls back to the built-in entries
        // when the file is missing or unreadable. The name and the maker are used on the first
        // call only.
        global->AddBuiltIn(builtIn(), L"");
        global->Load();
    }
    return global;
}

// A 4 x 4 net over the default control rectangle, its nodes red, green,
// blue and yellow in turn.
QuarnGDI::CFill* DefaultMeshFill()
{
    QuarnGDI::CFillBitmapMesh mesh;
    mesh.SetBox(QuarnGDI::CFill::GetDefaultControlRect());
    mesh.Create(4, 4);
    static const COLORREF kColours[] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0) };
    // The colours repeat every four nodes: node 5 takes 5 % 4 = 1, green.
    for (int i = 0; i < mesh.GetNet().GetNodeCount(); ++i)
        mesh.SetNodeColour(i, QuarnGDI::CRGBColour(kColours[i % 4]));
    auto* fill = new QuarnGDI::CFillDiscreteMesh;
    fill->SetMesh(mesh);
    return fill;
}

// A table the preferences remember is forgotten there before it goes.
void Forget(CFillTableBase* table)
{
    if (table != nullptr)
        CPreferences::Instance()->RemovePrefConfig(table);
}

void Destroy(CFillTable*& table)
{
    Forget(table);
    delete table;
    // The parameter is a reference to the global itself, so this is what lets the next getter call
    // make a new table.
    table = nullptr;
}

} // namespace

CFillTable* GetLinearFillTable()
{
    return MakeTable(g_linear, SettingsNames::FillGalleries::kLinear, [] { return new QuarnGDI::CFillLinear; });
}

CFillTable* GetRadialFillTable()
{
    return MakeTable(g_radial, SettingsNames::FillGalleries::kRadial, [] { return new QuarnGDI::CFillRadial; });
}

CFillTable* GetEllipseFillTable()
{
    return MakeTable(g_ellipse, SettingsNames::FillGalleries::kEllipse, [] { return new QuarnGDI::CFillEllipse; });
}

CFillTable* GetConicalFillTable()
{
    return MakeTable(g_conical, SettingsNames::FillGalleries::kConical, [] { return new QuarnGDI::CFillConical; });
}

CFillTable* GetFractalFillTable()
{
    return MakeTable(g_fractal, SettingsNames::FillGalleries::kFractal, [] { return new QuarnGDI::CFillFractal; });
}

CFillTable* GetSquareFillTable()
{
    return MakeTable(g_square, SettingsNames::FillGalleries::kSquare, [] { return new QuarnGDI::CFillSquare; });
}

CFillTable* GetFourColourFillTable()
{
    return MakeTable(g_fourColour, SettingsNames::FillGalleries::kFourColour, [] { return new QuarnGDI::CFillFourColour; });
}

CFillTable* GetThreeColourFillTable()
{
    return MakeTable(g_threeColour, SettingsNames::FillGalleries::kThreeColour, [] { return new QuarnGDI::CFillThreeColour; });
}

CFillTable* GetMeshFillTable()
{
    return MakeTable(g_mesh, SettingsNames::FillGalleries::kMesh, DefaultMeshFill);
}

void DestroyFillTables()
{
    // The wizard's table is left out, since it may belong to a caller; ReleaseWizardFillTable
    // deals with it.
    for (CFillTable** table : { &g_linear, &g_radial, &g_ellipse, &g_square, &g_fourColour, &g_threeColour, &g_conical,
                                &g_fractal, &g_mesh })
        Destroy(*table);
}

CTransTable* GetWizardTransTable()
{
    if (g_wizardTrans == nullptr) {
        g_wizardTrans = new CTransTable(L"WizardTrans");
        // This becomes the thirteenth built-in entry, after the twelve the constructor adds, and
        // must precede Load for the same reason as in MakeTable.
        g_wizardTrans->AddBuiltIn(new QuarnGDI::CTransparencyFlat(128), L"50%");
        g_wizardTrans->Load();
    }
    return g_wizardTrans;
}

CTransTable* GetDefaultTransTable()
{
    if (g_defaultTrans == nullptr) {
        g_defaultTrans = new CTransTable(L"DefaultTrans");
        g_defaultTrans->Load();
    }
    return g_defaultTrans;
}

void DestroyTransTables()
{
    // Done by hand because Destroy takes a reference to a CFillTable pointer, and a transparency
    // table is a sibling class, not a kind of CFillTable.
    for (CTransTable** table : { &g_defaultTrans, &g_wizardTrans }) {
        Forget(*table);
        delete *table;
        *table = nullptr;
    }
}

CFillTable* GetWizardFillTable()
{
    if (g_wizard == nullptr) {
        g_wizard = new CFillTable(SettingsNames::FillGalleries::kWizard);
        g_wizard->AddBuiltIn(new QuarnGDI::CFillSolid, L"");
        g_wizardOwned = true;
    }
    return g_wizard;
}

bool HasWizardFillTable()
{
    // Asks without making a table, which a call of GetWizardFillTable would do.
    return g_wizard != nullptr;
}

// The caller keeps ownership of the table it passes and must keep it alive until another is set or
// it is released. A table made here is deleted first, so pointers to it or its fills end with this
// call.
void SetWizardFillTable(CFillTable* table)
{
    if (g_wizardOwned)
        delete g_wizard;
    g_wizardOwned = false;
    g_wizard = table;
}

void ReleaseWizardFillTable()
{
    SetWizardFillTable(nullptr);
}

QuarnGDI::CFill* FindFillByName(const CFillTableBase* table, LPCTSTR name)
{
    // An unknown name gives index -1, which GetAt turns into null, so a missing table and a
    // missing name look the same to the caller.
    return table != nullptr ? table->GetAt(table->FindByName(name)) : nullptr;
}

QuarnGDI::CFill* SolidFillFromText(const CString& text)
{
    CParseStringList list(text, L", \t\n\r");
    // The text must open with a bracket, as in "[255, 128, 0]"; anything else gives null.
    if (list.NextChar() != L'[')
        return nullptr;
    // Separate initialisers run left to right, which fixes the reading order as red, green, blue.
    // Calls placed directly in one argument list would have no fixed order.
    const int r = list.NextIntAny(), g = list.NextIntAny(), b = list.NextIntAny();
    // Each value keeps only its low byte: 300 becomes 44 and -1 becomes 255. The fill is new and
    // belongs to the caller.
    return new QuarnGDI::CFillSolid(QuarnGDI::CRGBColour(RGB(r & 0xFF, g & 0xFF, b & 0xFF)));
}

std::unique_ptr<QuarnGDI::CFill> ResolveFillReference(const CString& text, CString& name)
{
    QuarnGDI::CFill* pFill = FillFromDescription(text, name);
    // The letter test below has to match the cases of FillFromDescription: a letter that makes a
    // new fill there must be taken over here, not cloned, or the first fill would leak.
    if (pFill == nullptr)
        return nullptr;
    // A solid fill is made for the caller; the others stay their table's.
    if (towupper(text[0]) == L'S')
        return std::unique_ptr<QuarnGDI::CFill>(pFill);
    // The clone lets the caller change the fill, or keep it after the gallery is destroyed,
    // without touching the table's entry.
    return std::unique_ptr<QuarnGDI::CFill>(pFill->Clone());
}

// Who owns the result depends on the letter: for S it is the caller, for the others the gallery
// table. ResolveFillReference evens this out by always returning an owned fill.
QuarnGDI::CFill* FillFromDescription(const CString& text, CString& description)
{
    if (text.GetLength() <= 1 || text[1] != L':')
        return nullptr;
    // Takes the whole text, letter and colon included, and is set even if the lookup then finds
    // nothing. For "L:Dawn" the description is "L:Dawn" and the name looked up is "Dawn".
    description = text;
    const CString name = text.Mid(2);
    // The letter's case does not matter, but the name must match exactly. A lookup can create and
    // load its gallery if nothing asked for it before. The square, three-colour and four-colour
    // galleries have no letter.
    switch (towupper(text[0])) {
    case L'C':
        return FindFillByName(GetConicalFillTable(), name);
    case L'E':
        return FindFillByName(GetEllipseFillTable(), name);
    case L'F':
    case L'P':
        return FindFillByName(GetFractalFillTable(), name);
    case L'L':
        return FindFillByName(GetLinearFillTable(), name);
    case L'M':
        return FindFillByName(GetMeshFillTable(), name);
    case L'R':
        return FindFillByName(GetRadialFillTable(), name);
    case L'S':
        return SolidFillFromText(name);
    default:
        // B (bitmaps) and unknown letters name no fill.
        return nullptr;
    }
}
