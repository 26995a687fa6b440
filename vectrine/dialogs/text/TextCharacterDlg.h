// Character: the font, style, size, letter spacing, width and angle of the
// selected text. Each box starts with what the characters have in common and
// is empty where they differ; FillDelta writes the boxes that are not empty,
// so an attribute left empty stays as each character has it.
#pragma once

#include "dialogs/AnsweredDialog.h"

namespace Story {
class CGlyphAttsDelta;
class CGlyphAttsRange;
} // namespace Story

class CTextCharacterDlg : public CAnsweredDialog
{
public:
    enum Style { StyleMixed = -1, StyleRegular = 0, StyleBold = 1, StyleItalic = 2, StyleBoldItalic = 3 };

    explicit CTextCharacterDlg(const Story::CGlyphAttsRange& range, CWnd* pParent = nullptr);

    void FillDelta(Story::CGlyphAttsDelta& delta) const;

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

private:
    void FillFaces();

    // The values read back by the exchange.
    int m_sizeUnits { 0 };
    double m_spacingFraction { 0 };
    double m_widthFraction { 1 };
    int m_angleTenths { 0 };
};
