/*
 * Ties list rows to records the class owns. AddItem clones the fill into a record and stores the
 * record's address as the row's item data; painting and the getters find it again through
 * RecordOf.
 */
#include "studio/editors/FillListBox.h"

#include <QuarnUiGdi/FillPainting.h>

#include <QuarnGDI/fills/Fill.h>

IMPLEMENT_DYNAMIC(CFillListBox, CMcListBox)

CFillListBox::CFillListBox() = default;

CFillListBox::~CFillListBox()
{
    // Done here because virtual calls made from a base destructor no longer reach this class's
    // overrides.
    if (GetSafeHwnd() != nullptr)
        ResetList();
}

int CFillListBox::AddItem(const Item& item)
{
    auto record = std::make_unique<Record>();
    record->fill.reset(item.fill != nullptr ? item.fill->Clone() : nullptr);
    record->name = item.name;
    record->value = item.value;
    const int row = AddString(IsShowingText() ? item.name : CString());
    if (row < 0)
        return row;
    // The bare address stays valid as m_items grows, since the vector moves the owning pointers
    // and not the records.
    SetItemDataPtr(row, record.get());
    m_items.push_back(std::move(record));
    return row;
}

const CFillListBox::Record* CFillListBox::RecordOf(int index) const
{
    if (index < 0)
        index = GetCurSel();
    if (index < 0 || index >= GetCount())
        return nullptr;
    void* pData = GetItemDataPtr(index);
    // GetItemDataPtr reports failure as LB_ERR, which is -1, so a null test alone would miss it.
    return pData == reinterpret_cast<void*>(-1) ? nullptr : static_cast<const Record*>(pData);
}

const QuarnGDI::CFill* CFillListBox::GetItemFill(int index) const
{
    const Record* pRecord = RecordOf(index);
    return pRecord != nullptr ? pRecord->fill.get() : nullptr;
}

int CFillListBox::GetItemValue(int index) const
{
    const Record* pRecord = RecordOf(index);
    return pRecord != nullptr ? pRecord->value : 0;
}

void CFillListBox::OnReset()
{
    m_items.clear();
}

void CFillListBox::DrawItemImage(CDC& dc, const CRect& rect, int row)
{
    if (const QuarnGDI::CFill* pFill = GetItemFill(row))
        QuarnUiGdi::PaintFill(dc.GetSafeHdc(), rect, pFill);
}
