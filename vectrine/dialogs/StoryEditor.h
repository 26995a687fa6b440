// CStoryEditor: a text edited in a window of its own rather than in place
// (text whose 3-D effects keep it from being edited on the page, or new
// text started by a double click). It opens on the text's words, shown at
// the view's zoom, and gives back what was typed for the caller to insert.
#pragma once

#include "dialogs/AnsweredDialog.h"

namespace Story {
class CStory;
}

class CStoryEditor : public CAnsweredDialog
{
public:
    // pText may be null (a new text); the editor does not change it.
    CStoryEditor(const Story::CStory* pText, double zoom, CWnd* pParent = nullptr);

    // The typed text, paragraphs ending in "\r\n" as in the story.
    const CString& GetText() const { return m_text; }
    bool IsEmpty() const { return m_text.IsEmpty(); }
    double GetZoom() const { return m_zoom; }

protected:
    void OnControlsReady() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CString m_text;
    double m_zoom;
    CFont m_font;
};
