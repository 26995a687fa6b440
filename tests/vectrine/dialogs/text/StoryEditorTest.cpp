// The story editor opened from its command on a text and driven as a user
// drives it: keys, clicks and its bar. What it gives back is the edited story
// with its attributes, put in the text as one step; Cancel gives nothing back
// but keeps the editor's settings.
#include "../../commands/RunningProgram.h"

#include "dialogs/StoryEditor.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"

#include <Vectrine/ShapeToolsRes.h>
#include <Vectrine/ViewRes.h>
#include <Vectrine/StoryEditorRes.h>

#include <Q2DDblPoint.h>
#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Story.h>

#include <afxcmn.h>
#include <winuser_comboinfo.h>

#include <filesystem>

CVectrineApp theApp;

namespace {

QuiStory::CEditCtrl& EditOf(CDialog& dialog) { return *static_cast<CStoryEditor&>(dialog).GetEditCtrl(); }

// The middle of a glyph's left edge on its line, in the control's pixels.
CPoint GlyphPoint(QuiStory::CEditCtrl& edit, int glyph)
{
    int column = 0, index = 0;
    EXPECT_TRUE(edit.GetLayout()->FindGlyph(glyph, column, index));
    const Story::CLine& line = edit.GetColumn()->GetLine(index);
    const int k = glyph - line.first;
    Q2DDblPoint at(line.startX + line.x[static_cast<size_t>(k)] + 1, (line.top + line.bottom) / 2);
    edit.GetTransform().ApplyTo(at);
    return CPoint(static_cast<int>(at.x), static_cast<int>(at.y));
}

void Key(CWnd& wnd, UINT key) { wnd.SendMessage(WM_KEYDOWN, key, 0); }

// A modifier held or let go, as the next message taken from the queue reports it.
void Modifier(CWnd& wnd, int vk, bool down)
{
    wnd.PostMessage(down ? WM_KEYDOWN : WM_KEYUP, vk, down ? 0x00000001 : 0xC0000001);
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

void Type(CWnd& wnd, const wchar_t* text)
{
    for (; *text != 0; ++text)
        wnd.SendMessage(WM_CHAR, *text, 0);
}

void Click(CWnd& wnd, CPoint at, bool twice = false)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, where);
    wnd.SendMessage(WM_LBUTTONUP, 0, where);
    if (twice) {
        wnd.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        wnd.SendMessage(WM_LBUTTONUP, 0, where);
    }
}

bool Checked(CStoryEditor& editor, UINT id) { return editor.GetToolBar().GetToolBarCtrl().IsButtonChecked(static_cast<int>(id)) != FALSE; }

} // namespace

class StoryEditor : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_STORY_EDITOR }; }

    void SetUp() override
    {
        RunningProgram::SetUp();
        // Every test starts from the editor's first settings.
        CStoryEditorInfo().Save();
    }

    CArtTextDo* PlaceText(const CString& words)
    {
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(words);
        doc->GetObjectDefaults().ApplyTo(text.Get(), false);
        text->MoveOriginTo(10000, 20000);
        doc->GetSpread(0)->AddObject(text.Get());
        Select({ text.Get() });
        return text.Get();
    }

    static const Story::CStory& StoryOf(const CBaseDo* pObject) { return *pObject->GetTextAtt()->GetStory(); }
};

// Keys move the caret and type, a click puts the caret where it falls, a
// double click selects a word that the bar makes bold; OK puts the words and
// their attributes in the text as one step that Undo takes back whole.
TEST_F(StoryEditor, KeysClicksAndTheBarEditACopyThatOkPutsInTheTextAsOneStep)
{
    CArtTextDo* text = PlaceText(L"Hello world");
    const std::string before = ArchiveForm();
    bool boldShown = false;
    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [&](CDialog& dialog) {
        auto& editor = static_cast<CStoryEditor&>(dialog);
        QuiStory::CEditCtrl& edit = EditOf(dialog);
        dialog.ShowWindow(SW_SHOW);
        dialog.UpdateWindow();
        Key(edit, VK_END);
        Type(edit, L"!");
        Click(edit, GlyphPoint(edit, 0));
        EXPECT_EQ(edit.GetSelection().GetLast(), 0) << "the click put the caret before the first letter";
        Type(edit, L"Oh ");
        Click(edit, GlyphPoint(edit, 11), true);  // "world"
        EXPECT_EQ(edit.GetSelection().GetFirst(), 9);
        EXPECT_EQ(edit.GetSelection().GetLast(), 14);
        dialog.SendMessage(WM_COMMAND, ID_STORYED_BOLD);
        boldShown = Checked(editor, ID_STORYED_BOLD);
        // Nothing reaches the drawing before OK.
        EXPECT_EQ(StoryOf(text).GetText(), CString(L"Hello world"));
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/story-editor.png")));
        return IDOK;
    });
    Command(ID_TEXT_STORY_EDITOR);
    EXPECT_TRUE(boldShown) << "the bar shows the selection bold";
    const Story::CStory& story = StoryOf(text);
    EXPECT_EQ(story.GetText(), CString(L"Oh Hello world!"));
    EXPECT_EQ(story.GetGlyphAtts(3).GetInt(Story::GlyphIntWeight), 400);
    EXPECT_EQ(story.GetGlyphAtts(9).GetInt(Story::GlyphIntWeight), 700);
    EXPECT_EQ(story.GetGlyphAtts(13).GetInt(Story::GlyphIntWeight), 700);
    EXPECT_EQ(story.GetGlyphAtts(14).GetInt(Story::GlyphIntWeight), 400);
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), 1);
    EXPECT_EQ(UndoText(), CString(L"Edit Text"));
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
}

// The user's ways to the editor: the pointer's double click on a text and
// Ctrl+E with the text selected open it on that text's words; Cancel changes
// nothing, OK puts what was typed in as one step. A double click on a shape
// opens nothing.
TEST_F(StoryEditor, ADoubleClickOnATextOrCtrlEOpensItOnThatText)
{
    CArtTextDo* text = PlaceText(L"Hello world");
    CPolyCurveDo* shape = Place(CRect(300000, 300000, 400000, 400000));
    // Opened, the editor gives its text the focus: typing goes there.
    {
        CStoryEditor editor(&StoryOf(text), 1.0, view);
        ASSERT_TRUE(editor.Create(IDD_STORY_EDITOR, view));
        editor.ShowWindow(SW_SHOW);
        PumpMessages(theApp);
        EXPECT_EQ(::GetFocus(), editor.GetEditCtrl()->GetSafeHwnd());
        editor.DestroyWindow();
    }
    Command(ID_TOOL_POINTER);
    view->ClearSelection();
    const std::string before = ArchiveForm();
    int opened = 0;
    CString shown;
    const auto answer = [&](const wchar_t* typed, int button) {
        CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [&opened, &shown, typed, button](CDialog& dialog) {
            ++opened;
            QuiStory::CEditCtrl& edit = EditOf(dialog);
            shown = edit.GetStory()->GetText();
            Key(edit, VK_END);
            Type(edit, typed);
            return button;
        });
    };
    // Where a hand double-clicks: the middle of the object on the screen.
    const auto doubleClick = [&](CBaseDo* pObject) {
        CPoint at = pObject->GetBoundsRect(0).CenterPoint();
        view->GetSpreadToLayoutTransform(0).ApplyTo(at);
        at = view->LayoutToWindow(at);
        const LPARAM where = MAKELPARAM(at.x, at.y);
        for (const auto& [message, flags] : { std::pair<UINT, UINT> { WM_MOUSEMOVE, 0 }, { WM_LBUTTONDOWN, MK_LBUTTON },
                                              { WM_LBUTTONUP, 0 }, { WM_LBUTTONDBLCLK, MK_LBUTTON }, { WM_LBUTTONUP, 0 } }) {
            view->PostMessage(message, flags, where);
            PumpMessages(theApp);
        }
    };

    answer(L" again", IDCANCEL);
    doubleClick(text);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shown, CString(L"Hello world"));
    EXPECT_EQ(StoryOf(text).GetText(), CString(L"Hello world"));
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), 0);

    answer(L" again", IDOK);
    doubleClick(text);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(StoryOf(text).GetText(), CString(L"Hello world again"));
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), 1);
    EXPECT_EQ(UndoText(), CString(L"Edit Text"));
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));

    // Ctrl+E through the main window's keys, the text still selected.
    answer(L"!", IDOK);
    for (const auto& [key, down] : { std::pair { VK_CONTROL, true }, { 'E', true }, { 'E', false }, { VK_CONTROL, false } }) {
        view->PostMessage(down ? WM_KEYDOWN : WM_KEYUP, key, down ? 0x00000001 : 0xC0000001);
        PumpMessages(theApp);
    }
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(StoryOf(text).GetText(), CString(L"Hello world!"));
    Command(ID_EDIT_UNDO);

    doubleClick(shape);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(view->GetSelection()->GetCount(), 1);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
}

// The editor's own history: Ctrl+Z takes typing back; Delete over a
// selection made with Shift and the arrows removes it; the bar's Cut and
// Paste move words through the clipboard.
TEST_F(StoryEditor, ItsOwnUndoShiftSelectionAndTheClipboard)
{
    CArtTextDo* text = PlaceText(L"abc def");
    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [&](CDialog& dialog) {
        QuiStory::CEditCtrl& edit = EditOf(dialog);
        Key(edit, VK_HOME);
        Type(edit, L"xy");
        Modifier(edit, VK_CONTROL, true);
        Key(edit, 'Z');
        Key(edit, 'Z');
        Modifier(edit, VK_CONTROL, false);
        EXPECT_EQ(edit.GetStory()->GetText(), CString(L"abc def"));
        Key(edit, VK_HOME);
        Modifier(edit, VK_SHIFT, true);
        for (int i = 0; i < 4; ++i)
            Key(edit, VK_RIGHT);
        Modifier(edit, VK_SHIFT, false);
        dialog.SendMessage(WM_COMMAND, ID_EDIT_CUT);
        EXPECT_EQ(edit.GetStory()->GetText(), CString(L"def"));
        Key(edit, VK_END);
        dialog.SendMessage(WM_COMMAND, ID_EDIT_PASTE);
        return IDOK;
    });
    Command(ID_TEXT_STORY_EDITOR);
    EXPECT_EQ(StoryOf(text).GetText(), CString(L"defabc "));
}

// Cancel leaves the text as it was and adds no step, but the settings are
// kept: the next editor opens with the text in the plain font.
TEST_F(StoryEditor, CancelKeepsTheTextButSavesTheSettings)
{
    CArtTextDo* text = PlaceText(L"Kept");
    const std::string before = ArchiveForm();
    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [&](CDialog& dialog) {
        Type(EditOf(dialog), L"typed ");
        dialog.SendMessage(WM_COMMAND, ID_STORYED_SHOW_FORMATTING);
        EXPECT_FALSE(Checked(static_cast<CStoryEditor&>(dialog), ID_STORYED_SHOW_FORMATTING));
        dialog.SendMessage(WM_COMMAND, IDCANCEL);
        return IDCANCEL;
    });
    Command(ID_TEXT_STORY_EDITOR);
    EXPECT_EQ(StoryOf(text).GetText(), CString(L"Kept"));
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), 0);
    CStoryEditorInfo info;
    ASSERT_TRUE(info.Load());
    EXPECT_FALSE(info.showFormatting);

    // In the plain font every glyph is laid out in the remembered face and
    // size, upright, whatever the story holds; the story keeps its own.
    bool plain = false;
    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [&](CDialog& dialog) {
        QuiStory::CEditCtrl& edit = EditOf(dialog);
        const Story::CLine& line = edit.GetColumn()->GetLine(0);
        const Story::CGlyphAtts* pLaid = line.GetLaidAtts(0);
        plain = pLaid != nullptr && pLaid->GetFace() == CString(L"Times New Roman") && pLaid->GetInt(Story::GlyphIntSize) == 12000;
        EXPECT_NE(edit.GetStory()->GetGlyphAtts(0).GetInt(Story::GlyphIntSize), 12000);
        return IDCANCEL;
    });
    Command(ID_TEXT_STORY_EDITOR);
    EXPECT_TRUE(plain);
}

// In the text's own formatting the editor shows the view's zoom; in the
// plain font, the zoom it remembers.
TEST_F(StoryEditor, ZoomFollowsTheViewOnlyInTheTextsOwnFormatting)
{
    PlaceText(L"Zoomed");
    view->SetZoom(2.0);
    CStoryEditorInfo info;
    info.zoom = 150;
    for (const bool formatting : { true, false }) {
        info.showFormatting = formatting;
        info.Save();
        int shown = 0;
        CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [&](CDialog& dialog) {
            shown = EditOf(dialog).GetZoom();
            return IDCANCEL;
        });
        Command(ID_TEXT_STORY_EDITOR);
        EXPECT_EQ(shown, formatting ? 200 : 150) << formatting;
    }
}

// Settings of the first form have no zoom (it stays 125); a placement cut
// short is refused.
TEST(StoryEditorInfo, TheFirstFormHasNoZoomAndAShortPlacementIsRefused)
{
    CStoryEditorInfo stored;
    stored.showFormatting = false;
    stored.plainSize = 9000;
    stored.plainFace = L"Arial";
    stored.zoom = 300;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        stored.Serialize(ar);
    }
    const ULONGLONG length = file.GetLength();
    BYTE* pBytes = file.Detach();
    std::vector<BYTE> bytes(pBytes, pBytes + length);
    free(pBytes);
    const auto read = [](std::vector<BYTE> form, CStoryEditorInfo& info) {
        CMemFile in(form.data(), static_cast<UINT>(form.size()));
        CArchive ar(&in, CArchive::load);
        info.Serialize(ar);
    };
    CStoryEditorInfo again;
    read(bytes, again);
    EXPECT_EQ(again.zoom, 300);
    EXPECT_EQ(again.plainFace, CString(L"Arial"));
    EXPECT_FALSE(again.showFormatting);

    // The same settings as the first form wrote them: schema 10, no zoom.
    std::vector<BYTE> first(bytes.begin(), bytes.end() - 4);
    first[0] = 10;
    CStoryEditorInfo old;
    old.zoom = 0;
    read(first, old);
    EXPECT_EQ(old.zoom, 125);
    EXPECT_EQ(old.plainSize, 9000);

    std::vector<BYTE> cut(bytes.begin(), bytes.begin() + 4 + 40);
    CStoryEditorInfo refused;
    bool thrown = false;
    try {
        read(cut, refused);
    } catch (CArchiveException* pError) {
        thrown = true;
        pError->Delete();
    }
    EXPECT_TRUE(thrown);
}

// Resized, the bar keeps OK and Cancel at its right end and the text fills
// the rest of the window.
TEST_F(StoryEditor, TheBarAndTheTextFollowTheWindowsSize)
{
    PlaceText(L"Resized");
    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [&](CDialog& dialog) {
        auto& editor = static_cast<CStoryEditor&>(dialog);
        for (const int width : { 520, 760 }) {
            dialog.SetWindowPos(nullptr, 0, 0, width, 300, SWP_NOMOVE | SWP_NOZORDER);
            CRect client, zoom, ok, cancel, edit;
            dialog.GetClientRect(&client);
            editor.GetToolBar().GetItemRect(12, &zoom);
            editor.GetToolBar().GetItemRect(14, &ok);
            editor.GetToolBar().GetItemRect(15, &cancel);
            EXPECT_GT(ok.left, zoom.right) << width;
            EXPECT_EQ(cancel.left, ok.right) << width;
            EXPECT_GE(cancel.right, client.right - 8) << width;
            EXPECT_LE(cancel.right, client.right) << width;
            // The zoom box lies over its place in the bar.
            CRect box;
            dialog.GetDlgItem(ID_STORYED_ZOOM)->GetWindowRect(&box);
            dialog.ScreenToClient(&box);
            EXPECT_EQ(box.left, zoom.left) << width;
            EditOf(dialog).GetWindowRect(&edit);
            dialog.ScreenToClient(&edit);
            EXPECT_EQ(edit.right, client.right) << width;
            EXPECT_EQ(edit.bottom, client.bottom - 2) << width;
        }
        return IDCANCEL;
    });
    Command(ID_TEXT_STORY_EDITOR);
}

// The size box is as wide as its font needs for the usual sizes: its field
// shows each whole, and the bar makes room for the box.
TEST_F(StoryEditor, TheSizeBoxShowsTheUsualSizesWhole)
{
    PlaceText(L"Sized");
    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [&](CDialog& dialog) {
        auto& editor = static_cast<CStoryEditor&>(dialog);
        CWnd* pSize = dialog.GetDlgItem(ID_STORYED_SIZE);
        EXPECT_NE(pSize, nullptr);
        if (pSize == nullptr)
            return IDCANCEL;
        COMBOBOXINFO info {};
        info.cbSize = sizeof(info);
        EXPECT_TRUE(::GetComboBoxInfo(pSize->GetSafeHwnd(), &info));
        CClientDC dc(pSize);
        CFont* pOld = dc.SelectObject(pSize->GetFont());
        for (const wchar_t* size : { L"4.00pt", L"12.00pt", L"144.00pt", L"300.00pt" })
            EXPECT_LE(dc.GetTextExtent(size).cx, info.rcItem.right - info.rcItem.left) << CStringA(size).GetString();
        dc.SelectObject(pOld);
        CRect place, next, box;
        editor.GetToolBar().GetItemRect(2, &place);
        editor.GetToolBar().GetItemRect(3, &next);
        pSize->GetWindowRect(&box);
        dialog.ScreenToClient(&box);
        EXPECT_EQ(box.left, place.left);
        EXPECT_EQ(box.Width(), place.Width());
        EXPECT_GE(next.left, box.right);

        pSize->SetWindowText(L"144.00pt");
        dialog.ShowWindow(SW_SHOW);
        std::filesystem::create_directories(VN_TEST_OUTPUT);
        dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString(VN_TEST_OUTPUT "/story-editor-size-box.png")));
        return IDCANCEL;
    });
    Command(ID_TEXT_STORY_EDITOR);
}
