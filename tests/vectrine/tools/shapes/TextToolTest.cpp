// The text tool makes free text at a click (baseline-left at the click) or
// with the dragged height as its size, then takes the typed characters and
// caret keys for the text: Ctrl+V and its kin typed as characters insert
// nothing, and arrows never move the object.
#include "ShapeToolsFixture.h"

#include "Vectrine/ShapeToolsRes.h"
#include "objects/text/ArtTextDo.h"
#include "objects/text/TextAtt.h"
#include "tools/text/TextMt.h"

#include <Story/Factory.h>
#include <Story/Formats.h>
#include <Story/GlyphAtts.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <cstring>
#include <memory>

using namespace ShapeToolsTest;

namespace {

class TextToolTest : public ShapeToolsFixture
{
protected:
    CTextMt* TextTool()
    {
        Command(ID_TOOL_TEXT);
        return dynamic_cast<CTextMt*>(Tool());
    }

    CArtTextDo* Created() const
    {
        return Selection().GetCount() == 1 ? dynamic_cast<CArtTextDo*>(Selection().GetItem(0)) : nullptr;
    }

    static CString TextOf(CArtTextDo* pText)
    {
        return pText->GetTextAtt() != nullptr ? pText->GetTextAtt()->GetStory()->GetText() : CString();
    }

    static int SizeOf(CArtTextDo* pText)
    {
        Story::CSelection start(pText->GetTextAtt()->GetStory());
        return start.GetCurrentGlyphAtts().GetInt(Story::GlyphIntSize);
    }

    // The baseline-left point in spread units.
    static CPoint OriginOf(CArtTextDo* pText)
    {
        CTextAtt* pFrame = pText->GetTextAtt();
        CPoint origin = pFrame->GetOrigin();
        pFrame->GetTransform().ApplyTo(origin);
        return origin;
    }

    void Type(const wchar_t* text)
    {
        for (const wchar_t* p = text; *p != 0; ++p)
            view->PostMessage(WM_CHAR, *p, 1);
        Pump();
    }

    void Key(UINT key)
    {
        view->PostMessage(WM_KEYDOWN, key, 1);
        view->PostMessage(WM_KEYUP, key, 0xC0000001);
        Pump();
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
    EXPECT_NEAR(origin.x, at.x, 1500);
    EXPECT_NEAR(origin.y, at.y, 1500);

    Type(L"Hello");
    EXPECT_EQ(TextOf(pText), L"Hello");
    EXPECT_EQ(UndoText(), L"Typing");
    EXPECT_TRUE(view->IsCurrentTool(RUNTIME_CLASS(CTextMt)));
    // Each character is a step: undo takes the last one off.
    doc->GetCmdStack().Undo();
    EXPECT_EQ(TextOf(Created() != nullptr ? Created() : pText), L"Hell");
}

TEST_F(TextToolTest, TheDraggedHeightIsThePointSize)
{
    ASSERT_NE(TextTool(), nullptr);
    Drag(CPoint(144000, 144000), CPoint(288000, 288000));
    CArtTextDo* pText = Created();
    ASSERT_NE(pText, nullptr);
    EXPECT_NEAR(SizeOf(pText), 144000, 3000);
    // The baseline is the box's bottom.
    EXPECT_NEAR(OriginOf(pText).y, 288000, 1500);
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
        Type(c.typed);
        EXPECT_EQ(TextOf(pText), c.expected);
    }
    Key(VK_RIGHT);
    Type(L"\b");
    EXPECT_EQ(TextOf(pText), L"bX_");
    // The arrows moved the caret only: the object is where it was.
    EXPECT_EQ(pText->GetBoundsRect(0).left, bounds.left);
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
    ASSERT_EQ(ObjectCount(), 2);
    const CRect bounds = pText->GetBoundsRect(1);
    Click(bounds.CenterPoint());
    EXPECT_EQ(ObjectCount(), 2);
    ASSERT_EQ(Created(), pText);
    Type(L"s");
    EXPECT_EQ(TextOf(pText), L"Words");
}

namespace {

// Puts bytes on the clipboard under a registered format (or plain text).
void PutOnClipboard(HWND owner, UINT format, const std::vector<BYTE>& bytes)
{
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    HGLOBAL hData = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(hData, nullptr);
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
    Key(VK_LEFT);

    // The program's own text format, as a copy elsewhere wrote it.
    Story::CRoot& root = doc->GetStoryRoot();
    std::unique_ptr<Story::CExporter> exporter(root.GetFactory()->MakeExporter(&root));
    const Story::CExportFormat* pNative = nullptr;
    for (int i = 0; i < exporter->GetCount(); ++i)
        if (!exporter->GetAt(i).GetClipboardName().IsEmpty())
            pNative = &exporter->GetAt(i);
    ASSERT_NE(pNative, nullptr);
    Kernel::CPtr<CArtTextDo> source = new CArtTextDo;
    source->SetDocumentRoot(&root);
    source->SetText(L"pasted");
    const std::vector<BYTE> good = pNative->Write(*source->GetTextAtt()->GetStory(), 0, 6);
    ASSERT_GT(good.size(), 8u);
    const UINT format = ::RegisterClipboardFormat(pNative->GetClipboardName());

    const auto cut = [&](size_t size) { return std::vector<BYTE>(good.begin(), good.begin() + static_cast<long>(size)); };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    };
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

    PutOnClipboard(view->GetSafeHwnd(), format, good);
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(TextOf(pText), L"<pasted>");

    // Plain text of another program, up to its null.
    const wchar_t plain[] = L"!\0junk";
    PutOnClipboard(view->GetSafeHwnd(), CF_UNICODETEXT,
                   std::vector<BYTE>(reinterpret_cast<const BYTE*>(plain), reinterpret_cast<const BYTE*>(plain) + sizeof(plain)));
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(TextOf(pText), L"<pasted!>");
}
