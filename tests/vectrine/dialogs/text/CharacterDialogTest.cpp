// The Character dialog's kerning box, angle dial and live preview, opened
// from its command on a text and driven as a user drives it.
#include "../../commands/RunningProgram.h"

#include "dialogs/text/TextCharacterDlg.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextFillAtt.h"

#include <Vectrine/TextDialogsRes.h>
#include <Vectrine/TextPictureCmdsRes.h>

#include <Common/FontManager.h>
#include <QuiStory/EditCtrl.h>
#include <Story/Root.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <filesystem>
#include <functional>

namespace {

// The cast is unchecked; it holds because the callbacks here are registered for IDD_TEXT_CHARACTER
// alone.
CTextCharacterDlg& Character(CDialog& dialog) { return static_cast<CTextCharacterDlg&>(dialog); }

CString Text(CDialog& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text;
}

} // namespace

// Each test places and selects a text, registers a callback as the answer to IDD_TEXT_CHARACTER,
// then sends ID_TEXT_CHARACTER. The callback plays the user inside the open dialog, and the button
// it returns decides whether the values are applied. The callbacks capture locals of the test by
// reference, so an answer has to be replaced or cleared before those locals go away.
class CharacterDialog : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_TEXT_CHARACTER }; }

    // Puts a text on the first spread and leaves it selected, which is what the command works on.
    // The optional prepare step gets the story before the text joins the spread, so its changes
    // are part of the starting state and not a step of their own. The returned pointer does not
    // own the text.
    CArtTextDo* PlaceText(const CString& words, const std::function<void(Story::CStory&)>& prepare = {})
    {
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(words);
        // The defaults go in before prepare runs, so that attributes a test sets for single
        // characters are not overwritten by them.
        doc->GetObjectDefaults().ApplyTo(text.Get(), false);
        text->MoveOriginTo(10000, 20000);
        if (prepare)
            prepare(*text->GetTextAtt()->GetStory());
        doc->GetSpread(0)->AddObject(text.Get());
        Select({ text.Get() });
        return text.Get();
    }

    static const Story::CStory& StoryOf(const CBaseDo* pObject) { return *pObject->GetTextAtt()->GetStory(); }
    // Gives the stored kerning of one glyph: 1 for on, 0 for off.
    static int Kerning(const CBaseDo* pObject, int glyph)
    {
        return StoryOf(pObject).GetGlyphAtts(glyph).GetInt(Story::GlyphIntKerning);
    }
};

// Kerning that differs shows neither on nor off and, left so, stays as each
// character has it; clicked on, it is on for all, in one step.
TEST_F(CharacterDialog, KerningThatDiffersStaysUnlessTheBoxIsClicked)
{
    CArtTextDo* text = PlaceText(L"Kerned", [](Story::CStory& story) {
        Story::CGlyphAttsDelta on;
        on.SetInt(Story::GlyphIntKerning, 1);
        // The delta carries kerning and nothing else, and covers the start of the word. The checks
        // read glyph 0 inside the range and glyphs 4 and 5 well outside it.
        story.ApplyGlyphDelta(0, 3, on);
    });
    // 99 is none of the button states, so the check also fails if the callback never runs.
    UINT shown = 99;
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, [&](CDialog& dialog) {
        shown = dialog.IsDlgButtonChecked(IDC_CHAR_KERN);
        // A new size gives OK something to apply while the kerning box stays untouched; the mixed
        // kerning must come through that change.
        dialog.SetDlgItemText(IDC_CHAR_SIZE, L"30");
        return IDOK;
    });
    Command(ID_TEXT_CHARACTER);
    EXPECT_EQ(shown, static_cast<UINT>(BST_INDETERMINATE));
    EXPECT_EQ(Kerning(text, 0), 1);
    EXPECT_EQ(Kerning(text, 4), 0);

    // Counted after the first OK, so that the size change is not taken for part of the kerning
    // step.
    const int steps = doc->GetCmdStack().UndoSize();
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, [&](CDialog& dialog) {
        // From neither, a click turns it off, a second on.
        dialog.SendDlgItemMessage(IDC_CHAR_KERN, BM_CLICK);
        dialog.SendDlgItemMessage(IDC_CHAR_KERN, BM_CLICK);
        shown = dialog.IsDlgButtonChecked(IDC_CHAR_KERN);
        return IDOK;
    });
    Command(ID_TEXT_CHARACTER);
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, {});
    EXPECT_EQ(shown, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Kerning(text, 0), 1);
    EXPECT_EQ(Kerning(text, 5), 1);
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1);
    Command(ID_EDIT_UNDO);
    // Glyph 5 had kerning off before the second dialog, so one Undo must bring back 0.
    EXPECT_EQ(Kerning(text, 5), 0);
}

// The dial turns the text anticlockwise as it points: pressed straight up it
// shows 90 degrees, dragged to the left 180; at 0 it shows 0, never 360; a
// typed angle turns the dial.
TEST_F(CharacterDialog, TheAngleDialAndTheAngleBoxFollowEachOther)
{
    CArtTextDo* text = PlaceText(L"Turned");
    std::vector<CString> shown;
    double dial = -1;
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, [&](CDialog& dialog) {
        QUIAngleCtrl& picker = Character(dialog).GetAnglePicker();
        CRect client;
        picker.GetClientRect(&client);
        // Offsets straight along an axis from the centre give exact right angles whatever the size
        // of the dial. Window y grows downwards, so -8 in y points up.
        const CPoint centre = client.CenterPoint();
        const auto at = [](CPoint p) { return MAKELPARAM(p.x, p.y); };
        picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(centre + CSize(0, -8)));
        shown.push_back(Text(dialog, IDC_CHAR_ANGLE));
        // The button is still down from the press above, so this move is a drag; the box is read
        // after the release.
        picker.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(centre + CSize(-8, 0)));
        picker.SendMessage(WM_LBUTTONUP, 0, at(centre + CSize(-8, 0)));
        shown.push_back(Text(dialog, IDC_CHAR_ANGLE));
        picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(centre + CSize(8, 0)));
        picker.SendMessage(WM_LBUTTONUP, 0, at(centre + CSize(8, 0)));
        shown.push_back(Text(dialog, IDC_CHAR_ANGLE));
        dialog.SetDlgItemText(IDC_CHAR_ANGLE, L"45");
        // Read before the dialog closes, while the picker's window still exists.
        dial = picker.GetAngle();
        return IDOK;
    });
    Command(ID_TEXT_CHARACTER);
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, {});
    EXPECT_EQ(shown, (std::vector<CString> { L"90", L"180", L"0" }));
    // The control counts the opposite way round from the box: 45 typed becomes 360 - 45 = 315 on
    // the dial.
    EXPECT_DOUBLE_EQ(dial, 315);
    // The story holds rotation in tenths of a degree, so 45 is stored as 450.
    EXPECT_EQ(StoryOf(text).GetGlyphAtts(0).GetInt(Story::GlyphIntRotation), 450);
}

// The preview shows the word at the caret of the text being edited in the
// values typed, as they are typed, and leaves the text itself alone.
TEST_F(CharacterDialog, ThePreviewShowsTheWordAtTheCaretAsTheBoxesChangeIt)
{
    CArtTextDo* text = PlaceText(L"Hello world");
    Story::CSelection edited(text->GetTextAtt()->GetStory());
    // An empty selection is a caret. Position 8 lies inside "world", which takes up glyphs 6 to
    // 10.
    edited.Select(8, 8);
    doc->GetStoryRoot().SetCurrentSelection(&edited);
    CString sample;
    int previewSize = 0;
    COLORREF previewColour = 0;
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, [&](CDialog& dialog) {
        // Held by reference, so the later reads see what the boxes have changed in the same story.
        const Story::CStory& preview = *Character(dialog).GetPreview()->GetStory();
        sample = preview.GetText();
        dialog.SetDlgItemText(IDC_CHAR_SIZE, L"48");
        // The notification that typing in the box would cause is sent by hand, so the dialog takes
        // up the new size before the preview is read.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHAR_SIZE, CBN_EDITCHANGE),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_CHAR_SIZE)->GetSafeHwnd()));
        Character(dialog).ChooseColour(RGB(0, 128, 255));
        previewSize = preview.GetGlyphAtts(0).GetInt(Story::GlyphIntSize);
        // With any other kind of colour attribute previewColour stays 0 and the check below fails.
        if (const auto* pFill = dynamic_cast<const CTextFillAtt*>(preview.GetGlyphAtts(0).GetColorAtt()))
            previewColour = pFill->GetColour();
        dialog.ShowWindow(SW_SHOW);
        // RDW_UPDATENOW paints the dialog and its children before the call returns, so the picture
        // is not taken of an unpainted window.
        dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/character-preview.png")));
        return IDCANCEL;
    });
    Command(ID_TEXT_CHARACTER);
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, {});
    // The root still points at the local selection, so it must let go before that goes out of
    // scope.
    doc->GetStoryRoot().SetCurrentSelection(nullptr);
    EXPECT_EQ(sample, CString(L"world"));
    // Sizes are stored in thousandths of a point: 48 becomes 48000.
    EXPECT_EQ(previewSize, 48000);
    EXPECT_EQ(previewColour, RGB(0, 128, 255));
    EXPECT_NE(StoryOf(text).GetGlyphAtts(8).GetInt(Story::GlyphIntSize), 48000) << "Cancel: the text keeps its size";
}

// The faces listed are the font manager's, but those it hides and those of
// the OEM character set; each face offers the styles it has (all four with a
// regular style), and choosing another face offers its own.
TEST_F(CharacterDialog, FacesAndTheirStylesComeFromTheFontSet)
{
    PlaceText(L"Faces");
    const auto record = [](const wchar_t* face, DWORD styles, DWORD flags = 0, BYTE charSet = ANSI_CHARSET) {
        QCFontRecord r;
        r.faceName = face;
        r.styles = styles;
        r.flags = flags;
        r.charSet = charSet;
        return r;
    };
    // The font manager is shared, so this set replaces the fonts for the whole program until it is
    // reset below. Two records differ only in the case of the face name, one is hidden by its flag
    // and one by its character set, which leaves two faces out of five records.
    QCFontManager::Instance().SetFonts({ record(L"Slanted", QCFontRecord::StyleItalic),
                                         record(L"DejaVu Sans", QCFontRecord::StyleRegular),
                                         record(L"Hidden", QCFontRecord::StyleRegular, QCFontRecord::FlagHidden),
                                         record(L"Terminal", QCFontRecord::StyleRegular, 0, OEM_CHARSET),
                                         record(L"slanted", QCFontRecord::StyleBold) });
    std::vector<CString> faces, before, after;
    const auto list = [](CDialog& dialog, int id) {
        std::vector<CString> items;
        const int count = static_cast<int>(dialog.SendDlgItemMessage(id, CB_GETCOUNT));
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXT is not told the size of the buffer, so 64 characters must hold the
            // longest entry and its closing null.
            wchar_t text[64] = {};
            dialog.SendDlgItemMessage(id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    };
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, [&](CDialog& dialog) {
        faces = list(dialog, IDC_CHAR_FONT);
        before = list(dialog, IDC_CHAR_STYLE);
        // CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent after it to make the
        // dialog refill the styles. Index 1 is "Slanted".
        dialog.SendDlgItemMessage(IDC_CHAR_FONT, CB_SETCURSEL, 1);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHAR_FONT, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_CHAR_FONT)->GetSafeHwnd()));
        after = list(dialog, IDC_CHAR_STYLE);
        return IDCANCEL;
    });
    Command(ID_TEXT_CHARACTER);
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, {});
    // The next user finds the screen's faces again.
    QCFontManager::Instance().SetFonts({});
    // The list is in order of name, not of the records: "Slanted" was given first and comes
    // second.
    EXPECT_EQ(faces, (std::vector<CString> { L"DejaVu Sans", L"Slanted" }));
    EXPECT_EQ(before, (std::vector<CString> { L"Regular", L"Bold", L"Italic", L"Bold Italic" }));
    // Italic comes from the first record and bold from the second, and together they also offer
    // "Bold Italic". Neither has a regular style, so "Regular" is missing.
    EXPECT_EQ(after, (std::vector<CString> { L"Bold", L"Italic", L"Bold Italic" })) << "both records of the face, merged";
}
