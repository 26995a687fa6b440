// The text tool makes free text at a click (baseline-left at the click) or
// with the dragged height as its size, then takes the typed characters and
// caret keys for the text: Ctrl+V and its kin typed as characters insert
// nothing, and arrows never move the object.
#include "ShapeToolsFixture.h"

#include "Vectrine/ShapeToolsRes.h"
#include "dialogs/AnsweredDialog.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "tools/text/TextMt.h"

#include <QuiStory/ControllerMouse.h>
#include <QuiStory/StoryDropTarget.h>
#include <Story/Column.h>
#include <Story/Factory.h>
#include <Story/Formats.h>
#include <Story/GlyphAtts.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <afxole.h>
#include <user/Window.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>

using namespace ShapeToolsTest;

namespace {

// Drives the text tool as a user would, with posted mouse, key and character messages, and checks
// the text, its size and place, and the undo steps that result. In most tests TextTool() switches
// the tool on, a click or drag makes a text object that stays selected, Created() fetches it from
// the selection, and Type() and Key() then edit it through the view. NativeBytes() builds text in
// the transfer format, which reaches the tool through the clipboard or through a CDragData given
// to the drop target. The last test stands apart and compares the tools' cursors.
class TextToolTest : public ShapeToolsFixture
{
protected:
    // Switches tools by the menu command and casts whatever tool the view then holds. Null means
    // the command left another tool active, so tests assert on the result before they click.
    CTextMt* TextTool()
    {
        Command(ID_TOOL_TEXT);
        return dynamic_cast<CTextMt*>(Tool());
    }

    // Relies on the tool leaving its new or clicked text as the only selected object. Null comes
    // back when nothing or several objects are selected, or when the one object is not free text.
    CArtTextDo* Created() const
    {
        return Selection().GetCount() == 1 ? dynamic_cast<CArtTextDo*>(Selection().GetItem(0)) : nullptr;
    }

    // A text without a frame and a text without characters both give an empty string, so this
    // alone cannot tell the two apart.
    static CString TextOf(CArtTextDo* pText)
    {
        return pText->GetTextAtt() != nullptr ? pText->GetTextAtt()->GetStory()->GetText() : CString();
    }

    // Reads the glyph attributes at the start of the story rather than those of a character, so it
    // also answers for text that was just dragged out and has no characters yet.
    static int SizeOf(CArtTextDo* pText)
    {
        Story::CSelection start(pText->GetTextAtt()->GetStory());
        return start.GetCurrentGlyphAtts().GetInt(Story::GlyphIntSize);
    }

    // The baseline-left point in spread units.
    static CPoint OriginOf(CArtTextDo* pText)
    {
        // The frame's origin is in the frame's own coordinates. Its transform must be applied
        // before the point can be compared with a click given in spread units.
        CTextAtt* pFrame = pText->GetTextAtt();
        CPoint origin = pFrame->GetOrigin();
        pFrame->GetTransform().ApplyTo(origin);
        return origin;
    }

    // Posts characters directly as WM_CHAR, without key presses, so control codes can be sent like
    // letters. An empty string posts nothing and only empties the message queue.
    void Type(const wchar_t* text)
    {
        for (const wchar_t* p = text; *p != 0; ++p)
            view->PostMessage(WM_CHAR, *p, 1);
        Pump();
    }

    // Sends one full press and release. In 0xC0000001 the low bits are a repeat count of 1, and
    // the top two bits say that the key was down and is now going up, as Windows reports a
    // release.
    void Key(UINT key)
    {
        view->PostMessage(WM_KEYDOWN, key, 1);
        view->PostMessage(WM_KEYUP, key, 0xC0000001);
        Pump();
    }

    // Text in the program's own transfer format, as a copy elsewhere wrote
    // it; format gets that format's clipboard number.
    std::vector<BYTE> NativeBytes(const wchar_t* text, UINT& format, int advanceY = 0) const
    {
        // The exporter and the source text below share the document's own story root.
        Story::CRoot& root = doc->GetStoryRoot();
        std::unique_ptr<Story::CExporter> exporter(root.GetFactory()->MakeExporter(&root));
        const Story::CExportFormat* pNative = nullptr;
        // Runs through all formats without stopping, so the last one with a clipboard name wins.
        // If none has a name, the function returns no bytes and leaves format at 0, which callers
        // check.
        for (int i = 0; i < exporter->GetCount(); ++i)
            if (!exporter->GetAt(i).GetClipboardName().IsEmpty())
                pNative = &exporter->GetAt(i);
        format = 0;
        if (pNative == nullptr)
            return {};
        // This source text is never added to a spread, so it does not show up in ObjectCount() or
        // in the selection.
        Kernel::CPtr<CArtTextDo> source = new CArtTextDo;
        source->SetDocumentRoot(&root);
        source->SetText(text);
        // A non-zero advance is laid over the whole text, from glyph 0 to its length, to imitate
        // data that raises characters by an advance instead of an offset.
        if (advanceY != 0) {
            Story::CGlyphAttsDelta advance;
            advance.SetInt(Story::GlyphIntAdvanceY, advanceY);
            source->GetTextAtt()->GetStory()->ApplyGlyphDelta(0, static_cast<int>(std::wcslen(text)), advance);
        }
        // Registering a name that is already registered returns the same number, so the bytes can
        // be offered under the number the program itself gets for this name.
        format = ::RegisterClipboardFormat(pNative->GetClipboardName());
        return pNative->Write(*source->GetTextAtt()->GetStory(), 0, static_cast<int>(std::wcslen(text)));
    }
};

} // namespace

TEST_F(TextToolTest, AClickMakesFreeTextOnItsBaselineAndTypingFillsIt)
{
    ASSERT_NE(TextTool(), nullptr);
    const CPoint at(144000, 216000);
    Click(at);
    ASSERT_EQ(ObjectCount(), 1);
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(UndoText(), L"Create Free Text");
    // Within a window pixel of the click.
    const CPoint origin = OriginOf(pText);
    // At about 50 pixels to the inch, one pixel is 72000 / 50 = 1440 units. The click is rounded
    // to whole pixels, hence the allowance of 1500.
    EXPECT_NEAR(origin.x, at.x, 1500);
    EXPECT_NEAR(origin.y, at.y, 1500);

    Type(L"Hello");
    EXPECT_EQ(TextOf(pText), L"Hello");
    EXPECT_EQ(UndoText(), L"Typing");
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CTextMt)));
    // Each character is a step: undo takes the last one off.
    doc->GetCmdStack().Undo();
    // Undo may change the selection. If Created() then finds no single text, the pointer taken
    // earlier is read instead.
    EXPECT_EQ(TextOf(Created() != nullptr ? Created() : pText), L"Hell");
}

TEST_F(TextToolTest, TheDraggedHeightIsThePointSize)
{
    ASSERT_NE(TextTool(), nullptr);
    // The drag is 288000 - 144000 = 144000 units high. With 72000 units to the inch that is two
    // inches, or 144 points at 1000 units a point.
    Drag(CPoint(144000, 144000), CPoint(288000, 288000));
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    // Both ends of the drag are rounded to pixels, so the height may be off by about two pixels,
    // or 2 x 1440 units.
    EXPECT_NEAR(SizeOf(pText), 144000, 3000);
    // The baseline is the box's bottom.
    EXPECT_NEAR(OriginOf(pText).y, 288000, 1500);
    // The first typed characters must take on the dragged size rather than a default.
    Type(L"Big");
    EXPECT_NEAR(SizeOf(pText), 144000, 3000);
}

TEST_F(TextToolTest, CommandCharactersInsertNothingAndEditingKeysStayInTheText)
{
    ASSERT_NE(TextTool(), nullptr);
    Click(CPoint(144000, 216000));
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    Type(L"abc");
    // Taken after "abc" is typed, so that the comparison at the end shows only what the editing
    // keys did.
    const CRect bounds = pText->GetBoundsRect(0);
    // Ctrl+V, Ctrl+X, Ctrl+Y and other control characters as characters.
    for (wchar_t ch : { 22, 24, 25, 1, 27 })
        view->PostMessage(WM_CHAR, ch, 1);
    Pump();
    EXPECT_EQ(TextOf(pText), L"abc");

    struct Case {
        std::vector<UINT> keys;
        const wchar_t* typed;
        const wchar_t* expected;
    };
    // The cases build on each other, since text and caret carry over. From "abc|", Left and X give
    // "abX|c"; Home and < give "<|abXc". End, Left, Left, Right puts the caret before c for the
    // underscore, and Delete then removes that c. Up on the single line goes to its start, so the
    // next Delete takes the <.
    const Case cases[] = {
        { { VK_LEFT }, L"X", L"abXc" },
        { { VK_HOME }, L"<", L"<abXc" },
        { { VK_END, VK_LEFT, VK_LEFT, VK_RIGHT }, L"_", L"<abX_c" },
        { { VK_DELETE }, L"", L"<abX_" },
        { { VK_UP, VK_DELETE }, L"", L"abX_" },
    };
    for (const Case& c : cases) {
        for (UINT key : c.keys)
            Key(key);
        // Cases that only delete pass an empty string here, which types nothing.
        Type(c.typed);
        EXPECT_EQ(TextOf(pText), c.expected);
    }
    // The caret stands at the start of "abX_". Right takes it past the a, and the backspace
    // character removes that a, leaving "bX_".
    Key(VK_RIGHT);
    Type(L"\b");
    EXPECT_EQ(TextOf(pText), L"bX_");
    // The arrows moved the caret only: the object is where it was.
    EXPECT_EQ(pText->GetBoundsRect(0).left, bounds.left);
    // Only the left and bottom edges are compared, because the edits change the text's width and
    // with it the right edge.
    EXPECT_EQ(pText->GetBoundsRect(0).bottom, bounds.bottom);
}

TEST_F(TextToolTest, AClickOnATextEditsIt)
{
    ASSERT_NE(TextTool(), nullptr);
    Click(CPoint(144000, 216000));
    Type(L"Word");
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    // Another text elsewhere, then back to the first by a click on it.
    Click(CPoint(144000, 432000));
    // The click on empty page made a second, still empty text, which is now the selected one. The
    // first must be reached by clicking on it.
    ASSERT_EQ(ObjectCount(), 2);
    // The centre of the bounds is certain to be inside the first text, wherever its letters ended
    // up after the click was rounded.
    const CRect bounds = pText->GetBoundsRect(1);
    Click(bounds.CenterPoint());
    EXPECT_EQ(ObjectCount(), 2);
    // The count stays at two and the selection returns to the first object, so the click picked up
    // existing text instead of making more.
    ASSERT_EQ(Created(), pText);
    Type(L"s");
    // The new letter lands at the end although the click fell in the middle of the word.
    EXPECT_EQ(TextOf(pText), L"Words");
}

namespace {

// Puts bytes on the clipboard under a registered format (or plain text).
void PutOnClipboard(HWND owner, UINT format, const std::vector<BYTE>& bytes)
{
    // An ASSERT here ends only this helper, not the test that called it. Emptying the clipboard
    // next removes what an earlier case left, so a paste cannot succeed with older data.
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    // SetClipboardData requires a movable block. Once it succeeds the system owns the block, so it
    // is not freed here.
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(hData, nullptr);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(::GlobalLock(hData), bytes.data(), bytes.size());
    ::GlobalUnlock(hData);
    ::SetClipboardData(format, hData);
    ::CloseClipboard();
}

} // namespace

TEST_F(TextToolTest, PastedTextIsCheckedAndDamagedDataPastesNothing)
{
    ASSERT_NE(TextTool(), nullptr);
    Click(CPoint(144000, 216000));
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    Type(L"<>");
    // Puts the caret between the two brackets, so the result shows where a paste went as well as
    // what it held.
    Key(VK_LEFT);

    UINT format = 0;
    const std::vector<BYTE> good = NativeBytes(L"pasted", format);
    ASSERT_NE(format, 0u);
    // Makes sure the four-byte cut below is a real truncation and not the whole data.
    ASSERT_GT(good.size(), 8u);

    const auto cut = [&](size_t size) { return std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(size)); };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // The first three are prefixes of valid data, so they start correctly and break off at
    // different depths. The last two have no valid start at all.
    const Case damaged[] = {
        { "one byte short", cut(good.size() - 1) },
        { "half", cut(good.size() / 2) },
        { "a header only", cut(4) },
        { "nothing", {} },
        { "noise", std::vector<BYTE>(64, 0xA5) },
    };
    for (const Case& c : damaged) {
        PutOnClipboard(view->GetSafeHwnd(), format, c.bytes);
        Command(ID_EDIT_PASTE);
        EXPECT_EQ(TextOf(pText), L"<>") << c.what;
    }

    // After all the refused pastes the caret must still be between the brackets, or the word would
    // land elsewhere.
    PutOnClipboard(view->GetSafeHwnd(), format, good);
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(TextOf(pText), L"<pasted>");

    // Plain text of another program, up to its null.
    const wchar_t plain[] = L"!\0junk";
    PutOnClipboard(view->GetSafeHwnd(), CF_UNICODETEXT,
                   std::vector<BYTE>(reinterpret_cast<const BYTE*>(plain), reinterpret_cast<const BYTE*>(plain) + sizeof(plain)));
    // The clipboard holds the whole array, including "junk" and the final null, but only the "!"
    // before the first null may go in. It follows "pasted" because the caret was left there.
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(TextOf(pText), L"<pasted!>");
}

TEST_F(TextToolTest, PastedOlderAdvancesBecomeOffsets)
{
    ASSERT_NE(TextTool(), nullptr);
    Click(CPoint(144000, 216000));
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    Type(L"<>");
    Key(VK_LEFT);
    UINT format = 0;
    // Both characters of "up" carry an advance of 1200 units.
    const std::vector<BYTE> older = NativeBytes(L"up", format, 1200);
    ASSERT_NE(format, 0u);
    PutOnClipboard(view->GetSafeHwnd(), format, older);
    Command(ID_EDIT_PASTE);
    // Run after the paste and again after redo, because redo must bring back the converted
    // attributes and not the advances as they were in the data.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(TextOf(pText), L"<up>");
        const Story::CStory& story = *pText->GetTextAtt()->GetStory();
        for (int g : { 1, 2 }) {
            const Story::CGlyphAtts& atts = story.GetGlyphAtts(g);
            EXPECT_EQ(atts.GetInt(Story::GlyphIntAdvanceY), 0) << g;
            // The offset is a fraction of the glyph's size, the advance an absolute length. At a
            // size of 24000, for example, 1200 would become 1200 / 24000 = 0.05.
            EXPECT_DOUBLE_EQ(atts.GetFloat(Story::GlyphFloatOffsetY), 1200.0 / atts.GetInt(Story::GlyphIntSize)) << g;
        }
        EXPECT_EQ(story.GetGlyphAtts(0).GetFloat(Story::GlyphFloatOffsetY), 0) << "typed text keeps its place";
    };
    check("pasted");
    doc->GetCmdStack().Undo();
    EXPECT_EQ(TextOf(pText), L"<>");
    doc->GetCmdStack().Redo();
    check("redone");
}

namespace {

// A drag's data: one format's bytes, as another program (or a damaged one) offers them.
class CDragData
{
public:
    // The new data source starts with one reference, which this object holds. CacheGlobalData
    // hands the memory block over to the source. GetInterface adds no reference, so Attach is told
    // with FALSE not to release one.
    CDragData(UINT format, const std::vector<BYTE>& bytes) : m_pSource(new COleDataSource)
    {
        HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!bytes.empty())
            std::memcpy(::GlobalLock(hData), bytes.data(), bytes.size());
        ::GlobalUnlock(hData);
        m_pSource->CacheGlobalData(static_cast<CLIPFORMAT>(format), hData);
        m_data.Attach(static_cast<LPDATAOBJECT>(m_pSource->GetInterface(&IID_IDataObject)), FALSE);
    }
    ~CDragData()
    {
        // The data object lets go of the interface first, because the next line drops the only
        // reference and with it the source and its cached block.
        m_data.Release();
        m_pSource->InternalRelease();
    }
    COleDataObject* Get() { return &m_data; }

private:
    COleDataSource* m_pSource;
    COleDataObject m_data;
};

} // namespace

TEST_F(TextToolTest, DroppedTextGoesInAtTheDropAndDamagedDragsDropNothing)
{
    CTextMt* pTool = TextTool();
    ASSERT_NE(pTool, nullptr);
    Click(CPoint(144000, 216000));
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    Type(L"<>");
    QuiStory::CStoryDropTarget* pTarget = pTool->GetStoryDropTarget();
    ASSERT_NE(pTarget, nullptr);

    // Between the two characters, in window pixels.
    Story::CColumn* pColumn = pText->GetTextAtt()->GetColumn(0);
    ASSERT_NE(pColumn, nullptr);
    ASSERT_GE(pColumn->GetLineCount(), 1);
    const Story::CLine& line = pColumn->GetLine(0);
    ASSERT_GE(line.x.size(), 2u);
    // x[1] is the boundary between < and >. A third of the ascent above the baseline is well
    // inside the height of the letters. The column's transform then turns this point into window
    // pixels.
    Q2DDblPoint between(line.x[1], line.baseline - line.ascent / 3);
    pTool->GetColumnToWindow(*pColumn).ApplyTo(between);
    const CPoint at = between.ToPoint();
    // Near the lower right of the 720000 by 540000 page, far from the text.
    const CPoint away = Window(CPoint(600000, 500000));

    UINT format = 0;
    const std::vector<BYTE> good = NativeBytes(L"dropped", format);
    ASSERT_NE(format, 0u);
    const auto cut = [&](size_t size) { return std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(size)); };

    struct Case {
        const char* what;
        UINT format;
        std::vector<BYTE> bytes;
        DROPEFFECT over;  // what the drag shows over the text
    };
    // Entering looks only at the format offered, so damaged data still shows a move; the bytes are
    // read at the drop, which then refuses them. The last case is the reverse: its bytes are good,
    // but the format is not one the text accepts.
    const Case refused[] = {
        { "one byte short", format, cut(good.size() - 1), DROPEFFECT_MOVE },
        { "a header only", format, cut(4), DROPEFFECT_MOVE },
        { "nothing", format, {}, DROPEFFECT_MOVE },
        { "noise", format, std::vector<BYTE>(64, 0xA5), DROPEFFECT_MOVE },
        { "no text at all", ::RegisterClipboardFormat(L"Some Other Data"), good, DROPEFFECT_NONE },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        CDragData data(c.format, c.bytes);
        EXPECT_EQ(pTarget->OnDragEnter(view, data.Get(), 0, at), c.over);
        EXPECT_EQ(pTarget->OnDrop(view, data.Get(), DROPEFFECT_MOVE, at), DROPEFFECT_NONE);
        EXPECT_EQ(TextOf(pText), L"<>");
    }

    {
        // Away from the text the drag is the view's, not the text's.
        CDragData data(format, good);
        EXPECT_EQ(pTarget->OnDragEnter(view, data.Get(), 0, away), DROPEFFECT_NONE);
        // Over it, Ctrl copies; the dropped text goes in where it fell and stays selected.
        EXPECT_EQ(pTarget->OnDragOver(view, data.Get(), MK_CONTROL, at), DROPEFFECT_COPY);
        // Glyph 1 is the > of "<>", so the text would go in before it.
        EXPECT_EQ(pTarget->GetDropGlyph(), 1);
        EXPECT_EQ(pTarget->OnDrop(view, data.Get(), DROPEFFECT_COPY, at), DROPEFFECT_COPY);
        EXPECT_EQ(TextOf(pText), L"<dropped>");
        EXPECT_EQ(pTool->GetTextSelection().GetFirst(), 1);
        // Seven characters dropped at 1 give the range 1 to 8, with the end not included.
        EXPECT_EQ(pTool->GetTextSelection().GetLast(), 8);
        EXPECT_EQ(UndoText(), CString(L"Typing"));
    }
    {
        // Dropped onto its own selection: nothing changes.
        CDragData data(format, good);
        Q2DDblPoint inside(line.x[1], line.baseline - line.ascent / 3);
        // The text is now "<dropped>", so the column and its line are read again. Glyph 3 is the
        // o, which lies within the selected range 1 to 8.
        pColumn = pText->GetTextAtt()->GetColumn(0);
        ASSERT_GE(pColumn->GetLine(0).x.size(), 4u);
        inside = Q2DDblPoint(pColumn->GetLine(0).x[3], pColumn->GetLine(0).baseline - pColumn->GetLine(0).ascent / 3);
        pTool->GetColumnToWindow(*pColumn).ApplyTo(inside);
        EXPECT_EQ(pTarget->OnDragEnter(view, data.Get(), 0, inside.ToPoint()), DROPEFFECT_MOVE);
        EXPECT_EQ(pTarget->OnDrop(view, data.Get(), DROPEFFECT_MOVE, inside.ToPoint()), DROPEFFECT_NONE);
        EXPECT_EQ(TextOf(pText), L"<dropped>");
    }
    // The dropped word is still selected. End reduces that to a caret, so the next drop does not
    // land on a selection.
    Key(VK_END);
    {
        // Plain text from another program, up to its null.
        const wchar_t plain[] = L"!\0junk";
        CDragData data(CF_UNICODETEXT, std::vector<BYTE>(reinterpret_cast<const BYTE*>(plain),
                                                         reinterpret_cast<const BYTE*>(plain) + sizeof(plain)));
        // The point found at the start still serves, since the < before it has not changed, and
        // the "!" goes in right after that bracket.
        EXPECT_EQ(pTarget->OnDragEnter(view, data.Get(), 0, at), DROPEFFECT_MOVE);
        EXPECT_EQ(pTarget->OnDrop(view, data.Get(), DROPEFFECT_MOVE, at), DROPEFFECT_MOVE);
        EXPECT_EQ(TextOf(pText), L"<!dropped>");
    }
    // What a drag of the selected text carries reads back as the same text.
    Command(ID_EDIT_SELECT_ALL);
    COleDataSource* pOut = new COleDataSource;
    // The tool fills a data source with the selection. Both the program's own format and plain
    // text must be on offer, so that other programs can take the text too.
    pTool->RenderSelectedText(*pOut);
    COleDataObject out;
    out.Attach(static_cast<LPDATAOBJECT>(pOut->GetInterface(&IID_IDataObject)), FALSE);
    EXPECT_TRUE(out.IsDataAvailable(static_cast<CLIPFORMAT>(format)));
    EXPECT_TRUE(out.IsDataAvailable(CF_UNICODETEXT));
    // Same order as in CDragData: detach first, then drop the source's only reference.
    out.Release();
    pOut->InternalRelease();
}

TEST_F(TextToolTest, TheMousePlacesTheCaretAndSelectsInTheEditedText)
{
    CTextMt* pTool = TextTool();
    ASSERT_NE(pTool, nullptr);
    Click(CPoint(144000, 216000));
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    Type(L"abcdef");
    Story::CColumn* pColumn = pText->GetTextAtt()->GetColumn(0);
    ASSERT_NE(pColumn, nullptr);
    const Story::CLine& line = pColumn->GetLine(0);
    ASSERT_GE(line.x.size(), 6u);
    // One transform serves the whole test, because nothing below changes the text or moves it.
    const Q2DLtGeneral toWindow = pTool->GetColumnToWindow(*pColumn);
    // The window point on the left edge of glyph i.
    const auto edge = [&](int i) {
        // One unit to the right of the boundary, so the point belongs to glyph i and not to the
        // one before it.
        Q2DDblPoint p(line.x[static_cast<size_t>(i)] + 1, line.baseline - line.ascent / 3);
        toWindow.ApplyTo(p);
        return p.ToPoint();
    };
    const auto selected = [&] { return std::make_pair(pTool->GetTextSelection().GetFirst(), pTool->GetTextSelection().GetLast()); };

    // A drag from glyph 1 to glyph 4 selects "bcd" and moves nothing.
    const CRect before = pText->GetBoundsRect(1);
    DragWindow(edge(1), edge(4));
    // The range leaves out its end: 1 to 4 covers glyphs 1, 2 and 3.
    EXPECT_EQ(selected(), std::make_pair(1, 4));
    EXPECT_EQ(pText->GetBoundsRect(1), before);
    EXPECT_EQ(ObjectCount(), 1);
    // The window as the desktop shows it: the selected letters inverted.
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    // Only the saving of the picture is checked; its contents are there for a person to look at.
    const QImage window = vn::user::WidgetOf(view->GetSafeHwnd())->grab().toImage();
    const std::string shot = (std::filesystem::path(VN_TEST_OUTPUT) / "text-selected-by-mouse.png").string();
    EXPECT_TRUE(window.save(QString::fromStdString(shot))) << shot;
    // A click inside the selection puts the caret there.
    ClickWindow(edge(2));
    EXPECT_EQ(selected(), std::make_pair(2, 2));
    // A double click selects the word.
    DoubleClickWindow(edge(3));
    // On existing words a double click selects, here all six letters from 0 to 6, unlike the
    // double clicks on empty page in the story editor test.
    EXPECT_EQ(selected(), std::make_pair(0, 6));
    EXPECT_EQ(TextOf(pText), L"abcdef");
}

TEST_F(TextToolTest, TheStoryEditorMakesNewTextAndRewritesSelectedText)
{
    CTextMt* pTool = TextTool();
    ASSERT_NE(pTool, nullptr);
    // Registers what the dialog will do when it opens: fill in the text and end with the given
    // button. The answer stays in force until the next SetAnswer, so it is set before each action
    // that opens the editor.
    const auto answer = [](const wchar_t* typed, int button) {
        CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [typed, button](CDialog& dialog) {
            dialog.SetDlgItemText(IDC_STORY_EDITOR_TEXT, typed);
            return button;
        });
    };
    // A double click's first click makes free text; cancelled, it stays empty.
    answer(L"never", IDCANCEL);
    DoubleClickWindow(Window(CPoint(144000, 432000)));
    ASSERT_EQ(ObjectCount(), 1);
    ASSERT_NE(Created(), nullptr);
    // The answer did write "never" into the edit box, so the empty text shows that cancelling
    // discards what was entered.
    EXPECT_EQ(TextOf(Created()), L"");

    // With OK the typed words fill the text the double click made, in the step that made it.
    const int steps = UndoCount();
    answer(L"Hello", IDOK);
    DoubleClickWindow(Window(CPoint(144000, 216000)));
    ASSERT_EQ(ObjectCount(), 2);
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(TextOf(pText), L"Hello");
    // The first click creates the text and the editor fills it, yet one undo must remove both.
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(UndoText(), CString(L"Create Free Text"));
    EXPECT_LE(std::abs(OriginOf(pText).x - 144000), 1500);

    // With nothing selected (the view's double click without a click) the
    // editor's words make a new text of their own.
    Selection().RemoveAll();
    answer(L"Free", IDOK);
    // Called directly because a posted double click would first click and make a text. The handler
    // takes layout coordinates, hence the way from spread to window to layout.
    pTool->OnDoubleClick(view->WindowToLayout(Window(CPoint(360000, 216000))));
    ASSERT_EQ(ObjectCount(), 3);
    ASSERT_NE(Created(), nullptr);
    EXPECT_EQ(TextOf(Created()), L"Free");
    EXPECT_EQ(UndoText(), CString(L"Add Text"));
    // The editor works on the selected text, so the first text is selected again in place of the
    // new one.
    Selection().SetSingle(pText, 0);

    // The editor on the selected text replaces its words as one step.
    answer(L"Goodbye", IDOK);
    Command(ID_TEXT_STORY_EDITOR);
    EXPECT_EQ(TextOf(pText), L"Goodbye");
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(TextOf(Created() != nullptr ? Created() : pText), L"Hello");
    // Clears the answer, which is kept outside this fixture and would otherwise outlast the test.
    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, nullptr);
}

// Compares handles, not pixels. An id fails if it has no cursor, if it yields the system's arrow
// or cross, or if it yields the same handle as an earlier id in the list.
TEST(ToolCursorTest, EveryToolCursorIsAPictureOfTheProgramsOwn)
{
    std::vector<HCURSOR> seen;
    for (UINT id : { 133u, 134u, 141u, 142u, 144u, 145u, 147u, 148u, 149u, 150u, 151u, 157u, 158u, 159u, 160u, 162u, 163u,
                     172u, 201u, 202u, 203u, 204u, 205u, 206u, 207u, 208u, 209u, 212u, 216u, 236u, 237u, 238u, 247u, 248u,
                     256u, 257u, 258u, 261u, 268u, 269u, 270u, 435u, 439u, 502u, 528u, 529u, 530u, 723u }) {
        HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
        ASSERT_NE(cursor, nullptr) << id;
        EXPECT_NE(cursor, ::LoadCursor(nullptr, IDC_ARROW)) << id;
        EXPECT_NE(cursor, ::LoadCursor(nullptr, IDC_CROSS)) << id;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), cursor), 0) << id;
        seen.push_back(cursor);
    }
}
