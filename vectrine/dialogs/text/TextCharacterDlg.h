// Character: the font, style, size, letter spacing, width and angle of the
// selected text. Each box starts with what the characters have in common and
// is empty where they differ; FillDelta writes the boxes that are not empty,
// so an attribute left empty stays as each character has it. The offsets are
// held as fractions of the scaled size and shown in points.
#pragma once

#include "dialogs/AnsweredDialog.h"

#include <Kernel/Ptr.h>
#include <QUI/ColourButton.h>

#include <optional>

class CVectrineDoc;

namespace Story {
class CColorAtt;
class CGlyphAttsDelta;
class CGlyphAttsRange;
} // namespace Story

class CTextCharacterDlg : public CAnsweredDialog
{
public:
    enum Style { StyleMixed = -1, StyleRegular = 0, StyleBold = 1, StyleItalic = 2, StyleBoldItalic = 3 };

    // The document gives the colour flyout its palette.
    explicit CTextCharacterDlg(const Story::CGlyphAttsRange& range, CWnd* pParent = nullptr,
                               CVectrineDoc* pDoc = nullptr);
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

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;

    afx_msg void OnColour();
    afx_msg void OnSizeChosen();
    afx_msg void OnWidthChange();
    afx_msg void OnOffsetXChange();
    afx_msg void OnOffsetYChange();
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()

private:
    void FillFaces();
    // The size and width the boxes hold, or those of the selection's first
    // character when a box is empty or holds no value.
    int CurrentSize() const;
    double CurrentWidth() const;
    void ShowOffsets(bool x, bool y);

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

    // The values read back by the exchange.
    int m_sizeUnits { 0 };
    double m_spacingFraction { 0 };
    double m_widthFraction { 1 };
    int m_angleTenths { 0 };
};
