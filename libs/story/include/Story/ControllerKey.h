// The keyboard side of editing a story in place: typed characters and the
// caret keys, turned into commands on a text selection (a caret is an empty
// selection). The caller applies the commands, so they take part in its
// undo; caret moves change the selection directly.
#pragma once

#include "StoryForward.h"

#include <afx.h>

class QCCmd;

namespace Story {

class CControllerKey
{
public:
    // The command a typed character makes, holding one reference for the
    // caller, or null: printable characters and Enter (a new paragraph)
    // replace the selection, Backspace deletes it or the character before
    // the caret; other control characters (Ctrl+letter among them) make
    // nothing.
    static QCCmd* OnChar(CSelection& selection, UINT ch);
    // Left, Right, Up, Down, Home and End move the caret (Shift extends the
    // selection instead), Delete deletes the selection or the character
    // after the caret. Answers whether the key was an editing key; a
    // command, when one is made, goes to pCmd with a reference for the
    // caller.
    static bool OnKeyDown(CSelection& selection, UINT key, bool shift, QCCmd*& pCmd);
    // The selection collapsed to a caret at its end (after typing).
    static void CollapseToEnd(CSelection& selection);
};

} // namespace Story
