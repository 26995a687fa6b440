// The two galleries of the Line Styles pane, as swatches of the studio:
// CPlainLineSwatch shows the application's line-style table, one style a
// cell; CChainLineSwatch shows one category of chain lines (a display-list
// table file), after a first cell holding no line. Each has a right-button
// menu that adds and deletes categories and deletes or edits its entries;
// a category request goes to the parent pane as a studio notification.
#pragma once

#include "dialogs/controls/IdleDrawingSwatchCell.h"
#include "studio/frame/StudioSwatch.h"

#include <QUI/SwatchWnd.h>
#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

class CDisplayList;
class CDisplayListTable;
class CSelection;

class CPlainLineSwatchCell : public QUISwatchCell
{
public:
    explicit CPlainLineSwatchCell(const QuarnGDI::CLineStyle& style);
    ~CPlainLineSwatchCell() override;
    const QuarnGDI::CLineStyle& GetStyle() const { return *m_style; }
    void Paint(CDC& dc, const CRect& rect) override;
    void ToolTip(CString& text, int& number) override { number = 0; }

private:
    std::unique_ptr<QuarnGDI::CLineStyle> m_style;
};

// A chain line is slow to draw: its cell draws in idle time.
class CChainLineSwatchCell : public CIdleDrawingSwatchCell
{
public:
    CChainLineSwatchCell(QUISwatchWnd* pSwatch, const CDisplayList& list);
    ~CChainLineSwatchCell() override;
    CDisplayList& GetDisplayList() const { return *m_list; }
    void ToolTip(CString& text, int& number) override { number = 0; }

protected:
    bool DrawPicture(CDC& dc, const CRect& rect) override;

private:
    std::unique_ptr<CDisplayList> m_list;
};

class CLineSwatch : public CStudioSwatch
{
public:
    // The menu's items.
    enum : UINT { MenuAddCategory = 1, MenuDeleteCategory = 2, MenuAddElement = 3, MenuEditChain = 5,
                  MenuDeleteChain = 6, MenuDeleteLine = 8 };

    virtual BOOL Create(CWnd* pParent, UINT id, DWORD studioStyle);
    virtual void AddFromSelection(CSelection* pSelection) = 0;
    virtual bool CanAddFromSelection(CSelection* pSelection) const = 0;
    virtual bool IsChainSwatch() const = 0;
    virtual void OnMenuCommand(UINT item, int cell) = 0;
    // The menu at a cell (-1: none), as it is shown; the caller destroys it.
    HMENU BuildMenu(int cell) const;

    // The cell of the drag under way or just dropped; -1 for none.
    int GetDragCell() const { return m_dragCell; }

protected:
    // A category request to the parent pane (24 add, 25 delete).
    void NotifyParent(UINT code);
    virtual bool MenuItemEnabled(UINT item, int cell) const = 0;

    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int m_dragCell { -1 };
};

class CPlainLineSwatch : public CLineSwatch
{
public:
    virtual BOOL CreateAndFill(CWnd* pParent, UINT id);
    void Fill();
    const QuarnGDI::CLineStyle* GetCellStyle(int index) const;
    void SelectStyle(const QuarnGDI::CLineStyle& style);

    void AddFromSelection(CSelection* pSelection) override;
    bool CanAddFromSelection(CSelection* pSelection) const override;
    bool IsChainSwatch() const override { return false; }
    void OnMenuCommand(UINT item, int cell) override;
    // The single selected object's line style when it is no chain; null
    // otherwise.
    static const QuarnGDI::CLineStyle* GetSelectionPlainStyle(CSelection* pSelection);
    // What plain styles are compared by: their kind and pattern, their
    // style id and their line ends (the studio's part mask 0x10035).
    static constexpr DWORD kCompareMask = 0x01 | 0x40 | 0x04 | 0x08;

protected:
    bool MenuItemEnabled(UINT item, int cell) const override;
};

class CChainLineSwatch : public CLineSwatch
{
public:
    CChainLineSwatch();
    ~CChainLineSwatch() override;

    // Saves the current table and loads the category's (nothing when it is
    // the current one).
    void SetCategory(const CString& name);
    const CString& GetCategory() const { return m_category; }
    CDisplayListTable* GetTable() const { return m_pTable.get(); }
    void Fill();
    CDisplayList* GetCellDisplayList(int index) const;
    void AddChainCell(const CDisplayList& list);
    void AddDisplayList(const QuarnGDI::CChain& chain);
    // Deletes the table's file; false (and nothing changed) when it cannot.
    bool DeleteCategory();
    void DeleteChain(int cell);
    // The display list editor on the cell's list; the table follows.
    void EditChain(int cell);
    void AddElement(int cell);
    void AddSelectionAsChain(CSelection* pSelection);

    void AddFromSelection(CSelection* pSelection) override;
    bool CanAddFromSelection(CSelection* pSelection) const override;
    bool IsChainSwatch() const override { return true; }
    void OnMenuCommand(UINT item, int cell) override;
    static const QuarnGDI::CLineStyleChain* GetSelectionChainStyle(CSelection* pSelection);

protected:
    bool MenuItemEnabled(UINT item, int cell) const override;

private:
    std::unique_ptr<CDisplayListTable> m_pTable;
    CString m_category;
};
