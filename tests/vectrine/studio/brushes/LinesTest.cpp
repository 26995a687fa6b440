// The Line Styles pane with its plain and chain swatches, and the display
// list editor's elements: what a click, the add button and the swatches'
// menus do, with the chain tables on disk; the elements shifted, deleted,
// undone and redone four at a time.
#include "../../commands/RunningProgram.h"

#include "Vectrine/BrushesRes.h"
#include "Vectrine/ObjectDialogsRes.h"
#include "model/tables/gallery/AppLineStyleTable.h"
#include "model/tables/gallery/DisplayList.h"
#include "model/tables/gallery/DisplayListTable.h"
#include "studio/frame/StudioManager.h"
#include "studio/lines/DisplayListEditModel.h"
#include "studio/lines/DisplayListPropSheet.h"
#include "studio/lines/LineStylePane.h"

#include <QuarnGDI/lines/LineStyleChain.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleSolid.h>

#include <user/Window.h>
#include <vnpath.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <vector>

namespace {

// A display list of n squares, element i of the size 1000 * (i + 1).
CDisplayList Squares(int n)
{
    CDisplayList list;
    for (int i = 0; i < n; ++i) {
        Q2DCurve curve;
        curve.AddRect(CRect(0, 0, 1000 * (i + 1), 1000 * (i + 1)));
        Kernel::CPtr<CPolyCurveDo> square(new CPolyCurveDo(curve));
        EXPECT_TRUE(list.Add(square.Get()));
    }
    return list;
}

// The elements' widths in order, in thousands: which square lies where.
std::vector<int> Order(const CDisplayList& list)
{
    std::vector<int> sizes;
    for (int i = 0; i < list.GetCount(); ++i)
        sizes.push_back(list.GetAt(i)->GetBoundsRect(0).Width() / 1000);
    return sizes;
}

} // namespace

TEST(DisplayListElements, ShiftsDeletesUndoAndRedoKeepTheSelectionInView)
{
    const CDisplayList source = Squares(5);
    CDisplayListEditModel model(source);
    ASSERT_EQ(Order(model.GetWorkingList()), (std::vector<int> { 1, 2, 3, 4, 5 }));
    // Cell 3, shifted right: index 4, the view one further, still cell 3.
    model.SelectCell(3);
    model.Do(CDisplayListEditModel::ShiftRight);
    EXPECT_EQ(Order(model.GetWorkingList()), (std::vector<int> { 1, 2, 3, 5, 4 }));
    EXPECT_EQ(model.GetFirstShown(), 1);
    EXPECT_EQ(model.GetSelectedCell(), 3);
    EXPECT_FALSE(model.CanShiftRight());
    // Undo puts it back, Redo shifts again.
    model.Undo();
    EXPECT_EQ(Order(model.GetWorkingList()), (std::vector<int> { 1, 2, 3, 4, 5 }));
    model.Redo();
    EXPECT_EQ(Order(model.GetWorkingList()), (std::vector<int> { 1, 2, 3, 5, 4 }));
    // The last element alone in view, deleted: the view pages back to cell 0.
    model.ScrollTo(4);
    ASSERT_EQ(model.GetFirstShown(), 1) << "the view stops at the last four";
    CDisplayListEditModel paged(source);
    paged.ScrollTo(1);
    paged.SelectCell(3);
    paged.Do(CDisplayListEditModel::Delete);
    EXPECT_EQ(Order(paged.GetWorkingList()), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(paged.GetFirstShown(), 0);
    // Undo brings it back at its index; a new step forgets the redo.
    paged.Undo();
    EXPECT_EQ(Order(paged.GetWorkingList()), (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_TRUE(paged.CanRedo());
    paged.SelectCell(0);
    paged.Do(CDisplayListEditModel::ShiftRight);
    EXPECT_FALSE(paged.CanRedo());
    // The last element left cannot go.
    CDisplayListEditModel single(Squares(1));
    EXPECT_FALSE(single.CanDelete());
    single.Do(CDisplayListEditModel::Delete);
    EXPECT_EQ(single.GetCount(), 1);
    EXPECT_FALSE(single.CanUndo());
    // Only OK writes: the source is as it was until committed.
    EXPECT_EQ(Order(source), (std::vector<int> { 1, 2, 3, 4, 5 }));
    CDisplayList target = Squares(2);
    paged.CommitTo(target);
    EXPECT_EQ(Order(target), Order(paged.GetWorkingList()));
}

TEST(DisplayListOptions, NumbersAreTakenWithinTheirRanges)
{
    const struct {
        UINT edit;
        double value;
        bool taken;
    } cases[] = {
        { IDC_CHAIN_SCALE, 0.1, true },   { IDC_CHAIN_SCALE, 0.09, false }, { IDC_CHAIN_SCALE, 100000, true },
        { IDC_CHAIN_SCALE, 100001, false }, { IDC_CHAIN_DABS, 1, true },    { IDC_CHAIN_DABS, 0, false },
        { IDC_CHAIN_GAP, 0.005, false },  { IDC_CHAIN_OFFSET, -1, false },  { IDC_CHAIN_ANGLE, 720, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDisplayListDlg::InRange(c.edit, c.value), c.taken) << c.edit << " " << c.value;
}

class LineStyles : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override { return { IDD_ADD_CATEGORY }; }

    void SetUp() override
    {
        RunningProgram::SetUp();
        CStudioManager* pStudio = GetStudioManager();
        ASSERT_NE(pStudio, nullptr);
        pane = dynamic_cast<LineStylePane*>(pStudio->GetPane(StudioLineStyles));
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(pane->GetSafeHwnd(), nullptr);
        pane->SetActiveView(doc, view);
        pane->MoveWindow(0, 0, 250, 300);
        // No chain categories to start with.
        const QCFileName folder = CConfigurableFromFile::GetFolder(L"DisplayListsDir");
        ASSERT_FALSE(folder.IsEmpty());
        tables = VnToNativePath(folder.GetPathName().GetString());
        for (const auto& entry : std::filesystem::directory_iterator(tables))
            std::filesystem::remove_all(entry.path());
        pane->GetTypeCombo().Fill();
        pane->ShowCurrentType();
        VnSetMessageBoxHook(&AnswerYes);
    }

    void TearDown() override
    {
        VnSetMessageBoxHook(&AnswerBox);
        RunningProgram::TearDown();
    }

    static int AnswerYes(HWND, LPCWSTR text, LPCWSTR, UINT type)
    {
        s_boxes.emplace_back(text ? text : L"");
        return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
    }

    void AddCategory(const CString& name) const
    {
        CAnsweredDialog::SetAnswer(IDD_ADD_CATEGORY, [name](CDialog& d) {
            d.SetDlgItemText(IDC_CATEGORY_NAME, name);
            return IDOK;
        });
        pane->AddCategory();
    }

    void Click(CLineSwatch& swatch, int cell) const
    {
        swatch.SelectCell(cell, false);
        pane->OnCellClicked(swatch);
        PumpMessages(theApp);
    }

    LineStylePane* pane { nullptr };
    std::filesystem::path tables;
};

TEST_F(LineStyles, PlainCellsApplyTheirStyleAndTheGalleryTakesNewStylesOnce)
{
    CPlainLineSwatch& plain = pane->GetPlainSwatch();
    ASSERT_EQ(plain.GetCount(), CAppLineStyleTable::Instance().GetCount());
    CPolyCurveDo* pObject = Place(CRect(0, 0, 20000, 10000));
    Select({ pObject });
    // A dashed style of the table, clicked.
    int dashed = -1;
    for (int i = 0; i < plain.GetCount() && dashed < 0; ++i)
        if (dynamic_cast<const QuarnGDI::CLineStyleDashed*>(plain.GetCellStyle(i)) != nullptr)
            dashed = i;
    ASSERT_GE(dashed, 0);
    Click(plain, dashed);
    EXPECT_NE(dynamic_cast<const QuarnGDI::CLineStyleDashed*>(pObject->GetLineStyle()), nullptr);

    // The object's style is in the gallery already: a message, nothing added.
    const int count = CAppLineStyleTable::Instance().GetCount();
    s_boxes.clear();
    EXPECT_TRUE(plain.CanAddFromSelection(&doc->GetSelection()));
    pane->AddFromSelection();
    EXPECT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(CAppLineStyleTable::Instance().GetCount(), count);
    // Two objects: nothing to add.
    CPolyCurveDo* pOther = Place(CRect(0, 0, 5000, 5000));
    Select({ pObject, pOther });
    EXPECT_FALSE(plain.CanAddFromSelection(&doc->GetSelection()));
    // A new style is added at the end and selected; Delete Line asks.
    Select({ pOther });
    QuarnGDI::CLineStyleDashed odd;
    odd.SetSegmentSpacing({ 7777, 3333, 1111, 3333 });
    pOther->SetLineStyle(odd, 0xFFFFFFFF);
    pane->AddFromSelection();
    ASSERT_EQ(CAppLineStyleTable::Instance().GetCount(), count + 1);
    EXPECT_EQ(plain.GetCount(), count + 1);
    EXPECT_EQ(plain.GetCurSel(), count);
    s_boxes.clear();
    plain.OnMenuCommand(CLineSwatch::MenuDeleteLine, count);
    EXPECT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(CAppLineStyleTable::Instance().GetCount(), count);
    EXPECT_EQ(plain.GetCount(), count);
}

TEST_F(LineStyles, ChainCategoriesAreTablesOfTheirOwnAndChainsApplyAlongTheLine)
{
    // Hostile names make no table.
    for (const CString& name : { CString(L".."), CString(L"a/b"), CString(L"a\\b"), CString(L"../../x") }) {
        s_boxes.clear();
        AddCategory(name);
        EXPECT_EQ(s_boxes.size(), 1u) << static_cast<LPCWSTR>(name);
    }
    EXPECT_EQ(pane->GetTypeCombo().GetCount(), 1);

    AddCategory(L"Beads");
    ASSERT_EQ(pane->GetTypeCombo().GetType(), CTPCBLineType::Chains);
    CChainLineSwatch& chains = pane->GetChainSwatch();
    EXPECT_EQ(chains.GetCategory(), L"Beads");
    EXPECT_EQ(chains.GetCount(), 1) << "the no-line cell alone";
    EXPECT_NE(chains.GetStyle() & WS_VISIBLE, 0u);
    EXPECT_EQ(pane->GetPlainSwatch().GetStyle() & WS_VISIBLE, 0u);

    // The selection's objects, as chains.
    CPolyCurveDo* pDot = Place(CRect(0, 0, 12000, 12000));
    CPolyCurveDo* pBar = Place(CRect(0, 0, 30000, 6000));
    for (CPolyCurveDo* pElement : { pDot, pBar, pDot }) {
        Select({ pElement });
        ASSERT_TRUE(chains.CanAddFromSelection(&doc->GetSelection()));
        pane->AddFromSelection();
    }
    ASSERT_EQ(chains.GetCount(), 4);
    ASSERT_EQ(chains.GetTable()->GetCount(), 3);

    // A chain cell applies a chain; the first cell no line.
    Q2DCurve wave;
    wave.AddRect(CRect(72000, 72000, 432000, 288000));
    CPolyCurveDo* pCurve = PlaceCurve(wave);
    Select({ pCurve });
    Click(chains, 2);
    const auto* pChain = dynamic_cast<const QuarnGDI::CLineStyleChain*>(pCurve->GetLineStyle());
    ASSERT_NE(pChain, nullptr);
    EXPECT_EQ(pChain->GetChain()->GetCount(), 1);
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(theApp);
    if (QWidget* pWidget = vn::user::WidgetOf(view->GetSafeHwnd()))
        pWidget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/chain_along_rectangle.png"));
    pane->ShowWindow(SW_SHOWNA);
    pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages(theApp);
    if (QWidget* pWidget = vn::user::WidgetOf(pane->GetSafeHwnd()))
        pWidget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/line_styles_pane.png"));
    Click(chains, 0);
    EXPECT_TRUE(pCurve->GetLineStyle() == nullptr || pCurve->GetLineStyle()->IsNone());

    // Deleting chain 1 (cell 2) moves the later ones up; the first cell
    // can be neither edited nor deleted.
    const HMENU hMenu = chains.BuildMenu(0);
    EXPECT_NE(::GetMenuState(hMenu, CLineSwatch::MenuEditChain, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(::GetMenuState(hMenu, CLineSwatch::MenuDeleteChain, MF_BYCOMMAND) & MF_GRAYED, 0u);
    ::DestroyMenu(hMenu);
    chains.OnMenuCommand(CLineSwatch::MenuDeleteChain, 2);
    ASSERT_EQ(chains.GetTable()->GetCount(), 2);
    EXPECT_EQ(chains.GetCellDisplayList(2)->GetAt(0)->GetBoundsRect(0).Width(),
              chains.GetCellDisplayList(1)->GetAt(0)->GetBoundsRect(0).Width());

    // The table is saved on a switch and read again.
    pane->GetTypeCombo().SetCurSel(0);
    pane->ShowCurrentType();
    chains.SetCategory(L"Other");
    chains.SetCategory(L"Beads");
    EXPECT_EQ(chains.GetTable()->GetCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(tables / "Beads"));

    // Deleting the only category leaves "Plain" alone, shown.
    pane->GetTypeCombo().Fill();
    pane->GetTypeCombo().SetType(CTPCBLineType::Chains);
    pane->ShowCurrentType();
    s_boxes.clear();
    pane->DeleteCategory();
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0], L"Delete Category 'Beads'. Are you Sure?");
    EXPECT_FALSE(std::filesystem::exists(tables / "Beads"));
    EXPECT_EQ(pane->GetTypeCombo().GetCount(), std::filesystem::exists(tables / "Other") ? 2 : 1);
}

TEST_F(LineStyles, TheChainLineCommandEditsACopyAndAppliesItAsOneStep)
{
    Q2DCurve outline;
    outline.AddRect(CRect(0, 0, 100000, 50000));
    CPolyCurveDo* pObject = PlaceCurve(outline);
    EXPECT_FALSE(Enabled(ID_FORMAT_CHAIN_LINE));
    const CDisplayList three = Squares(3);
    pObject->SetLineStyle(QuarnGDI::CLineStyleChain(three), 0xFFFFFFFF);
    Select({ pObject });
    ASSERT_TRUE(Enabled(ID_FORMAT_CHAIN_LINE));
    const auto elements = [pObject] {
        return dynamic_cast<const QuarnGDI::CLineStyleChain*>(pObject->GetLineStyle())->GetChain()->GetCount();
    };
    // Cancel: nothing changes, whatever was done in the sheet.
    for (const INT_PTR answer : { INT_PTR(IDCANCEL), INT_PTR(IDOK) }) {
        CDisplayListPropSheet::SetTestAnswer([answer](CDisplayListPropSheet& sheet) {
            CDisplayListEditModel model(sheet.GetDisplayList());
            model.Do(CDisplayListEditModel::Delete);
            if (answer == IDOK)
                model.CommitTo(sheet.GetDisplayList());
            return answer;
        });
        const int steps = doc->GetCmdStack().UndoSize();
        Command(ID_FORMAT_CHAIN_LINE);
        EXPECT_EQ(elements(), answer == IDOK ? 2 : 3);
        EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + (answer == IDOK ? 1 : 0));
    }
    CDisplayListPropSheet::SetTestAnswer(nullptr);
    doc->GetCmdStack().Undo();
    EXPECT_EQ(elements(), 3);
}
