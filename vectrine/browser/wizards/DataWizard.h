// The data wizard: leads from a catalogue of design templates to one wizard
// file and asks its questions, one page per question, keeping the answers in
// record 1 of the file's own database for the design builder. The frame owns
// the navigation (which page follows on Back and Next, by dialog template
// id), the questions and the temporary files it makes; its pages are its
// owner's.
#pragma once

#include "browser/wizards/WizardPage.h"

#include <afxcoll.h>

#include <memory>

namespace QuarnGDI {
class CFill;
}

class CDatabase;
class CDataWizard;
class CSelection;

// The dialog template ids by which the wizard's pages are found.
namespace DataWizardPages {
enum : int {
    Category = 2604,
    RegistryFiles = 2602,
    FolderFiles = 2591,
    Text = 2580,
    Picture = 2576,
    Envelope = 2581,
    Shade = 2540,
    RandomAnswers = 2583,
    Fill = 2585,
    Object = 2586,
    PictureFill = 2597,
    Contrast = 2650,
};
}

// Controls every page of the wizard has: the side picture, the hint and the
// prompt, which shows the name of the question's first field.
namespace DataWizardControls {
enum : int { SidePicture = 5007, Hint = 5009, Prompt = 5012 };
}

// Where the wizard stands: the special pages before the questions.
namespace DataWizardPosition {
enum : int { FirstPage = -3, CategoryPage = -2, FilePage = -1 };
}

class CDataWzPage : public CWizardPage
{
    DECLARE_DYNAMIC(CDataWzPage)
public:
    explicit CDataWzPage(UINT nIDTemplate);
    ~CDataWzPage() override;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardBack() override;
    LRESULT OnWizardNext() override;
    // Answers the page's question without the user.
    virtual void ChooseRandomAnswer() {}

    CDataWizard* m_pWizard { nullptr };
    // The page's data exchange reads and writes the answers only while set.
    BOOL m_exchangeEnabled { FALSE };

protected:
    DECLARE_MESSAGE_MAP()
};

class CDataWizard : public CWizardSheet
{
    DECLARE_DYNAMIC(CDataWizard)
public:
    CDataWizard();
    ~CDataWizard() override;

    INT_PTR DoModal() override;

    // Set by the owner before the run.
    void SetTitle(LPCTSTR caption, UINT style = 0);
    void SetRootFolder(LPCTSTR path) { m_rootFolder = path; }
    void SetCurrentPath(LPCTSTR path) { m_currentPath = path; }
    void SetDataFile(LPCTSTR path) { m_dataFile = path; }
    void SetPageTemplates(int firstPage, int lastPage);
    void SetPicture(int bitmapId) { m_pictureId = m_shownPictureId = bitmapId; }
    void SetName(const CString* pName) { m_pName = pName; }
    // The data file was given directly: the run starts on its questions.
    void SetStartAtRoot() { m_startAtRoot = FALSE; }
    void SetPageTitles(BOOL titles) { m_pageTitles = titles; }
    // The view's selection, offered as a picture; not owned.
    void SetSelection(CSelection* pSelection) { m_pSelection = pSelection; }

    LPCTSTR GetTitle() const { return m_strTitle; }
    CString GetRootFolder() const { return m_rootFolder; }
    CString GetCurrentPath() const { return m_currentPath; }
    CString GetDataFile() const { return m_dataFile; }
    int GetFirstPageTemplate() const { return m_firstPageTemplate; }
    int GetLastPageTemplate() const { return m_lastPageTemplate; }
    // The path without its last part.
    static CString ParentOf(const CString& path);
    const CString* GetName() const { return m_pName; }
    BOOL IsAtRoot() const;
    void RememberPath(const CString& path);
    CString GetRememberedChild() const;

    // 1 when the file's questions are in memory. The same file again keeps
    // the answers given so far.
    BOOL LoadQuestions(const CString& wizardFile);
    CDatabase* GetQuestions() const { return m_pQuestions.get(); }
    int GetQuestionNumber() const { return m_questionNumber; }
    int GetFirstField() const { return m_firstField; }
    int GetFieldCount() const { return m_fieldCount; }

    void SetQuestion(int questionNumber);
    int GetQuestionFieldCount(int firstField) const;
    int GetPageTemplate() const;
    int SkipRemainingQuestions();

    virtual int GetStartPage();
    virtual int GetPreviousPage();
    virtual int GetNextPage();

    // The selection drawn into a temporary picture file on the first call,
    // kept until the wizard goes; empty without a selection or when nothing
    // could be drawn.
    CString GetSelectionPicture();

    // The fill the shade and contrast questions preview, with its name and
    // its index in the wizard fill table; a solid black at index 0 at first.
    struct FillEntry {
        FillEntry();
        ~FillEntry();  // where the fill's type is complete
        std::unique_ptr<QuarnGDI::CFill> fill;
        CString name;
        int index { 0 };
    };
    void SetCurrentFill(std::unique_ptr<FillEntry> entry);
    FillEntry& GetCurrentFill() { return *m_pCurrentFill; }

    // Source path to the path of its local expanded copy, made on first use.
    // The copies are deleted with the wizard.
    CMapStringToString& GetLocalCopies();
    // The sheet's page made from the template.
    CDataWzPage* FindPage(int templateId) const;

    int m_pictureId { 0 };
    int m_shownPictureId { 0 };
    BOOL m_pageTitles { FALSE };

    // The catalogue in the program's registry: a category is a key below the
    // root folder, its sub-keys the sub-categories and its value names the
    // wizards; a category whose path holds "#" may refer to a folder of
    // wizard files instead (the "URL" value of the key up to the first
    // separator after the "#").
    virtual void ListSubcategories(const CString& path, CStringArray& names) const;
    virtual BOOL IsFolderCategory(const CString& path) const;
    CString ResolveFolder(const CString& path) const;
    void ListWizards(const CString& path, CStringArray& names) const;
    static void ListFolderEntries(const CString& pattern, CStringArray& names, BOOL directories);
    // The key's default value (its description), empty when there is none.
    static CString GetCategoryText(const CString& path);
    // The local expanded copy of a wizard file, made once a run; FALSE when
    // the file could not be copied, was no whole imploded stream or would
    // expand past the bound.
    BOOL MakeLocalCopy(const CString& source, CString& local);
    static CString DoubleAmpersands(const CString& text);
    // Expansions larger than this count as damaged.
    static constexpr int kMaxExpandedBytes = 64 * 1024 * 1024;

protected:

    DECLARE_MESSAGE_MAP()

private:
    CString m_strTitle;
    CString m_rootFolder;
    CString m_currentPath;
    CString m_dataFile;
    int m_questionNumber { DataWizardPosition::FirstPage };
    int m_firstField { DataWizardPosition::FirstPage };
    int m_fieldCount { 1 };
    int m_firstPageTemplate { 0 };
    int m_lastPageTemplate { 0 };
    int m_returnQuestion { -1 };
    std::unique_ptr<CDatabase> m_pQuestions;
    CSelection* m_pSelection { nullptr };
    CString m_selectionPicture;
    BOOL m_selectionPictureTried { FALSE };
    const CString* m_pName { nullptr };
    CString m_rememberedPath;
    CString m_loadedFile;
    std::unique_ptr<FillEntry> m_pCurrentFill;
    std::unique_ptr<CMapStringToString> m_pLocalCopies;
    BOOL m_startAtRoot { TRUE };
};

// The position of the name in the list without regard to case, or 0.
int IndexOfNameNoCase(const CStringArray& names, const CString& name);

// Gives the page its wizard and adds it to the sheet.
void AddWizardPage(CDataWzPage* pPage, CDataWizard* pWizard);
