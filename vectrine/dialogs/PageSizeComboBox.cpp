/*
 * Collects the papers in m_papers first, then adds combo items whose data are the addresses of the
 * records there. The list must therefore stay unchanged while the combo has items, which is why
 * FillList leaves a filled combo alone before it would clear the list. GetPaper turns an item back
 * into its record.
 */
#include "dialogs/PageSizeComboBox.h"

#include <Common/SystemPrinters.h>

#include <vector>

IMPLEMENT_DYNAMIC(CPageSizeComboBox, QUIToolBarComboBox)

BOOL CPageSizeComboBox::CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect)
{
    if (!QUIToolBarComboBox::CreateWnd(pToolBar, definition, rect))
        return FALSE;
    // Index -1 sets the height of the selection field, not of the list's items.
    SetItemHeight(-1, 15);
    FillList();
    return TRUE;
}

void CPageSizeComboBox::FillList()
{
    if (GetSafeHwnd() == nullptr || GetCount() > 0)
        return;
    m_papers.Clear();
    if (const QCPrinter* pPrinter = QCSystemPrinters::Instance().GetCurPrinter()) {
        std::vector<CString> names;
        std::vector<int> codes;
        pPrinter->GetPaperNames(names);
        pPrinter->GetSupportedPapers(codes);
        // Names and codes are read as parallel lists, so the loop stops at the end of the shorter
        // one.
        for (size_t i = 0; i < names.size() && i < codes.size(); ++i) {
            if (m_papers.FindName(names[i]) >= 0)
                continue;
            const CSize size = pPrinter->GetPaperSizeGenuine(codes[i]);
            if (size.cx != 0 || size.cy != 0)
                m_papers.Add(QCPaperSize(codes[i], size, names[i]));
        }
    }
    QCPaperSizes defaults;
    defaults.LoadDefaults();
    for (int i = 0; i < defaults.GetCount(); ++i)
        if (m_papers.FindName(defaults.GetAt(i).GetName()) < 0)
            m_papers.Add(defaults.GetAt(i));
    // A name that an item already begins with is not offered again.
    for (int i = 0; i < m_papers.GetCount(); ++i) {
        const QCPaperSize& paper = m_papers.GetAt(i);
        // FindString matches beginnings and ignores case: once "A4 Small" is listed, "A4" gets no
        // item, though its record stays in m_papers. Item numbers and record numbers can therefore
        // differ.
        if (FindString(-1, paper.GetName()) != CB_ERR)
            continue;
        const int item = AddString(paper.GetName());
        if (item >= 0)
            SetItemDataPtr(item, const_cast<QCPaperSize*>(&paper));
    }
}

const QCPaperSize* CPageSizeComboBox::GetPaper(int item) const
{
    if (GetSafeHwnd() == nullptr || item < 0 || item >= GetCount())
        return nullptr;
    void* data = GetItemDataPtr(item);
    // GetItemDataPtr reports an error as -1, which must not be taken for a record.
    return data == reinterpret_cast<void*>(-1) ? nullptr : static_cast<const QCPaperSize*>(data);
}
