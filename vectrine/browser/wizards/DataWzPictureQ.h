// The data wizard's picture and fill questions: a grid of picture files
// (optionally the selection, and Browse for another file), a grid of fills
// from the wizard fill table, and both on one page. The answer is the chosen
// picture's choice text and the chosen fill's index in the table.
#pragma once

#include "browser/wizards/DataWizard.h"

#include <memory>
#include <vector>

class CFillListBox;
class CMcGdiFileLb;

namespace DataWizardQuestionLists {
enum : int { PictureList = 5017, FillList = 5018, FillPrompt = 5014, Browse = 5031 };
}

// The picture choices of a default: each item a file found under the
// "TemplateImagesDir" folder (or, naming that folder, "TemplateImagesDir2")
// that is not empty; a missing one is reported in authoring mode, where
// Cancel stops the reading.
void ReadPictureChoices(const CString& text, CStringArray& choices);
// The fill names of a default; an item beginning with "[" and the three
// after it are a colour, not a name.
void ReadFillNames(const CString& text, CStringArray& names);

class CDataWzPictureQ : public CDataWzPage
{
    DECLARE_DYNAMIC(CDataWzPictureQ)
public:
    CDataWzPictureQ();
    ~CDataWzPictureQ() override;

    BOOL OnSetActive() override;
    void ChooseRandomAnswer() override;

    const CStringArray& GetChoices() const { return m_choices; }
    CMcGdiFileLb& GetList() { return *m_pList; }
    // Selects the entry and makes its choice the answer.
    void SelectPicture(int index);

protected:
    // The options, and the choices as the page offers them; the selection's
    // picture file when it is offered.
    CString ReadChoices();
    afx_msg void OnListSelected();
    afx_msg void OnListDoubleClick();
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()

    CStringArray m_choices;
    std::unique_ptr<CMcGdiFileLb> m_pList;
    int m_browse { 0 };
    int m_selection { 0 };
    int m_captions { 0 };
};

// Fills listed by name: the table entry of that title, or entry 0 for a name
// the table lacks. With references only, a name must also read as a fill
// reference (a letter, a colon and a title).
struct WizardFillChoice {
    int tableIndex { 0 };
    CString name;
};
std::vector<WizardFillChoice> FindWizardFills(const CStringArray& names, bool referencesOnly);

class CDataWzFillQ : public CDataWzPage
{
    DECLARE_DYNAMIC(CDataWzFillQ)
public:
    CDataWzFillQ();
    ~CDataWzFillQ() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void ChooseRandomAnswer() override;

    CFillListBox& GetList() { return *m_pList; }
    void SelectFill(int index);

protected:
    afx_msg void OnListSelected();
    afx_msg void OnListDoubleClick();
    DECLARE_MESSAGE_MAP()

    std::unique_ptr<CFillListBox> m_pList;
    std::vector<int> m_tableIndexes;
    int m_captions { 0 };
    CStringArray m_names;
};

class CDataWzPicFillQ : public CDataWzPage
{
    DECLARE_DYNAMIC(CDataWzPicFillQ)
public:
    CDataWzPicFillQ();
    ~CDataWzPicFillQ() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void ChooseRandomAnswer() override;

    CMcGdiFileLb& GetPictureList() { return *m_pPictures; }
    CFillListBox& GetFillList() { return *m_pFills; }
    void SelectPicture(int index);
    void SelectFill(int index);

protected:
    afx_msg void OnPictureSelected();
    afx_msg void OnFillSelected();
    afx_msg void OnListDoubleClick();
    DECLARE_MESSAGE_MAP()

    CStringArray m_choices;
    std::unique_ptr<CMcGdiFileLb> m_pPictures;
    std::unique_ptr<CFillListBox> m_pFills;
    std::vector<int> m_tableIndexes;
    int m_pictureCaptions { 0 };
    int m_fillCaptions { 0 };
    CStringArray m_names;
};
