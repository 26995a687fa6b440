// CMcGalleryLb: a grid of the thumbnails of a Photo CD's overview, read
// through the Photo CD library the first time each cell is drawn.
#pragma once

#include "dialogs/controls/McListBox.h"

#include <vnpcdlib.h>

#include <memory>
#include <vector>

class CDIBitmap;

// The library's overview entries the gallery uses.
struct PhotoCdOverviewEntries {
    PCDOgetCount_t getCount { nullptr };
    PCDOsetSelect_t setSelect { nullptr };
    PCDOloadImage_t loadImage { nullptr };
    PCDfreeBitmap_t freeBitmap { nullptr };
};

class CMcGalleryLb : public CMcListBox
{
    DECLARE_DYNAMIC(CMcGalleryLb)
public:
    // The overview stays the caller's; it must outlive the list.
    CMcGalleryLb(const PhotoCdOverviewEntries& entries, HPCDO overview);
    ~CMcGalleryLb() override;

    void SetText(const CString& text) { m_text = text; }
    const CString& GetText() const { return m_text; }
    // Appends that many cells.
    void AddItems(int count);
    // The thumbnail of image index + 1, read on first use; null past the
    // overview's images or when the library gives no whole picture.
    CDIBitmap* GetThumbnail(int index);

protected:
    void OnReset() override;
    void DrawItemImage(CDC& dc, const CRect& rect, int row) override;

private:
    struct Item {
        std::unique_ptr<CDIBitmap> thumbnail;
        bool read { false };
    };
    CDIBitmap* ReadThumbnail(int index);

    CString m_text;
    std::vector<Item> m_items;
    PhotoCdOverviewEntries m_entries;
    HPCDO m_overview;
};
