// The curve text and envelope wizards from their commands in the running
// program: which pages the selection leads to, what the pages offer, the
// previews they build from copies, and what Finish does to the drawing (one
// undo step, or an object handed to the place tool). The sheets are answered
// by a script that presses the buttons and clicks the controls as a person
// would.
#include "RunningProgram.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/FileCmdsRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/WizardListsRes.h"
#include "Vectrine/WizardsRes.h"
#include "browser/VNTemplate.h"
#include "browser/wizards/BorderWPages.h"
#include "browser/wizards/CurveTextWizSelection.h"
#include "browser/wizards/DataWizard.h"
#include "browser/wizards/DataWzPictureQ.h"
#include "browser/wizards/PageWizard.h"
#include "browser/wizards/WizardGallery.h"
#include "browser/wizards/EnvelopeWizSelection.h"
#include "browser/wizards/WizardPage.h"
#include "tools/place/PlaceMt.h"
#include "browser/wizards/PlaceablePageWiz.h"
#include "tools/place/Placeable.h"
#include "dialogs/DoPane.h"
#include "dialogs/controls/McGalleryLb.h"
#include "dialogs/controls/McGdiFileLb.h"
#include "model/pictures/DIBitmap.h"
#include "dialogs/controls/ToolbarComboBox.h"
#include "dialogs/controls/ToolbarComboCommands.h"
#include "studio/editors/FillListBox.h"
#include "model/commands/CmdEnvelope.h"
#include "model/objects/GroupDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/document/Page.h"
#include "model/document/VnDocModel.h"
#include "model/file/SummaryInfo.h"
#include "model/objects/ContainerDo.h"
#include "model/objects/containers/BorderDo.h"
#include "model/objects/FilledDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/settings/Preferences.h"
#include "model/settings/RegistryKey.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"
#include "model/tables/gallery/FillTable.h"
#include "model/tables/gallery/GalleryTables.h"

#include <Common/AppRegistry.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <Story/Story.h>
#include <TestSupport/Implode.h>
#include <TestSupport/TempFolder.h>
#include <vncommdlg.h>
#include <vnpath.h>
#include <vntext.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// An MFC program has one global application object, constructed before any test runs. The helpers
// below hand it to PumpMessages, so it must stay at file scope and outlive each fixture.
CVectrineApp theApp;

namespace {

// Tells which page is in front by its dialog template. For a page made from a resource id,
// pszTemplate holds the id itself in the form MAKEINTRESOURCE gives it, so casting the pointer
// back to a number gives the IDD_ constant. With no active page the answer is 0, which equals none
// of the ids compared here.
int PageOf(CWizardSheet& sheet)
{
    CPropertyPage* pPage = sheet.GetActivePage();
    return pPage != nullptr ? static_cast<int>(reinterpret_cast<UINT_PTR>(pPage->m_psp.pszTemplate)) : 0;
}

// Looks for the item on the sheet, not on the page, because Back, Next and Finish belong to the
// sheet's own window. A button counts as offered only if it exists, is visible and is enabled, so
// the tests need not care whether a wizard hides a button or greys it.
bool Shown(CWizardSheet& sheet, int id)
{
    HWND item = ::GetDlgItem(sheet.GetSafeHwnd(), id);
    return item && ::IsWindowVisible(item) && ::IsWindowEnabled(item);
}

// The counterpart of Shown for controls on the page in front. A control the page does not have
// gives false, just like a disabled one. The sheet must have an active page when this is called.
bool ControlEnabled(CWizardSheet& sheet, int id)
{
    CWnd* pItem = sheet.GetActivePage()->GetDlgItem(id);
    return pItem != nullptr && pItem->IsWindowEnabled();
}

// BM_CLICK makes the button act as if pressed and released: it changes its own check mark and
// notifies the page. Setting the mark with CheckDlgButton would not send that notice, and the page
// would not react.
void Click(CWizardSheet& sheet, int id) { sheet.GetActivePage()->SendDlgItemMessage(id, BM_CLICK, 0, 0); }

// Replaces the whole text of the wizard's text field. The field is looked up on the active page,
// so the script must already have reached the text page.
void Type(CWizardSheet& sheet, const wchar_t* text) { sheet.GetActivePage()->SetDlgItemText(IDC_WIZ_TEXT, text); }

// Chooses an entry of a list on the active page. LB_SETCURSEL changes the selection without
// notifying the parent, so LBN_SELCHANGE is sent by hand; without it the page would go on with its
// former choice and preview. The entry is the zero-based position as the list shows it, so in a
// sorted list it is the position after sorting.
void ChooseEntry(CWizardSheet& sheet, int listId, int entry)
{
    CPropertyPage* pPage = sheet.GetActivePage();
    CWnd* pList = pPage->GetDlgItem(listId);
    pList->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(pList->GetSafeHwnd()));
}

// Gives LB_ERR, which is -1, when the list has no selection. The tests start their own variables
// at -1 for the same meaning, so a script that never reads the list cannot look like a chosen
// entry.
int ListSelection(CWizardSheet& sheet, int listId)
{
    return static_cast<int>(sheet.GetActivePage()->SendDlgItemMessage(listId, LB_GETCURSEL, 0, 0));
}

// Finds the Qt widget behind a window handle by walking through the program's widgets and
// comparing the handle each carries in its "vn_hwnd" property. The wanted value is wrapped as a
// quintptr so that two variants are compared. Returns null when no widget carries the handle.
QWidget* WidgetOf(HWND hwnd)
{
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(hwnd));
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->property("vn_hwnd") == wanted)
            return widget;
    return nullptr;
}

// Saves a picture of the sheet for a person to look at; the file type follows from the name's
// suffix. The messages are pumped first so that repainting caused by the last click or choice is
// done before the grab. Neither a missing widget nor a failed save is reported, so this step does
// not decide a test.
void SavePicture(CWizardSheet& sheet, const char* name)
{
    PumpMessages(theApp);
    if (QWidget* widget = WidgetOf(sheet.GetSafeHwnd()))
        widget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/") + QString::fromUtf8(name));
}

} // namespace

// The fixture for wizards started as menu commands. A test sets up a selection, hands RunWizard a
// script for the sheet, and checks the drawing afterwards. Several tests call SetUp again between
// their cases to begin each with a fresh drawing.
class WizardCommands : public RunningProgram
{
protected:
    // The sheet's script goes first, so that nothing run during the rest of the teardown can call
    // into a test that is over. Then the pointer tool is chosen, because Finish may have left the
    // place tool current with an object still to be placed. The base class takes the program down
    // last.
    void TearDown() override
    {
        CWizardSheet::SetAnswer({});
        Command(ID_TOOL_POINTER);
        RunningProgram::TearDown();
    }

    // Adds an artistic text straight to the first spread, without a wizard or a command. The text
    // is joined to the document's story root before it gets its words. The local counted pointer
    // lets go on return, so the pointer handed back is good only as long as the drawing keeps the
    // object.
    CArtTextDo* PlaceText(const CRect& bounds, const wchar_t* words = L"Along the way")
    {
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(words);
        text->SetBounds(bounds);
        doc->GetSpread(0)->AddObject(text.Get());
        text->GetRotationCentre();
        return text.Get();
    }

    // Asks the view about the tool by its runtime class, looked up by name. FromName gives null if
    // no such class is registered, and the answer is then false.
    bool PlaceToolCurrent() const
    {
        const CRuntimeClass* pPlace = CRuntimeClass::FromName("CPlaceMt");
        return pPlace != nullptr && view->IsCurrentTool(pPlace);
    }

    // Counts the objects of one class that lie directly on the layer. The test is a dynamic_cast,
    // so objects of derived classes count too, while objects inside a group or an envelope do not.
    template <typename T> int CountOf() const
    {
        int count = 0;
        for (int i = 0; i < Layer()->GetCount(); ++i)
            count += dynamic_cast<T*>(At(i)) != nullptr ? 1 : 0;
        return count;
    }

    // Runs the wizard's command with the script; false when the script did
    // not run to its end.
    bool RunWizard(UINT command, const std::function<void(CWizardSheet&)>& script)
    {
        // Stays false when the command opens no sheet, so the ASSERT_TRUE around each call catches
        // a wizard that never came up. The tests read their results after the call, which relies
        // on the command returning only when the sheet has closed.
        bool ran = false;
        // An ASSERT that fails inside a script returns from the script alone: the flag is still
        // set and the test goes on after RunWizard, though gtest has recorded the failure. Results
        // that a script should fill in therefore start with values that the later checks refuse.
        CWizardSheet::SetAnswer([&](CWizardSheet& sheet) {
            script(sheet);
            ran = true;
        });
        Command(command);
        // The answer refers to this call's locals by reference, so it must be taken away before
        // they go out of scope. A later sheet would otherwise run a script whose variables are
        // gone.
        CWizardSheet::SetAnswer({});
        return ran;
    }
};

// The first page reads the selection; Next leads where the case says, and
// the last page offers "Use Current Selection" only where a path of the
// selection's own exists.
TEST_F(WizardCommands, CurveTextWizardFollowsTheSelection)
{
    // The kinds of selection the wizard tells apart. The switch in the loop turns each into real
    // objects on the page.
    enum Setup { Nothing, Text, CurveText, Rectangle, Group, TextAndRectangle };
    struct Case {
        const char* name;
        Setup setup;
        int afterFirst;          // the page Next leads to
        bool useSelectionOn;     // on the last page: enabled
        bool useSelectionTicked; // and checked
    };
    // The two flags depend on whether the selection has a path to offer. An artistic text or a
    // group has none, a rectangle has its outline and a curve text has its own curve. Where the
    // selection brings a text, the words are known and the text page is skipped. A text with a
    // rectangle gives both, so it goes straight to the last page with the box ticked.
    const Case cases[] = {
        { "nothing selected", Nothing, IDD_CURVE_TEXT_WIZ_TEXT, false, false },
        { "one artistic text", Text, IDD_CURVE_TEXT_WIZ_SELECTION, false, false },
        { "one curve text", CurveText, IDD_CURVE_TEXT_WIZ_EDIT, true, true },
        { "a rectangle", Rectangle, IDD_CURVE_TEXT_WIZ_TEXT, true, true },
        { "a group", Group, IDD_CURVE_TEXT_WIZ_TEXT, false, false },
        { "a text and a rectangle", TextAndRectangle, IDD_CURVE_TEXT_WIZ_SELECTION, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp once; it is called again so that each case begins with an
        // empty drawing. Objects left by the case before would upset the counts and the selection.
        SetUp();
        switch (c.setup) {
        case Nothing: break;
        case Text: Select({ PlaceText(CRect(0, 0, 40000, 10000)) }); break;
        // The curve text is made by the program's own fit command from a selected text, so the
        // wizard meets the same kind of object that a user would have made.
        case CurveText: {
            Select({ PlaceText(CRect(0, 0, 40000, 10000)) });
            Command(ID_CURVE_TEXT_FIT);
            ASSERT_EQ(CountOf<CCurveTextDo>(), 1);
            break;
        }
        case Rectangle: Select({ Place(CRect(0, 0, 50000, 30000)) }); break;
        // The group command works on the selection, so the two rectangles are selected before it
        // is called. The count makes sure the wizard really is given one group and not two loose
        // objects.
        case Group: {
            Select({ Place(CRect(0, 0, 10000, 10000)), Place(CRect(20000, 0, 30000, 10000)) });
            Command(ID_ARRANGE_GROUP);
            ASSERT_EQ(CountOf<CGroupDo>(), 1);
            break;
        }
        case TextAndRectangle:
            Select({ PlaceText(CRect(0, 0, 40000, 10000)), Place(CRect(0, 20000, 50000, 50000)) });
            break;
        }
        // Taken after the selection is prepared, so the comparison at the end sees only what the
        // wizard itself did.
        const std::string before = ArchiveForm();
        // The results live outside the script because the sheet and its pages can only be asked
        // while the wizard runs, and most of the checks come after it has closed.
        int afterFirst = 0, last = 0;
        bool useSelectionOn = false, useSelectionTicked = false, preview = false;
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            EXPECT_EQ(PageOf(sheet), IDD_CURVE_TEXT_WIZ_FIRST);
            EXPECT_TRUE(Shown(sheet, ID_WIZNEXT));
            EXPECT_FALSE(Shown(sheet, ID_WIZBACK));
            sheet.PressButton(PSBTN_NEXT);
            afterFirst = PageOf(sheet);
            // Brings each case to the last page by its own route. A curve text goes first, edit,
            // selection; nothing selected goes first, text, selection; a lone artistic text goes
            // first, selection and needs neither branch. On the text page some words are typed
            // before Next, since there is no selected text to take them from.
            if (afterFirst == IDD_CURVE_TEXT_WIZ_EDIT) {
                EXPECT_EQ(sheet.GetActivePage()->IsDlgButtonChecked(IDC_WIZ_APPLY), BST_CHECKED);
                sheet.PressButton(PSBTN_NEXT);
            } else if (afterFirst == IDD_CURVE_TEXT_WIZ_TEXT) {
                Type(sheet, L"Round we go");
                sheet.PressButton(PSBTN_NEXT);
            }
            last = PageOf(sheet);
            useSelectionOn = ControlEnabled(sheet, IDC_WIZ_USE_SELECTION);
            useSelectionTicked = sheet.GetActivePage()->IsDlgButtonChecked(IDC_WIZ_USE_SELECTION) == BST_CHECKED;
            auto* pPage = dynamic_cast<CCurveTextWizSelection*>(sheet.GetActivePage());
            // Read before Cancel, while the page still exists. The cast shows that the preview is
            // a real curve text object and not merely some picture of one.
            preview = pPage != nullptr && dynamic_cast<CCurveTextDo*>(pPage->GetPreview()) != nullptr;
            EXPECT_TRUE(Shown(sheet, ID_WIZFINISH));
            sheet.PressButton(PSBTN_CANCEL);
        }));
        EXPECT_EQ(afterFirst, c.afterFirst);
        EXPECT_EQ(last, IDD_CURVE_TEXT_WIZ_SELECTION);
        EXPECT_EQ(useSelectionOn, c.useSelectionOn);
        EXPECT_EQ(useSelectionTicked, c.useSelectionTicked);
        EXPECT_TRUE(preview) << "a text on a curve, made of copies";
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "the wizard leaves the drawing alone until Finish";
    }
}

// Finish by case: a new curve text to place, the selected text put on the
// chosen preset curve, text flowed along a rectangle's outline in one undo
// step, and Remove on a selected curve text.
TEST_F(WizardCommands, CurveTextWizardFinishChangesTheDrawingAsChosen)
{
    {
        SCOPED_TRACE("nothing selected: the new curve text is placed by the user");
        // This block uses the drawing gtest's own SetUp made; the blocks after it call SetUp
        // themselves.
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
            Type(sheet, L"Up and over");
            sheet.PressButton(PSBTN_NEXT);
            ChooseEntry(sheet, IDC_WIZ_CURVE_LIST, 0);
            SavePicture(sheet, "curve_text_wizard_selection.png");
            sheet.PressButton(PSBTN_FINISH);
        }));
        // With nothing selected there is no place on the page to put the text, so Finish leaves
        // the object with the place tool. The layer must still be empty at this point.
        EXPECT_TRUE(PlaceToolCurrent());
        EXPECT_EQ(Layer()->GetCount(), 0) << "nothing is added before it is placed";
    }
    {
        SCOPED_TRACE("one artistic text on preset curve 2");
        SetUp();
        Select({ PlaceText(CRect(0, 0, 40000, 10000)) });
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
            // The list counts from 0 and the presets from 1, so entry 1 is preset 2, which the
            // check below expects.
            ChooseEntry(sheet, IDC_WIZ_CURVE_LIST, 1);
            sheet.PressButton(PSBTN_FINISH);
        }));
        // Still one object: the curve text has taken the place of the selected text and was not
        // added beside it.
        ASSERT_EQ(Layer()->GetCount(), 1);
        auto* pCurveText = dynamic_cast<CCurveTextDo*>(At(0));
        ASSERT_NE(pCurveText, nullptr);
        EXPECT_EQ(pCurveText->GetPreset(), 2);
        EXPECT_TRUE(pCurveText->IsUsePresetPath());
    }
    {
        SCOPED_TRACE("a rectangle: the typed text follows its outline, in one step");
        SetUp();
        Select({ Place(CRect(0, 0, 50000, 30000)) });
        const std::string before = ArchiveForm();
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
            Type(sheet, L"All around");
            sheet.PressButton(PSBTN_NEXT);
            // Finish is pressed without touching the last page. For a rectangle "Use Current
            // Selection" is already ticked there, so the text follows the outline and no preset is
            // used.
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_EQ(CountOf<CCurveTextDo>(), 1);
        // A single undo must restore the archive form exactly. If the wizard recorded adding the
        // text and fitting it as two steps, one undo would leave part of the change behind and the
        // comparison would fail.
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "one undo step";
    }
    {
        SCOPED_TRACE("Remove on a curve text: the edit page finishes and the text is straight again");
        SetUp();
        Select({ PlaceText(CRect(0, 0, 40000, 10000)) });
        Command(ID_CURVE_TEXT_FIT);
        ASSERT_EQ(CountOf<CCurveTextDo>(), 1);
        // Both flags start as the opposite of what is expected, so a script that stops early fails
        // the checks below instead of passing by its defaults.
        bool finishOffered = false, nextOffered = true;
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_EQ(PageOf(sheet), IDD_CURVE_TEXT_WIZ_EDIT);
            // Choosing Remove makes the edit page the last one: no curve is needed any more, so
            // the sheet swaps Next for Finish at once. The buttons are read between the click and
            // Finish to catch this.
            Click(sheet, IDC_WIZ_REMOVE);
            finishOffered = Shown(sheet, ID_WIZFINISH);
            nextOffered = Shown(sheet, ID_WIZNEXT);
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_TRUE(finishOffered);
        EXPECT_FALSE(nextOffered);
        EXPECT_EQ(CountOf<CCurveTextDo>(), 0);
        EXPECT_EQ(CountOf<CArtTextDo>(), 1);
    }
    {
        SCOPED_TRACE("Create new curve text: placed anew, the selected one left alone");
        SetUp();
        Select({ PlaceText(CRect(0, 0, 40000, 10000)) });
        Command(ID_CURVE_TEXT_FIT);
        // Taken after the fit command, so it holds the curve text that must survive unchanged.
        const std::string before = ArchiveForm();
        bool useSelectionOn = true;
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
            // Create New turns the wizard away from the selected curve text. It then asks for
            // words as if nothing were selected, and the last page must not offer the selection's
            // path either.
            Click(sheet, IDC_WIZ_CREATE_NEW);
            sheet.PressButton(PSBTN_NEXT);
            EXPECT_EQ(PageOf(sheet), IDD_CURVE_TEXT_WIZ_TEXT);
            Type(sheet, L"Another");
            sheet.PressButton(PSBTN_NEXT);
            useSelectionOn = ControlEnabled(sheet, IDC_WIZ_USE_SELECTION);
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_FALSE(useSelectionOn);
        EXPECT_TRUE(PlaceToolCurrent());
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
    }
}

// Takes the envelope wizard through four selections: nothing, two objects, one object and an
// existing envelope. An existing envelope opens on the edit page, an empty selection on the first
// page with only new text to choose. The blocks also show when Finish acts on the drawing, when it
// passes an object to the place tool and when it changes nothing.
TEST_F(WizardCommands, EnvelopeWizardPagesAndPreview)
{
    {
        SCOPED_TRACE("nothing selected: new text only, placed by the user");
        bool selectionOffered = true;
        bool preview = false;
        // Starts at -1, a value the check for entry 11 refuses. Entry 11 is the one the list shows
        // before the script has chosen anything.
        int initialEntry = -1;
        ASSERT_TRUE(RunWizard(ID_ENVELOPE_WIZARD, [&](CWizardSheet& sheet) {
            EXPECT_EQ(PageOf(sheet), IDD_ENVELOPE_WIZ_FIRST);
            selectionOffered = ControlEnabled(sheet, IDC_WIZ_APPLY);
            EXPECT_EQ(sheet.GetActivePage()->IsDlgButtonChecked(IDC_WIZ_CREATE_NEW), BST_CHECKED);
            sheet.PressButton(PSBTN_NEXT);
            EXPECT_EQ(PageOf(sheet), IDD_ENVELOPE_WIZ_TEXT);
            Type(sheet, L"WAVE");
            sheet.PressButton(PSBTN_NEXT);
            EXPECT_EQ(PageOf(sheet), IDD_ENVELOPE_WIZ_SELECTION);
            initialEntry = ListSelection(sheet, IDC_WIZ_ENVELOPE_LIST);
            auto* pPage = dynamic_cast<CEnvelopeWizSelection*>(sheet.GetActivePage());
            preview = pPage != nullptr && dynamic_cast<CEnvelopeDo*>(pPage->GetPreview()) != nullptr;
            SavePicture(sheet, "envelope_wizard_selection.png");
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_FALSE(selectionOffered);
        EXPECT_EQ(initialEntry, 11);
        EXPECT_TRUE(preview);
        EXPECT_TRUE(PlaceToolCurrent());
    }
    {
        SCOPED_TRACE("two rectangles: the preview holds copies of both; entry 5 gives style 5");
        SetUp();
        Select({ Place(CRect(0, 0, 20000, 20000)), Place(CRect(30000, 0, 50000, 20000)) });
        const std::string before = ArchiveForm();
        int children = 0, previewStyle = -1;
        ASSERT_TRUE(RunWizard(ID_ENVELOPE_WIZARD, [&](CWizardSheet& sheet) {
            EXPECT_EQ(sheet.GetActivePage()->IsDlgButtonChecked(IDC_WIZ_APPLY), BST_CHECKED);
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_EQ(PageOf(sheet), IDD_ENVELOPE_WIZ_SELECTION);
            // Envelope entries and style indexes are the same number, both counted from 0: entry 5
            // is style 5. This differs from the curve list, where entry 1 is preset 2.
            ChooseEntry(sheet, IDC_WIZ_ENVELOPE_LIST, 5);
            auto* pPage = dynamic_cast<CEnvelopeWizSelection*>(sheet.GetActivePage());
            auto* pPreview = pPage != nullptr ? dynamic_cast<CEnvelopeDo*>(pPage->GetPreview()) : nullptr;
            ASSERT_NE(pPreview, nullptr);
            // Asked while the page is alive, since the preview is reached through it. Both
            // rectangles must be inside the one envelope.
            children = pPreview->GetContainer()->GetCount();
            previewStyle = pPreview->GetStyleIndex();
            // The page's preview and the object its pane draws must be the same object, or the
            // user would see something else than what was built from the chosen style.
            EXPECT_EQ(pPage->GetPreviewPane()->GetObject(), pPreview);
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_EQ(children, 2);
        EXPECT_EQ(previewStyle, 5);
        // One object is selected only when the wizard applies its style: two
        // rectangles are left as they are.
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
    }
    {
        SCOPED_TRACE("one rectangle: enveloped with the chosen style in one step");
        SetUp();
        Select({ Place(CRect(0, 0, 20000, 20000)) });
        const std::string before = ArchiveForm();
        ASSERT_TRUE(RunWizard(ID_ENVELOPE_WIZARD, [&](CWizardSheet& sheet) {
            // The first page is passed without a click: with an object selected, applying to the
            // selection is already chosen there.
            sheet.PressButton(PSBTN_NEXT);
            ChooseEntry(sheet, IDC_WIZ_ENVELOPE_LIST, 3);
            sheet.PressButton(PSBTN_FINISH);
        }));
        // The envelope stands on the layer in place of the rectangle it now holds, so there is
        // still one object.
        ASSERT_EQ(Layer()->GetCount(), 1);
        auto* pEnvelope = dynamic_cast<CEnvelopeDo*>(At(0));
        ASSERT_NE(pEnvelope, nullptr);
        EXPECT_EQ(pEnvelope->GetStyleIndex(), 3);
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
    }
    {
        SCOPED_TRACE("an envelope: its edit page first, its own style shown; Remove finishes and removes it");
        SetUp();
        Select({ Place(CRect(0, 0, 20000, 20000)) });
        // Style 7 is applied by the document's command, not by the wizard. The test of what the
        // wizard reads from an envelope thus does not rest on what the wizard writes.
        doc->DoCmd(new CCmdEnvelope(CCmdEnvelope::Apply, 7));
        PumpMessages(theApp);
        ASSERT_EQ(CountOf<CEnvelopeDo>(), 1);
        int shownEntry = -1;
        ASSERT_TRUE(RunWizard(ID_ENVELOPE_WIZARD, [&](CWizardSheet& sheet) {
            ASSERT_EQ(PageOf(sheet), IDD_ENVELOPE_WIZ_EDIT);
            EXPECT_EQ(sheet.GetActivePage()->IsDlgButtonChecked(IDC_WIZ_APPLY), BST_CHECKED);
            // Goes forward to see that the style list shows the envelope's own style, then back to
            // choose Remove. This also shows that the edit page still works after the page behind
            // it has been visited.
            sheet.PressButton(PSBTN_NEXT);
            shownEntry = ListSelection(sheet, IDC_WIZ_ENVELOPE_LIST);
            sheet.PressButton(PSBTN_BACK);
            ASSERT_EQ(PageOf(sheet), IDD_ENVELOPE_WIZ_EDIT);
            Click(sheet, IDC_WIZ_REMOVE);
            EXPECT_TRUE(Shown(sheet, ID_WIZFINISH));
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_EQ(shownEntry, 7);
        EXPECT_EQ(CountOf<CEnvelopeDo>(), 0);
        // Only the envelope is gone; the rectangle it held is back on the layer as its one object.
        EXPECT_EQ(Layer()->GetCount(), 1);
    }
}

// First checks that the menu holds the four wizard commands and enables them, then that a
// cancelled wizard leaves its stored preference alone.
TEST_F(WizardCommands, WizardsAreOnTheInsertMenuAndCancelLeavesThePreferences)
{
    for (UINT id : { UINT(ID_WIZARD_LOGO), UINT(ID_WIZARD_WATERMARK), UINT(ID_ENVELOPE_WIZARD), UINT(ID_CURVE_TEXT_WIZARD) }) {
        const MenuState state = Menu(id);
        EXPECT_TRUE(state.found) << id;
        EXPECT_TRUE(state.enabled) << id;
    }
    // FALSE is set before the run, so that a wizard which turned the preference on while it was
    // open or on Cancel would be noticed.
    CPreferences::Wizards().SetCurveTextWizard(FALSE);
    ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [](CWizardSheet& sheet) { sheet.PressButton(PSBTN_CANCEL); }));
    EXPECT_FALSE(CPreferences::Wizards().IsCurveTextWizard()) << "only Finish stores the choice";
    // The preferences are shared by the whole process. The value is put to TRUE here so that later
    // tests do not run with the FALSE this one needed.
    CPreferences::Wizards().SetCurveTextWizard(TRUE);
}

// --- the design wizards -------------------------------------------------------------------------

namespace {

// One question of a wizard file. The descriptor is a list with commas: the type, then a name, then
// option letters, as in "F,Shape,C". The value is what the template itself holds. For a T question
// that value also finds the object: the cases below replace a text reading "Sample" although the
// object is not called "Name".
struct Question {
    const wchar_t* name;
    const wchar_t* descriptor;
    const wchar_t* value;
};

// The questions with record 0 the template's values and record 1 the answers.
void FillQuestions(CDatabase& questions, const std::vector<Question>& fields, const std::vector<const wchar_t*>& answers)
{
    // Each question becomes a field of the database, that is a column, so both records need one
    // value for each question and are made at that size.
    CRecord values(static_cast<int>(fields.size()));
    CRecord given(static_cast<int>(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        CField field;
        field.SetName(fields[i].name);
        field.SetDescriptor(fields[i].descriptor);
        questions.AddField(field);
        values.SetAt(static_cast<int>(i), fields[i].value);
        // Answers may be fewer than the questions; a question without one keeps the template's
        // value in the answers record.
        given.SetAt(static_cast<int>(i), i < answers.size() ? answers[i] : fields[i].value);
    }
    questions.AddRecord(values);
    // With no answers at all, only record 0 is written. That is how the tests save a wizard file,
    // before anybody has answered it.
    if (!answers.empty())
        questions.AddRecord(given);
}

// The same as FillQuestions, for tests that want a database of their own and not a drawing's. The
// builder takes it by pointer, so the caller must keep the result in a variable for as long as the
// builder works.
CDatabase MakeQuestions(const std::vector<Question>& fields, const std::vector<const wchar_t*>& answers)
{
    CDatabase questions;
    FillQuestions(questions, fields, answers);
    return questions;
}

// Gives an empty string for an object that is not a text or has no text attributes. A loop can
// therefore join the texts of a design's parts without asking what each part is: shapes add
// nothing.
CString TextOf(CBaseDo* pObject)
{
    auto* pText = dynamic_cast<CArtTextDo*>(pObject);
    return pText != nullptr && pText->GetTextAtt() != nullptr ? pText->GetTextAtt()->GetStory()->GetText() : CString();
}

} // namespace

// The fixture for the wizards that build a design from a wizard file. Such a file is a drawing
// whose database holds the questions. The tests write one with a scratch document, register it
// under "Templates" in the user registry, and then run the wizard or call the builder directly.
class DesignWizards : public WizardCommands
{
protected:
    void SetUp() override
    {
        WizardCommands::SetUp();
        QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
        // Empties the catalogue, so a test sees only the wizards it registers itself. Registering
        // must therefore come after SetUp, and a second SetUp in the same test takes earlier
        // entries away.
        registry.DeleteKey(L"Templates");
    }

    // A named object on the first spread of a scratch drawing.
    static CPolyCurveDo* AddRect(CVectrineDoc& scratch, const CRect& rect, const wchar_t* name, COLORREF fill)
    {
        // The name is what the questions' descriptors refer to. The counted pointer lets go on
        // return, so the pointer handed back lives by the scratch drawing's hold and must not be
        // used once that drawing's contents are deleted.
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(Rect(rect)));
        object->SetFill(QuarnGDI::CFillSolid(fill), false, true);
        object->SetName(name);
        scratch.GetSpread(0)->AddObject(object.Get());
        return object.Get();
    }

    // Makes the closed outline a CPolyCurveDo is built from. It is static, like AddRect and
    // AddText, so that the test cases' lambdas can call it without capturing the fixture.
    static Q2DCurve Rect(const CRect& rect)
    {
        Q2DCurve curve;
        curve.AddRect(rect);
        return curve;
    }

    // Follows the steps of PlaceText, but in a scratch drawing: the story root must be the one of
    // the drawing the text is saved with. The name may be empty, since a T question finds its text
    // by the words.
    static CArtTextDo* AddText(CVectrineDoc& scratch, const CRect& rect, const wchar_t* words, const wchar_t* name)
    {
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        text->SetDocumentRoot(&scratch.GetStoryRoot());
        text->SetText(words);
        text->SetBounds(rect);
        text->SetName(name);
        scratch.GetSpread(0)->AddObject(text.Get());
        return text.Get();
    }

    // A watermark wizard file: a text "Sample" in a red box, on the page.
    CString WriteWatermarkFile(const char* name)
    {
        const CString path = CString(m_folder.Native(name).c_str());
        CVectrineDoc scratch;
        scratch.OnNewDocument();
        const CRect page = scratch.GetSpread(0)->GetPageRect(0);
        // The box is 144000 by 72000. The text starts 8000 from its left edge and 18000 from its
        // top (80000 - 72000 and 90000 - 72000) and is 120000 by 30000. The watermark test
        // measures the placed design against these numbers, so a change here must be made there
        // too.
        AddRect(scratch, CRect(page.left + 72000, page.top + 72000, page.left + 216000, page.top + 144000), L"Box", RGB(255, 0, 0));
        AddText(scratch, CRect(page.left + 80000, page.top + 90000, page.left + 200000, page.top + 120000), L"Sample", L"");
        FillQuestions(scratch.GetDatabase(), { { L"Your words", L"G,Words", L"" }, { L"Words", L"T,Name", L"Sample" } }, {});
        // EXPECT and not ASSERT, because this function returns a value, and ASSERT can only be
        // used in a function returning void.
        EXPECT_TRUE(scratch.OnSaveDocument(path));
        scratch.DeleteContents();
        return path;
    }

    // The key path is the category, the value's name is the wizard the list shows and its data is
    // the file. A wizard registered directly under "Templates\Logo" or "Templates\Watermark" makes
    // the sheet open on the file list; subkeys there make it open on the category page.
    static void Register(const wchar_t* category, const wchar_t* wizard, const CString& path)
    {
        QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User).Set(category, wizard, path);
    }

    // Null when the first spread has no such layer. Tests use that both to see that a decoration
    // made the layer and that removing the last one took it away.
    CLayer* PaperLayer() const { return doc->GetSpread(0)->FindLayerByName(L"Paper"); }

    // Belongs to the test object and not to SetUp, so files written earlier remain when a test
    // calls SetUp again.
    TestSupport::TempFolder m_folder;
};

// The two wizards share the file page but end on different last pages, so both are run. An empty
// catalogue must still let the user go through to Finish without harm to the rectangle on the
// page.
TEST_F(DesignWizards, AnEmptyCatalogueSaysSoAndFinishChangesNothing)
{
    for (UINT command : { UINT(ID_WIZARD_LOGO), UINT(ID_WIZARD_WATERMARK) }) {
        SCOPED_TRACE(command);
        SetUp();
        Place(CRect(0, 0, 20000, 20000));
        const std::string before = ArchiveForm();
        int firstPage = 0, lastPage = 0;
        CString prompt;
        bool onlyNext = false;
        ASSERT_TRUE(RunWizard(command, [&](CWizardSheet& sheet) {
            firstPage = PageOf(sheet);
            // Control 5012 holds the page's prompt. It is compared with the string resource and
            // not with words, so the test does not depend on the wording.
            sheet.GetActivePage()->GetDlgItemText(5012, prompt);
            onlyNext = Shown(sheet, ID_WIZNEXT) && !Shown(sheet, ID_WIZBACK);
            SavePicture(sheet, command == ID_WIZARD_LOGO ? "logo_wizard_empty_catalogue.png" : "watermark_wizard_empty_catalogue.png");
            sheet.PressButton(PSBTN_NEXT);
            lastPage = PageOf(sheet);
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_EQ(firstPage, IDD_DATAWZ_REGISTRY_FILES);
        EXPECT_EQ(prompt, CString(MAKEINTRESOURCE(IDS_WIZARD_NO_WIZARDS)));
        EXPECT_TRUE(onlyNext);
        EXPECT_EQ(lastPage, command == ID_WIZARD_LOGO ? IDD_AREAWZ_LOGO_LAST : IDD_AREAWZ_WATERMARK_LAST);
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
    }
}

// The catalogue's categories: twelve buttons at most, names sorted, "#"
// dropped and ampersands shown; the chosen category's file page lists
// "None" first.
TEST_F(DesignWizards, CategoryPageShowsTwelveSortedCategories)
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // Thirteen names are registered out of order. Sorted, "#Kkk" comes first, then "Aaa" and so on
    // to "Jjj" as the twelfth, which leaves "Mmm" without a button. The unnamed value of each key
    // is the text the hint shows.
    for (const wchar_t* name : { L"Mmm", L"Bbb", L"Aaa", L"Ccc", L"Ddd", L"Eee", L"Fff", L"Ggg", L"Hhh", L"Iii", L"Jjj", L"#Kkk", L"Bread & Salt" })
        registry.Set(CString(L"Templates\\Logo\\") + name, L"", CString(L"About ") + name);
    // The wizards are registered out of order, with one that is itself called "None". The list
    // must show that name once, at the top, followed by the others sorted.
    registry.Set(L"Templates\\Logo\\Aaa", L"Zebra", L"");
    registry.Set(L"Templates\\Logo\\Aaa", L"Apple", L"");
    registry.Set(L"Templates\\Logo\\Aaa", L"None", L"");
    std::vector<CString> buttons;
    CString hint;
    std::vector<CString> files;
    ASSERT_TRUE(RunWizard(ID_WIZARD_LOGO, [&](CWizardSheet& sheet) {
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_CATEGORY);
        EXPECT_TRUE(Shown(sheet, ID_WIZNEXT));
        EXPECT_FALSE(Shown(sheet, ID_WIZBACK));
        // The twelve category buttons have consecutive ids. Hidden ones are passed over, so the
        // vector holds just what a user would see.
        for (int id = 5017; id <= 5028; ++id) {
            CWnd* pButton = sheet.GetActivePage()->GetDlgItem(id);
            CString text;
            if (pButton != nullptr && pButton->IsWindowVisible())
                pButton->GetWindowText(text), buttons.push_back(text);
        }
        // 5018 is the second button, which is "Aaa", the category whose hint and files are read
        // below.
        Click(sheet, 5018);
        SavePicture(sheet, "logo_wizard_categories.png");
        sheet.GetActivePage()->GetDlgItemText(IDC_WIZ_HINT, hint);
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_REGISTRY_FILES);
        CWnd* pList = sheet.GetActivePage()->GetDlgItem(5010);
        for (int i = 0; i < pList->SendMessage(LB_GETCOUNT); ++i) {
            // LB_GETTEXT copies without knowing the buffer's size, so the names registered in the
            // tests must stay under 64 characters.
            wchar_t text[64] = {};
            pList->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            files.emplace_back(text);
        }
        sheet.PressButton(PSBTN_BACK);
        EXPECT_EQ(PageOf(sheet), IDD_DATAWZ_CATEGORY);
        EXPECT_EQ(sheet.GetActivePage()->IsDlgButtonChecked(5018), BST_CHECKED) << "Back keeps the category chosen";
        sheet.PressButton(PSBTN_CANCEL);
    }));
    // "#" sorts first and is not shown; the thirteenth name has no button.
    const std::vector<CString> expected { L"Kkk", L"Aaa", L"Bbb", L"Bread && Salt", L"Ccc", L"Ddd",
                                          L"Eee", L"Fff", L"Ggg", L"Hhh", L"Iii", L"Jjj" };
    EXPECT_EQ(buttons, expected);
    EXPECT_EQ(hint, CString(L"Hint\nAbout Aaa"));
    EXPECT_EQ(files, (std::vector<CString> { L"None", L"Apple", L"Zebra" }));
}

// The watermark wizard asks the file's text, builds the design from the
// answers and puts it on "Paper", locked; a second run replaces the first;
// one undo takes the step back.
TEST_F(DesignWizards, WatermarkGoesOnPaperAndASecondReplacesTheFirst)
{
    Register(L"Templates\\Watermark", L"Faint", WriteWatermarkFile("faint.vnd"));
    // Both runs work on the same drawing, with no SetUp between them. In the second round the
    // layer's count of 1 therefore shows that "Hello" was replaced and not covered by "Again".
    for (const wchar_t* words : { L"Hello", L"Again" }) {
        SCOPED_TRACE(testing::Message() << VnWideToUtf8(words));
        ASSERT_TRUE(RunWizard(ID_WIZARD_WATERMARK, [&](CWizardSheet& sheet) {
            ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_REGISTRY_FILES);
            // The file list is left as it opens: the one registered wizard is already chosen, so
            // Next goes on to its question.
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_TEXT);
            // Id 5017 is the answer's edit field on the text page. The same number is the first
            // button of the category and random pages, so it means something only together with
            // the page in front.
            sheet.GetActivePage()->SetDlgItemText(5017, words);
            SavePicture(sheet, "watermark_wizard_text.png");
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_EQ(PageOf(sheet), IDD_AREAWZ_WATERMARK_LAST);
            sheet.PressButton(PSBTN_FINISH);
        }));
        CLayer* pPaper = PaperLayer();
        ASSERT_NE(pPaper, nullptr);
        ASSERT_EQ(pPaper->GetCount(), 1);
        auto* pDesign = dynamic_cast<CContainerDo*>(pPaper->GetItem(0));
        ASSERT_NE(pDesign, nullptr);
        EXPECT_EQ(pDesign->GetKind(), CPageWizard::KindWatermark);
        EXPECT_TRUE(pDesign->HasFlag(CBaseDo::FlagLocked));
        CString texts;
        for (int i = 0; i < pDesign->GetCount(); ++i)
            texts += TextOf(pDesign->GetAt(i));
        EXPECT_EQ(texts, CString(words)) << "the template's text replaced by the answer";
        const CRect margins = doc->GetSpread(0)->GetPage(0)->GetMarginRect();
        const CRect design = pDesign->GetBoundsRect(0);
        CRect all;
        // The union of two rectangles equals the second only if the first lies inside it. The same
        // trick below shows that the text lies within its box.
        all.UnionRect(design, margins);
        EXPECT_EQ(all, margins) << "the design lies within the margins";
        // Scaling keeps the proportions, so in general only one side can reach the margins; either
        // one will do.
        EXPECT_TRUE(design.Width() == margins.Width() || design.Height() == margins.Height()) << "and fills them one way";
        // The text scales with its box, once: it stays inside it, where it
        // stood in the wizard file (8000 and 18000 in from the box's corner
        // of a box 144000 wide), a word no wider than the box.
        CRect box, text;
        for (int i = 0; i < pDesign->GetCount(); ++i)
            (TextOf(pDesign->GetAt(i)).IsEmpty() ? box : text) = pDesign->GetAt(i)->GetBoundsRect(0);
        all.UnionRect(box, text);
        EXPECT_EQ(all, box) << "the text lies within its box";
        // The placed box against its 144000 in the file gives the scale. A box placed 288000 wide
        // would give 2, and the text would be expected 16000 in and 36000 down. A text scaled a
        // second time on its own would miss these offsets by far more than the 200 allowed.
        const double scale = box.Width() / 144000.0;
        EXPECT_NEAR(text.left - box.left, 8000 * scale, 200);
        EXPECT_NEAR(text.top - box.top, 18000 * scale, 200);
        EXPECT_GT(text.Width(), box.Width() / 4) << "nor shrunk to nothing";
        // One picture of the placed watermark is enough, so it is taken in the first round only.
        // The view is made to repaint before the grab.
        if (CString(words) == L"Hello") {
            view->Invalidate();
            PumpMessages(theApp);
            if (QWidget* widget = WidgetOf(view->GetSafeHwnd()))
                widget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/watermark_placed.png"));
        }
    }
    // Undoes the second wizard only. Its removal of the old design and adding of the new one are
    // one step, so "Hello" must be back and the layer must not be empty.
    Command(ID_EDIT_UNDO);
    ASSERT_NE(PaperLayer(), nullptr);
    ASSERT_EQ(PaperLayer()->GetCount(), 1);
    CString texts;
    auto* pDesign = dynamic_cast<CContainerDo*>(PaperLayer()->GetItem(0));
    for (int i = 0; pDesign != nullptr && i < pDesign->GetCount(); ++i)
        texts += TextOf(pDesign->GetAt(i));
    EXPECT_EQ(texts, CString(L"Hello")) << "one undo brings the first watermark back";
}

// The builder's changes by question type, each on a small scratch drawing.
TEST_F(DesignWizards, BuilderChangesNamedObjectsByQuestionType)
{
    // One small drawing for each question type: make draws it, the builder applies the answers to
    // the questions, and check looks at the result. No sheet is involved, so a failure here lies
    // in the builder and not in the pages.
    struct Case {
        const char* name;
        std::vector<Question> questions;
        std::vector<const wchar_t*> answers;
        std::function<void(CVectrineDoc&)> make;
        std::function<void(CVectrineDoc&)> check;
    };
    // The objects the builder left in the scratch drawing. The cases draw on its first spread, so
    // its current layer is where to look.
    auto objects = [](CVectrineDoc& scratch) { return scratch.GetSpread(0)->GetCurrentLayer(); };
    const Case cases[] = {
        { "O answered 0 removes the object, 1 keeps it and clears its name",
          { { L"Keep A", L"O,A", L"1" }, { L"Keep B", L"O,B", L"1" } }, { L"0", L"1" },
          [](CVectrineDoc& s) { AddRect(s, CRect(0, 0, 1000, 1000), L"A", RGB(0, 0, 0)); AddRect(s, CRect(2000, 0, 3000, 1000), L"B", RGB(0, 0, 0)); },
          [&](CVectrineDoc& s) {
              // The rectangles start at 0 and 2000. One left with its edge at 2000 shows that "B"
              // was kept and "A" removed.
              ASSERT_EQ(objects(s)->GetCount(), 1);
              EXPECT_EQ(objects(s)->GetItem(0)->GetName(), CString());
              EXPECT_EQ(objects(s)->GetItem(0)->GetBoundsRect(0).left, 2000);
          } },
        { "F with C: the red line becomes the chosen blue, then the fill is the chosen one",
          { { L"Colour", L"F,Shape,C", L"[255 0 0]" } }, { L"0" },
          [](CVectrineDoc& s) {
              // The shape begins with a green fill and a red line. The template colour [255 0 0]
              // matches the line only, so a blue line shows option C at work and a blue fill shows
              // the answer itself. Answer "0" is the index of the blue entry in the wizards' fill
              // table.
              CPolyCurveDo* pShape = AddRect(s, CRect(0, 0, 1000, 1000), L"Shape", RGB(0, 255, 0));
              pShape->SetLineFill(QuarnGDI::CFillSolid(RGB(255, 0, 0)));
          },
          [&](CVectrineDoc& s) {
              auto* pFilled = dynamic_cast<CFilledDo*>(objects(s)->GetItem(0));
              ASSERT_NE(pFilled, nullptr);
              const auto* pFill = dynamic_cast<const QuarnGDI::CFillSolid*>(&pFilled->GetFill(false, false));
              const auto* pLine = dynamic_cast<const QuarnGDI::CFillSolid*>(&pFilled->GetLineFill());
              ASSERT_NE(pFill, nullptr);
              ASSERT_NE(pLine, nullptr);
              EXPECT_EQ(pFill->GetRGB(), RGB(0, 0, 255));
              EXPECT_EQ(pLine->GetRGB(), RGB(0, 0, 255));
          } },
        { "E -1 on an envelope with one child: the child takes its place",
          { { L"Shape", L"E,Env", L"3" } }, { L"-1" },
          [](CVectrineDoc& s) {
              // The child is put in before the envelope is told that its children changed, so that
              // the envelope can work from it. The name is what the E question looks for.
              Kernel::CPtr<CEnvelopeDo> envelope(new CEnvelopeDo);
              Kernel::CPtr<CPolyCurveDo> inner(new CPolyCurveDo(Rect(CRect(0, 0, 1000, 1000))));
              envelope->Add(inner.Get());
              envelope->OnChildrenChanged();
              envelope->SetName(L"Env");
              s.GetSpread(0)->AddObject(envelope.Get());
          },
          [&](CVectrineDoc& s) {
              ASSERT_EQ(objects(s)->GetCount(), 1);
              // A curve directly on the layer means that the envelope is gone and the child was
              // moved out of it, not deleted with it.
              EXPECT_NE(dynamic_cast<CPolyCurveDo*>(objects(s)->GetItem(0)), nullptr);
          } },
        { "T and I on one object: the text replaced, then its shade adjusted",
          { { L"Words", L"T,Name", L"Sample" }, { L"Shade", L"I,Faint", L"100" } }, { L"Hello", L"30" },
          [](CVectrineDoc& s) { AddText(s, CRect(0, 0, 40000, 10000), L"Sample", L"Faint"); },
          [&](CVectrineDoc& s) {
              // The text question goes by the words "Sample" and the shade question by the name
              // "Faint", so both reach the same object. The shade must still find it after its
              // text was replaced. The template's 100 less the answer 30 is the 70 of the message.
              ASSERT_EQ(objects(s)->GetCount(), 1);
              EXPECT_EQ(TextOf(objects(s)->GetItem(0)), CString(L"Hello"));
              auto* pFilled = dynamic_cast<CFilledDo*>(objects(s)->GetItem(0));
              ASSERT_NE(pFilled, nullptr);
              EXPECT_NE(pFilled->GetFill(false, false).GetShade(), 0) << "shaded by 70";
              EXPECT_EQ(objects(s)->GetItem(0)->GetName(), CString()) << "the name is cleared";
          } },
        { "P with the selection marker and two objects selected: a group of both copies, fitted",
          { { L"Picture", L"P,Pict", L"" } }, { CPageWizard::SelectionMarker },
          [](CVectrineDoc& s) { AddRect(s, CRect(0, 0, 10000, 10000), L"Pict", RGB(0, 0, 0)); },
          [&](CVectrineDoc& s) {
              // Each selected rectangle is 20000 by 10000 and they stand side by side, so the pair
              // is 40000 by 10000. Fitted into the 10000 square it becomes 10000 by 2500, and half
              // of the 7500 left over puts the top at 3750.
              ASSERT_EQ(objects(s)->GetCount(), 1);
              auto* pGroup = dynamic_cast<CGroupDo*>(objects(s)->GetItem(0));
              ASSERT_NE(pGroup, nullptr);
              EXPECT_EQ(pGroup->GetCount(), 2);
              const CRect bounds = pGroup->GetBoundsRect(0);
              EXPECT_EQ(bounds.Width(), 10000) << "the wide pair fills the placeholder's width";
              EXPECT_EQ(bounds.top, 3750) << "centred, keeping its proportions (4:1)";
          } },
        { "T: the template text replaced; an empty answer leaves a degenerate text that goes",
          { { L"Words", L"T,Name", L"Sample" }, { L"More", L"T,Name2", L"Other" } }, { L"Hello", L"" },
          [](CVectrineDoc& s) {
              // Neither text has a name; the questions find them by "Sample" and "Other". The
              // second answer is empty, so that text ends up without words and is removed, leaving
              // one object.
              AddText(s, CRect(0, 0, 40000, 10000), L"Sample", L"");
              AddText(s, CRect(0, 20000, 40000, 30000), L"Other", L"");
          },
          [&](CVectrineDoc& s) {
              ASSERT_EQ(objects(s)->GetCount(), 1);
              EXPECT_EQ(TextOf(objects(s)->GetItem(0)), CString(L"Hello"));
          } },
    };
    // The wizards' fill table offers one blue fill.
    CFillTable table(L"WizardFills");
    table.Add(new QuarnGDI::CFillSolid(RGB(0, 0, 255)), L"Blue");
    // Points the wizards' shared table at a local one. It must be released again at the end of the
    // test, before the local table goes out of scope.
    SetWizardFillTable(&table);
    // The pair that the case with the selection marker copies. It is selected in the running
    // drawing, while the builder works on the scratch one.
    Select({ Place(CRect(0, 0, 20000, 10000)), Place(CRect(20000, 0, 40000, 10000)) });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVectrineDoc scratch;
        scratch.OnNewDocument();
        c.make(scratch);
        CDatabase questions = MakeQuestions(c.questions, c.answers);
        CPageWizard builder;
        const CString name = L"Logo";
        // The builder gets the questions, the selection and the name by address, so all of them
        // must stay alive until Build has returned. The view and the selection come from the
        // running program, since the scratch drawing has no window of its own.
        builder.Init(&scratch, view, &questions, &doc->GetSelection(), &name);
        builder.Build();
        c.check(scratch);
        scratch.DeleteContents();
    }
    ReleaseWizardFillTable();
}

TEST_F(DesignWizards, FitKeepsProportionsAndMovesALineOfNoHeight)
{
    // Field 0 has no option and field 1 has option N. The field number in each case picks the
    // question whose options FitObject follows.
    CDatabase questions = MakeQuestions({ { L"Picture", L"P,Pict", L"" }, { L"Picture N", L"P,PictN,N", L"" } }, { L"", L"" });
    CPageWizard builder;
    builder.Init(doc, view, &questions, &doc->GetSelection(), nullptr);
    struct Case {
        const char* name;
        CRect object;
        int field;
        CRect expected;
    };
    // The first object grows by 5, from 2000 by 1000 to 10000 by 5000, and half of the 5000 left
    // over puts its top at 2500. The line has no height to scale by, so it stays 2000 long: (10000
    // - 2000) / 2 puts its left end at 4000, and it lies at half the height, 5000.
    const Case cases[] = {
        { "wide object into a square: full width, centred", CRect(0, 0, 2000, 1000), 0, CRect(0, 2500, 10000, 7500) },
        { "option N keeps its own size at the target's corner", CRect(0, 0, 2000, 1000), 1, CRect(0, 0, 2000, 1000) },
        { "a line of no height keeps its size, centred by the alignment", CRect(0, 0, 2000, 0), 0, CRect(4000, 5000, 6000, 5000) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Q2DCurve curve;
        curve.StartCurve(c.object.TopLeft());
        curve.AddLine(c.object.BottomRight());
        if (c.object.Height() > 0) {
            curve.AddLine(CPoint(c.object.left, c.object.bottom));
            curve.AddClose();
        }
        // The line is an open path of a single segment, since an outline round a rectangle without
        // height would go over the same points twice. The other cases use a real rectangle.
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(c.object.Height() > 0 ? Rect(c.object) : curve));
        builder.FitObject(object.Get(), CRect(0, 0, 10000, 10000), c.field, 0, false);
        EXPECT_EQ(object->GetBoundsRect(0), c.expected);
    }
    struct Colour {
        const wchar_t* value;
        COLORREF colour;
    };
    // The numbers may be parted by blanks or commas, and a blank before the bracket does no harm.
    // A number over 255 or a value without brackets gives black, so black as a result can also
    // mean that the value could not be read.
    for (const Colour& c : { Colour { L"[255 0 0]", RGB(255, 0, 0) }, Colour { L"[255,0,0]", RGB(255, 0, 0) },
                             Colour { L"[300,0,0]", RGB(0, 0, 0) }, Colour { L" [0 128 255]", RGB(0, 128, 255) },
                             Colour { L"red", RGB(0, 0, 0) } })
        EXPECT_EQ(CPageWizard::ParseTemplateColour(c.value), c.colour) << VnWideToUtf8(c.value);
}

// A "#" category refers to a folder of imploded wizard files: its files are
// listed, the chosen one is copied and expanded once and its questions
// asked; a file cut short is not loaded and leads to the last page.
TEST_F(DesignWizards, FolderCategoryLoadsLocalExpandedCopies)
{
    const CString plain = WriteWatermarkFile("plain.vnd");
    std::filesystem::create_directories(m_folder.Native("disc"));
    // The same drawing is packed twice, the second time with its end cut off. The two files then
    // differ only in whether they can be expanded.
    for (const auto& [name, cut] : { std::pair { "disc/Fine.vnd", false }, std::pair { "disc/Cut.vnd", true } })
        ASSERT_TRUE(TestSupport::ImplodeFile(m_folder.Native("plain.vnd"), m_folder.Native(name), cut));
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // The "#" in the key's name marks the category as a reference, and its "URL" value holds the
    // folder. The wizard must read the folder itself, since none of its files is registered.
    registry.Set(L"Templates\\Logo\\#Disc", L"URL", CString(VnFromNativePath(m_folder.Native("disc")).c_str()));
    std::vector<CString> files;
    int afterFine = 0, afterCut = 0, copies = 0;
    CString button;
    ASSERT_TRUE(RunWizard(ID_WIZARD_LOGO, [&](CWizardSheet& sheet) {
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_CATEGORY);
        sheet.GetActivePage()->GetDlgItemText(5017, button);
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_FOLDER_FILES);
        CWnd* pList = sheet.GetActivePage()->GetDlgItem(5010);
        for (int i = 0; i < pList->SendMessage(LB_GETCOUNT); ++i) {
            wchar_t text[64] = {};
            pList->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            files.emplace_back(text);
        }
        // The list is sorted, so entry 0 is "Cut" and entry 1 is "Fine".
        ChooseEntry(sheet, 5010, 1);
        sheet.PressButton(PSBTN_NEXT);
        afterFine = PageOf(sheet);
        sheet.PressButton(PSBTN_BACK);
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_FOLDER_FILES);
        // The same file is chosen a second time on purpose: the copy already made must serve
        // again, and the count below would be 2 if another were made.
        ChooseEntry(sheet, 5010, 1);
        sheet.PressButton(PSBTN_NEXT);
        EXPECT_EQ(PageOf(sheet), IDD_DATAWZ_TEXT) << "the same file again";
        sheet.PressButton(PSBTN_BACK);
        ChooseEntry(sheet, 5010, 0);
        sheet.PressButton(PSBTN_NEXT);
        // A file that cannot be expanded has no questions to ask, so Next goes straight to the
        // last page and the wizard stays usable.
        afterCut = PageOf(sheet);
        // Read before Cancel, as the list of copies belongs to the sheet. The cast to a reference
        // would throw if the sheet were of another class.
        copies = static_cast<int>(dynamic_cast<CDataWizard&>(sheet).GetLocalCopies().GetCount());
        sheet.PressButton(PSBTN_CANCEL);
    }));
    EXPECT_EQ(button, CString(L"Disc"));
    EXPECT_EQ(files, (std::vector<CString> { L"Cut", L"Fine" }));
    EXPECT_EQ(afterFine, IDD_DATAWZ_TEXT);
    EXPECT_EQ(afterCut, IDD_AREAWZ_LOGO_LAST);
    EXPECT_EQ(copies, 1) << "one copy of the file that expanded; none of the one cut short";
}

// The logo wizard hands its design to the place tool: placed where the user
// drags, as one step named for the wizard, which one undo takes back.
TEST_F(DesignWizards, LogoIsPlacedByThePlaceToolInOneStep)
{
    Register(L"Templates\\Logo", L"Plain", WriteWatermarkFile("plain.vnd"));
    // Compared twice: after Finish, when the design is still with the tool, and after the undo
    // that takes it off the page.
    const std::string before = ArchiveForm();
    ASSERT_TRUE(RunWizard(ID_WIZARD_LOGO, [&](CWizardSheet& sheet) {
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_TEXT);
        sheet.GetActivePage()->SetDlgItemText(5017, L"Logo words");
        sheet.PressButton(PSBTN_NEXT);
        SavePicture(sheet, "logo_wizard_last.png");
        sheet.PressButton(PSBTN_FINISH);
    }));
    ASSERT_TRUE(PlaceToolCurrent());
    // The design waits in the tool as its placeable. Without one the click below would have
    // nothing to place.
    auto* pTool = dynamic_cast<CPlaceMt*>(view->GetTool());
    ASSERT_NE(pTool, nullptr);
    ASSERT_NE(pTool->GetPlaceable(), nullptr);
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "nothing is added before it is placed";
    // A click in the view places it at its own size.
    const CPoint at(72000, 72000);
    // The point is given in the page's units and has to be turned into window pixels for the mouse
    // messages: from the spread to the layout, then from the layout to the window.
    CPoint point = at;
    view->GetSpreadToLayoutTransform(0).ApplyTo(point);
    point = view->LayoutToWindow(point);
    // The move comes before the press, in the order a real mouse sends them, so the tool knows
    // where the pointer is when the button goes down.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    PumpMessages(theApp);
    ASSERT_EQ(Layer()->GetCount(), 1);
    auto* pDesign = dynamic_cast<CContainerDo*>(At(0));
    ASSERT_NE(pDesign, nullptr);
    CString texts;
    for (int i = 0; i < pDesign->GetCount(); ++i)
        texts += TextOf(pDesign->GetAt(i));
    EXPECT_EQ(texts, CString(L"Logo words"));
    // The conversion to whole pixels and the snapping both shift the point a little, so the left
    // edge may be up to 1500 away from 72000.
    EXPECT_LE(std::abs(pDesign->GetBoundsRect(0).left - at.x), 1500) << "at the (snapped) click";
    EXPECT_EQ(UndoText(), CString(L"Logo"));
    Command(ID_EDIT_UNDO);
    EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "one undo takes the logo away";
}

// An animation wizard file becomes the current document: built from the
// answers, untitled "Animation", bound to no file (saving asks for one),
// changed, its questions gone and its summary fresh but for the subject; a
// file that does not open leaves a new empty drawing.
TEST_F(DesignWizards, AnAnimationWizardFileBecomesTheUntitledAnimation)
{
    const CString path = CString(m_folder.Native("moving.vna").c_str());
    {
        CVectrineDoc scratch;
        // An MFC document deletes itself when it is closed if this flag is on. This one is a local
        // variable, so the flag must be off.
        scratch.m_bAutoDelete = FALSE;
        scratch.OnNewDocument();
        // The type is changed on a copy of the document's model, which is then set back, so the
        // other settings stay as OnNewDocument left them. It is saved with the file and is what
        // makes the built drawing an animation.
        CVnDocModel model(scratch.GetDocModel());
        model.SetType(QuarnUiGdi::DocModel::TypeAnimation);
        scratch.SetDocModel(model);
        AddText(scratch, CRect(0, 0, 40000, 10000), L"Sample", L"Faint");
        FillQuestions(scratch.GetDatabase(), { { L"Words", L"T,Name", L"Sample" }, { L"Shade", L"I,Faint", L"100" } }, {});
        // The subject and the comments are both filled in, so that the checks can tell the one
        // that is carried over from the one that is cleared.
        scratch.GetSummaryInfo()->SetSubject(L"absent.vnd, second");
        scratch.GetSummaryInfo()->SetComments(L"The author's note");
        ASSERT_TRUE(scratch.OnSaveDocument(path));
        scratch.DeleteContents();
    }
    // The file's bytes before the build. They are compared after the finished animation has been
    // saved, to show that the save did not go back into the wizard file.
    const std::string wizardBytes = [&] {
        std::ifstream in(m_folder.Native("moving.vna"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    CDatabase questions = MakeQuestions({ { L"Words", L"T,Name", L"Sample" }, { L"Shade", L"I,Faint", L"100" } }, { L"Moving", L"40" });
    // The build replaces the current drawing. Marked as saved, it has no changes that the program
    // could ask about.
    doc->MarkSaved();
    auto* pTemplate = dynamic_cast<CVNTemplate*>(doc->GetDocTemplate());
    ASSERT_NE(pTemplate, nullptr);
    // The template counts the untitled drawings it has named. The number must be above zero here,
    // or the lowering checked below could not be seen.
    const UINT untitled = pTemplate->GetUntitledCount();
    ASSERT_GT(untitled, 0u) << "the drawing replaced had an untitled number";
    CPageWizard builder;
    const CString name = L"Logo";
    builder.Init(doc, view, &questions, &doc->GetSelection(), &name);
    CPageWizardRequest request;
    request.wizardFile = path;
    builder.BuildDesign(request);
    EXPECT_EQ(pTemplate->GetUntitledCount(), untitled - 1) << "the replaced drawing's number is given back";

    EXPECT_TRUE(doc->IsAnimation());
    // Only the nine letters of "Animation" are compared, so the title may have a number after
    // them.
    EXPECT_EQ(doc->GetTitle().Left(9), CString(L"Animation"));
    EXPECT_TRUE(doc->GetPathName().IsEmpty()) << "saving asks for a new file";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetDatabase().GetFieldCount(), 0) << "the questions are not the animation's";
    EXPECT_EQ(doc->GetSummaryInfo()->GetSubject(), CString(L"absent.vnd, second"));
    EXPECT_TRUE(doc->GetSummaryInfo()->GetComments().IsEmpty());
    ASSERT_EQ(Layer()->GetCount(), 1);
    EXPECT_EQ(TextOf(At(0)), CString(L"Moving"));
    EXPECT_EQ(At(0)->GetName(), CString());
    // Saved under another name on purpose, as a user would after being asked for one. Only then is
    // the wizard file read again.
    doc->OnSaveDocument(CString(m_folder.Native("saved.vna").c_str()));
    std::ifstream again(m_folder.Native("moving.vna"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), wizardBytes) << "the wizard file is never written";

    const std::string damaged = m_folder.Native("damaged.vna");
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disc
    // before the builder opens the file.
    std::ofstream(damaged, std::ios::binary) << "not a drawing at all";
    doc->MarkSaved();
    request.wizardFile = CString(damaged.c_str());
    // The same builder and request are used again; only the file differs. What the first build
    // left, an animation with one text, must be gone even though the new file cannot be read.
    builder.BuildDesign(request);
    EXPECT_FALSE(doc->IsAnimation());
    EXPECT_EQ(Layer()->GetCount(), 0) << "a new, empty drawing";
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    // The count is unsigned, so the expected value is guarded against going below zero. Starting
    // from 3 it would now be 1; starting from 1 the first build has already brought it to 0, where
    // it stays.
    EXPECT_EQ(pTemplate->GetUntitledCount(), untitled >= 2 ? untitled - 2 : 0u) << "lowered again, never below none";
    // The next test starts from a drawing of its own.
    doc->MarkSaved();
    doc->OnCloseDocument();
    PumpMessages(theApp);
}

// The gallery of design wizards: categories sorted, hidden names and "Type"
// left out, a value's file read up to its "[", selecting the category shown
// again doing nothing.
TEST_F(DesignWizards, GalleryListsTheCatalogueCategoriesAndTheirFiles)
{
    const CString file = WriteWatermarkFile("card.vnd");
    // The wizards' folder is set to the scratch folder because the registry values below give only
    // file names. The gallery must join the two.
    QCAppRegistry::Instance().GetRegistry(QCAppRegistry::Machine).Set(L"Directories", L"DesignWizardDir",
                                                                        CString(VnFromNativePath(m_folder.Native("")).c_str()));
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // Of the three values under "Business" only one may show: a name that starts with a dot is
    // hidden, and "Type" describes the category. That is why the count after switching to it is 1.
    registry.Set(L"Templates\\Logo\\Business", L".hidden", L"card.vnd");
    registry.Set(L"Templates\\Logo\\Business", L"Type", L"card.vnd");
    registry.Set(L"Templates\\Logo\\Business", L"Business Card", L"card.vnd[disc label]");
    registry.Set(L"Templates\\Logo\\Animals", L"Cat", L"missing.vnd");
    CWizardGallery gallery;
    gallery.Load();
    // "Business" was registered first, yet "Animals" must be entry 0 and the one shown after
    // loading.
    ASSERT_EQ(gallery.GetCategories().GetSize(), 2);
    EXPECT_EQ(gallery.GetCategories()[0], CString(L"Animals"));
    EXPECT_EQ(gallery.GetCurrentCategory(), 0);
    ASSERT_EQ(gallery.GetThumbnailCount(), 1);
    EXPECT_EQ(gallery.GetThumbnail(0).GetPreview(), nullptr) << "a missing file gives no preview";
    gallery.SelectCategory(1, false);
    ASSERT_EQ(gallery.GetThumbnailCount(), 1);
    EXPECT_EQ(gallery.GetThumbnail(0).GetName(), CString(L"Business Card"));
    EXPECT_EQ(CFileName(gallery.GetThumbnail(0).GetFile()).GetName(), CString(L"card.vnd"));
    // The file is really looked for on disc. With "[disc label]" still attached, the path would
    // name no file and the check would fail.
    EXPECT_TRUE(CFileName(gallery.GetThumbnail(0).GetFile()).IsNonEmptyFile()) << "the path before the \"[\"";
    // The key is taken away behind the gallery's back. Selecting the same category without force
    // keeps the old thumbnail; with force it is read again and comes up empty. That is how the
    // test tells a skipped reading from a repeated one.
    registry.DeleteKey(L"Templates\\Logo\\Business");
    gallery.SelectCategory(1, false);
    EXPECT_EQ(gallery.GetThumbnailCount(), 1) << "the category shown is not read again";
    gallery.SelectCategory(1, true);
    EXPECT_EQ(gallery.GetThumbnailCount(), 0);
    registry.DeleteKey(L"Templates");
    gallery.Load();
    // With no category left there is no current one either, and the index is -1 instead of 0.
    EXPECT_EQ(gallery.GetCurrentCategory(), -1);
    EXPECT_EQ(gallery.GetThumbnailCount(), 0);
}

// --- the border wizard --------------------------------------------------------------------------

// Which pages a selection leads to, and where Finish puts the border.
TEST_F(DesignWizards, BorderWizardPagesByWhatIsSelected)
{
    {
        SCOPED_TRACE("nothing selected: position page with Next only, then the library with Back and Finish");
        // Both start as true, the answer that the checks refuse. There is nothing to put a border
        // around, and there is no page to go back to.
        bool aroundOffered = true, backShown = true;
        int first = 0, second = 0;
        ASSERT_TRUE(RunWizard(ID_BORDER_WIZARD, [&](CWizardSheet& sheet) {
            first = PageOf(sheet);
            aroundOffered = ControlEnabled(sheet, IDC_BORDER_AROUND_SELECTION);
            backShown = Shown(sheet, ID_WIZBACK);
            sheet.PressButton(PSBTN_NEXT);
            second = PageOf(sheet);
            EXPECT_TRUE(Shown(sheet, ID_WIZFINISH));
            EXPECT_TRUE(Shown(sheet, ID_WIZBACK));
            sheet.PressButton(PSBTN_CANCEL);
        }));
        EXPECT_EQ(first, IDD_BORDER_WIZ_POSITION);
        EXPECT_FALSE(aroundOffered);
        EXPECT_FALSE(backShown);
        EXPECT_EQ(second, IDD_BORDER_WIZ_PREDEFINED);
    }
    {
        SCOPED_TRACE("a rectangle, the selection as design: the whole page, then the style page");
        SetUp();
        Select({ Place(CRect(0, 0, 20000, 20000)) });
        int afterType = 0, afterPosition = 0;
        bool pageChosen = false;
        unsigned long flags = 0;
        ASSERT_TRUE(RunWizard(ID_BORDER_WIZARD, [&](CWizardSheet& sheet) {
            // With something selected the wizard begins one page earlier, asking whether the
            // selection is to be the border's design. Choosing that skips the library and leads to
            // the style page after the position.
            ASSERT_EQ(PageOf(sheet), IDD_BORDER_WIZ_TYPE);
            Click(sheet, IDC_BORDER_FROM_SELECTION);
            sheet.PressButton(PSBTN_NEXT);
            afterType = PageOf(sheet);
            pageChosen = sheet.GetActivePage()->IsDlgButtonChecked(IDC_BORDER_WHOLE_PAGE) == BST_CHECKED;
            sheet.PressButton(PSBTN_NEXT);
            afterPosition = PageOf(sheet);
            // The style buttons have consecutive ids from the plain one on, so adding 5 picks the
            // sixth. The flags are read from the border that the page's pane shows, so the click
            // must have reached the preview.
            Click(sheet, IDC_BORDER_STYLE_PLAIN + 5);
            auto* pStyle = dynamic_cast<CBorderWStyle*>(sheet.GetActivePage());
            ASSERT_NE(pStyle, nullptr);
            auto* pBorder = dynamic_cast<CBorderDo*>(pStyle->GetPreviewPane()->GetObject());
            ASSERT_NE(pBorder, nullptr);
            flags = pBorder->GetStyleFlags();
            SavePicture(sheet, "border_wizard_style.png");
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_EQ(afterType, IDD_BORDER_WIZ_POSITION);
        EXPECT_TRUE(pageChosen);
        EXPECT_EQ(afterPosition, IDD_BORDER_WIZ_STYLE);
        EXPECT_EQ(flags, 64ul) << "No Horizontals";
        ASSERT_NE(PaperLayer(), nullptr);
        ASSERT_EQ(PaperLayer()->GetCount(), 1);
        auto* pBorder = dynamic_cast<CBorderDo*>(PaperLayer()->GetItem(0));
        ASSERT_NE(pBorder, nullptr);
        // The kind marks the border as a page decoration, so that a later run or a removal can
        // find it on the layer among the others.
        EXPECT_EQ(pBorder->GetKind(), CPageWizard::KindBorder);
        EXPECT_TRUE(PaperLayer()->HasFlag(CLayer::FlagVisible) && PaperLayer()->HasFlag(CLayer::FlagPrintable));
        // The whole page was chosen, so the border follows the page's margins and not the
        // rectangle that supplied the design.
        EXPECT_EQ(pBorder->GetBorderRect(), doc->GetSpread(0)->GetPage(0)->GetMarginRect());
        EXPECT_EQ(pBorder->GetWidth(), 36000);
        EXPECT_NE(pBorder->GetCornerPiece(0), nullptr);
    }
}

// Library designs are found by name, whatever order the sorted list shows
// them in; "None" on the page border takes the border away.
TEST_F(DesignWizards, BorderLibraryFindsDesignsByNameAndNoneRemovesThePageBorder)
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    // The library's key lies outside "Templates", so SetUp does not empty it. It is cleared here
    // before the test's three designs go in, and again at the end.
    registry.DeleteKey(L"Borders");
    // Names whose orders differ: the list box sorts by its own rule.
    registry.Set(L"Borders", L"_Plain", L"a.wmf b.wmf 36000 0");
    // The last number in each value is the design's style flags. They are 0, 9 and 1, all
    // different, so the flags of a preview show which design was really found.
    registry.Set(L"Borders", L"Zigzag", L"c.wmf d.wmf 36000 9");
    registry.Set(L"Borders", L"alpha", L"e.wmf f.wmf 18000 1");
    std::vector<CString> shown;
    std::vector<unsigned long> flags;
    ASSERT_TRUE(RunWizard(ID_BORDER_WIZARD, [&](CWizardSheet& sheet) {
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(PageOf(sheet), IDD_BORDER_WIZ_PREDEFINED);
        auto* pPage = dynamic_cast<CBorderWPredefined*>(sheet.GetActivePage());
        ASSERT_NE(pPage, nullptr);
        CWnd* pList = pPage->GetDlgItem(IDC_BORDER_DESIGNS);
        for (int i = 0; i < pList->SendMessage(LB_GETCOUNT); ++i) {
            wchar_t text[64] = {};
            pList->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            shown.emplace_back(text);
            // Chooses each entry in turn and notes the flags of the border in the pane. 999 stands
            // for no border at all, which no design has.
            ChooseEntry(sheet, IDC_BORDER_DESIGNS, i);
            auto* pBorder = dynamic_cast<CBorderDo*>(pPage->GetPreviewPane()->GetObject());
            flags.push_back(pBorder != nullptr ? pBorder->GetStyleFlags() : 999ul);
        }
        // Entry 0 is "None", so entry 1 is a real design whichever name the list sorts first. The
        // test needs only that some border is placed.
        ChooseEntry(sheet, IDC_BORDER_DESIGNS, 1);
        SavePicture(sheet, "border_wizard_library.png");
        sheet.PressButton(PSBTN_FINISH);
    }));
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], CString(L"None"));
    // Begins at 1 to leave out "None". What is expected goes by the name shown, not by the
    // position, so the check holds for any sort order. A page that used the list position as an
    // index into the registry's order would fail it.
    for (size_t i = 1; i < shown.size(); ++i) {
        const unsigned long expected = shown[i] == L"Zigzag" ? 9ul : shown[i] == L"alpha" ? 1ul : 0ul;
        EXPECT_EQ(flags[i], expected) << VnWideToUtf8(shown[i].GetString());
    }
    ASSERT_NE(PaperLayer(), nullptr);
    ASSERT_EQ(PaperLayer()->GetCount(), 1);
    // The page border, with nothing selected, is the one the wizard edits:
    // "None" takes it away, and the empty "Paper" layer with it.
    ASSERT_TRUE(RunWizard(ID_BORDER_WIZARD, [&](CWizardSheet& sheet) {
        // Nothing is selected, so the sheet opens on the position page although a border exists.
        ASSERT_EQ(PageOf(sheet), IDD_BORDER_WIZ_POSITION);
        sheet.PressButton(PSBTN_NEXT);
        ChooseEntry(sheet, IDC_BORDER_DESIGNS, 0);
        sheet.PressButton(PSBTN_FINISH);
    }));
    EXPECT_EQ(PaperLayer(), nullptr);
    registry.DeleteKey(L"Borders");
}

namespace {

// A global, because the file dialog's answer is a plain function pointer and can capture nothing.
// Whoever installs ChooseWizardFile must set this first; the name must also stay unchanged until
// the dialog has closed.
std::wstring g_chosenWizard;

// Answers the file dialog as a user would: it picks the one file and presses OK. It serves both
// Execute Wizard and the Browse button of the picture question.
void ChooseWizardFile(HWND hwnd, const OPENFILENAMEW*, BOOL)
{
    const wchar_t* names[] = { g_chosenWizard.c_str() };
    VnFileDialogSelect(hwnd, names, 1);
    VnFileDialogOK(hwnd);
}

} // namespace

// Execute Wizard runs a chosen wizard file: the sheet starts on its first
// question, whose Back leads nowhere (no first page), and Finish hands the
// design to the place tool.
TEST_F(DesignWizards, ExecuteWizardStartsOnTheChosenFilesFirstQuestion)
{
    g_chosenWizard = VnFromNativePath(m_folder.Native("plain.vnd"));
    WriteWatermarkFile("plain.vnd");
    EXPECT_TRUE(Enabled(ID_FILE_EXECUTE_WIZARD));
    // The former answer is kept and put back after the run, so that later file dialogs in this
    // process do not pick this test's file.
    const VN_FILEDIALOG_ANSWER previous = VnSetFileDialogAnswer(&ChooseWizardFile);
    int first = 0, afterBack = 0;
    CString caption;
    ASSERT_TRUE(RunWizard(ID_FILE_EXECUTE_WIZARD, [&](CWizardSheet& sheet) {
        first = PageOf(sheet);
        sheet.GetWindowText(caption);
        sheet.PressButton(PSBTN_BACK);
        // The page is read again after Back. The sheet was opened without a first page, so it must
        // still show the question and not an empty frame.
        afterBack = PageOf(sheet);
        // Back went to the first page, which is none: Next asks the first
        // question again.
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_TEXT);
        sheet.GetActivePage()->SetDlgItemText(5017, L"Run");
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(PageOf(sheet), IDD_AREAWZ_LOGO_LAST);
        sheet.PressButton(PSBTN_FINISH);
    }));
    VnSetFileDialogAnswer(previous);
    EXPECT_EQ(first, IDD_DATAWZ_TEXT);
    EXPECT_EQ(afterBack, IDD_DATAWZ_TEXT);
    EXPECT_NE(caption.Find(L"plain.vnd"), -1) << "the file's path is the caption";
    EXPECT_TRUE(PlaceToolCurrent());
}

// The category list of the wizard bar shows the category chosen in it; a
// list with nothing chosen leaves the gallery as it is.
TEST_F(DesignWizards, CategoryListSwitchesTheGallery)
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    registry.Set(L"Templates\\Logo\\Animals", L"Cat", L"missing.vnd");
    registry.Set(L"Templates\\Logo\\Business", L"Card", L"card.vnd");
    registry.Set(L"Templates\\Logo\\Business", L"Letterhead", L"letter.vnd");
    // The gallery shared by the program is used here and not a local one, because the combo
    // command works on that one. It is loaded again, as it may still hold an earlier catalogue.
    CWizardGallery& gallery = GetWizardGallery();
    gallery.Load();
    CToolbarComboBox combo;
    ASSERT_TRUE(combo.CreateButton(AfxGetMainWnd(), ID_WIZARD_CATEGORY, CRect(0, 0, 120, 200), CBS_DROPDOWNLIST));
    // The entries are added in the gallery's order, so that position i in the list is category i.
    for (INT_PTR i = 0; i < gallery.GetCategories().GetSize(); ++i)
        combo.AddString(gallery.GetCategories()[i]);
    struct Step {
        int chosen;
        int shown;
        // The steps are taken in order on the same gallery. Entry 1 is "Business" with its two
        // wizards and entry 0 is "Animals" with one. With -1 nothing is chosen, and the gallery
        // must still show what the step before left: category 0 with one thumbnail.
        int thumbnails;
    } const steps[] = { { 1, 1, 2 }, { 0, 0, 1 }, { -1, 0, 1 } };
    for (const Step& step : steps) {
        combo.SetCurSel(step.chosen);
        DispatchComboCommand(nullptr, ID_WIZARD_CATEGORY, &combo);
        EXPECT_EQ(gallery.GetCurrentCategory(), step.shown) << "chosen " << step.chosen;
        EXPECT_EQ(gallery.GetThumbnailCount(), step.thumbnails) << "chosen " << step.chosen;
    }
    // The gallery outlives this test, so it is loaded once more after the catalogue is deleted and
    // does not go on showing wizards that no longer exist.
    combo.DestroyWindow();
    registry.DeleteKey(L"Templates");
    gallery.Load();
}

// Page decorations keep their order on "Paper" from the bottom: kind 103,
// then 104, then 105; a second of a kind takes the first one's place.
TEST_F(DesignWizards, DecorationsKeepTheirOrderOnPaper)
{
    // Builds the smallest thing that can be a decoration: a group that carries the kind and holds
    // one curve, so that it has bounds.
    auto decoration = [](int kind) {
        Kernel::CPtr<CGroupDo> group(new CGroupDo(kind));
        Kernel::CPtr<CPolyCurveDo> inner(new CPolyCurveDo(Rect(CRect(0, 0, 1000, 1000))));
        group->Add(inner.Get());
        group->OnChildrenChanged();
        return group;
    };
    // Four decorations are placed and the last two are of the same kind, so three must be left.
    // The group returned by the lambda is a temporary that lives until the call is over; after
    // that the layer must hold its own reference.
    for (int kind : { CPageWizard::KindBorder, CPageWizard::KindBackdrop, CPageWizard::KindWatermark, CPageWizard::KindWatermark })
        PlacePageDecoration(decoration(kind).Get(), doc, view);
    CLayer* pPaper = PaperLayer();
    ASSERT_NE(pPaper, nullptr);
    std::vector<int> kinds;
    for (int i = 0; i < pPaper->GetCount(); ++i)
        kinds.push_back(dynamic_cast<CContainerDo*>(pPaper->GetItem(i))->GetKind());
    EXPECT_EQ(kinds, (std::vector<int> { 103, 104, 105 }));
    // Index 0 is drawn first, so the decorations lie beneath everything else on the spread.
    EXPECT_EQ(doc->GetSpread(0)->IndexOfLayer(pPaper), 0) << "the bottom layer";
    EXPECT_NE(doc->GetSpread(0)->GetCurrentLayer(), pPaper) << "the current layer stays";
    // Takes away one kind only: of the three decorations two remain, and the layer with them.
    RemovePageDecorations(CPageWizard::KindWatermark, doc, view);
    EXPECT_EQ(pPaper->GetCount(), 2);
}

// Building opens the wizard file, which lends its own fills as the wizard
// table for the build: a fill question is answered from them, and the table
// the builder saw before is not used after it was given back.
TEST_F(DesignWizards, FillQuestionsUseTheWizardFilesOwnFills)
{
    const CString path = CString(m_folder.Native("fills.vnd").c_str());
    {
        CVectrineDoc scratch;
        scratch.m_bAutoDelete = FALSE;
        scratch.OnNewDocument();
        const CRect page = scratch.GetSpread(0)->GetPageRect(0);
        AddRect(scratch, CRect(page.left + 72000, page.top + 72000, page.left + 144000, page.top + 144000), L"Paint", RGB(255, 0, 0));
        // The question has no default, so the build must rely wholly on the answer's index into
        // the file's own fills.
        FillQuestions(scratch.GetDatabase(), { { L"Colour", L"F,Paint", L"" } }, {});
        ASSERT_TRUE(scratch.OnSaveDocument(path));
        scratch.DeleteContents();
    }
    CDatabase questions;
    FillQuestions(questions, { { L"Colour", L"F,Paint", L"" } }, { L"0" });
    // The process's own table, made by the first request: the file's fills
    // replace it while the file is open (the sanitizer build sees a table
    // kept from before that used after it was freed).
    ReleaseWizardFillTable();
    // Asked for only so that the table exists before the build. Without this call nothing would be
    // there for the file's fills to replace, and the test would not reach the case it is about.
    GetWizardFillTable();
    CPageWizard builder;
    const CString name = L"Watermark";
    builder.Init(doc, view, &questions, &doc->GetSelection(), &name);
    CPageWizardRequest request;
    request.wizardFile = path;
    // With this mode and the watermark's kind the design goes on the "Paper" layer at once, and no
    // tool has to place it.
    request.placementMode = 2;
    request.kindTag = CPageWizard::KindWatermark;
    builder.BuildDesign(request);
    ASSERT_NE(PaperLayer(), nullptr);
    EXPECT_EQ(PaperLayer()->GetCount(), 1);
}

// The grid of pictures: cells from rows and columns over the window less the
// scroll bar's height (square pictures when no columns are given), and the
// window fitted to whole cells.
TEST_F(DesignWizards, PictureGridLaysOutCellsAndFitsTheWindow)
{
    const int scrollBar = ::GetSystemMetrics(SM_CYHSCROLL);
    struct Case {
        bool captions;
        int rows, columns;
        CSize cell;
    } const cases[] = {
        { false, 2, 0, CSize(300 / (300 / ((200 - scrollBar) / 2)), (200 - scrollBar) / 2) },
        { true, 2, 0, CSize(300 / (300 / ((200 - scrollBar - 15) / 2)), (200 - scrollBar) / 2) },
        { false, 1, 4, CSize(75, 200 - scrollBar) },
    };
    for (const Case& c : cases) {
        CMcGdiFileLb list;
        ASSERT_TRUE(list.Create(WS_CHILD | LBS_MULTICOLUMN, CRect(0, 0, 300, 200), AfxGetMainWnd(), 4711));
        list.SetCaptionsShown(c.captions);
        list.LayoutGrid(c.rows, c.columns);
        EXPECT_EQ(list.GetCellSize(), c.cell) << c.rows << " rows, " << c.columns << " columns";
        // Asks for the caption of entry -1, the value a list gives when nothing is selected. It
        // must be an empty string and not a reading outside the list.
        EXPECT_TRUE(list.GetCaption(-1).IsEmpty()) << "nothing selected";
        list.DestroyWindow();
    }
    // The cases above repeat the formula; here the result stands as plain numbers, 100 by 91. They
    // hold only for a scroll bar 17 high, so the check is skipped where the system's is different.
    if (scrollBar == 17) {
        CMcGdiFileLb list;
        ASSERT_TRUE(list.Create(WS_CHILD | LBS_MULTICOLUMN, CRect(0, 0, 300, 200), AfxGetMainWnd(), 4711));
        list.LayoutGrid(2, 0);
        EXPECT_EQ(list.GetCellSize(), CSize(100, 91));
        list.DestroyWindow();
    }
    CMcGdiFileLb list;
    ASSERT_TRUE(list.Create(WS_CHILD | LBS_MULTICOLUMN, CRect(0, 0, 305, 217), AfxGetMainWnd(), 4711));
    list.SetCellSize(100, 100);
    CRect window;
    list.GetWindowRect(window);
    // The window shrinks to whole cells: 305 holds three of 100. The height is meant to be cut by
    // whole-number division, so with a scroll bar of 17 the 217 give 200 / 100 * 100 = 200.
    EXPECT_EQ(window.Size(), CSize(300, (217 - scrollBar) / 100 * 100));
    list.DestroyWindow();
}

namespace {

// A small picture file of one colour.
void WritePicture(const std::filesystem::path& path, Qt::GlobalColor colour)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(colour);
    // The format is named and not left to the suffix. The ASSERT returns only from this helper;
    // the caller goes on, with the failure recorded.
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
}

// Reads a stored answer from the wizard's own database: record 1 holds the answers, and field is
// the question's position from 0. The cast is not checked, so this may be called only with the
// sheet of a design wizard.
CString AnswerOf(CWizardSheet& sheet, int field)
{
    auto& wizard = static_cast<CDataWizard&>(sheet);
    return wizard.GetQuestions()->GetRecord(1).GetStringCopyAt(field);
}

int ListCount(CWizardSheet& sheet, int listId)
{
    return static_cast<int>(sheet.GetActivePage()->SendDlgItemMessage(listId, LB_GETCOUNT, 0, 0));
}

} // namespace

// The fixture for picture and fill questions. SetUp writes the pictures, tells the program where
// they are and registers one wizard file whose questions cover the cases. The tests then go
// through the same five questions by hand or let the wizard choose the answers.
class PictureQuestions : public DesignWizards
{
protected:
    void SetUp() override
    {
        // Must come first: it empties the catalogue, and the registration at the end of this
        // method would otherwise be lost.
        DesignWizards::SetUp();
        const std::filesystem::path images = m_folder.Native("images");
        std::filesystem::create_directories(images);
        WritePicture(images / "apple.bmp", Qt::red);
        WritePicture(images / "berry.bmp", Qt::blue);
        // A file that exists but holds no bytes. Together with "missing.bmp", which is never
        // written, it gives the two ways a listed picture can be unusable.
        std::ofstream(images / "empty.bmp").close();
        ASSERT_TRUE(GetRegistryKey(REGKEY_MACHINE_PRODUCT)->SetString(L"Directories", L"TemplateImagesDir", VnFromNativePath(images.string()).c_str()));
        // The questions give plain file names, but the answers hold full paths, so the paths are
        // kept for the comparisons.
        m_apple = CString(VnFromNativePath((images / "apple.bmp").string()).c_str());
        m_berry = CString(VnFromNativePath((images / "berry.bmp").string()).c_str());
        Register(L"Templates\\Logo", L"Pictures", WriteFile());
    }

    void TearDown() override
    {
        // The wizards run here use the file's fills as the shared table. It is released before the
        // drawing and the program are taken down.
        ReleaseWizardFillTable();
        DesignWizards::TearDown();
    }

    // Questions: the random-answer choice, a picture (Browse, selection,
    // captions; one file missing and one empty), a fill by names out of
    // table order with a colour template and an unknown name, and a picture
    // with a fill of references.
    CString WriteFile()
    {
        const CString path = CString(m_folder.Native("pictures.vnd").c_str());
        CVectrineDoc scratch;
        scratch.m_bAutoDelete = FALSE;
        scratch.OnNewDocument();
        const CRect page = scratch.GetSpread(0)->GetPageRect(0);
        AddRect(scratch, CRect(page.left + 72000, page.top + 72000, page.left + 144000, page.top + 144000), L"Paint", RGB(255, 0, 0));
        // The file's fills, the wizard's table while it runs: entry 0 the
        // plain one, then fills out of the order the questions name them in.
        CFillTable& fills = scratch.GetDatabase().GetPictureFills();
        // Makes sure entry 0 exists, so the numbers below hold whether or not a new drawing brings
        // a fill of its own: "Red" is 1, "Blue" 2, "S:[0,255,0]" 3 and "C:Green" 4. The expected
        // answers in the tests are these indexes.
        if (fills.GetCount() == 0)
            fills.Add(new QuarnGDI::CFillSolid(RGB(0, 0, 0)), L"");
        fills.Add(new QuarnGDI::CFillSolid(RGB(255, 0, 0)), L"Red");
        fills.Add(new QuarnGDI::CFillSolid(RGB(0, 0, 255)), L"Blue");
        fills.Add(new QuarnGDI::CFillSolid(RGB(0, 255, 0)), L"S:[0,255,0]");
        fills.Add(new QuarnGDI::CFillSolid(RGB(0, 255, 0)), L"C:Green");
        // For the third question the names lead to the indexes 2 for "Blue" and 1 for "Red"; [255
        // 0 0] is a colour template and no choice, and "Nothing" falls back to 0. The last
        // question takes references: the first gives 3, the other two 0.
        FillQuestions(scratch.GetDatabase(),
                      { { L"Let the wizard choose?", L"R", L"0" },
                        { L"Your picture", L"P,Picture,BSL", L"apple.bmp missing.bmp berry.bmp empty.bmp" },
                        { L"Your colour", L"F,Paint,L", L"Blue [255 0 0] Red Nothing" },
                        { L"Side picture", L"PF,Side,L", L"berry.bmp apple.bmp" },
                        { L"Side colour", L"F,Side", L"\"S:[0,255,0]\" C:Green Red" } },
                      {});
        EXPECT_TRUE(scratch.OnSaveDocument(path));
        scratch.DeleteContents();
        return path;
    }

    CString m_apple, m_berry;
};

// Each page offers the default's files and fills, stores the chosen entry and
// selects it again when the user comes back.
TEST_F(PictureQuestions, PagesOfferTheChoicesAndStoreTheChosenEntry)
{
    // The picture question has option S, so something must be selected for the first entry to be
    // offered.
    Select({ Place(CRect(0, 0, 20000, 20000)) });
    std::vector<CString> pictureCaptions, fillCaptions;
    std::vector<int> pairFills;
    CString pictureAnswer, selectionAnswer, fillAnswer, pairPicture, pairFill;
    int pictureCount = 0, fillAgain = -1, pairPictureCount = 0;
    bool browseShown = false;
    ASSERT_TRUE(RunWizard(ID_WIZARD_LOGO, [&](CWizardSheet& sheet) {
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_REGISTRY_FILES);
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_RANDOM);
        // Checks the second of the two buttons, which means that the user answers the questions.
        // The random test below checks the first.
        sheet.GetActivePage()->CheckRadioButton(5017, 5018, 5018);
        sheet.PressButton(PSBTN_NEXT);

        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_PICTURE);
        // The cast relies on the page having its own list object attached to the control;
        // GetDlgItem returns that object and not a temporary CWnd.
        auto& pictures = static_cast<CMcGdiFileLb&>(*sheet.GetActivePage()->GetDlgItem(DataWizardQuestionLists::PictureList));
        pictureCount = pictures.GetCount();
        for (int i = 0; i < pictureCount; ++i)
            pictureCaptions.push_back(pictures.GetCaption(i));
        browseShown = sheet.GetActivePage()->GetDlgItem(DataWizardQuestionLists::Browse)->IsWindowVisible() != FALSE;
        // Read before anything is clicked: the page must have stored its first entry as the answer
        // already, so that a user who only presses Next has one.
        selectionAnswer = AnswerOf(sheet, 1);
        // Entry 0 is the selection and 1 is the apple, so 2 is the berry. The two unusable files
        // take no place in the list.
        ChooseEntry(sheet, DataWizardQuestionLists::PictureList, 2);
        pictureAnswer = AnswerOf(sheet, 1);
        SavePicture(sheet, "logo_wizard_picture_question.png");
        sheet.PressButton(PSBTN_NEXT);

        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_FILL);
        auto& fills = static_cast<CMcListBox&>(*sheet.GetActivePage()->GetDlgItem(DataWizardQuestionLists::PictureList));
        for (int i = 0; i < fills.GetCount(); ++i)
            fillCaptions.push_back(fills.GetCaption(i));
        // Entry 1 on this page is "Red", which is also index 1 of the table. The answer holds the
        // table's index, not the name.
        ChooseEntry(sheet, DataWizardQuestionLists::PictureList, 1);
        fillAnswer = AnswerOf(sheet, 2);
        SavePicture(sheet, "logo_wizard_fill_question.png");
        sheet.PressButton(PSBTN_NEXT);

        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_PICTURE_FILL);
        pairPictureCount = ListCount(sheet, DataWizardQuestionLists::PictureList);
        auto& pair = static_cast<CFillListBox&>(*sheet.GetActivePage()->GetDlgItem(DataWizardQuestionLists::FillList));
        for (int i = 0; i < pair.GetCount(); ++i)
            pairFills.push_back(pair.GetItemValue(i));
        // This page answers two questions at once: the picture goes to field 3 and the fill to
        // field 4. The pictures keep the order of the default, so entry 1 is the apple here.
        ChooseEntry(sheet, DataWizardQuestionLists::PictureList, 1);
        ChooseEntry(sheet, DataWizardQuestionLists::FillList, 0);
        pairPicture = AnswerOf(sheet, 3);
        pairFill = AnswerOf(sheet, 4);
        SavePicture(sheet, "logo_wizard_picture_fill_question.png");

        // Goes back one page to see whether the fill page finds its stored answer again and
        // selects that entry, not the first.
        sheet.PressButton(PSBTN_BACK);
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_FILL);
        fillAgain = ListSelection(sheet, DataWizardQuestionLists::PictureList);
        sheet.PressButton(PSBTN_CANCEL);
    }));
    // The selection first; the missing and the empty file left out; the
    // captions are the files' names.
    EXPECT_EQ(pictureCount, 3);
    ASSERT_EQ(pictureCaptions.size(), 3u);
    EXPECT_EQ(pictureCaptions[1], CString(L"apple.bmp"));
    EXPECT_EQ(pictureCaptions[2], CString(L"berry.bmp"));
    EXPECT_TRUE(browseShown);
    EXPECT_EQ(selectionAnswer, CString(CPageWizard::SelectionMarker)) << "no answer yet: the first entry";
    EXPECT_EQ(pictureAnswer, m_berry);
    // Names in the default's order; the colour template skipped; an unknown
    // name listed as the table's first entry.
    EXPECT_EQ(fillCaptions, (std::vector<CString> { L"Blue", L"Red", L"" }));
    EXPECT_EQ(fillAnswer, CString(L"1")) << "the table index of the second entry";
    EXPECT_EQ(fillAgain, 1) << "coming back selects the stored entry";
    EXPECT_EQ(pairPictureCount, 2);
    // Only a reference that gives a fill is taken from the table: the
    // conical gallery has no "Green".
    EXPECT_EQ(pairFills, (std::vector<int> { 3, 0, 0 })) << "only a fill reference is taken from the table";
    EXPECT_EQ(pairPicture, m_apple);
    EXPECT_EQ(pairFill, CString(L"3")) << "a fill reference found in the table";
}

// With the random-answer page's first button every remaining question holds
// one of its own choices, and the wizard stands on the last page.
TEST_F(PictureQuestions, RandomAnswersAreAmongTheChoices)
{
    Select({ Place(CRect(0, 0, 20000, 20000)) });
    // The choice differs from run to run, so a wrong answer might not show the first time. Four
    // runs make it likelier to be caught, while any allowed choice passes.
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        std::vector<CString> answers;
        int last = 0;
        ASSERT_TRUE(RunWizard(ID_WIZARD_LOGO, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_RANDOM);
            sheet.GetActivePage()->CheckRadioButton(5017, 5018, 5017);
            sheet.PressButton(PSBTN_NEXT);
            last = PageOf(sheet);
            // Field 0 is the random question itself, so the answers looked at are 1 to 4.
            for (int field = 1; field <= 4; ++field)
                answers.push_back(AnswerOf(sheet, field));
            sheet.PressButton(PSBTN_CANCEL);
        }));
        EXPECT_EQ(last, IDD_AREAWZ_LOGO_LAST);
        ASSERT_EQ(answers.size(), 4u);
        auto among = [](const CString& answer, std::vector<CString> choices) {
            return std::find(choices.begin(), choices.end(), answer) != choices.end();
        };
        EXPECT_TRUE(among(answers[0], { CString(CPageWizard::SelectionMarker), m_apple, m_berry })) << VnWideToUtf8(answers[0].GetString());
        // The three indexes that "Blue", "Red" and the unknown name lead to. The colour template
        // must not turn up as an answer.
        EXPECT_TRUE(among(answers[1], { L"2", L"1", L"0" })) << VnWideToUtf8(answers[1].GetString());
        EXPECT_TRUE(among(answers[2], { m_apple, m_berry })) << VnWideToUtf8(answers[2].GetString());
        EXPECT_TRUE(among(answers[3], { L"3", L"0" })) << VnWideToUtf8(answers[3].GetString());
    }
}

namespace {

// Gives a reference into the object, so the object must outlive it. The object has to be a filled
// one; the cast is not checked.
const QuarnGDI::CFill& FillOf(CBaseDo* pObject) { return dynamic_cast<CFilledDo*>(pObject)->GetFill(false, false); }

// The fill's control points less the object's top-left corner.
std::vector<Q2DDblPoint> ControlsFromCorner(CBaseDo* pObject)
{
    // Offsets from the corner, and not positions on the page, let a fill be compared before saving
    // and after the design has been placed somewhere else. The size must stay the same for the
    // numbers to agree.
    QuarnGDI::CDblPoints points;
    FillOf(pObject).GetControls(points);
    const CRect bounds = pObject->GetBoundsRect(0);
    std::vector<Q2DDblPoint> offsets;
    for (const Q2DDblPoint& point : points)
        offsets.emplace_back(point.x - bounds.left, point.y - bounds.top);
    return offsets;
}

} // namespace

// A bitmap fill chosen for an object keeps the tiling of a bitmap fill the
// object has; over any other fill one tile of the picture's pixels, at the
// view's zoom, is centred on the object (so the tile is as large on the page
// at any zoom).
TEST_F(DesignWizards, BitmapFillsAreTiledByThePresentFillOrTheViewsZoom)
{
    const CString path = CString(m_folder.Native("tiles.vnd").c_str());
    std::vector<Q2DDblPoint> tiledBefore;
    {
        CVectrineDoc scratch;
        scratch.m_bAutoDelete = FALSE;
        scratch.OnNewDocument();
        const CRect page = scratch.GetSpread(0)->GetPageRect(0);
        AddRect(scratch, CRect(page.left + 72000, page.top + 72000, page.left + 144000, page.top + 108000), L"Solid", RGB(255, 0, 0));
        CPolyCurveDo* pTiled = AddRect(scratch, CRect(page.left + 72000, page.top + 144000, page.left + 144000, page.top + 180000), L"Tiled", RGB(0, 0, 0));
        Kernel::CPtr<QuarnGDI::CLtBitmap> stripes(new QuarnGDI::CLtBitmap(8, 8, 24));
        QuarnGDI::CFillBitmap own;
        own.SetBitmapForFill(stripes.Get());
        // The three points are the tile's centre, a point 1000 to the right of it and one 1000
        // above it. They are not at the centre of the rectangle, so a tiling worked out anew would
        // not match them by chance.
        own.SetControlsForTiling(Q2DDblPoint(page.left + 80000, page.top + 150000), Q2DDblPoint(page.left + 81000, page.top + 150000),
                                 Q2DDblPoint(page.left + 80000, page.top + 149000));
        pTiled->SetFill(own, false, true);
        tiledBefore = ControlsFromCorner(pTiled);
        CFillTable& fills = scratch.GetDatabase().GetPictureFills();
        if (fills.GetCount() == 0)
            fills.Add(new QuarnGDI::CFillSolid(RGB(0, 0, 0)), L"");
        // The picture is 40 by 20 pixels, so a tile that keeps its proportions is twice as wide as
        // high. The object of the first question is 72000 by 36000.
        Kernel::CPtr<QuarnGDI::CLtBitmap> picture(new QuarnGDI::CLtBitmap(40, 20, 24));
        auto* pBitmapFill = new QuarnGDI::CFillBitmap;
        pBitmapFill->SetBitmapForFill(picture.Get());
        fills.Add(pBitmapFill, L"Bricks");
        // "Bricks" is added after entry 0, so its index is 1, and both questions are answered "1"
        // below.
        FillQuestions(scratch.GetDatabase(), { { L"Colour", L"F,Solid", L"Bricks" }, { L"Colour", L"F,Tiled", L"Bricks" } }, {});
        ASSERT_TRUE(scratch.OnSaveDocument(path));
        scratch.DeleteContents();
    }
    std::vector<double> halfWidths;
    for (double zoom : { 1.0, 2.0 }) {
        SCOPED_TRACE(zoom);
        view->SetZoom(zoom);
        // Emptied so that after the build the selection holds the new design alone, which is how
        // the test finds it. The design of the first round is still on the page in the second.
        doc->GetSelection().RemoveAll();
        CDatabase questions;
        FillQuestions(questions, { { L"Colour", L"F,Solid", L"Bricks" }, { L"Colour", L"F,Tiled", L"Bricks" } }, { L"1", L"1" });
        CPageWizard builder;
        const CString name = L"Logo";
        builder.Init(doc, view, &questions, &doc->GetSelection(), &name);
        CPageWizardRequest request;
        request.wizardFile = path;
        // With this setting the design goes straight into the drawing and is selected, without the
        // place tool.
        request.placementSwitch = 1;
        builder.BuildDesign(request);
        ASSERT_EQ(doc->GetSelection().GetCount(), 1);
        auto* pDesign = dynamic_cast<CDoContainer*>(doc->GetSelection().GetItem(0));
        ASSERT_NE(pDesign, nullptr);
        ASSERT_EQ(pDesign->GetCount(), 2);
        // The parts keep the order in which they were drawn in the wizard file: the solid one
        // first, then the one with a bitmap.
        CBaseDo* pSolid = pDesign->GetAt(0);
        CBaseDo* pTiled = pDesign->GetAt(1);
        ASSERT_NE(dynamic_cast<const QuarnGDI::CFillBitmap*>(&FillOf(pSolid)), nullptr);
        const std::vector<Q2DDblPoint> solid = ControlsFromCorner(pSolid);
        ASSERT_GE(solid.size(), 3u);
        const CRect bounds = pSolid->GetBoundsRect(0);
        EXPECT_NEAR(solid[0].x, bounds.Width() / 2.0, 1) << "the tile's centre on the object's";
        EXPECT_NEAR(solid[0].y, bounds.Height() / 2.0, 1);
        EXPECT_NEAR(solid[2].x, solid[0].x, 1);
        EXPECT_LT(solid[2].y, solid[0].y) << "the third point above the centre";
        // Point 1 lies to the right of the centre by half the tile's width. One value is kept for
        // each zoom and they are compared after the loop.
        halfWidths.push_back(solid[1].x - solid[0].x);
        // The half height times 2 must equal the half width, as the picture is 40 by 20.
        EXPECT_NEAR((solid[0].y - solid[2].y) * 2, halfWidths.back(), 2) << "a tile twice as wide as high";
        const std::vector<Q2DDblPoint> tiled = ControlsFromCorner(pTiled);
        ASSERT_EQ(tiled.size(), tiledBefore.size());
        for (size_t i = 0; i < tiled.size(); ++i) {
            EXPECT_NEAR(tiled[i].x, tiledBefore[i].x, 1) << "the present bitmap fill's points, point " << i;
            EXPECT_NEAR(tiled[i].y, tiledBefore[i].y, 1) << "point " << i;
        }
    }
    ASSERT_EQ(halfWidths.size(), 2u);
    SIZE tile { 40, 20 };
    // The view is set back to 100% before the pixels are measured, because the expected size is
    // that of 40 screen pixels at that zoom. At 200% a pixel covers half the length on the page,
    // so the builder has to use twice as many for the same tile.
    view->SetZoom(1.0);
    view->GetDeviceToSpreadTransform(view->GetCurrentSpreadIndex()).ApplyTo(tile);
    EXPECT_NEAR(halfWidths[0], std::abs(tile.cx) / 2.0, 1) << "40 pixels at 100%";
    EXPECT_NEAR(halfWidths[1], halfWidths[0], 2) << "twice the pixels at 200%, each half as long on the page";
}

// Placing a design whose picture question took the selection with option
// "D" erases the selection first: the design takes its place. Without the
// option, or with a picture file for an answer, the selection stays.
TEST_F(DesignWizards, OptionDReplacesTheSelectionWhenPlaced)
{
    const CString marker(CPageWizard::SelectionMarker);
    // Three things must come together for the selection to be erased: a picture question (P or
    // PF), option D and the selection marker as the answer. Each of the last three cases lacks one
    // of them.
    struct Case {
        const wchar_t* descriptor;
        CString answer;
        bool erased;
    } const cases[] = {
        { L"P,Picture,SD", marker, true },
        { L"PF,Picture,D", marker, true },
        { L"P,Picture,S", marker, false },
        { L"P,Picture,SD", L"C:\\pictures\\apple.bmp", false },
        { L"T,Picture,D", marker, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << VnWideToUtf8(c.descriptor) << " " << VnWideToUtf8(c.answer.GetString()));
        // The drawing is not renewed between the cases, so rectangles of earlier ones remain. The
        // counts are therefore taken against the number found just after this one was added.
        CBaseDo* pChosen = Place(CRect(0, 0, 20000, 20000));
        Select({ pChosen });
        const int before = Layer()->GetCount();
        CDatabase questions;
        FillQuestions(questions, { { L"Your picture", c.descriptor, L"" } }, { c.answer.GetString() });
        Kernel::CPtr<CPolyCurveDo> design(new CPolyCurveDo(Rect(CRect(0, 0, 10000, 10000))));
        const CString name = L"Logo";
        CPlaceablePageWiz placeable(design.Get(), &questions, &name);
        // Places the design directly, without the tool or a mouse. The questions and the name are
        // given by address and must outlive the call.
        ASSERT_TRUE(placeable.Place(view, 0, CRect(40000, 40000, 60000, 60000), -1));
        EXPECT_EQ(Layer()->IndexOf(pChosen) < 0, c.erased);
        // When the selection is erased, one object goes and one comes, so the count is unchanged.
        // Otherwise the design is added beside it.
        EXPECT_EQ(Layer()->GetCount(), before + (c.erased ? 0 : 1));
        EXPECT_EQ(doc->GetSelection().GetCount(), 1) << "the design is selected";
        // Erasing and placing must be recorded together. As two steps, one undo would take the
        // design away and leave the rectangle missing.
        Command(ID_EDIT_UNDO);
        EXPECT_EQ(Layer()->GetCount(), before) << "one undo takes the design and the erasure back";
    }
}

namespace {

// A stand-in overview of two images: the thumbnail of the selected image is
// a 4 x 2 picture, or a header promising more bytes than it holds.
struct FakeOverview {
    // The functions below work on this one global and ignore the handle they are given. The two
    // counters let the test compare how often a picture was handed out and how often it was given
    // back.
    int count { 2 };
    int selected { 0 };
    int loads { 0 };
    int frees { 0 };
    bool cutShort { false };
    bool failLoad { false };
} g_overview;

int FakeGetCount(HPCDO, int* count)
{
    *count = g_overview.count;
    return PCD_OK;
}

int FakeSetSelect(HPCDO, int index)
{
    g_overview.selected = index;
    return PCD_OK;
}

int FakeLoadImage(HPCDO, HGLOBAL* dib)
{
    // Counted before the failure is decided, so a load that fails is still seen as an attempt.
    ++g_overview.loads;
    if (g_overview.failLoad)
        return PCD_ERROR_FORMAT;
    // Four pixels of three bytes make 12 bytes to a row, already a multiple of 4 as a bitmap
    // needs, and two rows make 24. The pixels themselves are not filled in, as the test looks only
    // at the header's width.
    const DWORD rowBytes = 12, bits = rowBytes * 2;
    *dib = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + bits);
    auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(*dib));
    *header = {};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = 4;
    // A height of 400 promises 400 * 12 = 4800 bytes where 24 were allocated. A reader that
    // trusted the header would run past the block.
    header->biHeight = g_overview.cutShort ? 400 : 2;
    header->biPlanes = 1;
    header->biBitCount = 24;
    ::GlobalUnlock(*dib);
    return PCD_OK;
}

// Frees what FakeLoadImage allocated and counts it. Each successful load must be matched by one
// call, also when the picture turns out to be unusable.
int FakeFreeBitmap(HGLOBAL dib)
{
    ++g_overview.frees;
    ::GlobalFree(dib);
    return PCD_OK;
}

} // namespace

// The gallery reads image n + 1 of the overview for cell n, once, and gives
// every picture back to the library; cells past the overview's images, a
// failed load or a picture cut short show none.
TEST_F(DesignWizards, GalleryCellsReadTheirThumbnailsOnce)
{
    // The overview counts its images from 1, so cell 0 selects image 1 and cell 1 image 2. Cell 2
    // has no image, and selected stays 0 because the library is not asked at all. A picture cut
    // short is loaded and given back; a failed load gives nothing, so there is nothing to free.
    struct Case {
        int cell;
        bool cutShort, failLoad;
        bool shown;
        int selected, loads, frees;
    } const cases[] = {
        { 0, false, false, true, 1, 1, 1 },
        { 1, false, false, true, 2, 1, 1 },
        { 2, false, false, false, 0, 0, 0 },
        { 0, true, false, false, 1, 1, 1 },
        { 0, false, true, false, 1, 1, 0 },
    };
    const PhotoCdOverviewEntries entries { &FakeGetCount, &FakeSetSelect, &FakeLoadImage, &FakeFreeBitmap };
    auto* overview = reinterpret_cast<HPCDO>(&g_overview);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << (c.cutShort ? ", cut short" : "") << (c.failLoad ? ", load fails" : ""));
        // Starts every case with fresh counters and no selected image.
        g_overview = FakeOverview {};
        g_overview.cutShort = c.cutShort;
        g_overview.failLoad = c.failLoad;
        CMcGalleryLb list(entries, overview);
        ASSERT_TRUE(list.Create(WS_CHILD | LBS_MULTICOLUMN, CRect(0, 0, 300, 200), AfxGetMainWnd(), 4712));
        // Three cells for two images, so that the last cell has none behind it.
        list.AddItems(3);
        EXPECT_EQ(list.GetCount(), 3);
        CDIBitmap* pThumbnail = list.GetThumbnail(c.cell);
        EXPECT_EQ(pThumbnail != nullptr, c.shown);
        if (pThumbnail != nullptr) {
            EXPECT_EQ(pThumbnail->GetDib()->bmiHeader.biWidth, 4);
        }
        // Asked a second time before the counters are checked. They must still show a single load,
        // also where the first attempt gave no picture: a failure is remembered and not tried
        // again.
        EXPECT_EQ(list.GetThumbnail(c.cell), pThumbnail) << "read once";
        EXPECT_EQ(g_overview.selected, c.selected);
        EXPECT_EQ(g_overview.loads, c.loads);
        EXPECT_EQ(g_overview.frees, c.frees);
        list.DestroyWindow();
    }
}

// Browse with no entry to replace appends the chosen file as the last entry,
// selects it and makes it the answer.
TEST_F(DesignWizards, BrowseAppendsTheChosenPicture)
{
    const std::filesystem::path picture = m_folder.Native("chosen.bmp");
    WritePicture(picture, Qt::green);
    // The Browse button opens the same file dialog as Execute Wizard, so the same answer function
    // and global serve here with a picture's path.
    g_chosenWizard = VnFromNativePath(picture.string());
    const CString path = CString(m_folder.Native("browse.vnd").c_str());
    {
        CVectrineDoc scratch;
        scratch.m_bAutoDelete = FALSE;
        scratch.OnNewDocument();
        const CRect page = scratch.GetSpread(0)->GetPageRect(0);
        AddRect(scratch, CRect(page.left + 72000, page.top + 72000, page.left + 144000, page.top + 144000), L"Picture", RGB(255, 0, 0));
        // Option B alone: the selection is not offered and the default's one file does not exist.
        // The list thus starts empty, and there is no entry the browsed file could replace.
        FillQuestions(scratch.GetDatabase(), { { L"Your picture", L"P,Picture,B", L"missing.bmp" } }, {});
        ASSERT_TRUE(scratch.OnSaveDocument(path));
        scratch.DeleteContents();
    }
    Register(L"Templates\\Logo", L"Browse", path);
    const VN_FILEDIALOG_ANSWER previous = VnSetFileDialogAnswer(&ChooseWizardFile);
    int before = -1, after = -1, selected = -1;
    CString answer;
    ASSERT_TRUE(RunWizard(ID_WIZARD_LOGO, [&](CWizardSheet& sheet) {
        sheet.PressButton(PSBTN_NEXT);
        ASSERT_EQ(PageOf(sheet), IDD_DATAWZ_PICTURE);
        before = ListCount(sheet, DataWizardQuestionLists::PictureList);
        Click(sheet, DataWizardQuestionLists::Browse);
        after = ListCount(sheet, DataWizardQuestionLists::PictureList);
        selected = ListSelection(sheet, DataWizardQuestionLists::PictureList);
        // Read straight after Browse, with no entry clicked, so adding the file must have stored
        // it as the answer by itself.
        answer = AnswerOf(sheet, 0);
        SavePicture(sheet, "logo_wizard_picture_browsed.png");
        sheet.PressButton(PSBTN_CANCEL);
    }));
    VnSetFileDialogAnswer(previous);
    EXPECT_EQ(before, 0) << "the default's file is missing";
    EXPECT_EQ(after, 1);
    EXPECT_EQ(selected, 0);
    // The whole path is the answer, not just the file's name, since the picture lies outside the
    // wizards' folder of pictures.
    EXPECT_EQ(answer, CString(g_chosenWizard.c_str()));
}
