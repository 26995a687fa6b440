/*
 * Gathers the font names a story's glyph sets use into m_faces, each name once whatever its case,
 * adding to what is already there.
 */
#include "Story/VisitorLogical.h"

#include "Story/GlyphAtts.h"
#include "Story/Story.h"

namespace Story {

void CVAddFontsUsed::VisitStory(CStory& story)
{
    for (int i = 0; i < story.GetParagraphCount(); ++i) {
        // End marks have sets too, so an empty paragraph adds its font.
        for (const Kernel::CPtr<CGlyphAtts>& atts : story.GetParagraph(i).atts) {
            if (!atts || atts->GetFace().IsEmpty())
                continue;
            const CString& face = atts->GetFace();
            bool known = false;
            for (const CString& f : m_faces)
                known = known || f.CompareNoCase(face) == 0;
            if (!known)
                m_faces.push_back(face);
        }
    }
}

} // namespace Story
