/*
 * Loads, saves, fills and searches lists of page sizes. LoadFrom reads the list from the user's
 * registry through Serialize; when that fails it fills in the defaults and saves them at once. The
 * virtual SetDefaults, GetValueName and IsSorted let the animation list share this path with its
 * own content and order.
 */
#include "model/document/PageSizes.h"

#include "model/units/Measure.h"

#include "Vectrine/PagesRes.h"

#include <Common/AppRegistry.h>
#include <Common/FF.h>
#include <Common/Registry.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

IMPLEMENT_SERIAL(CPageSizes, CKArrayG, 10)
IMPLEMENT_SERIAL(CAnimationSizes, CPageSizes, 10)

namespace {

// A stored entry takes at least its schema, an empty name, the size and
// the flag.
constexpr ULONGLONG kSmallestEntry = 4 + 1 + 8 + 1;

} // namespace

CPageSizes::CPageSizes()
{
    SetTypeTag(10);
}

void CPageSizes::SaveTo(LPCTSTR key)
{
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Set(key, GetValueName(), *this);
}

void CPageSizes::LoadFrom(LPCTSTR key)
{
    // The defaults are saved before the sort below, so they are stored in table order and sorted
    // again on each load.
    if (!QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Get(key, GetValueName(), *this)) {
        SetDefaults();
        SaveTo(key);
    }
    if (IsSorted()) {
        std::vector<CPageSize> entries(GetData(), GetData() + GetSize());
        // The compare ignores case; the stable sort keeps entries with equal names in their stored
        // order.
        std::stable_sort(entries.begin(), entries.end(), [](const CPageSize& a, const CPageSize& b) {
            return ::lstrcmpiW(a.GetName(), b.GetName()) < 0;
        });
        RemoveAll();
        for (const CPageSize& entry : entries)
            Add(entry);
    }
}

void CPageSizes::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << -GetTypeTag();
        ar << GetSize();
        for (int i = 0; i < GetSize(); ++i)
            (*this)[i].Serialize(ar);
        return;
    }
    // A negative first value is the negated type tag with the count after it; otherwise it is the
    // count itself. So -10, 3 and a plain 3 both announce three entries. Another tag passes only
    // with a count of zero.
    int value = 0;
    ar >> value;
    int count = value;
    if (value < 0) {
        ar >> count;
        // Widened first, because negating the smallest int would overflow.
        if (-static_cast<long long>(value) != GetTypeTag() && count != 0)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    }
    // With 140 bytes left, at most 10 entries can follow; this bounds the allocation below.
    if (count < 0 || static_cast<ULONGLONG>(count) > ar.GetAvailableBound() / kSmallestEntry)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    // The current list is replaced only after every entry has been read without an exception.
    std::vector<CPageSize> entries(static_cast<size_t>(count));
    for (CPageSize& entry : entries)
        entry.Serialize(ar);
    RemoveAll();
    for (const CPageSize& entry : entries)
        Add(entry);
}

void CPageSizes::SetDefaults()
{
    RemoveAll();
    const std::pair<UINT, int> papers[] = { { IDS_PAPER_LETTER, 1 }, { IDS_PAPER_LEGAL, 5 }, { IDS_PAPER_TABLOID, 3 },
                                            { IDS_PAPER_LEDGER, 4 }, { IDS_PAPER_A3, 8 },    { IDS_PAPER_A4, 9 },
                                            { IDS_PAPER_A5, 11 },    { IDS_PAPER_B5, 13 } };
    // Three arguments select the constructor that looks the size up by paper code.
    for (const auto& [name, code] : papers)
        Add(CPageSize(name, code, 1));
}

int CPageSizes::FindByName(LPCWSTR name) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (::lstrcmpiW(GetAt(i).GetName(), name) == 0)
            return i;
    return -1;
}

int CPageSizes::FindBySize(int width, int height) const
{
    // Ordering the two values makes 300 by 200 and 200 by 300 the same search.
    const long long smaller = std::min(width, height);
    const long long larger = std::max(width, height);
    for (int i = 0; i < GetSize(); ++i) {
        const CSize& size = GetAt(i).GetSize();
        if (std::llabs(size.cx - smaller) <= 5 && std::llabs(size.cy - larger) <= 5)
            return i;
    }
    return -1;
}

void CAnimationSizes::SetDefaults()
{
    RemoveAll();
    const struct {
        UINT name;
        int width, height;
    } sizes[] = { { IDS_ANIM_BANNER_AD, 468, 60 },  { IDS_ANIM_HORIZONTAL_RULE, 400, 10 }, { IDS_ANIM_SMALL_LOGO, 300, 200 },
                  { IDS_ANIM_MEDIUM_LOGO, 400, 200 }, { IDS_ANIM_LARGE_LOGO, 600, 200 },    { IDS_ANIM_SMALL_ICON, 50, 50 },
                  { IDS_ANIM_MEDIUM_ICON, 75, 50 },  { IDS_ANIM_LARGE_ICON, 100, 50 },     { IDS_ANIM_WEB_BUTTON, 88, 32 } };
    // Pixels at the screen's resolution in document units.
    const double ratio = GetUnitsPerInch() / GetUnitFactor(kUnitPixels);
    // The casts drop fractions: at a ratio of 7.5, a width of 75 would give 562.
    for (const auto& s : sizes)
        Add(CPageSize(s.name, static_cast<int>(s.width * ratio), static_cast<int>(s.height * ratio), 1));
}
