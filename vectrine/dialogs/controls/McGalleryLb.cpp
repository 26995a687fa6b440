/*
 * Keeps one thumbnail slot for each list cell and draws it fitted to the cell. Drawing asks
 * GetThumbnail, which goes to the library through ReadThumbnail the first time and answers from
 * the slot after that. The slots and the list box's strings share their indexes, so AddItems
 * extends both and a reset clears both.
 */
#include "dialogs/controls/McGalleryLb.h"

#include "model/fills/patterns/TiledBitmap.h"
#include "model/pictures/DIBitmap.h"

#include <afxdc.h>

#include <cstdlib>

IMPLEMENT_DYNAMIC(CMcGalleryLb, CMcListBox)

CMcGalleryLb::CMcGalleryLb(const PhotoCdOverviewEntries& entries, HPCDO overview) : m_entries(entries), m_overview(overview) {}

CMcGalleryLb::~CMcGalleryLb() = default;

void CMcGalleryLb::AddItems(int count)
{
    for (int i = 0; i < count; ++i) {
        m_items.emplace_back();
        // Without a window only the slots grow; no list items are added for them later.
        if (GetSafeHwnd() != nullptr)
            AddString(L"");
    }
}

CDIBitmap* CMcGalleryLb::GetThumbnail(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    Item& item = m_items[static_cast<size_t>(index)];
    if (!item.read) {
        // Set before the read, so that an image that fails is not tried again at the next paint.
        item.read = true;
        item.thumbnail.reset(ReadThumbnail(index));
    }
    return item.thumbnail.get();
}

CDIBitmap* CMcGalleryLb::ReadThumbnail(int index)
{
    // The first three entries are needed to read at all; freeBitmap may be null and is tested
    // where it is used.
    if (m_overview == nullptr || m_entries.getCount == nullptr || m_entries.setSelect == nullptr || m_entries.loadImage == nullptr)
        return nullptr;
    int count = 0;
    // The list may hold more cells than the overview has images; the cells beyond them stay blank.
    if (m_entries.getCount(m_overview, &count) != PCD_OK || index >= count)
        return nullptr;
    HGLOBAL dib = nullptr;
    // The library counts images from 1, so cell 0 selects image 1. The select has to come first,
    // as the load names no image.
    if (m_entries.setSelect(m_overview, index + 1) != PCD_OK || m_entries.loadImage(m_overview, &dib) != PCD_OK || dib == nullptr)
        return nullptr;
    // A copy of the library's picture; the library's own is given back
    // whatever it held.
    auto picture = std::make_unique<CDIBitmap>();
    const auto* pBytes = static_cast<const BYTE*>(::GlobalLock(dib));
    const bool whole = pBytes != nullptr && picture->LoadFromPacked(pBytes, ::GlobalSize(dib));
    if (pBytes != nullptr)
        ::GlobalUnlock(dib);
    if (m_entries.freeBitmap != nullptr)
        m_entries.freeBitmap(dib);
    // On success the caller takes ownership; otherwise the unfinished picture is deleted here.
    return whole ? picture.release() : nullptr;
}

void CMcGalleryLb::OnReset() { m_items.clear(); }

void CMcGalleryLb::DrawItemImage(CDC& dc, const CRect& rect, int row)
{
    dc.FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
    const CDIBitmap* pThumbnail = GetThumbnail(row);
    if (pThumbnail == nullptr || pThumbnail->GetDib() == nullptr)
        return;
    const BITMAPINFOHEADER& header = pThumbnail->GetDib()->bmiHeader;
    if (header.biWidth == 0 || header.biHeight == 0)
        return;
    CRect inner(rect);
    inner.DeflateRect(5, 5);
    CRect target;
    // The height of a top-down DIB is negative, so the signs are dropped before the proportions
    // are compared.
    FitRectToAspect(target, inner, CSize(std::abs(header.biWidth), std::abs(header.biHeight)));
    pThumbnail->Draw(dc.GetSafeHdc(), target);
}
