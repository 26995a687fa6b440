/*
 * Keeps pen libraries and named colours in the user's part of the registry. A library is a key of
 * its own under the pens key, with one text value for each pen number, and the colours are number
 * values under another key. Loading starts from a library whose pens are all unused and overwrites
 * those that have a value, so saving leaves the unused ones out. The built-in colours take their
 * names from the localised resources and are not written with the others.
 */
#include <QuarnHPGL/HPGLModule.h>
#include <QuarnHPGL/HPGLPenLibrary.h>

#include "QuarnHPGLImportExportRes.h"

#include <Common/AppRegistry.h>

#include <algorithm>
#include <climits>
#include <cwchar>

namespace QuarnHPGL {

namespace {

const wchar_t kPensKey[] = L"HPGL\\Pens";
const wchar_t kColoursKey[] = L"HPGL\\Colours";

CString LibraryKey(const CString& name)
{
    return CString(kPensKey) + L"\\" + name;
}

// The integer at the start of the text (0 when there is none), as the C
// library reads it, limited to what an int holds.
int LeadingInt(const wchar_t* text)
{
    // wcstoll stops at its own limits on overflow, so the clamp below still sees the right sign:
    // 99999999999 becomes INT_MAX.
    const long long value = std::wcstoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

// The order counts: MakeDefaultLibrary gives entry 0 to pen 1, and so on to entry 7 for pen 8.
const CBuiltInColour kBuiltInColours[8] = {
    { IDS_HPGL_BLACK, RGB(0, 0, 0) },      { IDS_HPGL_BLUE, RGB(0, 0, 255) },
    { IDS_HPGL_RED, RGB(255, 0, 0) },      { IDS_HPGL_GREEN, RGB(0, 255, 0) },
    { IDS_HPGL_MAGENTA, RGB(255, 0, 255) }, { IDS_HPGL_YELLOW, RGB(255, 255, 0) },
    { IDS_HPGL_CYAN, RGB(0, 255, 255) },   { IDS_HPGL_BROWN, RGB(153, 102, 51) },
};

// Compares with the names in the current resource language, upper and lower case counting as
// different.
bool IsBuiltInColourName(const CString& name)
{
    for (const CBuiltInColour& colour : kBuiltInColours)
        if (name == LoadHPGLString(colour.nameId))
            return true;
    return false;
}

CHPGLPenLibrary::CHPGLPenLibrary(const CString& libraryName) : name(libraryName)
{
    const CString unused = LoadHPGLString(IDS_HPGL_UNUSED);
    for (CHPGLPen& pen : pens)
        pen = CHPGLPen { unused, 35, 32 };
}

CHPGLPenLibrary MakeDefaultLibrary()
{
    CHPGLPenLibrary library(L"(Default)");
    for (int i = 0; i < 8; ++i)
        library.pens[i].colourName = LoadHPGLString(kBuiltInColours[i].nameId);
    return library;
}

CHPGLPenStore::CHPGLPenStore() : m_registry(QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User))
{
}

std::vector<CString> CHPGLPenStore::GetLibraryNames() const
{
    std::vector<CString> names;
    // A failed listing counts as no libraries at all.
    if (!m_registry.GetKeyList(kPensKey, names))
        names.clear();
    return names;
}

CHPGLPenLibrary CHPGLPenStore::LoadLibrary(const CString& name) const
{
    CHPGLPenLibrary library(name);
    std::vector<CString> values;
    const CString key = LibraryKey(name);
    if (!m_registry.GetValueNameList(key, values))
        return library;
    for (const CString& valueName : values) {
        // A value name is the pen number, 1 to kPenCount; a name with no number reads as 0 and is
        // skipped like any other number outside the range.
        const int number = LeadingInt(valueName);
        if (number < 1 || number > kPenCount)
            continue;
        CString text;
        if (!m_registry.Get(key, valueName, text))
            text.Empty();
        // "Red,35,32" has commas at 3 and 6 and gives colour Red, width 35 and velocity 32; "Red"
        // alone gives width and velocity 0.
        CHPGLPen& pen = library.pens[number - 1];
        const int first = text.Find(L',');
        pen.colourName = first < 0 ? text : text.Left(first);
        const int second = first < 0 ? -1 : text.Find(L',', first + 1);
        // A width or velocity out of its range is brought into it, so that
        // a damaged value cannot reach the file.
        pen.width = first < 0 ? 0 : std::clamp(LeadingInt(text.GetString() + first + 1), 0, kMaxPenWidth);
        pen.velocity = second < 0 ? 0 : std::clamp(LeadingInt(text.GetString() + second + 1), 0, kMaxPenVelocity);
    }
    return library;
}

void CHPGLPenStore::SaveLibrary(const CHPGLPenLibrary& library)
{
    const CString unused = LoadHPGLString(IDS_HPGL_UNUSED);
    const CString key = LibraryKey(library.name);
    for (int i = 0; i < kPenCount; ++i) {
        const CHPGLPen& pen = library.pens[i];
        if (pen.colourName == unused)
            continue;
        CString name;
        name.Format(L"%d", i + 1);
        CString value;
        value.Format(L"%s,%d,%d", pen.colourName.GetString(), pen.width, pen.velocity);
        m_registry.Set(key, name, value);
    }
}

void CHPGLPenStore::DeleteLibrary(const CString& name)
{
    m_registry.DeleteKey(LibraryKey(name), TRUE);
}

std::vector<std::pair<CString, COLORREF>> CHPGLPenStore::LoadColours() const
{
    std::vector<std::pair<CString, COLORREF>> colours;
    std::vector<CString> names;
    if (!m_registry.GetValueNameList(kColoursKey, names))
        return colours;
    for (const CString& name : names) {
        DWORD value = 0;
        if (!m_registry.Get(kColoursKey, name, value))
            value = 0;
        // Only the three colour bytes are kept: 0x120000FF becomes 0x0000FF, red. A value that
        // cannot be read as a number gives black.
        colours.emplace_back(name, static_cast<COLORREF>(value & 0xFFFFFF));
    }
    return colours;
}

void CHPGLPenStore::SaveColours(const CHPGLColourTable& colours)
{
    for (const auto& [name, colour] : colours)
        if (!IsBuiltInColourName(name))
            m_registry.Set(kColoursKey, name, static_cast<DWORD>(colour));
}

} // namespace QuarnHPGL
