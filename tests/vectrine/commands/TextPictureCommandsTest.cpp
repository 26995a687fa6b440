// The text, curve conversion and picture commands in the running program:
// each command reaches the main frame as WM_COMMAND, dialogs are answered
// by the test, and after Undo the document's archive form is the form
// before the command byte for byte, after Redo the form after it.
#include "../app/AppTestSupport.h"

#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/TextPictureCmdsRes.h"
#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "dialogs/AnsweredDialog.h"
#include "model/commands/TextAttChanges.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <TestSupport/ArchiveBytes.h>

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Story.h>

#include <functional>
#include <string>
#include <vector>

CVectrineApp theApp;

namespace {

PrivateWorld g_world;

int AnswerBox(HWND, LPCWSTR, LPCWSTR, UINT)
{
    return IDOK;
}

::testing::AssertionResult SameForm(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << "forms differ from hex digit " << at << " (sizes " << actual.size() << ", "
                                         << expected.size() << "): " << actual.substr(at > 40 ? at - 40 : 0, 120)
                                         << " instead of " << expected.substr(at > 40 ? at - 40 : 0, 120);
}

} // namespace

class TextPictureCommands : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_world.Create(TestMachineRegistry());
        VnSetMessageBoxHook(&AnswerBox);
        ASSERT_TRUE(StartApplication(theApp, {}));
    }

    static void TearDownTestSuite() { g_world.Remove(); }

    void SetUp() override
    {
        PumpMessages(theApp);
        if (Documents().empty())
            Command(ID_FILE_NEW);
        std::vector<CVectrineDoc*> documents = Documents();
        for (size_t i = 1; i < documents.size(); ++i)
            documents[i]->OnCloseDocument();
        PumpMessages(theApp);
        doc = Documents().front();
        view = GetActiveVectrineView();
        ASSERT_NE(view, nullptr);
        view->ClearSelection();
        CSpread* pSpread = doc->GetSpread(0);
        for (int l = 0; l < pSpread->GetLayerCount(); ++l) {
            CLayer* pLayer = pSpread->GetLayer(l);
            while (pLayer->GetCount() > 0)
                pLayer->RemoveAt(pLayer->GetCount() - 1);
        }
        doc->ClearCmdStack();
        doc->GetCmdStack().SetStackSize(50);
    }

    void TearDown() override { CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, {}); }

    static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(theApp.m_pMainWnd); }

    static std::vector<CVectrineDoc*> Documents()
    {
        std::vector<CVectrineDoc*> documents;
        CVNTemplate* pTemplate = theApp.GetDocTemplate();
        for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
            documents.push_back(dynamic_cast<CVectrineDoc*>(pTemplate->GetNextDoc(pos)));
        return documents;
    }

    static void Command(UINT id, UINT code = 0)
    {
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), 0);
        PumpMessages(theApp);
    }

    CPolyCurveDo* Place(const CRect& rect)
    {
        Q2DCurve curve;
        curve.AddRect(rect);
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        object->SetFill(QuarnGDI::CFillSolid(RGB(40, 90, 200)), false, true);
        doc->GetSpread(0)->AddObject(object.Get());
        object->GetRotationCentre();
        return object.Get();
    }

    CArtTextDo* PlaceText(const CString& words, const CPoint& at)
    {
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(words);
        doc->GetObjectDefaults().ApplyTo(text.Get(), false);
        text->MoveOriginTo(at.x, at.y);
        doc->GetSpread(0)->AddObject(text.Get());
        text->GetRotationCentre();
        return text.Get();
    }

    // A rectangle with text inside it.
    CPolyCurveDo* PlaceWithText(const CRect& rect, const CString& words)
    {
        CPolyCurveDo* pShape = Place(rect);
        Kernel::CPtr<CTextAtt> frame(new CTextAtt(false));
        frame->SetRoot(&doc->GetStoryRoot());
        frame->SetColumnRect(rect, Q2DLtGeneral());
        frame->SetText(words);
        pShape->SetTextAtt(frame.Get());
        return pShape;
    }

    void Select(std::initializer_list<CBaseDo*> objects)
    {
        CBaseDoVector selected;
        for (CBaseDo* pObject : objects)
            selected.emplace_back(pObject);
        view->SetSelection(selected, 0, true);
        PumpMessages(theApp);
    }

    // The spreads as saved. An edit drops an object's rotation centre until
    // someone asks for it (the selection does when it is drawn); every
    // object is asked first, so that the forms do not hang on drawing.
    std::string ArchiveForm() const
    {
        for (int l = 0; l < doc->GetSpread(0)->GetLayerCount(); ++l) {
            CLayer* pLayer = doc->GetSpread(0)->GetLayer(l);
            for (int i = 0; i < pLayer->GetCount(); ++i)
                pLayer->GetItem(i)->GetRotationCentre();
        }
        std::string form;
        for (int i = 0; i < doc->GetSpreadCount(); ++i) {
            CSpread* pSpread = doc->GetSpread(i);
            form += TestSupport::Hex(TestSupport::StoreArchive([&](CArchive& ar) { pSpread->Serialize(ar); }));
            form += "|";
        }
        return form;
    }

    CString UndoText() const
    {
        QCCmdStack& stack = doc->GetCmdStack();
        return stack.CanUndo(0) ? stack.GetUndo(0)->GetDescription(25) : CString();
    }

    static const Story::CStory& StoryOf(const CBaseDo* pObject) { return *pObject->GetTextAtt()->GetStory(); }
    static int GlyphInt(const CBaseDo* pObject, int attribute, int glyph = 0)
    {
        return StoryOf(pObject).GetGlyphAtts(glyph).GetInt(attribute);
    }

    CLayer* Layer() const { return doc->GetSpread(0)->GetCurrentLayer(); }

    CVectrineDoc* doc { nullptr };
    CVectrineView* view { nullptr };
};

// --- text-attribute changes --------------------------------------------------------------

TEST_F(TextPictureCommands, AGlyphDeltaOnThreeTextsIsOneStepOfThreeEngineCommands)
{
    CArtTextDo* a = PlaceText(L"One", CPoint(10000, 10000));
    CArtTextDo* b = PlaceText(L"Two", CPoint(10000, 40000));
    CArtTextDo* c = PlaceText(L"Three", CPoint(10000, 70000));
    Select({ a, b, c });
    const std::string before = ArchiveForm();
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    delta->SetInt(Story::GlyphIntSize, 30000);
    TextAttChanges::ApplyGlyphDelta(doc->GetSelection(), delta.Get());
    for (const CBaseDo* pText : { a, b, c })
        EXPECT_EQ(GlyphInt(pText, Story::GlyphIntSize), 30000);
    ASSERT_EQ(doc->GetCmdStack().UndoSize(), 1) << "one step";
    EXPECT_EQ(doc->GetCmdStack().GetUndo(0)->GetSize(), 3) << "two clones and the command itself";
    const std::string after = ArchiveForm();
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    Command(ID_EDIT_REDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), after));
}

TEST_F(TextPictureCommands, UndoOfAFrameChangePutsBackEveryFieldAndAddTextComesAndGoes)
{
    CArtTextDo* text = PlaceText(L"Frame", CPoint(10000, 10000));
    CTextAtt* pFrame = text->GetTextAtt();
    pFrame->SetMargins(100, 200, 300, 400);
    Select({ text });
    const CTextFrameSettings before = pFrame->GetSettings();
    CTextFrameSettings changed = before;
    changed.artisticAlign = 2;
    changed.vAlign = 1;
    changed.marginLeft = changed.marginTop = changed.marginRight = changed.marginBottom = 5000;
    TextAttChanges::ApplyTextFrameChange(doc->GetSelection(), changed, 0xff);
    EXPECT_EQ(pFrame->GetSettings().artisticAlign, 2);
    EXPECT_EQ(UndoText(), CString(L"Text Formatting"));
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(pFrame->GetSettings() == before) << "every field back, margins included";

    // A shape that may carry text gets an empty frame, and loses it again.
    CPolyCurveDo* shape = Place(CRect(50000, 10000, 90000, 50000));
    Select({ shape });
    const std::string bare = ArchiveForm();
    TextAttChanges::CreateOptionalText(doc->GetSelection());
    ASSERT_NE(shape->GetTextAtt(), nullptr);
    EXPECT_EQ(UndoText(), CString(L"Add Text"));
    const std::string withText = ArchiveForm();
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(shape->GetTextAtt(), nullptr);
    EXPECT_TRUE(SameForm(ArchiveForm(), bare));
    Command(ID_EDIT_REDO);
    ASSERT_NE(shape->GetTextAtt(), nullptr);
    EXPECT_TRUE(shape->GetTextAtt()->IsEmpty());
    EXPECT_TRUE(SameForm(ArchiveForm(), withText));
}
