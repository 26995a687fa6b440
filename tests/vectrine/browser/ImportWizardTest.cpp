// The import wizard's paths: the source, the file type for a picture file
// (its last filter preselected), grouping for vector types and types without
// a filter, the last page's Back to the page that led to it, the hints of
// the first page, and Finish or Cancel as the caller sees them (only
// Finish counts for the caller).
#include "browser/wizards/ImportWiz.h"

#include "dialogs/controls/HintPane.h"
#include "Vectrine/ImportWizardRes.h"
#include "Vectrine/WizardsRes.h"
#include "importexport/FilterRegistry.h"
#include "importexport/filters/Filter.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

void PumpMessages()
{
    MSG msg;
    for (int round = 0; round < 3; ++round) {
        QApplication::processEvents();
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// The 1-based import filter of an extension, added when the registry has none.
int FilterFor(LPCTSTR extension, LPCTSTR description)
{
    CFilterRegistry& registry = GetFilterRegistry();
    const CString name = CString(L"picture.") + extension;
    if (registry.FindImportFilter(name) < 0) {
        registry.AddImportFilter(CreateFilter(extension, description));
        registry.SortFilters();
    }
    return registry.FindImportFilter(name) + 1;
}

void Click(CWnd* pPage, int first, int last, int button)
{
    pPage->CheckRadioButton(first, last, button);
    pPage->SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(pPage->GetDlgItem(button)->GetSafeHwnd()));
}

class ImportWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterHintPaneClass();
        // Sorting moves the filters: their places are taken once all are in.
        for (int round = 0; round < 2; ++round) {
            m_tif = FilterFor(L"TIF", L"-,-,TIF,0,3,R");
            m_wmf = FilterFor(L"WMF", L"-,-,WMF,1,1,V");
            m_png = FilterFor(L"PNG", L"-,-,PNG,0,3,R");
        }
        ASSERT_GT(m_tif, 0);
        ASSERT_GT(m_wmf, 0);
        ASSERT_GT(m_png, 0);
    }
    int m_tif { 0 };
    int m_wmf { 0 };
    int m_png { 0 };
};

TEST_F(ImportWizard, EachSourceAndTypeTakesItsPathAndBackRetracesIt)
{
    struct Case {
        const char* what;
        int source;
        int stored;        // 0: none, 1: TIF, 2: WMF, 3: PNG
        int shownType;     // the type button checked on arrival, -1 when the page is skipped
        int chosenType;    // the type button to choose, -1 to keep
        bool grouped;      // the group page comes before the last
        int filterAfter;   // 0: none, 1: TIF, 2: WMF
    };
    const Case cases[] = {
        { "Photo CD", CImportWiz::PhotoCd, 1, -1, -1, false, 1 },
        { "scanner", CImportWiz::Scanner, 0, -1, -1, false, 0 },
        { "the last raster type", CImportWiz::PictureFile, 1, 5, -1, false, 1 },
        { "a vector type chosen", CImportWiz::PictureFile, 1, 5, 0, true, 2 },
        { "a type outside the list", CImportWiz::PictureFile, 3, 7, -1, true, 0 },
        { "no stored type", CImportWiz::PictureFile, 0, 7, 5, false, 1 },
    };
    const auto filterOf = [&](int which) { return which == 1 ? m_tif : which == 2 ? m_wmf : which == 3 ? m_png : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CImportWiz wizard;
        wizard.m_source = c.source;
        wizard.m_importFilter = filterOf(c.stored);
        ASSERT_TRUE(wizard.Create());
        PumpMessages();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.m_first);
        Click(&wizard.m_first, IDC_IMPORT_PHOTO_CD, IDC_IMPORT_OTHER, IDC_IMPORT_PHOTO_CD + c.source);
        wizard.PressButton(PSBTN_NEXT);
        PumpMessages();
        if (c.shownType >= 0) {
            ASSERT_EQ(wizard.GetActivePage(), &wizard.m_type);
            for (int i = 0; i < CImportWType::TypeCount; ++i)
                EXPECT_EQ(wizard.m_type.IsDlgButtonChecked(IDC_IMPORT_TYPE_FIRST + i) != 0, i == c.shownType) << i;
            if (c.chosenType >= 0)
                wizard.m_type.CheckRadioButton(IDC_IMPORT_TYPE_FIRST, IDC_IMPORT_TYPE_LAST, IDC_IMPORT_TYPE_FIRST + c.chosenType);
            wizard.PressButton(PSBTN_NEXT);
            PumpMessages();
        }
        if (c.grouped) {
            ASSERT_EQ(wizard.GetActivePage(), &wizard.m_groupPage);
            wizard.PressButton(PSBTN_NEXT);
            PumpMessages();
        }
        ASSERT_EQ(wizard.GetActivePage(), &wizard.m_last);
        EXPECT_EQ(wizard.m_importFilter > 0 ? wizard.m_importFilter : 0, filterOf(c.filterAfter));
        // Back returns to the page that led here.
        wizard.PressButton(PSBTN_BACK);
        PumpMessages();
        EXPECT_EQ(wizard.GetActivePage(), c.grouped            ? static_cast<CPropertyPage*>(&wizard.m_groupPage)
                                          : c.shownType >= 0 ? static_cast<CPropertyPage*>(&wizard.m_type)
                                                             : static_cast<CPropertyPage*>(&wizard.m_first));
        wizard.DestroyWindow();
        PumpMessages();
    }
}

TEST_F(ImportWizard, TheFirstPageHintFollowsTheSource)
{
    CImportWiz wizard;
    ASSERT_TRUE(wizard.Create());
    PumpMessages();
    CWnd* pHint = wizard.m_first.GetDlgItem(IDC_WIZ_HINT);
    ASSERT_NE(pHint, nullptr);
    const auto hint = [&] {
        CString text;
        pHint->GetWindowText(text);
        return text;
    };
    EXPECT_EQ(hint(), CString(L"Hint\nThis option shows the gallery for a Kodak Photo CD in your CD-ROM drive."));
    Click(&wizard.m_first, IDC_IMPORT_PHOTO_CD, IDC_IMPORT_OTHER, IDC_IMPORT_SCANNER);
    EXPECT_NE(hint().Find(L"TWAIN compatible scanner"), -1);
    Click(&wizard.m_first, IDC_IMPORT_PHOTO_CD, IDC_IMPORT_OTHER, IDC_IMPORT_OTHER);
    EXPECT_EQ(hint(), CString(L"Hint\nUse this option to import pictures from other sources."));
    wizard.DestroyWindow();
    PumpMessages();
}

TEST_F(ImportWizard, FinishGivesTheChoicesAndCancelLeavesThem)
{
    for (bool finish : { true, false }) {
        SCOPED_TRACE(finish);
        CWizardSheet::SetAnswer([&](CWizardSheet& sheet) {
            auto& wizard = static_cast<CImportWiz&>(sheet);
            Click(&wizard.m_first, IDC_IMPORT_PHOTO_CD, IDC_IMPORT_OTHER, IDC_IMPORT_SCANNER);
            wizard.PressButton(PSBTN_NEXT);
            PumpMessages();
            wizard.m_last.CheckRadioButton(IDC_IMPORT_SHOW_AGAIN, IDC_IMPORT_DONT_SHOW, IDC_IMPORT_DONT_SHOW);
            wizard.PressButton(finish ? PSBTN_FINISH : PSBTN_CANCEL);
            PumpMessages();
        });
        CImportWiz wizard;
        wizard.m_importFilter = m_tif;
        const INT_PTR result = wizard.DoModal();
        CWizardSheet::SetAnswer({});
        EXPECT_EQ(result, finish ? INT_PTR(ID_WIZFINISH) : INT_PTR(IDCANCEL));
        if (finish) {
            EXPECT_EQ(wizard.m_source, int(CImportWiz::Scanner));
            EXPECT_EQ(wizard.m_dontShowAgain, 1);
        }
        EXPECT_EQ(wizard.m_importFilter, m_tif);
    }
}

} // namespace
