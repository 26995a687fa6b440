#include "dialogs/StoryEditor.h"

#include "Vectrine/ShapeToolsRes.h"

#include <Story/GlyphAtts.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>

CStoryEditor::CStoryEditor(const Story::CStory* pText, double zoom, CWnd* pParent)
    : CAnsweredDialog(IDD_STORY_EDITOR, pParent), m_zoom(zoom > 0 ? zoom : 1.0)
{
    if (pText != nullptr)
        m_text = pText->GetText(0, pText->GetClientGlyphCount());
}

void CStoryEditor::OnControlsReady()
{
    // The words in the text's own face, about as large as the view shows
    // them, but never too small or too large to read and edit.
    CWnd* pEdit = GetDlgItem(IDC_STORY_EDITOR_TEXT);
    if (pEdit == nullptr)
        return;
    LOGFONTW font {};
    font.lfHeight = -std::clamp(static_cast<int>(std::lround(12 * m_zoom)), 8, 48);
    font.lfWeight = FW_NORMAL;
    if (m_font.CreateFontIndirect(&font))
        pEdit->SetFont(&m_font);
}

void CStoryEditor::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STORY_EDITOR_TEXT, m_text);
}
