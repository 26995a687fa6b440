// CTextCt: the command target of text editing and text attributes: the
// story editor, bold and italic, font face and size from the context
// toolbar, horizontal and vertical alignment, and detaching an object's
// text as new artistic text. Every change goes through the text-attribute
// changes of the model, one undo step each.
#pragma once

#include "commands/targets/BaseCt.h"

namespace Story {
class CGlyphAttsDelta;
}

class CTextCt : public CBaseCt
{
    DECLARE_DYNAMIC(CTextCt)
public:
    CTextCt();

    // The size a size box's text asks for, in document units; false for a
    // text that is no size or one out of range. The toolbar's size box
    // rounds, the size combo truncates.
    static bool ParseFontSize(const CString& text, bool rounded, int& size);

protected:
    // Whether the selection passes the story-permission test of the kind.
    bool Permits(int kind) const;
    // 1 when the glyph integer has the value throughout the selected text,
    // 0 when not, 2 when it is mixed.
    int GlyphIntState(int attribute, int value) const;
    void ApplyGlyphDelta(Story::CGlyphAttsDelta* pDelta);
    void ToggleGlyphInt(int attribute, int on, int off);
    void ApplyFace(const CString& face);
    void ApplyFontSize(const CString& text, bool rounded);
    // The context toolbar's size box: its text, or the size picked from its list.
    static CString GetSizeBoxText(bool picked);

    afx_msg void OnUpdateFormatting(CCmdUI* pCmdUI);
    afx_msg void OnBold();
    afx_msg void OnUpdateBold(CCmdUI* pCmdUI);
    afx_msg void OnItalic();
    afx_msg void OnUpdateItalic(CCmdUI* pCmdUI);
    afx_msg void OnUnderline();
    afx_msg void OnUpdateUnderline(CCmdUI* pCmdUI);
    afx_msg void OnAlign(UINT id);
    afx_msg void OnUpdateAlign(CCmdUI* pCmdUI);
    void OnVAlign(UINT id);
    afx_msg void OnVAlignTop();
    afx_msg void OnVAlignCentre();
    afx_msg void OnVAlignBottom();
    afx_msg void OnVAlignJustify();
    afx_msg void OnUpdateVAlign(CCmdUI* pCmdUI);
    afx_msg void OnFontSize();
    afx_msg void OnSizeComboApply();
    afx_msg void OnSizeComboPicked();
    afx_msg void OnFontComboApply();
    afx_msg void OnUpdateSizeBox(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFontCombo(CCmdUI* pCmdUI);
    // A font dragged from a font list: applied, cursor over the drawing, dropped.
    afx_msg void OnApplyFont(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnFontDragCursor(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnFontDrop(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnEditText();
    afx_msg void OnUpdateEditText(CCmdUI* pCmdUI);
    afx_msg void OnDetachText();
    afx_msg void OnUpdateDetachText(CCmdUI* pCmdUI);
    afx_msg void OnTextFlow();
    afx_msg void OnParagraph();
    afx_msg void OnCharacter();
    afx_msg void OnUpdateTextFlow(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
