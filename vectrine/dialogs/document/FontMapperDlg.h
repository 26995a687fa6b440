// FontMapperDlg: "Substitute Missing Fonts". For each face a document's text
// uses (and each face its font map already holds), the ordered list of
// installed faces that stand in for it while it is not installed. It edits
// the map it is given; the caller gives it a copy and takes the copy on OK.
// A face is shown with "? " in front when it cannot be drawn as itself:
// neither installed nor drawn by the font configuration's alias for it.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <afxwin.h>

#include <vector>

namespace Story {
class CFontMap;
}

class FontMapperDlg : public CAnsweredDialog
{
public:
    FontMapperDlg(CWnd* pParent, Story::CFontMap& map, std::vector<CString> faces);

    // The entry selected first when the map holds it.
    CString m_strInitialFace;

    // The buttons' work, for the buttons and for scripted answers.
    void OnFontChanged();
    void OnSubstituteChanged();
    void AddSubstitute();
    void DeleteSubstitute();
    void MoveSubstitute(int step);
    void ResetSubstitutes();
    bool ImportFile(const CString& path);
    bool ExportFile(const CString& path);

    CString GetSelectedFace() const;
    // A face as the lists show it.
    CString ShownName(const CString& face) const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnControlsReady() override;
    afx_msg void OnAvailableChanged();
    afx_msg void OnMoveUp() { MoveSubstitute(-1); }
    afx_msg void OnMoveDown() { MoveSubstitute(1); }
    afx_msg void OnImport();
    afx_msg void OnExport();
    DECLARE_MESSAGE_MAP()

private:
    void SelectInitialFont();
    void FillSubstitutes(int select);
    void FillAvailable();
    void UpdateButtons();
    void Preview(const CString& face);
    bool IsDrawable(const CString& face) const;
    CString OfferedFace() const;

    Story::CFontMap& m_map;
    std::vector<CString> m_faces;
    std::vector<CString> m_installed;
    CComboBox m_fonts;
    CListBox m_substitutes;
    CListBox m_available;
    CFont m_previewFont;
};
