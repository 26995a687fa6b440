// QUIFlyoutBar: the flyout of a two-part flyout button: the entries of a
// bitmap strip (one 16 x 15 picture each) in rows of a given number of
// columns. A click on an entry chooses it and closes the flyout; the
// toolbar then tells the frame which entry of the flyout was chosen.
#pragma once

#include <QUI/Flyout.h>

// What the frame gets when an entry was chosen: WM_NOTIFY with the code
// QUI_TBN_FLYOUT and the flyout's resource as idFrom.
struct QUIFlyoutNotify
{
    NMHDR hdr;
    int entry;
};

class QUIFlyoutBar : public QUIFlyout
{
    DECLARE_DYNAMIC(QUIFlyoutBar)
public:
    static constexpr int kCellWidth = 23, kCellHeight = 22;

    // Takes the strip's bitmap (the flyout deletes it); columns of at least 1.
    QUIFlyoutBar(HBITMAP hStrip, int columns);
    ~QUIFlyoutBar() override;

    int GetEntryCount() const { return m_entries; }
    int GetColumns() const { return m_columns; }
    // The entry chosen, -1 while none is.
    int GetChosen() const { return m_chosen; }
    // Chooses an entry (what a click on it does) and closes the flyout.
    void Choose(int entry);
    // The entry under a point of the client area, -1 for none.
    int EntryAt(CPoint point) const;

protected:
    CSize GetFlyoutSize() const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    HBITMAP m_hStrip;
    int m_columns;
    int m_entries { 0 };
    int m_chosen { -1 };
};
