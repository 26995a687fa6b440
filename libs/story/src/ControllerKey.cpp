/*
 * Turns characters and key presses into selection changes or commands. Typing and deleting both
 * become a command that replaces the selection by a text, empty for a deletion; with a bare caret,
 * the glyph to delete is therefore selected first. Commands are only made here, not run, so the
 * story itself stays as it was.
 */
#include "Story/ControllerKey.h"

#include "Story/Cmd.h"
#include "Story/Selection.h"
#include "Story/Story.h"

#include <winuser.h>

#include <algorithm>

namespace Story {

namespace {

int CaretGlyphCount(const CSelection& selection)
{
    return selection.GetStory() != nullptr ? selection.GetStory()->GetClientGlyphCount() : 0;
}

// A command replacing the selection by the text, with a reference for the
// caller.
QCCmd* ReplaceSelection(const CString& text)
{
    QCCmd* pCmd = new CCmdInsertGlyphs(text);
    pCmd->AddRef();
    return pCmd;
}

} // namespace

QCCmd* CControllerKey::OnChar(CSelection& selection, UINT ch)
{
    if (selection.GetStory() == nullptr)
        return nullptr;
    if (ch == VK_BACK) {
        // A caret at 5 selects glyph 4 to 5; at the story's start there is nothing to delete.
        if (selection.IsEmpty()) {
            if (selection.GetFirst() <= 0)
                return nullptr;
            selection.Select(selection.GetFirst() - 1, selection.GetFirst());
        }
        return ReplaceSelection(CString());
    }
    if (ch == VK_RETURN)
        return ReplaceSelection(CString(L'\n'));
    // Control characters (Ctrl with a letter types them) and the deleting
    // character are no text.
    if (ch < 0x20 || ch == 0x7F || ch > 0xFFFF)
        return nullptr;
    return ReplaceSelection(CString(static_cast<wchar_t>(ch)));
}

bool CControllerKey::OnKeyDown(CSelection& selection, UINT key, bool shift, QCCmd*& pCmd)
{
    // Cleared first, because a handled key may return true with no command, as all the moving keys
    // do.
    pCmd = nullptr;
    const int count = CaretGlyphCount(selection);
    int first = selection.GetFirst(), last = selection.GetLast();
    switch (key) {
    case VK_LEFT:
        // Without Shift a range collapses to its near edge: 3 to 7 becomes 3 with Left and 7 with
        // Right, while a caret moves by one glyph. With Shift, Left moves the start and Right the
        // end.
        if (shift)
            first = std::max(first - 1, 0);
        else
            first = last = selection.IsEmpty() ? std::max(first - 1, 0) : first;
        break;
    case VK_RIGHT:
        if (shift)
            last = std::min(last + 1, count);
        else
            first = last = selection.IsEmpty() ? std::min(last + 1, count) : last;
        break;
    // Up and Down reach the story's start and end just as Home and End do; lines play no part.
    case VK_UP:
    case VK_HOME:
        first = 0;
        if (!shift)
            last = 0;
        break;
    case VK_DOWN:
    case VK_END:
        last = count;
        if (!shift)
            first = count;
        break;
    case VK_DELETE:
        if (selection.GetStory() == nullptr)
            return true;
        if (selection.IsEmpty()) {
            if (first >= count)
                return true;
            selection.Select(first, first + 1);
        }
        pCmd = ReplaceSelection(CString());
        return true;
    default:
        return false;
    }
    selection.Select(first, last);
    return true;
}

void CControllerKey::CollapseToEnd(CSelection& selection) { selection.Select(selection.GetLast(), selection.GetLast()); }

} // namespace Story
