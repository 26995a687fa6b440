/*
 * Keeps a path and a picture loaded on demand for each item, and draws the picture in the cells of
 * the base class. Two caches are involved: the loaded picture here and the drawn cell in the base,
 * so a change to the first must also drop the second. Items and list strings share their indexes,
 * which a list that sorts its strings would break.
 */
#include "dialogs/controls/McGdiFileLb.h"

#include "importexport/LoadGdiFile.h"
#include "model/fills/patterns/TiledBitmap.h"
#include "model/pictures/GdiFile.h"
#include "model/settings/FileName.h"

#include <afxdc.h>

IMPLEMENT_DYNAMIC(CMcGdiFileLb, CMcListBox)

CMcGdiFileLb::CMcGdiFileLb() = default;

CMcGdiFileLb::~CMcGdiFileLb() = default;

int CMcGdiFileLb::AddFile(LPCTSTR path)
{
    Item item;
    item.path = path;
    m_items.push_back(std::move(item));
    const CString caption = AreCaptionsShown() ? GetPathName(path) : CString();
    // Without a window the index comes from the items alone, and the caption is not kept for
    // later.
    if (GetSafeHwnd() == nullptr)
        return static_cast<int>(m_items.size()) - 1;
    return AddString(caption);
}

void CMcGdiFileLb::ReplaceFile(int index, LPCTSTR path)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    Item& item = m_items[static_cast<size_t>(index)];
    item.path = path;
    item.picture.reset();
    item.read = false;
    // Dropped before the list changes below, so that the redraw they cause shows the new file.
    DeleteCachedPicture(index);
    if (GetSafeHwnd() == nullptr)
        return;
    const int selected = GetCurSel();
    // A list box cannot change a string in place, so the item is deleted and inserted again at the
    // same index. Deleting the selected item clears the selection, which is why it is set again
    // afterwards.
    DeleteString(static_cast<UINT>(index));
    InsertString(index, AreCaptionsShown() ? GetPathName(path) : CString());
    if (selected == index)
        SetCurSel(index);
}

CString CMcGdiFileLb::GetPath(int index) const
{
    // With nothing selected GetCurSel gives -1, which the range test below turns into an empty
    // path.
    if (index < 0)
        index = GetSafeHwnd() != nullptr ? GetCurSel() : -1;
    return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)].path : CString();
}

CGdiFile* CMcGdiFileLb::GetPicture(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    Item& item = m_items[static_cast<size_t>(index)];
    if (!item.read) {
        // A failed load is remembered too: later calls return null without going back to the file.
        item.read = true;
        CWaitCursor wait;
        item.picture.reset(LoadGdiFile(item.path));
    }
    return item.picture.get();
}

void CMcGdiFileLb::SetPicture(int index, std::unique_ptr<CGdiFile> picture)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    Item& item = m_items[static_cast<size_t>(index)];
    item.picture = std::move(picture);
    // Set even for a null picture, so that the path is not loaded in its place.
    item.read = true;
    DeleteCachedPicture(index);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CMcGdiFileLb::OnReset() { m_items.clear(); }

void CMcGdiFileLb::DrawItemImage(CDC& dc, const CRect& rect, int row)
{
    dc.FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
    const CGdiFile* pPicture = GetPicture(row);
    if (pPicture == nullptr || !pPicture->IsValid())
        return;
    const CRect bounds = pPicture->GetBounds();
    if (bounds.Width() == 0 || bounds.Height() == 0)
        return;
    CRect inner(rect);
    inner.DeflateRect(4, 4);
    CRect target;
    // Bounds that run right to left or bottom to top have negative extents; only their size counts
    // for the proportions.
    FitRectToAspect(target, inner, CSize(std::abs(bounds.Width()), std::abs(bounds.Height())));
    pPicture->Draw(dc.GetSafeHdc(), target);
}
