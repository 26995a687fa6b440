/*
 * Keeps an ordered list of pressure curves in memory, fills it from the registry on first use and
 * draws single entries of it. Add and Remove write the list back only when asked, so a caller with
 * several changes can save with the last one. Serialize carries the list both ways, and
 * SetDefaults rebuilds it from fixed nodes. DrawItem finds its curve through GetAt, so an item's
 * number in a list control must be the profile's index here.
 */
#include "model/tables/brushes/PressureProfileTable.h"

#include <Common/FF.h>

#include <afxdc.h>

#include <algorithm>
#include <cmath>

IMPLEMENT_SERIAL(PressureProfileTable, CObject, VERSIONABLE_SCHEMA | 10)

namespace {

// More would be a damaged value, not profiles someone made.
constexpr DWORD_PTR kMostProfiles = 4096;

constexpr COLORREF kAreaColour = RGB(230, 230, 230);
constexpr COLORREF kOutlineColour = RGB(160, 160, 160);

} // namespace

PressureProfileTable& PressureProfileTable::Instance()
{
    static PressureProfileTable table;
    // The initialiser of this static runs Load once, even when two threads arrive together. Load
    // must not call Instance, since entering a static's initialiser again from within is
    // undefined.
    static const bool loaded = [] {
        table.Load();
        return true;
    }();
    (void)loaded;
    return table;
}

// The pointer stays good until that profile is removed or the list is replaced by SetDefaults or a
// load. Add does not disturb it, because the vector moves only the owning pointers.
const QuarnGDI::CPressureProfile* PressureProfileTable::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_profiles[static_cast<size_t>(index)].get() : nullptr;
}

void PressureProfileTable::Add(const QuarnGDI::CPressureProfile* profile, bool save)
{
    if (!profile)
        return;
    m_profiles.push_back(std::make_unique<QuarnGDI::CPressureProfile>(*profile));
    if (save)
        Save();
}

void PressureProfileTable::Remove(int index, bool save)
{
    if (index < 0 || index >= GetCount())
        return;
    // Later profiles move down by one, so an index held beyond this one no longer fits.
    m_profiles.erase(m_profiles.begin() + index);
    if (save)
        Save();
}

void PressureProfileTable::SetDefaults()
{
    // Nodes joined by segments whose control points lie on their ends.
    static const std::vector<std::vector<Q2DDblPoint>> kProfiles = {
        { { 0, 0.1 }, { 1, 1 } },
        { { 0, 0.1 }, { 2.0 / 3, 0.4 }, { 1, 1 } },
        { { 0, 0.1 }, { 1.0 / 3, 0.7 }, { 1, 1 } },
        { { 0, 1 }, { 1, 0.1 } },
        { { 0, 1 }, { 1.0 / 3, 0.4 }, { 1, 0.1 } },
        { { 0, 1 }, { 2.0 / 3, 0.7 }, { 1, 0.1 } },
        { { 0, 0.1 }, { 0.5, 1 }, { 1, 0.1 } },
        { { 0, 1 }, { 0.5, 0.1 }, { 1, 1 } },
        { { 0, 0.1 }, { 1.0 / 6, 1 }, { 1.0 / 3, 0.1 }, { 0.5, 1 }, { 2.0 / 3, 0.1 }, { 5.0 / 6, 1 }, { 1, 0.1 } },
        { { 0, 1 }, { 1.0 / 6, 0.1 }, { 1.0 / 3, 1 }, { 0.5, 0.1 }, { 2.0 / 3, 1 }, { 5.0 / 6, 0.1 }, { 1, 1 } },
    };
    m_profiles.clear();
    for (const auto& nodes : kProfiles) {
        auto profile = std::make_unique<QuarnGDI::CPressureProfile>();
        profile->StartCurve(nodes.front());
        // A cubic with its control points on its ends is a straight line: the first profile, from
        // (0, 0.1) to (1, 1), has pressure 0.55 at x = 0.5.
        for (size_t i = 1; i < nodes.size(); ++i)
            profile->AddCubic(nodes[i - 1], nodes[i], nodes[i]);
        m_profiles.push_back(std::move(profile));
    }
}

void PressureProfileTable::Serialize(CArchive& ar)
{
    // Written as 1. A newer table is not guessed at: it gives the built-in
    // profiles for the run and stays as it is.
    int schema = 1;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && schema > 1)
        AfxThrowArchiveException(CArchiveException::badSchema);
    if (ar.IsStoring()) {
        ar.WriteCount(m_profiles.size());
        for (const auto& profile : m_profiles)
            profile->Serialize(ar);
        return;
    }
    const DWORD_PTR count = ar.ReadCount();
    // Checked before any profile is made, so a damaged count cannot drive the loop: 4096 passes,
    // 4097 throws.
    if (count > kMostProfiles)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Reading a profile may throw, so the profiles gather in a local list and the table keeps its
    // old ones until all are read.
    std::vector<std::unique_ptr<QuarnGDI::CPressureProfile>> read;
    for (DWORD_PTR i = 0; i < count; ++i) {
        read.push_back(std::make_unique<QuarnGDI::CPressureProfile>());
        read.back()->Serialize(ar);
    }
    m_profiles.swap(read);
}

void PressureProfileTable::DrawItem(const DRAWITEMSTRUCT& item) const
{
    CDC* pScreen = CDC::FromHandle(item.hDC);
    const CRect rect(item.rcItem);
    if (pScreen == nullptr || rect.IsRectEmpty())
        return;
    CDC dc;
    CBitmap bitmap;
    // The item is composed in a bitmap and copied over in one go, which avoids flicker. If the
    // bitmap or its context cannot be made, the drawing goes straight to the screen.
    const bool buffered = dc.CreateCompatibleDC(pScreen) &&
                          bitmap.CreateCompatibleBitmap(pScreen, rect.Width(), rect.Height());
    CBitmap* pOldBitmap = buffered ? dc.SelectObject(&bitmap) : nullptr;
    CDC& target = buffered ? dc : *pScreen;
    // The bitmap begins at (0, 0), the screen drawing at the item's corner. The later steps work
    // from area, which suits both.
    const CPoint origin = buffered ? CPoint(0, 0) : rect.TopLeft();
    CRect area(origin, rect.Size());

    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    target.FillSolidRect(&area, selected ? ::GetSysColor(COLOR_HIGHLIGHT) : pScreen->GetBkColor());

    // Windows passes an itemID of -1 for an empty list or combo box; it is unsigned, so the cast
    // is what makes it negative.
    const QuarnGDI::CPressureProfile* profile = static_cast<int>(item.itemID) >= 0 ? GetAt(static_cast<int>(item.itemID))
                                                                                   : nullptr;
    area.DeflateRect(2, 2);
    // The last node's x is the length the profile is stretched from.
    const double length = profile && !profile->IsEmpty() ? profile->GetLength() : 0;
    if (profile && !profile->IsEmpty() && length > 0 && std::isfinite(length) && area.Width() > 0 &&
        area.Height() > 0) {
        // The area under the curve, flattened a pixel column at a time (a
        // profile's pressure is a function of x), turned so that pressure grows
        // upwards, closed along the bottom edge.
        const int w = area.Width(), h = area.Height();
        std::vector<POINT> points;
        // A width of 100 gives 101 samples, both ends included, and two bottom corners: 103
        // points.
        points.reserve(static_cast<size_t>(w) + 3);
        points.push_back({ area.left, area.top + h });
        for (int x = 0; x <= w; ++x) {
            const double pressure = profile->GetValueAt(length * x / w);
            // Pressure 1 lies on the top edge and 0 on the bottom one; with h = 40, pressure 0.25
            // lies 30 pixels below the top.
            points.push_back({ area.left + x, area.top + static_cast<LONG>(std::lround(h - h * pressure)) });
        }
        points.push_back({ area.left + w, area.top + h });
        CBrush brush(kAreaColour);
        CPen pen(PS_SOLID, 1, kOutlineColour);
        CBrush* pOldBrush = target.SelectObject(&brush);
        CPen* pOldPen = target.SelectObject(&pen);
        target.Polygon(points.data(), static_cast<int>(points.size()));
        // The old objects go back before the local pen and brush are destroyed, as GDI objects
        // must not be deleted while selected.
        target.SelectObject(pOldPen);
        target.SelectObject(pOldBrush);
    }
    if (buffered) {
        pScreen->BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &dc, 0, 0, SRCCOPY);
        dc.SelectObject(pOldBitmap);
    }
}
