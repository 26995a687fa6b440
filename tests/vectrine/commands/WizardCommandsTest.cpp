// The curve text and envelope wizards from their commands in the running
// program: which pages the selection leads to, what the pages offer, the
// previews they build from copies, and what Finish does to the drawing (one
// undo step, or an object handed to the place tool). The sheets are answered
// by a script that presses the buttons and clicks the controls as a person
// would.
#include "RunningProgram.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/ShapeEditRes.h"
#include "Vectrine/ViewRes.h"
#include "Vectrine/WizardsRes.h"
#include "browser/wizards/CurveTextWizSelection.h"
#include "browser/wizards/EnvelopeWizSelection.h"
#include "browser/wizards/WizardPage.h"
#include "dialogs/DoPane.h"
#include "model/commands/CmdEnvelope.h"
#include "model/objects/GroupDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/settings/Preferences.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

CVectrineApp theApp;

namespace {

int PageOf(CWizardSheet& sheet)
{
    CPropertyPage* pPage = sheet.GetActivePage();
    return pPage != nullptr ? static_cast<int>(reinterpret_cast<UINT_PTR>(pPage->m_psp.pszTemplate)) : 0;
}

bool Shown(CWizardSheet& sheet, int id)
{
    HWND item = ::GetDlgItem(sheet.GetSafeHwnd(), id);
    return item && ::IsWindowVisible(item) && ::IsWindowEnabled(item);
}

bool ControlEnabled(CWizardSheet& sheet, int id)
{
    CWnd* pItem = sheet.GetActivePage()->GetDlgItem(id);
    return pItem != nullptr && pItem->IsWindowEnabled();
}

void Click(CWizardSheet& sheet, int id) { sheet.GetActivePage()->SendDlgItemMessage(id, BM_CLICK, 0, 0); }

void Type(CWizardSheet& sheet, const wchar_t* text) { sheet.GetActivePage()->SetDlgItemText(IDC_WIZ_TEXT, text); }

void ChooseEntry(CWizardSheet& sheet, int listId, int entry)
{
    CPropertyPage* pPage = sheet.GetActivePage();
    CWnd* pList = pPage->GetDlgItem(listId);
    pList->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(pList->GetSafeHwnd()));
}

int ListSelection(CWizardSheet& sheet, int listId)
{
    return static_cast<int>(sheet.GetActivePage()->SendDlgItemMessage(listId, LB_GETCURSEL, 0, 0));
}

QWidget* WidgetOf(HWND hwnd)
{
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(hwnd));
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->property("vn_hwnd") == wanted)
            return widget;
    return nullptr;
}

void SavePicture(CWizardSheet& sheet, const char* name)
{
    PumpMessages(theApp);
    if (QWidget* widget = WidgetOf(sheet.GetSafeHwnd()))
        widget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/") + QString::fromUtf8(name));
}

} // namespace

class WizardCommands : public RunningProgram
{
protected:
    void TearDown() override
    {
        CWizardSheet::SetAnswer({});
        Command(ID_TOOL_POINTER);
        RunningProgram::TearDown();
    }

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

    bool PlaceToolCurrent() const
    {
        const CRuntimeClass* pPlace = CRuntimeClass::FromName("CPlaceMt");
        return pPlace != nullptr && view->IsCurrentTool(pPlace);
    }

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
        bool ran = false;
        CWizardSheet::SetAnswer([&](CWizardSheet& sheet) {
            script(sheet);
            ran = true;
        });
        Command(command);
        CWizardSheet::SetAnswer({});
        return ran;
    }
};

// The first page reads the selection; Next leads where the case says, and
// the last page offers "Use Current Selection" only where a path of the
// selection's own exists.
TEST_F(WizardCommands, CurveTextWizardFollowsTheSelection)
{
    enum Setup { Nothing, Text, CurveText, Rectangle, Group, TextAndRectangle };
    struct Case {
        const char* name;
        Setup setup;
        int afterFirst;          // the page Next leads to
        bool useSelectionOn;     // on the last page: enabled
        bool useSelectionTicked; // and checked
    };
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
        SetUp();
        switch (c.setup) {
        case Nothing: break;
        case Text: Select({ PlaceText(CRect(0, 0, 40000, 10000)) }); break;
        case CurveText: {
            Select({ PlaceText(CRect(0, 0, 40000, 10000)) });
            Command(ID_CURVE_TEXT_FIT);
            ASSERT_EQ(CountOf<CCurveTextDo>(), 1);
            break;
        }
        case Rectangle: Select({ Place(CRect(0, 0, 50000, 30000)) }); break;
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
        const std::string before = ArchiveForm();
        int afterFirst = 0, last = 0;
        bool useSelectionOn = false, useSelectionTicked = false, preview = false;
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            EXPECT_EQ(PageOf(sheet), IDD_CURVE_TEXT_WIZ_FIRST);
            EXPECT_TRUE(Shown(sheet, ID_WIZNEXT));
            EXPECT_FALSE(Shown(sheet, ID_WIZBACK));
            sheet.PressButton(PSBTN_NEXT);
            afterFirst = PageOf(sheet);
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
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
            Type(sheet, L"Up and over");
            sheet.PressButton(PSBTN_NEXT);
            ChooseEntry(sheet, IDC_WIZ_CURVE_LIST, 0);
            SavePicture(sheet, "curve_text_wizard_selection.png");
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_TRUE(PlaceToolCurrent());
        EXPECT_EQ(Layer()->GetCount(), 0) << "nothing is added before it is placed";
    }
    {
        SCOPED_TRACE("one artistic text on preset curve 2");
        SetUp();
        Select({ PlaceText(CRect(0, 0, 40000, 10000)) });
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
            ChooseEntry(sheet, IDC_WIZ_CURVE_LIST, 1);
            sheet.PressButton(PSBTN_FINISH);
        }));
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
            sheet.PressButton(PSBTN_FINISH);
        }));
        EXPECT_EQ(CountOf<CCurveTextDo>(), 1);
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "one undo step";
    }
    {
        SCOPED_TRACE("Remove on a curve text: the edit page finishes and the text is straight again");
        SetUp();
        Select({ PlaceText(CRect(0, 0, 40000, 10000)) });
        Command(ID_CURVE_TEXT_FIT);
        ASSERT_EQ(CountOf<CCurveTextDo>(), 1);
        bool finishOffered = false, nextOffered = true;
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
            ASSERT_EQ(PageOf(sheet), IDD_CURVE_TEXT_WIZ_EDIT);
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
        const std::string before = ArchiveForm();
        bool useSelectionOn = true;
        ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [&](CWizardSheet& sheet) {
            sheet.PressButton(PSBTN_NEXT);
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

TEST_F(WizardCommands, EnvelopeWizardPagesAndPreview)
{
    {
        SCOPED_TRACE("nothing selected: new text only, placed by the user");
        bool selectionOffered = true;
        bool preview = false;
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
            ChooseEntry(sheet, IDC_WIZ_ENVELOPE_LIST, 5);
            auto* pPage = dynamic_cast<CEnvelopeWizSelection*>(sheet.GetActivePage());
            auto* pPreview = pPage != nullptr ? dynamic_cast<CEnvelopeDo*>(pPage->GetPreview()) : nullptr;
            ASSERT_NE(pPreview, nullptr);
            children = pPreview->GetContainer()->GetCount();
            previewStyle = pPreview->GetStyleIndex();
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
            sheet.PressButton(PSBTN_NEXT);
            ChooseEntry(sheet, IDC_WIZ_ENVELOPE_LIST, 3);
            sheet.PressButton(PSBTN_FINISH);
        }));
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
        doc->DoCmd(new CCmdEnvelope(CCmdEnvelope::Apply, 7));
        PumpMessages(theApp);
        ASSERT_EQ(CountOf<CEnvelopeDo>(), 1);
        int shownEntry = -1;
        ASSERT_TRUE(RunWizard(ID_ENVELOPE_WIZARD, [&](CWizardSheet& sheet) {
            ASSERT_EQ(PageOf(sheet), IDD_ENVELOPE_WIZ_EDIT);
            EXPECT_EQ(sheet.GetActivePage()->IsDlgButtonChecked(IDC_WIZ_APPLY), BST_CHECKED);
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
        EXPECT_EQ(Layer()->GetCount(), 1);
    }
}

TEST_F(WizardCommands, WizardsAreOnTheInsertMenuAndCancelLeavesThePreferences)
{
    for (UINT id : { UINT(ID_WIZARD_LOGO), UINT(ID_WIZARD_WATERMARK), UINT(ID_ENVELOPE_WIZARD), UINT(ID_CURVE_TEXT_WIZARD) }) {
        const MenuState state = Menu(id);
        EXPECT_TRUE(state.found) << id;
        EXPECT_TRUE(state.enabled) << id;
    }
    CPreferences::Wizards().SetCurveTextWizard(FALSE);
    ASSERT_TRUE(RunWizard(ID_CURVE_TEXT_WIZARD, [](CWizardSheet& sheet) { sheet.PressButton(PSBTN_CANCEL); }));
    EXPECT_FALSE(CPreferences::Wizards().IsCurveTextWizard()) << "only Finish stores the choice";
    CPreferences::Wizards().SetCurveTextWizard(TRUE);
}
