// CStoryEditor: the whole text of a text object edited in a window of its
// own rather than on the page (text whose 3-D effects keep it from being
// edited in place, new text started by a double click, or on request). It
// edits a copy of the story, so Cancel throws every change away; after OK
// the caller takes the edited story and puts it in the object as one step.
// Its bar sets the font, size, bold and italic of the selected words, shows
// the text in its own formatting or in one plain font, cuts, copies and
// pastes, and zooms. The window's place, the mode, the plain font and the
// zoom are remembered between uses.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <Kernel/Ptr.h>
#include <QuiStory/EditCtrl.h>
#include <Story/FieldExpander.h>

#include <afxbars.h>

#include <memory>

class CCbZoomPercent;
class CTPCbFontFace;
class CTPCbFontSize;

namespace Story {
class CGlyphAttsDelta;
class CStory;
}

// What the editor remembers between uses.
class CStoryEditorInfo : public CObject
{
    DECLARE_SERIAL(CStoryEditorInfo)
public:
    CStoryEditorInfo();

    WINDOWPLACEMENT placement {};
    bool showFormatting { true };
    int zoom { 125 };        // percent
    int plainSize { 12000 };  // application units
    CString plainFace { L"Times New Roman" };

    void Serialize(CArchive& ar) override;
    // From and to the user's registry; a missing or unreadable value leaves
    // the defaults and answers false.
    bool Load();
    void Save();
};

// Lays every glyph out with a change applied (the plain font), never
// changing the story; without a change the glyphs keep their own.
class CStoryEditorExpander : public Story::CFieldExpander
{
public:
    explicit CStoryEditorExpander(Story::CGlyphAttsDelta* pChanges);
    ~CStoryEditorExpander() override;
    Story::CGlyphAtts* LayoutAtts(const Story::CGlyphAtts& atts) const override;
    Story::CFieldExpander* Clone() const override;

private:
    Kernel::CPtr<Story::CGlyphAttsDelta> m_changes;
};

// Draws an edit control's text the way the page does, on the window's colours.
class CStoryEditorRenderer : public QuiStory::CEditCtrlRenderer
{
public:
    void Draw(CDC& dc, const CRect& rect, QuiStory::CEditCtrl& ctrl) override;
};

class CStoryEditor : public CAnsweredDialog
{
public:
    // The story is copied, never changed; a null one starts an empty text.
    // zoom: the view's (1 shows actual size); first and last select glyphs.
    CStoryEditor(const Story::CStory* pText, double zoom, CWnd* pParent = nullptr, int first = 0, int last = 0);
    ~CStoryEditor() override;

    // The edited story, for the caller after OK.
    Story::CStory* GetStory() const { return m_edited; }
    CString GetText() const;
    bool IsEmpty() const;
    // Whether anything was edited (the caller has nothing to do otherwise).
    bool IsChanged() const { return m_pEdit && m_pEdit->GetUndoHistory().UndoSize() > 0; }
    int GetZoomPercent() const { return m_zoom; }
    const CStoryEditorInfo& GetInfo() const { return m_info; }
    QuiStory::CEditCtrl* GetEditCtrl() const { return m_pEdit.get(); }
    CToolBar& GetToolBar() { return m_toolBar; }

    // The bar shows the selection's attributes again.
    void RefreshToolBar();

protected:
    BOOL OnInitDialog() override;
    void OnControlsReady() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnDestroy();
    afx_msg void OnBold();
    afx_msg void OnItalic();
    afx_msg void OnShowFormatting();
    afx_msg void OnToolOk();
    afx_msg void OnFontCloseUp();
    afx_msg void OnSizeChosen();
    afx_msg void OnZoomCloseUp();
    afx_msg void OnEditUpdate();
    afx_msg BOOL OnToolTipText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void CreateToolBar();
    // Wide enough for the longest size it lists, in its own font.
    int SizeBoxWidth() const;
    void LayOut(int cx, int cy);
    void ApplyShowFormatting();
    void SaveInfo();

    Kernel::CPtr<Story::CStory> m_edited;
    int m_first;
    int m_last;
    int m_zoom;  // percent
    CStoryEditorInfo m_info;
    bool m_hasInfo { false };
    CToolBar m_toolBar;
    Kernel::CPtr<CStoryEditorRenderer> m_renderer;
    std::unique_ptr<QuiStory::CEditCtrl> m_pEdit;
    std::unique_ptr<CTPCbFontFace> m_pFace;
    std::unique_ptr<CTPCbFontSize> m_pSize;
    std::unique_ptr<CCbZoomPercent> m_pZoom;
    int m_listener { 0 };
};
