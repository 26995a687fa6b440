// Character: the font, style, size, letter spacing, width, angle and kerning
// of the selected text. Each box starts with what the characters have in
// common and is empty where they differ (kerning shows neither on nor off);
// FillDelta writes the boxes that are not empty, so an attribute left empty
// stays as each character has it. The offsets are held as fractions of the
// scaled size and shown in points. A dial turns the angle, and a preview
// shows a sample of the text with the boxes' values as they are typed.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <Kernel/Ptr.h>
#include <QUI/AngleCtrl.h>
#include <QUI/ColourButton.h>

#include <memory>
#include <optional>

class CVectrineDoc;

namespace QuiStory {
class CEditCtrl;
}
namespace Story {
class CColorAtt;
class CGlyphAttsDelta;
class CGlyphAttsRange;
class CStory;
} // namespace Story

class CTextCharacterDlg : public CAnsweredDialog
{
public:
    enum Style { StyleMixed = -1, StyleRegular = 0, StyleBold = 1, StyleItalic = 2, StyleBoldItalic = 3 };

    // The document gives the colour flyout its palette. The preview shows a
    // copy of the sample (the word being edited), or "ABCabc" in the
    // selection's first attributes.
    explicit CTextCharacterDlg(const Story::CGlyphAttsRange& range, CWnd* pParent = nullptr,
                               CVectrineDoc* pDoc = nullptr, const Story::CStory* pSample = nullptr);
    ~CTextCharacterDlg() override;

    void FillDelta(Story::CGlyphAttsDelta& delta) const;

    // What the colour flyout does with a colour chosen there.
    void ChooseColour(COLORREF colour);

    // Empty texts stand for attributes the characters do not share.
    CString m_face;
    int m_style { StyleMixed };
    CString m_size;     // a measure, points unless it names a unit
    CString m_spacing;  // percent
    CString m_width;    // percent
    CString m_angle;    // degrees
    int m_kerning { -1 };  // 0 off, 1 on, -1 as each character has it

    QuiStory::CEditCtrl* GetPreview() const { return m_preview.get(); }
    QUIAngleCtrl& GetAnglePicker() { return m_anglePicker; }

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnColour();
    afx_msg void OnSizeChosen();
    afx_msg void OnWidthChange();
    afx_msg void OnOffsetXChange();
    afx_msg void OnOffsetYChange();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnAngleChange();
    afx_msg LRESULT OnAnglePicked(WPARAM wParam, LPARAM lParam);
    afx_msg void OnValueChange();
    afx_msg void OnFaceChosen();
    DECLARE_MESSAGE_MAP()

private:
    void FillFaces();
    void FillStyles(const CString& face, int style);
    // The size and width the boxes hold, or those of the selection's first
    // character when a box is empty or holds no value.
    int CurrentSize() const;
    double CurrentWidth() const;
    void ShowOffsets(bool x, bool y);
    // The attributes the boxes hold now, values that do not read left out.
    void FillPreviewDelta(Story::CGlyphAttsDelta& delta) const;
    void UpdatePreview();

    CVectrineDoc* m_pDoc;
    int m_referenceSize { 0 };
    double m_referenceWidth { 1 };
    std::optional<double> m_offsetX;
    std::optional<double> m_offsetY;
    // The colour the characters share (null when they differ), and a chosen one.
    Kernel::CPtr<Story::CColorAtt> m_sharedColour;
    std::optional<COLORREF> m_chosenColour;
    QUIColourButton m_colourButton;
    // Set while the dialog writes its own boxes: their change handlers wait.
    bool m_updating { false };
    QUIAngleCtrl m_anglePicker;
    // The sample as it came, and the copy the preview shows.
    Kernel::CPtr<Story::CStory> m_sample;
    Kernel::CPtr<Story::CStory> m_previewStory;
    std::unique_ptr<QuiStory::CEditCtrl> m_preview;

    // The values read back by the exchange.
    int m_sizeUnits { 0 };
    double m_spacingFraction { 0 };
    double m_widthFraction { 1 };
    int m_angleTenths { 0 };
};
