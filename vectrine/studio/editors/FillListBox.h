// CFillListBox: an owner-drawn list whose rows are fills (the data wizards'
// lists): each row shows its fill stretched over the image part, and its
// name. The list keeps a copy of every record.
#pragma once

#include "dialogs/controls/McListBox.h"

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>
#include <vector>

class CFillListBox : public CMcListBox
{
    DECLARE_DYNAMIC(CFillListBox)
public:
    struct Item {
        const QuarnGDI::CFill* fill { nullptr };  // copied; null for none
        CString name;
        int value { 0 };
    };

    CFillListBox();
    ~CFillListBox() override;

    // The row's index.
    int AddItem(const Item& item);
    // The fill of a row; a negative index means the selected row. Null when
    // there is no such row or it has no fill.
    const QuarnGDI::CFill* GetItemFill(int index) const;
    int GetItemValue(int index) const;

protected:
    void OnReset() override;
    void DrawItemImage(CDC& dc, const CRect& rect, int row) override;

private:
    struct Record {
        std::unique_ptr<QuarnGDI::CFill> fill;
        CString name;
        int value { 0 };
    };
    const Record* RecordOf(int index) const;

    std::vector<std::unique_ptr<Record>> m_items;
};
