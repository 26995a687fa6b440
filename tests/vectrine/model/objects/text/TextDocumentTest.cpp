/*
 * Saves documents with text to a temporary folder, opens them in a second document object and
 * checks what came back and which messages appeared. The fixture routes message boxes to a hook
 * that collects their text in one shared list, so an open that would ask the user something runs
 * unattended. Tests then read that list: empty for a quiet open, one entry for a warning or a
 * refusal. The list must be cleared before a test looks at a second open.
 */
#include "../../CoreTestSupport.h"
#include "TextTestSupport.h"

#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/CurveTextDo.h"

#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Story/Root.h>
#include <Story/Story.h>
#include <TestSupport/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

using namespace TextTest;

namespace {

// A list inside a function, because the hook is a plain function pointer and can't reach the
// fixture's members. It outlives a single test, hence the clearing in SetUp.
std::vector<std::wstring>& Shown()
{
    static std::vector<std::wstring> shown;
    return shown;
}

// Records the text and answers at once, so no box waits for a click. A null text is kept as an
// empty string, which still counts as a message shown.
int Hook(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    Shown().emplace_back(text ? text : L"");
    return IDOK;
}

class TextDocumentTest : public CoreTest
{
protected:
    // The list is emptied before the hook goes in, and the earlier hook is kept so that TearDown
    // can put it back before the base class tears down.
    void SetUp() override
    {
        CoreTest::SetUp();
        Shown().clear();
        m_previous = VnSetMessageBoxHook(&Hook);
    }
    void TearDown() override
    {
        VnSetMessageBoxHook(m_previous);
        CoreTest::TearDown();
    }
    TestSupport::TempFolder m_folder;
    VN_MESSAGEBOX_HOOK m_previous { nullptr };
};

// Covers free text and text on a curve in one file. The originals stay alive in the saved
// document, so bounds and fill are compared with live objects and not with written-down numbers.
TEST_F(TextDocumentTest, ADocumentWithTextReopensEqual)
{
    CVectrineDoc saved;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(8 * 72000, 4 * 72000));
    saved.SetDocModel(model);
    CSpread* spread = saved.GetSpread(0);
    ASSERT_NE(spread, nullptr);
    auto art = MakeArtText(saved.GetStoryRoot(), L"Free text\nin a document");
    art->SetFill(QuarnGDI::CFillSolid(RGB(0, 128, 0)), true, false);
    // Moves the text off its starting place, so the bounds compared later would also reveal a lost
    // position.
    art->Transform(Q2DLtGeneral(1, 0, 20000, 0, 1, 30000));
    spread->AddObject(art.Get());
    auto text = MakeArtText(saved.GetStoryRoot(), L"on a curve");
    Q2DCurve curve;
    curve.StartCurve(CPoint(0, 100000));
    curve.AddLine(CPoint(200000, 150000));
    Kernel::CPtr<CPolyCurveDo> path(new CPolyCurveDo(curve));
    Kernel::CPtr<CCurveTextDo> onCurve(new CCurveTextDo(text, path));
    onCurve->SetDocumentRoot(&saved.GetStoryRoot());
    spread->AddObject(onCurve.Get());
    // One story for each text: placing the second on a curve and giving that object the root adds
    // no third.
    EXPECT_EQ(saved.GetStoryRoot().GetStoryCount(), 2);

    const CString file = Win(m_folder.Native("text.vnd"));
    ASSERT_TRUE(saved.OnSaveDocument(file));
    CVectrineDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(file));
    EXPECT_TRUE(Shown().empty());
    // Every story joined the document's root again.
    EXPECT_EQ(opened.GetStoryRoot().GetStoryCount(), 2);

    std::vector<CString> texts;
    std::vector<CRect> bounds;
    CLayer* layer = opened.GetSpread(0)->GetCurrentLayer();
    ASSERT_NE(layer, nullptr);
    // Objects without text give a null frame and are passed over. The checks below rely on the
    // layer keeping the order in which the objects were added.
    for (int i = 0; i < layer->GetCount(); ++i) {
        CBaseDo* object = layer->GetAt(i);
        if (CTextAtt* frame = object->GetTextAtt()) {
            texts.push_back(frame->GetStory()->GetText());
            bounds.push_back(object->GetBoundsRect(0));
        }
    }
    ASSERT_EQ(texts.size(), 2u);
    // The single line feed given above comes back as a carriage return and line feed.
    EXPECT_EQ(texts[0], CString(L"Free text\r\nin a document"));
    EXPECT_EQ(texts[1], CString(L"on a curve"));
    EXPECT_EQ(bounds[0], art->GetBoundsRect(0));
    EXPECT_EQ(bounds[1], onCurve->GetBoundsRect(0));
    // The cast relies on the free text being first in the layer. Hashes compare the fills by
    // content, since the two documents hold separate fill objects.
    EXPECT_EQ(static_cast<CFilledDo*>(layer->GetAt(0))->GetFill(true, false).GetHash(), art->GetFill(true, false).GetHash());
}

// Sets the face on a whole story. The range ends one beyond the client glyph count, so no client
// glyph keeps its old face.
void SetFace(CTextAtt& frame, const wchar_t* face)
{
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    delta->SetFace(face);
    Story::CStory& story = *frame.GetStory();
    story.ApplyGlyphDelta(0, story.GetClientGlyphCount() + 1, *delta);
}

// After an open, the faces neither installed nor substituted through the
// document's font map are named once each, with the file's title; faces
// that are there, faces the font configuration draws with a metric
// alias (Arial as Liberation Sans), faces with any installed substitute and
// documents without text say nothing.
TEST_F(TextDocumentTest, OpeningNamesTheFontsThisSystemLacks)
{
    CVectrineDoc saved;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(4 * 72000, 4 * 72000));
    saved.SetDocModel(model);
    // One text for each face, seven in all. The lost serif appears in two spellings that differ in
    // case and must be reported once; the made-up names keep an installed font from matching by
    // chance.
    const wchar_t* faces[] = { L"Qzxv Lost Serif", L"DejaVu Sans",    L"Qzxv Mapped Face", L"qzxv lost serif",
                               L"Qzxv Lost Mono",  L"Qzxv Listed Face", L"Arial" };
    for (const wchar_t* face : faces) {
        auto art = MakeArtText(saved.GetStoryRoot(), L"text");
        SetFace(*art->GetTextAtt(), face);
        saved.GetSpread(0)->AddObject(art.Get());
    }
    saved.GetStoryRoot().GetFontMap().SetSubstitute(L"Qzxv Mapped Face", L"DejaVu Serif");
    // A stand-in that is not there either does not help.
    saved.GetStoryRoot().GetFontMap().SetSubstitute(L"Qzxv Lost Mono", L"Qzxv Nowhere");
    // Any installed one of a face's substitutes does.
    saved.GetStoryRoot().GetFontMap().SetSubstitutes(L"Qzxv Listed Face", { L"Qzxv Nowhere", L"DejaVu Serif" });
    const CString file = Win(m_folder.Native("fonts.vnd"));
    ASSERT_TRUE(saved.OnSaveDocument(file));

    CVectrineDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(file));
    ASSERT_EQ(Shown().size(), 1u);
    // In alphabetical order; the second face is named in one of its spellings.
    const std::wstring expected = L"the following fonts used by \"fonts.vnd\" are no longer available:\n\n"
                                  L"qzxv lost mono; qzxv lost serif.\n\nwould you like to edit the font substitutions?";
    // Lower case on both sides, because the message may use either spelling of the face.
    std::wstring shown = Shown()[0];
    std::transform(shown.begin(), shown.end(), shown.begin(), ::towlower);
    EXPECT_EQ(shown, expected);
    // Answered No (the hook's OK is not Yes): the document stays open as read.
    EXPECT_EQ(opened.GetStoryRoot().GetStoryCount(), 7);
    // Asking in lower case also shows that the lookup ignores case.
    EXPECT_EQ(opened.GetStoryRoot().GetFontMap().GetSubstitutes(L"qzxv listed face"),
              (std::vector<CString> { L"Qzxv Nowhere", L"DejaVu Serif" }))
        << "a face's substitutes keep their order in the file";

    // Drops the warning from the first open, which would otherwise fail the check for silence
    // below.
    Shown().clear();
    CVectrineDoc plain;
    plain.SetDocModel(model);
    auto art = MakeArtText(plain.GetStoryRoot(), L"installed");
    plain.GetSpread(0)->AddObject(art.Get());
    const CString plainFile = Win(m_folder.Native("plain.vnd"));
    ASSERT_TRUE(plain.OnSaveDocument(plainFile));
    CVectrineDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(plainFile));
    EXPECT_TRUE(Shown().empty());
}

// Saving succeeds and the refusal comes on opening: OnOpenDocument returns false and exactly one
// message explains it.
TEST_F(TextDocumentTest, NewerTextIsRefusedWithTheNewerFileMessage)
{
    CVectrineDoc saved;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(4 * 72000, 4 * 72000));
    saved.SetDocModel(model);
    Kernel::CPtr<COldArtTextWriter> newer(new COldArtTextWriter(16));
    newer->SetText(L"from a newer program");
    saved.GetSpread(0)->AddObject(newer.Get());
    const CString file = Win(m_folder.Native("newer.vnd"));
    ASSERT_TRUE(saved.OnSaveDocument(file));
    CVectrineDoc opened;
    EXPECT_FALSE(opened.OnOpenDocument(file));
    ASSERT_EQ(Shown().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest open.
    EXPECT_EQ(Shown()[0].rfind(L"This document:", 0), 0u) << std::string(Shown()[0].begin(), Shown()[0].end());
}

} // namespace
