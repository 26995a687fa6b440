// A toolbar combo box of paper sizes: the current printer's papers, then
// the program's default papers not named already. Each item's data is its
// paper record.
#pragma once

#include <QUI/ToolBarControls.h>

#include <Common/PaperSizes.h>

class CPageSizeComboBox : public QUIToolBarComboBox
{
    DECLARE_DYNAMIC(CPageSizeComboBox)
public:
    CPageSizeComboBox() = default;

    BOOL CreateWnd(CWnd* pToolBar, const QUIButtonDefinition& definition, const RECT& rect) override;
    // Fills the list when it is empty; a filled list stays as it is.
    void FillList();
    const QCPaperSizes& GetPapers() const { return m_papers; }
    // The paper of an item, or null.
    const QCPaperSize* GetPaper(int item) const;

private:
    QCPaperSizes m_papers;
};
