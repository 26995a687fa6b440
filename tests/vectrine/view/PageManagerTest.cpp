// The Page Manager driven as a user drives it: the page commands open the
// real sheet, the test answer picks a tab and fills its controls, and OK
// inserts, deletes or goes to pages. Each change is one undoable step that
// puts pages, what is drawn on them and their names back.
#include "ViewTestSupport.h"

#include "commands/targets/PageCt.h"
#include "model/undo/ObjectPlacing.h"
#include "dialogs/document/PageManager.h"
#include "view/VectrineView.h"
#include "Vectrine/StatusBarRes.h"
#include "Vectrine/ViewRes.h"

#include <Common/CmdStack.h>
#include <afxpriv.h>
#include <QUI/BitmapCtrl.h>
#include <user/Window.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace ObjectsTest;
using namespace ViewTest;

namespace {

constexpr int kPageWidth = 1000, kPageHeight = 2000;
// Every test object sits at this offset from its page's top-left corner.
const CPoint kObjectOffset(400, 900);

std::vector<std::wstring> g_boxes;

int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxes.emplace_back(text != nullptr ? text : L"");
    return IDOK;
}

class CPlainView : public CVectrineView
{
};

std::string Narrow(const CString& text) { return std::string(CStringA(text).GetString()); }

class PageManagerTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        g_boxes.clear();
        m_previousBox = VnSetMessageBoxHook(&AnswerBox);
    }

    void TearDown() override
    {
        CPageManager::SetTestAnswer(nullptr);
        VnSetMessageBoxHook(m_previousBox);
        if (frame != nullptr)
            frame->DestroyWindow();
        frame = nullptr;
        view = nullptr;
        doc.reset();
        CoreTest::TearDown();
    }

    // A drawing of that many pages in a view; page i holds an object "Pi".
    void Open(int pages, bool facing = false)
    {
        doc = MakeDoc(pages, CSize(kPageWidth, kPageHeight), facing);
        doc->m_bAutoDelete = FALSE;
        doc->GetCmdStack().SetStackSize(8);
        for (int id = 0; id < pages; ++id)
            Mark(id, L"P" + std::to_wstring(id));
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, L"View", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
        view = new CPlainView;
        CCreateContext context;
        context.m_pCurrentDoc = doc.get();
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame,
                                 AFX_IDW_PANE_FIRST, &context));
        view->SendMessage(WM_INITIALUPDATE);
    }

    CRect PageRect(int pageId) const
    {
        const CVnDocModel& model = doc->GetDocModel();
        const int spread = model.GetSpreadIdForPageId(pageId);
        return doc->GetSpread(spread)->GetPageRect(pageId - model.GetFirstPageIdForSpreadId(spread));
    }

    void Mark(int pageId, const std::wstring& name)
    {
        const CPoint at = PageRect(pageId).TopLeft() + kObjectOffset;
        auto object = MakeRect(CRect(at.x - 50, at.y - 50, at.x + 50, at.y + 50));
        object->SetName(name.c_str());
        doc->GetSpread(doc->GetDocModel().GetSpreadIdForPageId(pageId))->AddObject(object.Get());
    }

    // Page by page: its name and what lies on it ("!" for an object that is
    // not where it was on its page), e.g. "Page 1[P0] Page 2[]".
    std::string Describe() const
    {
        std::ostringstream out;
        const CVnDocModel& model = doc->GetDocModel();
        for (int id = 0; id < doc->GetPageCount(); ++id) {
            const int s = model.GetSpreadIdForPageId(id);
            const int index = id - model.GetFirstPageIdForSpreadId(s);
            CSpread* spread = doc->GetSpread(s);
            const CRect rect = spread->GetPageRect(index);
            out << (id ? " " : "") << Narrow(model.GetNameForPageId(id)) << "[";
            bool first = true;
            for (int l = 0; l < spread->GetLayerCount(); ++l) {
                CLayer* layer = spread->GetLayer(l);
                for (int i = 0; i < layer->GetCount(); ++i) {
                    CBaseDo* object = layer->GetItem(i);
                    if (!spread->IsObjectOnPage(index, object))
                        continue;
                    const bool placed = object->GetBoundsRect(0).CenterPoint() == rect.TopLeft() + kObjectOffset;
                    out << (first ? "" : " ") << Narrow(object->GetName()) << (placed ? "" : "!");
                    first = false;
                }
            }
            out << "]";
        }
        return out.str();
    }

    QCCmdStack& Stack() { return doc->GetCmdStack(); }
    CString UndoText() { return Stack().GetUndo(0) != nullptr ? Stack().GetUndo(0)->GetDescription(100) : CString(); }

    // Runs a command of the view with the answer filling the sheet.
    void Run(UINT command, CPageManager::Answer answer)
    {
        CPageManager::SetTestAnswer(std::move(answer));
        ASSERT_TRUE(view->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr));
        CPageManager::SetTestAnswer(nullptr);
    }

    // The sheet's tab with that template, made current.
    static CPropertyPage* Tab(CPageManager& sheet, UINT templateId)
    {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i)->m_psp.pszTemplate == MAKEINTRESOURCEW(templateId)) {
                EXPECT_TRUE(sheet.SetActivePage(i));
                return sheet.GetActivePage();
            }
        ADD_FAILURE() << "no tab " << templateId;
        return nullptr;
    }

    std::unique_ptr<CVectrineDoc> doc;
    CFrameWnd* frame { nullptr };
    CVectrineView* view { nullptr };

private:
    VN_MESSAGEBOX_HOOK m_previousBox { nullptr };
};

struct InsertAnswer {
    const wchar_t* count;
    bool before;
    const wchar_t* reference;
    const wchar_t* copyFrom;  // null: no copies
};

// Fills the Insert tab as a person would, then OK.
CPageManager::Answer FillInsert(const InsertAnswer& a)
{
    return [a](CPageManager& sheet) -> INT_PTR {
        CPropertyPage* tab = nullptr;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i)->m_psp.pszTemplate == MAKEINTRESOURCEW(IDD_INSERT_PAGE) && sheet.SetActivePage(i))
                tab = sheet.GetActivePage();
        if (tab == nullptr)
            return IDCANCEL;
        tab->SetDlgItemText(IDC_INSERT_PAGE_COUNT, a.count);
        tab->SendDlgItemMessage(a.before ? IDC_INSERT_PAGE_BEFORE : IDC_INSERT_PAGE_AFTER, BM_CLICK);
        tab->SetDlgItemText(IDC_INSERT_PAGE_REFERENCE, a.reference);
        if (a.copyFrom != nullptr) {
            tab->SendDlgItemMessage(IDC_INSERT_PAGE_COPY, BM_CLICK);
            tab->SetDlgItemText(IDC_INSERT_PAGE_COPY_FROM, a.copyFrom);
        }
        return IDOK;
    };
}

CPageManager::Answer FillDelete(const wchar_t* count, const wchar_t* from)
{
    return [count, from](CPageManager& sheet) -> INT_PTR {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i)->m_psp.pszTemplate == MAKEINTRESOURCEW(IDD_DELETE_PAGE) && sheet.SetActivePage(i)) {
                sheet.GetActivePage()->SetDlgItemText(IDC_DELETE_PAGE_COUNT, count);
                sheet.GetActivePage()->SetDlgItemText(IDC_DELETE_PAGE_FROM, from);
                return IDOK;
            }
        return IDCANCEL;
    };
}


// The model names pages by id and finds them back by name or number.
TEST_F(PageManagerTest, TheModelNamesPagesAndFindsThemBack)
{
    Open(3);
    const CVnDocModel& model = doc->GetDocModel();
    EXPECT_EQ(model.GetNameForPageId(0), CString(L"Page 1"));
    EXPECT_EQ(model.GetNameForPageId(2), CString(L"Page 3"));
    EXPECT_EQ(model.GetNameForPageId(3), CString());
    EXPECT_EQ(model.GetNameForPageId(-1), CString());
    struct Case { const wchar_t* text; int page; };
    for (const Case& c : { Case { L"Page 2", 1 }, Case { L" page 1 ", 0 }, Case { L"PAGE3", 2 }, Case { L"2", 1 },
                           Case { L"0", -1 }, Case { L"4", -1 }, Case { L"Page 9", -1 }, Case { L"2x", -1 },
                           Case { L"Page", -1 }, Case { L"", -1 }, Case { L"-1", -1 }, Case { L"99999999999", -1 } })
        EXPECT_EQ(model.GetPageIdForName(c.text), c.page) << Narrow(c.text);

    // Pages go in pairs on facing pages; one page always stays.
    CVnDocModel facing(model);
    EXPECT_EQ(facing.GetPagesPerSequence(), 1);
    facing.SetIsOptionalFacingPages(true);
    EXPECT_EQ(facing.GetPagesPerSequence(), 2);
    EXPECT_TRUE(facing.CanRemovePages());
    facing.SetPageCount(1);
    EXPECT_FALSE(facing.CanRemovePages());
    facing.SetPageCount(3);
    facing.SetType(QuarnUiGdi::DocModel::TypeAnimation);
    EXPECT_FALSE(facing.CanRemovePages());
    EXPECT_EQ(facing.GetPagesPerSequence(), 1);
}

// Tabs fall away that cannot apply to the document; nothing left is Goto.
TEST_F(PageManagerTest, TheTabsFollowWhatTheDocumentAllows)
{
    struct Case { int pages; int type; int mode; int shown; };
    const Case cases[] = {
        { 3, QuarnUiGdi::DocModel::TypeDrawing, CPageManager::TabAll, CPageManager::TabAll },
        { 3, QuarnUiGdi::DocModel::TypeDrawing, CPageManager::TabInsert, CPageManager::TabInsert },
        // One page: nothing to delete or to go to.
        { 1, QuarnUiGdi::DocModel::TypeDrawing, CPageManager::TabAll, CPageManager::TabInsert },
        { 1, QuarnUiGdi::DocModel::TypeDrawing, CPageManager::TabDelete, CPageManager::TabGoto },
        // A one-page document that can neither add nor remove pages.
        { 1, QuarnUiGdi::DocModel::TypeAnimation, CPageManager::TabAll, CPageManager::TabGoto },
        { 3, QuarnUiGdi::DocModel::TypeDrawing, 0, CPageManager::TabGoto },
    };
    for (const Case& c : cases) {
        Open(c.pages);
        CVnDocModel model(doc->GetDocModel());
        model.SetType(c.type);
        doc->SetDocModel(model);
        EXPECT_EQ(CPageManager(view, c.mode).GetMode(), c.shown) << c.pages << " " << c.type << " " << c.mode;
        frame->DestroyWindow();
        frame = nullptr;
    }
}

// Insert before or after a page, several at a time; the view shows the first
// new page; Undo and Redo take the pages out and put them back.
TEST_F(PageManagerTest, InsertingPagesBeforeAndAfterUndoesAndRedoes)
{
    struct Case { InsertAnswer answer; const char* after; int shown; };
    const Case cases[] = {
        { { L"2", false, L"Page 2", nullptr }, "Page 1[P0] Page 2[P1] Page 3[] Page 4[] Page 5[P2]", 2 },
        { { L"1", true, L"Page 1", nullptr }, "Page 1[] Page 2[P0] Page 3[P1] Page 4[P2]", 0 },
        { { L"3", false, L"3", nullptr }, "Page 1[P0] Page 2[P1] Page 3[P2] Page 4[] Page 5[] Page 6[]", 3 },
    };
    for (const Case& c : cases) {
        Open(3);
        const std::string before = Describe();
        Run(ID_PAGE_MANAGER, FillInsert(c.answer));
        EXPECT_EQ(Describe(), c.after) << Narrow(c.answer.reference);
        EXPECT_EQ(view->GetCurrentPageId(), c.shown);
        ASSERT_EQ(Stack().UndoSize(), 1);
        EXPECT_EQ(UndoText(), CString(L"Insert pages"));
        ASSERT_TRUE(Stack().Undo());
        EXPECT_EQ(Describe(), before);
        ASSERT_TRUE(Stack().Redo());
        EXPECT_EQ(Describe(), c.after);
        frame->DestroyWindow();
        frame = nullptr;
    }
}

// New pages take copies of a page's drawing; a source after the insertion
// point is read where the insertion moved it.
TEST_F(PageManagerTest, CopiesComeFromTheSourcePageWhereverItMoved)
{
    Open(6);
    Run(ID_PAGE_MANAGER, FillInsert({ L"2", true, L"Page 3", L"Page 5" }));
    EXPECT_EQ(Describe(), "Page 1[P0] Page 2[P1] Page 3[P4] Page 4[P4] Page 5[P2] Page 6[P3] Page 7[P4] Page 8[P5]");
    ASSERT_TRUE(Stack().Undo());
    EXPECT_EQ(Describe(), "Page 1[P0] Page 2[P1] Page 3[P2] Page 4[P3] Page 5[P4] Page 6[P5]");
    ASSERT_TRUE(Stack().Redo());
    EXPECT_EQ(Describe(), "Page 1[P0] Page 2[P1] Page 3[P4] Page 4[P4] Page 5[P2] Page 6[P3] Page 7[P4] Page 8[P5]");

    // A source before the insertion point stays where it was.
    Run(ID_PAGE_INSERT, FillInsert({ L"1", false, L"Page 8", L"Page 1" }));
    const std::string pages = Describe();
    EXPECT_EQ(pages.substr(pages.rfind(" Page ") + 1), "Page 9[P0]");
}

// Ticking the box enables the copy combo; the pictures are the two images of
// the strip. A picture of the Insert tab is kept for people to look at.
TEST_F(PageManagerTest, TheInsertTabShowsItsPicturesAndFollowsTheCopyBox)
{
    Open(3);
    view->GoToPage(1);
    CString reference, source;
    bool copyEnabledBefore = true, copyEnabledAfter = false;
    CRect beforeImage, afterImage;
    CString count;
    Run(ID_PAGE_INSERT, [&](CPageManager& sheet) -> INT_PTR {
        CPropertyPage* tab = sheet.GetActivePage();
        tab->GetDlgItemText(IDC_INSERT_PAGE_REFERENCE, reference);
        tab->GetDlgItemText(IDC_INSERT_PAGE_COPY_FROM, source);
        tab->GetDlgItemText(IDC_INSERT_PAGE_COUNT, count);
        copyEnabledBefore = tab->GetDlgItem(IDC_INSERT_PAGE_COPY_FROM)->IsWindowEnabled() != FALSE;
        tab->SendDlgItemMessage(IDC_INSERT_PAGE_COPY, BM_CLICK);
        copyEnabledAfter = tab->GetDlgItem(IDC_INSERT_PAGE_COPY_FROM)->IsWindowEnabled() != FALSE;
        if (auto* picture = dynamic_cast<QUIBitmapCtrl*>(CWnd::FromHandlePermanent(
                tab->GetDlgItem(IDC_INSERT_PAGE_BEFORE_PICTURE)->GetSafeHwnd())))
            beforeImage = picture->GetImageRect();
        if (auto* picture = dynamic_cast<QUIBitmapCtrl*>(CWnd::FromHandlePermanent(
                tab->GetDlgItem(IDC_INSERT_PAGE_AFTER_PICTURE)->GetSafeHwnd())))
            afterImage = picture->GetImageRect();
        sheet.ShowWindow(SW_SHOW);
        QApplication::processEvents();
        const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(sheet.GetSafeHwnd()));
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->property("vn_hwnd") == wanted) {
                EXPECT_TRUE(widget->grab().toImage().save(QStringLiteral(VN_TEST_OUTPUT "/page_manager_insert.png")));
            }
        }
        return IDCANCEL;
    });
    EXPECT_EQ(reference, CString(L"Page 2"));  // the last page of the current spread
    EXPECT_EQ(source, CString(L"Page 2"));     // the current page
    EXPECT_EQ(count, CString(L"1"));           // pages per sequence
    EXPECT_FALSE(copyEnabledBefore);
    EXPECT_TRUE(copyEnabledAfter);
    EXPECT_EQ(beforeImage, CRect(0, 0, 32, 24));
    EXPECT_EQ(afterImage, CRect(32, 0, 64, 24));
    // An image the strip does not have, or no strip at all, shows nothing.
    QUIBitmapCtrl picture;
    struct Case { UINT bitmap; int index; int count; bool shown; };
    for (const Case& c : { Case { IDB_INSERT_PAGE, 1, 2, true }, Case { IDB_INSERT_PAGE, 2, 2, false },
                           Case { IDB_INSERT_PAGE, -1, 2, false }, Case { IDB_INSERT_PAGE, 0, 0, false },
                           Case { IDB_INSERT_PAGE, 0, 1000, false }, Case { 64999, 0, 1, false } }) {
        EXPECT_EQ(picture.SetImage(c.bitmap, c.index, c.count) != FALSE, c.shown) << c.index << " of " << c.count;
        EXPECT_EQ(picture.GetBitmap() != nullptr, c.shown);
    }
    EXPECT_EQ(doc->GetPageCount(), 3);  // cancelled
    EXPECT_EQ(Stack().UndoSize(), 0);
}

// Delete from a page: the count stops at the last page, one page always
// stays; Undo brings the pages back with their drawing.
TEST_F(PageManagerTest, DeletingPagesStopsAtTheEndAndUndoes)
{
    struct Case { int pages; const wchar_t* count; const wchar_t* from; const char* after; };
    const Case cases[] = {
        { 5, L"2", L"Page 2", "Page 1[P0] Page 2[P3] Page 3[P4]" },
        // Four from the fourth page of five: two go.
        { 5, L"4", L"Page 4", "Page 1[P0] Page 2[P1] Page 3[P2]" },
        // Every page: all but the last.
        { 3, L"3", L"Page 1", "Page 1[P2]" },
    };
    for (const Case& c : cases) {
        Open(c.pages);
        const std::string before = Describe();
        Run(ID_PAGE_MANAGER, FillDelete(c.count, c.from));
        EXPECT_EQ(Describe(), c.after) << Narrow(c.from);
        ASSERT_EQ(Stack().UndoSize(), 1);
        EXPECT_EQ(UndoText(), CString(L"Delete pages"));
        ASSERT_TRUE(Stack().Undo());
        EXPECT_EQ(Describe(), before);
        ASSERT_TRUE(Stack().Redo());
        EXPECT_EQ(Describe(), c.after);
        frame->DestroyWindow();
        frame = nullptr;
    }
}

// Counts outside their range and page names that name no page keep the
// sheet open with a message; nothing changes.
TEST_F(PageManagerTest, BadCountsAndUnknownPagesAreRefused)
{
    Open(3);
    struct Case { const char* what; CPageManager::Answer answer; };
    const Case cases[] = {
        { "no pages", FillInsert({ L"0", false, L"Page 1", nullptr }) },
        { "not a number", FillInsert({ L"two", false, L"Page 1", nullptr }) },
        { "past the limit", FillInsert({ L"2147483648", false, L"Page 1", nullptr }) },
        { "unknown reference", FillInsert({ L"1", false, L"Page 7", nullptr }) },
        { "unknown source", FillInsert({ L"1", false, L"Page 1", L"Cover" }) },
        { "more than the pages", FillDelete(L"4", L"Page 1") },
        { "delete none", FillDelete(L"0", L"Page 1") },
        { "unknown first page", FillDelete(L"1", L"Page 0") },
    };
    const std::string before = Describe();
    for (const Case& c : cases) {
        g_boxes.clear();
        CPageManager::SetTestAnswer(c.answer);
        CPageManager sheet(view, CPageManager::TabAll);
        EXPECT_EQ(sheet.DoModal(), IDCANCEL) << c.what;
        CPageManager::SetTestAnswer(nullptr);
        EXPECT_TRUE(sheet.WasOkRefused()) << c.what;
        EXPECT_EQ(g_boxes.size(), 1u) << c.what;
        EXPECT_EQ(Describe(), before) << c.what;
    }
    EXPECT_EQ(Stack().UndoSize(), 0);
}

// A full sheet opens on the tab last closed with OK; Cancel and sheets of
// fewer tabs leave that alone.
TEST_F(PageManagerTest, AFullSheetOpensOnTheTabLastClosedWithOk)
{
    Open(3);
    CPageManager::s_lastTab = 2;  // where a run starts
    int opened = -1;
    auto note = [&](INT_PTR button) {
        return [&opened, button](CPageManager& sheet) -> INT_PTR {
            opened = sheet.GetActiveIndex();
            return button;
        };
    };
    Run(ID_PAGE_INDICATOR, note(IDCANCEL));
    EXPECT_EQ(opened, 2);
    Run(ID_PAGE_MANAGER, FillDelete(L"1", L"Page 3"));
    EXPECT_EQ(CPageManager::s_lastTab, 1);
    Run(ID_PAGE_MANAGER, note(IDCANCEL));
    EXPECT_EQ(opened, 1);
    // The Insert tab alone, OK: the full sheet still opens on Delete.
    Run(ID_PAGE_INSERT, FillInsert({ L"1", false, L"Page 1", nullptr }));
    EXPECT_EQ(CPageManager::s_lastTab, 1);
    // Going to a page from the Goto tab.
    Run(ID_PAGE_MANAGER, [](CPageManager& sheet) -> INT_PTR {
        sheet.SetActivePage(2);
        sheet.GetActivePage()->SetDlgItemText(IDC_GOTO_PAGE_COMBO, L"Page 3");
        return IDOK;
    });
    EXPECT_EQ(CPageManager::s_lastTab, 2);
    EXPECT_EQ(view->GetCurrentPageId(), 2);
    // Go to Page of the View menu: the Goto tab alone, taking a page number.
    int mode = 0;
    Run(ID_VIEW_GOTO_PAGE, [&](CPageManager& sheet) -> INT_PTR {
        mode = sheet.GetMode();
        sheet.GetActivePage()->SetDlgItemText(IDC_GOTO_PAGE_COMBO, L"1");
        return IDOK;
    });
    EXPECT_EQ(mode, CPageManager::TabGoto);
    EXPECT_EQ(view->GetCurrentPageId(), 0);
    EXPECT_EQ(CPageManager::s_lastTab, 2);
    EXPECT_EQ(Stack().UndoSize(), 2);  // going to a page changes nothing
}

// Next page moves on; on the last page it first offers the Insert tab and
// moves only when that made a page after it.
TEST_F(PageManagerTest, NextPageOffersToInsertPagesOnTheLastPage)
{
    Open(2);
    int sheets = 0, mode = 0;
    auto cancel = [&](CPageManager& sheet) -> INT_PTR {
        ++sheets;
        mode = sheet.GetMode();
        return IDCANCEL;
    };
    Run(ID_PAGE_NEXT, cancel);
    EXPECT_EQ(sheets, 0);
    EXPECT_EQ(view->GetCurrentSpreadIndex(), 1);
    Run(ID_PAGE_NEXT, cancel);
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(mode, CPageManager::TabInsert);
    EXPECT_EQ(view->GetCurrentSpreadIndex(), 1);
    Run(ID_PAGE_NEXT, FillInsert({ L"1", false, L"Page 2", nullptr }));
    EXPECT_EQ(doc->GetPageCount(), 3);
    EXPECT_EQ(view->GetCurrentSpreadIndex(), 2);
}

// Facing pages insert and delete a pair by default.
TEST_F(PageManagerTest, FacingPagesDefaultToPairs)
{
    Open(5, true);
    CString insertCount, deleteCount;
    Run(ID_PAGE_MANAGER, [&](CPageManager& sheet) -> INT_PTR {
        Tab(sheet, IDD_INSERT_PAGE)->GetDlgItemText(IDC_INSERT_PAGE_COUNT, insertCount);
        Tab(sheet, IDD_DELETE_PAGE)->GetDlgItemText(IDC_DELETE_PAGE_COUNT, deleteCount);
        return IDCANCEL;
    });
    EXPECT_EQ(insertCount, CString(L"2"));
    EXPECT_EQ(deleteCount, CString(L"2"));
}

} // namespace
