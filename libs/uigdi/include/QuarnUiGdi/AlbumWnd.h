// The album window: documents shown as posters (a preview over the name) or
// as rows of their details, sorted by a key, one of them selected. It tells
// its parent of a selection, an item to open, a context menu and a change of
// zoom through WM_NOTIFY with the codes below.
#pragma once

#include <QuarnUiGdi/Album.h>

#include <afxwin.h>

#include <mutex>
#include <vector>

namespace QuarnUiGdi {
namespace Album {

enum AlbumLoD { AlbumLoDMedium = 1, AlbumLoDDetailed = 3 };
enum AlbumSortKey { SortName = 1, SortSize = 2, SortPages = 3, SortType = 4, SortCreated = 5, SortModified = 6 };

// Notification codes sent to the parent.
constexpr UINT kAlbumContextMenu = 0x105;
constexpr UINT kAlbumOpenItem = 0x106;
constexpr UINT kAlbumSelectionChanged = 0x10C;
constexpr UINT kAlbumZoomChanged = 0x10D;

class AlbumWnd : public CWnd
{
public:
    AlbumWnd() = default;
    ~AlbumWnd() override = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* pParent, UINT id);

    // Adds the item at its place in the sort order.
    void Add(PhotowellItem* pItem);
    void DeleteAll();
    // The items in their order; safe from any thread.
    std::vector<Kernel::CPtr<PhotowellItem>> SelectAll() const;
    int GetCount() const;
    PhotowellItem* GetItem(int index) const;

    // The selected item's index, or -1.
    int GetSelected() const { return m_selected; }
    void Select(int index);

    int GetLoD() const { return m_lod; }
    void SetLoD(int lod);
    int GetSortKey() const { return m_sortKey; }
    void SetSortKey(int key);
    bool IsSortAscending() const { return m_ascending; }
    void SetSortAscending(bool ascending);

    // The poster size follows a zoom between the two ends.
    void SetItemDimFromZoom(int position, int low, int high);
    int GetZoom() const { return m_zoom; }
    CSize GetItemDim() const { return m_itemDim; }
    void SetItemDim(CSize dim);

    // The item under the client point, or -1.
    int HitTest(CPoint point) const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* pBar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

private:
    struct Entry {
        Kernel::CPtr<PhotowellItem> item;
        ULONGLONG size { 0 };
    };
    bool Less(const Entry& a, const Entry& b) const;
    void Sort();
    CRect ItemRect(int index) const;
    int Columns() const;
    int ContentHeight() const;
    void UpdateScroll();
    void Notify(UINT code);
    void DrawPoster(CDC& dc, const Entry& entry, const CRect& rect, bool selected) const;
    void DrawRow(CDC& dc, const Entry& entry, const CRect& rect, bool selected) const;

    mutable std::mutex m_listLock;
    std::vector<Entry> m_entries;
    int m_selected { -1 };
    int m_lod { AlbumLoDMedium };
    int m_sortKey { SortName };
    bool m_ascending { true };
    int m_zoom { 40 };
    CSize m_itemDim { 120, 140 };
    int m_scroll { 0 };
};

} // namespace Album
} // namespace QuarnUiGdi
