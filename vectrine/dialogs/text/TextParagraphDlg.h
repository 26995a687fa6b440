// Paragraph: the left, right and first-line indents, the space above and
// below, the leading (a percentage of the line, or absolute in points), the
// spacing of tab stops and the alignment of the selected paragraphs, started
// from what the paragraphs have in common (their first's values where they
// differ). FillParaDelta writes every field.
#pragma once

#include "dialogs/AnsweredDialog.h"

namespace Story {
class CParaAttsDelta;
class CParaAttsRange;
} // namespace Story

class CTextParagraphDlg : public CAnsweredDialog
{
public:
    // The reference height (document units) turns a percentage of the line
    // into points and back when Absolute changes.
    CTextParagraphDlg(const Story::CParaAttsRange& range, int alignment, int referenceHeight, CWnd* pParent = nullptr);

    void FillParaDelta(Story::CParaAttsDelta& delta) const;

    double m_left { 0 };
    double m_right { 0 };
    double m_first { 0 };  // from the left indent; negative hangs
    double m_above { 0 };  // points on screen, document units here
    double m_below { 0 };
    double m_tabs { 0 };   // 0: tabs as wide as the engine makes them
    // Points when absolute, otherwise percent.
    double m_leading { 100 };
    BOOL m_absolute { FALSE };
    int m_alignment { 0 };

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnAbsolute();
    DECLARE_MESSAGE_MAP()

private:
    int m_referenceHeight;
};
