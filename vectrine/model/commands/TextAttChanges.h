// Changes of the text of the selected objects, each one undo step: engine
// commands run on the story of every selected object (deltas of glyph and
// paragraph attributes, inserted stories), frame settings set on every
// selected text frame, and text frames added to or taken from the objects
// that may carry text (a shape or closed curve with text inside).
#pragma once

#include <afxstr.h>

class CSelection;
class CTextFrameSettings;
class QCCmd;
namespace Story {
class CGlyphAttsDelta;
class CParaAttsDelta;
}

namespace TextAttChanges {

// Runs the command on each selected story: the last story gets the command
// itself, every earlier one a clone, each recorded on the document's
// command stack in one group. While a story is being edited only its
// selected text changes, unless wholeStory is set.
void ApplyStoryChange(CSelection& selection, QCCmd* pCmd, const CString& description, bool wholeStory);
void ApplyGlyphDelta(CSelection& selection, Story::CGlyphAttsDelta* pDelta);
void ApplyParaDelta(CSelection& selection, Story::CParaAttsDelta* pDelta);
// The masked settings (CTextAtt's mask bits) given to every selected frame.
void ApplyTextFrameChange(CSelection& selection, const CTextFrameSettings& settings, int mask);
// A single selected object that may hold text but has none gets an empty
// text ("Add Text").
void CreateOptionalText(CSelection& selection);
// The single selected object's text goes when it is empty or when forced:
// artistic text and text on a path are deleted, the text in any other
// object is taken out of it ("Remove Text").
void RemoveOptionalTextAtts(CSelection& selection, bool force);

} // namespace TextAttChanges
