// The design browsers: a new document from a design template, a sample, or
// (the start-from-scratch browser) a blank page type or one of the user's
// own templates. The templates are the sets that the installation's files of
// a registry section list, merged; their categories fill the tree, and the
// chosen category's templates the album, whose previews the browser's
// thread reads. OK opens the chosen template's document as an untitled one.
#pragma once

#include "browser/BrowserBaseDlg.h"
#include "browser/templates/WizardTemplates.h"

#include <functional>
#include <map>

class CBrowserTemplatesDlg : public CBrowserBaseDlg
{
public:
    // Design mode shows the category tree; the samples show one album.
    CBrowserTemplatesDlg(CWnd* pParent, const CString& section, bool designMode);

    // Runs once the dialog is filled, as a user would; a non-zero result
    // ends it (IDOK through the OK button's work).
    using Answer = std::function<int(CBrowserTemplatesDlg&)>;
    static void SetAnswer(Answer answer);

    // The merged set the browser shows, or none.
    const Wizard::CWizardTemplates* GetTemplates() const { return m_store.GetWorking(); }
    CTreeCtrl& GetCategoryTree() { return m_tree; }
    bool IsDesignMode() const { return m_designMode; }
    const CString& GetMissingFilePrompt() const { return m_missingPrompt; }

    // A "File" or "Preview" value with a leading "%NAME%" placeholder
    // replaced by the section's folder of that name.
    static CString ResolvePath(const CString& section, const CString& value);
    // Reads every listed file that exists and merges the sets in order of
    // their versions (the lowest first, so templates already there win).
    static Wizard::CWizardTemplates* LoadSection(const CString& section);

protected:
    BOOL OnInitDialog() override;
    void InitCaption() override;
    void CreateNavigation() override;
    void CreateAlbum() override;
    void Refresh(bool initial) override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The tree from the working set.
    virtual void Populate();
    void Fill();

    CString m_section;
    bool m_designMode;
    CString m_missingPrompt;
    CTreeCtrl m_tree;
    Wizard::CPersistentWizardTemplates m_store;

private:
    void FillAlbum(const Wizard::CWizardCategory* pCategory);
};

// The start-from-scratch browser: the page types of the "Publication Types"
// section with the user's own templates and documents in a "My Templates"
// category first, and a button that leaves for a custom page setup instead.
class CBrowserScratchDlg : public CBrowserTemplatesDlg
{
public:
    CBrowserScratchDlg(CWnd* pParent, const CString& section);

    bool IsCustomPageSetup() const { return m_customPageSetup; }
    // Adds the drawings and templates of the folder (not its subfolders) to
    // the set's first category when it is "My Templates", else to a new one
    // put first.
    static void CollectUserTemplates(Wizard::CWizardTemplates& set, const CString& folder);

protected:
    void InitCaption() override;
    void CreateAlbum() override;
    void Refresh(bool initial) override;
    void Populate() override;
    afx_msg void OnCustomPageSetup();
    DECLARE_MESSAGE_MAP()

private:
    bool m_customPageSetup { false };
};
