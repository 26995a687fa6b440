// Visitors of stories as text: each story handed to VisitStory. The font
// collector gathers the faces a story's characters use.
#pragma once

#include "StoryForward.h"

#include <afxstr.h>

#include <vector>

namespace Story {

class CVisitorLogical
{
public:
    virtual ~CVisitorLogical() = default;
    virtual void VisitStory(CStory& story) = 0;
};

// Paragraph ends count too: an empty paragraph still shows its caret in
// one. Each face once whatever its case, in the order first met.
class CVAddFontsUsed : public CVisitorLogical
{
public:
    void VisitStory(CStory& story) override;
    const std::vector<CString>& GetFaces() const { return m_faces; }

private:
    std::vector<CString> m_faces;
};

} // namespace Story
