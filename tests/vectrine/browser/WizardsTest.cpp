// Wizard pages and sheets: the buttons a page shows, a Finish or Cancel
// pressed by program as the modal result, the hint text. The data wizard:
// how fields group into questions, a wizard file written by the program
// walked page by page with its answers collected, random answers and Back,
// and wizard files that are missing, damaged or short.
#include "data/WizardsTestRes.h"
#include "../model/CoreTestSupport.h"
#include "../model/objects/ObjectsTestSupport.h"

#include "browser/wizards/DataWizard.h"
#include "browser/wizards/DataWzChoiceQ.h"
#include "browser/wizards/DataWzEnvelopeQ.h"
#include "browser/wizards/DataWzShadeQ.h"
#include "studio/editors/FillPreviewWnd.h"
#include "browser/wizards/DataWzTextQ.h"
#include "browser/wizards/WizardFile.h"
#include "model/file/CompressionFile.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/file/KStorage.h"
#include "model/pictures/EnhMetafile.h"
#include "model/selection/Selection.h"
#include "model/tables/database/Database.h"
#include "model/tables/database/Field.h"
#include "model/tables/database/Record.h"

#include <TestSupport/TempFolder.h>

#include <afxwin.h>
#include <commctrl.h>
#include <vntext.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> g_boxTexts;

int AnswerBox(HWND, LPCWSTR text, LPCWSTR, UINT)
{
    g_boxTexts.emplace_back(text ? text : L"");
    return IDOK;
}

void Pump()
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

QWidget* WidgetOf(HWND hwnd)
{
    const auto wanted = QVariant::fromValue(reinterpret_cast<quintptr>(hwnd));
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->property("vn_hwnd") == wanted)
            return widget;
    return nullptr;
}

void SavePicture(HWND sheet, const char* name)
{
    Pump();
    QWidget* widget = WidgetOf(sheet);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->grab().toImage().save(QString::fromUtf8(VN_TEST_OUTPUT "/") + QString::fromUtf8(name)));
}

bool Shown(HWND sheet, int id)
{
    HWND item = GetDlgItem(sheet, id);
    return item && IsWindowVisible(item) && IsWindowEnabled(item);
}

std::string U8(const CString& text) { return VnWideToUtf8(text.GetString()); }

// A page that shows its question's prompt and keeps its answer for the
// question's first field in one edit line.
class CQuestionPage : public CDataWzPage
{
public:
    explicit CQuestionPage(UINT id, DWORD buttons = PSWIZB_BACK | PSWIZB_NEXT) : CDataWzPage(id)
    {
        SetWizardButtons(buttons);
    }
    BOOL OnSetActive() override
    {
        if (!CDataWzPage::OnSetActive())
            return FALSE;
        CDatabase* questions = m_pWizard->GetQuestions();
        const int field = m_pWizard->GetFirstField();
        if (questions != nullptr && field >= 0 && field < questions->GetFieldCount()) {
            SetDlgItemText(IDC_TEST_PROMPT, questions->GetField(field).GetName());
            SetDialogItemText(this, IDC_TEST_HINT, questions->GetField(field).GetDescriptor(), nullptr);
            m_exchangeEnabled = TRUE;
            UpdateData(FALSE);
        }
        return TRUE;
    }
    void ChooseRandomAnswer() override { m_pWizard->GetQuestions()->GetRecord(1).SetAt(m_pWizard->GetFirstField(), L"random"); }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        if (!m_exchangeEnabled)
            return;
        CRecord& answers = m_pWizard->GetQuestions()->GetRecord(1);
        const int field = m_pWizard->GetFirstField();
        CString answer = field < answers.GetCount() ? answers.GetStringCopyAt(field) : CString();
        DDX_Text(pDX, IDC_TEST_ANSWER, answer);
        if (pDX->m_bSaveAndValidate)
            answers.SetAt(field, answer);
    }
};

// The last page finishes or cancels the run by program once it shows.
class CClosingPage : public CQuestionPage
{
public:
    CClosingPage() : CQuestionPage(IDD_TEST_LAST, PSWIZB_BACK | PSWIZB_FINISH) {}
    int m_press { -1 };
    BOOL OnSetActive() override
    {
        if (!CQuestionPage::OnSetActive())
            return FALSE;
        if (m_press >= 0)
            PostMessage(WM_APP);
        return TRUE;
    }

protected:
    afx_msg LRESULT OnPress(WPARAM, LPARAM)
    {
        return m_press == PSBTN_FINISH ? PressFinishButton() : GetParent()->SendMessage(PSM_PRESSBUTTON, m_press, 0);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClosingPage, CQuestionPage)
    ON_MESSAGE(WM_APP, &CClosingPage::OnPress)
END_MESSAGE_MAP()

class CTestWizard : public CDataWizard
{
public:
    CTestWizard()
    {
        AddWizardPage(&m_text, this);
        AddWizardPage(&m_picture, this);
        AddWizardPage(&m_random, this);
        AddWizardPage(&m_object, this);
        AddWizardPage(&m_envelope, this);
        AddWizardPage(&m_shade, this);
        AddWizardPage(&m_contrast, this);
        AddWizardPage(&m_last, this);
        SetPageTemplates(-1, IDD_TEST_LAST);
    }
    CDataWzTextQ m_text;
    CQuestionPage m_picture { IDD_TEST_PICTURE };
    CDataWzRandomQ m_random;
    CDataWzObjectQ m_object;
    CDataWzEnvelopeQ m_envelope;
    CDataWzShadeQ m_shade;
    CDataWzContrastQ m_contrast;
    CClosingPage m_last;
};

struct Question {
    const wchar_t* name;
    const wchar_t* descriptor;
    const wchar_t* value;
};

CDatabase MakeQuestions(const std::vector<Question>& fields, int records = 1)
{
    CDatabase questions;
    CRecord values(static_cast<int>(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        CField field;
        field.SetName(fields[i].name);
        field.SetDescriptor(fields[i].descriptor);
        questions.AddField(field);
        values.SetAt(static_cast<int>(i), fields[i].value);
    }
    for (int r = 0; r < records; ++r)
        questions.AddRecord(values);
    return questions;
}

class Wizards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_boxTexts.clear();
        VnSetMessageBoxHook(&AnswerBox);
    }
    void TearDown() override
    {
        Pump();
        VnSetMessageBoxHook(nullptr);
    }
    CString PathOf(const char* name) const { return CString(m_folder.Native(name).c_str()); }
    CString Write(const char* name, const CDatabase& questions)
    {
        const CString path = PathOf(name);
        WriteWizardQuestions(path, questions);
        return path;
    }
    TestSupport::TempFolder m_folder;
};

// A logo's questions: a name group of a heading and two lines, a picture,
// a type of the file's own asked as text, and the random-answer choice
// before two more pictures.
const std::vector<Question> kLogo { { L"Company", L"G,Name", L"" },
                                    { L"Name", L"T,Name1", L"Acme" },
                                    { L"Motto", L"S,Name2", L"Quality" },
                                    { L"Picture", L"P,Pict,B", L"" },
                                    { L"Colour", L"X,Col", L"red" },
                                    { L"Let the wizard finish?", L"R", L"0" },
                                    { L"Emblem", L"P,Emb", L"" },
                                    { L"Badge", L"P,Badge,B", L"" } };

} // namespace

TEST_F(Wizards, PagesShowTheirButtonsAndFinishOrCancelByProgramEndsTheRun)
{
    struct Case {
        DWORD buttons;
        bool back, next, finish;
    };
    for (const Case& c : { Case { PSWIZB_BACK | PSWIZB_NEXT, true, true, false },
                           Case { PSWIZB_BACK | PSWIZB_FINISH, true, false, true },
                           Case { PSWIZB_NEXT, false, true, false } }) {
        CWizardSheet sheet;
        CWizardPage page(IDD_TEST_FIRST, 0);
        // Before the page exists only the stored flags change.
        page.SetWizardButtons(c.buttons);
        EXPECT_EQ(page.GetWizardButtons(), c.buttons);
        sheet.AddPage(&page);
        sheet.SetWizardMode();
        ASSERT_TRUE(sheet.Create());
        Pump();
        const HWND hwnd = sheet.GetSafeHwnd();
        SCOPED_TRACE(c.buttons);
        EXPECT_EQ(Shown(hwnd, ID_WIZBACK), c.back);
        EXPECT_EQ(Shown(hwnd, ID_WIZNEXT), c.next);
        EXPECT_EQ(Shown(hwnd, ID_WIZFINISH), c.finish);
        // While the page is active the buttons follow at once.
        page.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        EXPECT_TRUE(Shown(hwnd, ID_WIZFINISH));
        // With neither text nor suffix the hint is the word and an empty line.
        SetDialogItemText(&page, IDC_TEST_HINT, nullptr, nullptr);
        CString hint;
        page.GetDlgItemText(IDC_TEST_HINT, hint);
        EXPECT_EQ(U8(hint), "Hint\n");
        SetDialogItemText(&page, IDC_TEST_HINT, L"pick one", nullptr);
        page.GetDlgItemText(IDC_TEST_HINT, hint);
        EXPECT_EQ(U8(hint), "Hint\npick one");
        sheet.DestroyWindow();
    }

    // A modal run ended by a button pressed by program returns that button.
    for (int press : { PSBTN_FINISH, PSBTN_CANCEL }) {
        CTestWizard wizard;
        wizard.SetDataFile(Write("closing.vnd", MakeQuestions({})));
        wizard.SetStartAtRoot();
        wizard.m_last.m_press = press;
        EXPECT_EQ(wizard.DoModal(), press == PSBTN_FINISH ? ID_WIZFINISH : IDCANCEL);
    }
}

TEST_F(Wizards, FieldsGroupIntoQuestionsAndTypesChooseTheirPages)
{
    struct Case {
        const char* what;
        std::vector<const wchar_t*> types;
        std::vector<int> counts;   // fields of each question in turn
        std::vector<int> pages;
    };
    const Case cases[] {
        { "a group takes a heading and four lines; the rest ask alone",
          { L"G", L"T", L"T", L"T", L"T", L"T", L"T" }, { 5, 1, 1 }, { 2580, 2580, 2580 } },
        { "a group's lines may be plain, S or T", { L"G", L"", L"S", L"T", L"P" }, { 4, 1 }, { 2580, 2576 } },
        { "an envelope takes the text after it", { L"E", L"T", L"E", L"P" }, { 2, 1, 1 }, { 2581, 2581, 2576 } },
        { "a picture and fill at the end is one field", { L"I", L"PF" }, { 1, 1 }, { 2540, 2597 } },
        { "a picture and fill takes two", { L"PF", L"X", L"C" }, { 2, 1 }, { 2597, 2650 } },
        { "the other kinds, and one of the file's own", { L"R", L"F", L"O", L"Q" }, { 1, 1, 1, 1 }, { 2583, 2585, 2586, 2580 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Question> fields;
        for (const wchar_t* type : c.types)
            fields.push_back({ L"Q", type, L"" });
        CTestWizard wizard;
        ASSERT_TRUE(wizard.LoadQuestions(Write("group.vnd", MakeQuestions(fields))));
        std::vector<int> counts, pages;
        for (int question = 0;; ++question) {
            wizard.SetQuestion(question);
            if (wizard.GetPageTemplate() == IDD_TEST_LAST)
                break;
            counts.push_back(wizard.GetFieldCount());
            pages.push_back(wizard.GetPageTemplate());
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(pages, c.pages);
        std::filesystem::remove(m_folder.Native("group.vnd"));
    }
}

TEST_F(Wizards, AWizardFileIsWalkedPageByPageAndItsAnswersKept)
{
    const CString path = Write("logo.vnd", MakeQuestions(kLogo));
    CTestWizard wizard;
    wizard.SetDataFile(path);
    wizard.SetStartAtRoot();
    wizard.SetActivePage(wizard.FindPage(wizard.GetStartPage()));
    ASSERT_TRUE(wizard.Create());
    Pump();
    const HWND sheet = wizard.GetSafeHwnd();
    CDatabase* questions = wizard.GetQuestions();
    ASSERT_NE(questions, nullptr);
    // The answers record was added: texts, shades and choices keep the
    // template's values, the group heading and the picture start empty.
    ASSERT_EQ(questions->GetRecordCount(), 2);
    const CRecord& answers = questions->GetRecord(1);
    const std::vector<std::string> firstAnswers { "", "Acme", "Quality", "", "", "0", "", "" };
    for (int i = 0; i < questions->GetFieldCount(); ++i)
        EXPECT_EQ(U8(answers.GetStringCopyAt(i)), firstAnswers[i]) << i;

    // The group heading on the text page, its lines below it; a line of
    // type S has no label.
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_text);
    EXPECT_EQ(wizard.GetFieldCount(), 3);
    const HWND text = wizard.m_text.GetSafeHwnd();
    CString shown;
    wizard.m_text.GetDlgItemText(IDC_TEST_PROMPT, shown);
    EXPECT_EQ(U8(shown), "Company");
    wizard.m_text.GetDlgItemText(5013, shown);
    EXPECT_EQ(U8(shown), "Name");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(text, 5013)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(text, 5014)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(text, 5018)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(text, 5019)));
    wizard.m_text.GetDlgItemText(5017, shown);
    EXPECT_EQ(U8(shown), "Acme");

    // A line of 81 characters keeps the page, says why and puts the focus
    // on that line; 80 are taken.
    wizard.m_text.SetDlgItemText(5018, CString(L'x', 81));
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_text);
    EXPECT_EQ(wizard.GetQuestionNumber(), 0);
    EXPECT_EQ(g_boxTexts.size(), 1u);
    EXPECT_EQ(::GetFocus(), GetDlgItem(text, 5018));
    wizard.m_text.SetDlgItemText(5018, CString(L'x', 80));
    wizard.m_text.SetDlgItemText(5017, L"Zenith Ltd");
    SavePicture(sheet, "data_wizard_text_page.png");
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_picture);
    EXPECT_EQ(U8(answers.GetStringCopyAt(1)), "Zenith Ltd");
    EXPECT_EQ(answers.GetStringCopyAt(2).GetLength(), 80);
    wizard.m_picture.SetDlgItemText(IDC_TEST_ANSWER, L"logo.png");
    SavePicture(sheet, "data_wizard_picture_page.png");

    // A type of the file's own is asked on the text page, shown again for
    // one field: a prompt and no line.
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_text);
    EXPECT_EQ(wizard.GetQuestionNumber(), 2);
    wizard.m_text.GetDlgItemText(IDC_TEST_PROMPT, shown);
    EXPECT_EQ(U8(shown), "Colour");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(text, 5017)));
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_random);

    // Letting the wizard answer the rest: the last page follows, and Back
    // from it returns to the question the user chose that on.
    EXPECT_EQ(wizard.m_random.IsDlgButtonChecked(5018), BST_CHECKED);   // the template's "0"
    wizard.m_random.CheckRadioButton(5017, 5018, 5017);
    wizard.PressButton(PSBTN_NEXT);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_last);
    EXPECT_EQ(U8(answers.GetStringCopyAt(5)), "1");
    SavePicture(sheet, "data_wizard_last_page.png");
    EXPECT_EQ(U8(answers.GetStringCopyAt(6)), "random");
    EXPECT_EQ(U8(answers.GetStringCopyAt(7)), "random");
    wizard.PressButton(PSBTN_BACK);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_random);
    EXPECT_EQ(wizard.GetQuestionNumber(), 3);
    wizard.PressButton(PSBTN_BACK);
    wizard.PressButton(PSBTN_BACK);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_picture);
    wizard.PressButton(PSBTN_BACK);
    EXPECT_EQ(wizard.GetQuestionNumber(), 0);
    // Back from the first question of a file given directly, with no first
    // page, keeps the sheet where it is.
    wizard.PressButton(PSBTN_BACK);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_text);

    // Loading the same file again keeps the answers given so far.
    EXPECT_TRUE(wizard.LoadQuestions(path));
    EXPECT_EQ(U8(wizard.GetQuestions()->GetRecord(1).GetStringCopyAt(1)), "Zenith Ltd");
    EXPECT_EQ(U8(wizard.GetQuestions()->GetRecord(1).GetStringCopyAt(3)), "logo.png");
    wizard.DestroyWindow();
    EXPECT_EQ(g_boxTexts.size(), 1u);
}

TEST_F(Wizards, MissingDamagedAndShortWizardFilesLeadToTheLastPage)
{
    // No "Database" stream: nothing loads and nothing is said.
    const CString noStream = PathOf("nostream.vnd");
    {
        CKStorage storage(noStream, CKStorage::modeCreate);
        ASSERT_TRUE(storage.IsOpen());
        CFile* other = storage.OpenCompressedStream(L"DocInfo", CKStorage::modeCreate);
        ASSERT_NE(other, nullptr);
        other->Write("x", 1);
        CKStorage::CloseFile(other);
        storage.Commit();
    }
    // A stream whose bytes are not a database, and one cut short.
    const CString damaged = PathOf("damaged.vnd");
    {
        CKStorage storage(damaged, CKStorage::modeCreate);
        ASSERT_TRUE(storage.IsOpen());
        CFile* stream = storage.OpenCompressedStream(L"Database", CKStorage::modeCreate);
        ASSERT_NE(stream, nullptr);
        const char junk[] = "\xff\xff\x07\x00junk that is no database at all";
        stream->Write(junk, sizeof junk);
        CKStorage::CloseFile(stream);
        storage.Commit();
    }
    const CString whole = Write("whole.vnd", MakeQuestions(kLogo));
    std::string bytes;
    {
        CFile file(whole, CFile::modeRead);
        bytes.resize(static_cast<size_t>(file.GetLength()));
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    const CString cut = PathOf("cut.vnd");
    {
        CFile file(cut, CFile::modeCreate | CFile::modeWrite);
        file.Write(bytes.data(), static_cast<UINT>(bytes.size() / 2));
    }

    struct Case {
        const char* what;
        CString path;
        BOOL loads;
        bool told;
    };
    const Case cases[] {
        { "a missing file", PathOf("absent.vnd"), FALSE, false },
        { "a file that is no compound file", PathOf("plain.vnd"), FALSE, false },
        { "no Database stream", noStream, FALSE, false },
        { "a damaged stream", damaged, FALSE, true },
        { "a file cut short", cut, FALSE, false },
        { "no record", Write("norecord.vnd", MakeQuestions(kLogo, 0)), FALSE, false },
    };
    {
        CFile plain(PathOf("plain.vnd"), CFile::modeCreate | CFile::modeWrite);
        plain.Write("not a drawing", 13);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_boxTexts.clear();
        CTestWizard wizard;
        wizard.SetDataFile(c.path);
        wizard.SetStartAtRoot();
        EXPECT_EQ(wizard.GetStartPage(), IDD_TEST_LAST);
        EXPECT_EQ(wizard.LoadQuestions(c.path), c.loads);
        if (c.told) {
            ASSERT_EQ(g_boxTexts.size(), 1u);
            // The reader's message, naming the file.
            EXPECT_NE(g_boxTexts[0].find(L"damaged.vnd"), std::wstring::npos);
        } else if (!c.loads) {
            // A cut file may or may not open as a storage; it never loads.
            EXPECT_LE(g_boxTexts.size(), 1u);
        }
    }
}

TEST_F(Wizards, LocalCopiesGoWithTheWizard)
{
    const std::string copy = m_folder.Native("copy.vnd");
    {
        {
            CFile file(CString(copy.c_str()), CFile::modeCreate | CFile::modeWrite);
            file.Write("x", 1);
        }
        CTestWizard wizard;
        wizard.GetLocalCopies().SetAt(L"//server/share/logo.vnd", CString(copy.c_str()));
    }
    EXPECT_FALSE(std::filesystem::exists(copy));
}

class WizardSelection : public CoreTest
{
protected:
    CVectrineDoc doc;
};

TEST_F(WizardSelection, TheSelectionIsOfferedAsOnePictureThatGoesWithTheWizard)
{
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(4 * 72000, 2 * 72000));
    doc.SetDocModel(model);
    Kernel::CPtr<CPolyCurveDo> square = ObjectsTest::MakeRect(CRect(0, 0, 72000, 72000));
    doc.GetSpread(0)->AddObject(square.Get());
    CSelection selection(&doc);
    CString picture;
    {
        CTestWizard wizard;
        // Nothing selected: no picture, and none made later either.
        wizard.SetSelection(&selection);
        EXPECT_TRUE(wizard.GetSelectionPicture().IsEmpty());
    }
    CBaseDoVector objects;
    objects.emplace_back(square.Get());
    selection.SetObjects(objects, 0);
    {
        CTestWizard wizard;
        EXPECT_TRUE(wizard.GetSelectionPicture().IsEmpty());   // no selection set
    }
    {
        CTestWizard wizard;
        wizard.SetSelection(&selection);
        picture = wizard.GetSelectionPicture();
        ASSERT_FALSE(picture.IsEmpty());
        EXPECT_EQ(wizard.GetSelectionPicture(), picture);      // drawn once
        CEnhMetafile read;
        EXPECT_TRUE(read.LoadFile(picture));
        // In the user's private folder, for the user alone.
        struct stat info {};
        const std::filesystem::path native = VnToNativePath(picture.GetString());
        ASSERT_EQ(stat(native.parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(VnToNativePath(picture.GetString())));
}

TEST_F(Wizards, TheObjectQuestionKeepsTheObjectUnlessTheSecondButtonIsChecked)
{
    struct Case {
        const wchar_t* stored;
        int loadedChecked;     // the button checked when the page shows
        int checked;           // the button the user leaves checked, 0 for none
        const char* answer;
    };
    const Case cases[] { { L"0", 5018, 5018, "0" }, { L"1", 5017, 5018, "0" }, { L"", 5017, 5017, "1" },
                         { L"00", 5017, 0, "1" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.stored));
        CTestWizard wizard;
        wizard.SetDataFile(Write("object.vnd", MakeQuestions({ { L"Keep the star?", L"O,Star", c.stored } })));
        wizard.SetStartAtRoot();
        wizard.SetActivePage(wizard.FindPage(wizard.GetStartPage()));
        ASSERT_TRUE(wizard.Create());
        Pump();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.m_object);
        EXPECT_EQ(wizard.m_object.IsDlgButtonChecked(c.loadedChecked), BST_CHECKED);
        wizard.m_object.CheckDlgButton(5017, c.checked == 5017 ? BST_CHECKED : BST_UNCHECKED);
        wizard.m_object.CheckDlgButton(5018, c.checked == 5018 ? BST_CHECKED : BST_UNCHECKED);
        wizard.PressButton(PSBTN_NEXT);
        EXPECT_EQ(wizard.GetActivePage(), &wizard.m_last);
        EXPECT_EQ(U8(wizard.GetQuestions()->GetRecord(1).GetStringCopyAt(0)), c.answer);
        wizard.DestroyWindow();
        std::filesystem::remove(m_folder.Native("object.vnd"));
    }
    // Random answers keep or drop the object, both in a few draws.
    CTestWizard wizard;
    ASSERT_TRUE(wizard.LoadQuestions(Write("random.vnd", MakeQuestions({ { L"Keep?", L"O", L"1" } }))));
    wizard.SetQuestion(0);
    std::set<std::string> drawn;
    for (int i = 0; i < 16; ++i) {
        wizard.m_object.ChooseRandomAnswer();
        drawn.insert(U8(wizard.GetQuestions()->GetRecord(1).GetStringCopyAt(0)));
    }
    EXPECT_EQ(drawn, (std::set<std::string> { "0", "1" }));
}

TEST_F(Wizards, TheEnvelopeQuestionTakesAButtonsNumberAndTheTextAfterIt)
{
    CTestWizard wizard;
    // A stored number that no button has gives the first, no envelope.
    wizard.SetDataFile(Write("envelope.vnd", MakeQuestions({ { L"Envelope", L"E,Env", L"7" },
                                                             { L"Text", L"T,Env", L"Hello" },
                                                             { L"Arch", L"E,Arch", L"23" },
                                                             { L"Picture", L"P,Pic", L"" } })));
    wizard.SetStartAtRoot();
    wizard.SetActivePage(wizard.FindPage(wizard.GetStartPage()));
    ASSERT_TRUE(wizard.Create());
    Pump();
    ASSERT_EQ(wizard.GetActivePage(), &wizard.m_envelope);
    const HWND page = wizard.m_envelope.GetSafeHwnd();
    const CRecord& answers = wizard.GetQuestions()->GetRecord(1);
    EXPECT_EQ(U8(answers.GetStringCopyAt(0)), "-1");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 5026)));
    CString text;
    wizard.m_envelope.GetDlgItemText(5026, text);
    EXPECT_EQ(U8(text), "Hello");
    // A click on the fourth button chooses its envelope.
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(5020, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 5020)));
    EXPECT_EQ(U8(answers.GetStringCopyAt(0)), "6");
    wizard.m_envelope.SetDlgItemText(5026, L"Wave");
    SavePicture(wizard.GetSafeHwnd(), "data_wizard_envelope_page.png");
    // A double-click goes on, to the same page for the next envelope: it has
    // no text line, and the template's value is no answer, so it starts on
    // no envelope.
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(5018, BN_DOUBLECLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 5018)));
    EXPECT_EQ(U8(answers.GetStringCopyAt(1)), "Wave");
    EXPECT_EQ(wizard.GetQuestionNumber(), 1);
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_envelope);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 5026)));
    EXPECT_EQ(U8(answers.GetStringCopyAt(2)), "-1");
    // Random answers are among the six.
    const std::set<std::string> numbers { "-1", "3", "23", "6", "2", "15" };
    for (int i = 0; i < 12; ++i) {
        wizard.m_envelope.ChooseRandomAnswer();
        EXPECT_TRUE(numbers.count(U8(answers.GetStringCopyAt(2))));
    }
    wizard.DestroyWindow();
}

TEST_F(Wizards, ShadeAndContrastQuestionsCheckTheirValueAndPreviewIt)
{
    CTestWizard wizard;
    wizard.SetDataFile(Write("shade.vnd", MakeQuestions({ { L"Shade", L"I,Sh,P", L"" },
                                                          { L"Lighter", L"I,Sh", L"20" },
                                                          { L"Odd", L"I,Sh", L"7" },
                                                          { L"Contrast", L"C,Co,P", L"" },
                                                          { L"Softer", L"C,Co", L"-25" } })));
    wizard.SetStartAtRoot();
    wizard.SetActivePage(wizard.FindPage(wizard.GetStartPage()));
    ASSERT_TRUE(wizard.Create());
    Pump();
    struct Step {
        CDataWzShadeQ* page;
        int checked;
        const char* answer;
    };
    // An empty shade is 100 and an empty contrast 50; a value no button has
    // checks the first and stays as given. A contrast's template value is no
    // answer, a shade's is.
    const Step steps[] { { &wizard.m_shade, 5017, "100" }, { &wizard.m_shade, 5019, "20" },
                         { &wizard.m_shade, 5017, "7" }, { &wizard.m_contrast, 5017, "50" },
                         { &wizard.m_contrast, 5017, "50" } };
    const CRecord& answers = wizard.GetQuestions()->GetRecord(1);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(wizard.GetActivePage(), steps[i].page);
        EXPECT_EQ(wizard.GetQuestionNumber(), i);
        EXPECT_EQ(steps[i].page->IsDlgButtonChecked(steps[i].checked), BST_CHECKED);
        EXPECT_EQ(U8(answers.GetStringCopyAt(i)), steps[i].answer);
        if (i == 0) {
            // A click on the second value previews it on the current fill.
            steps[i].page->CheckRadioButton(5017, 5021, 5018);
            ::SendMessageW(steps[i].page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(5018, BN_CLICKED), 0);
            EXPECT_EQ(U8(answers.GetStringCopyAt(0)), "50");
            EXPECT_TRUE(steps[i].page->GetPreview()->IsWindowVisible());
            EXPECT_TRUE(steps[i].page->GetPreview()->GetFill() == *wizard.GetCurrentFill().fill);
            SavePicture(wizard.GetSafeHwnd(), "data_wizard_shade_page.png");
        }
        wizard.PressButton(PSBTN_NEXT);
    }
    EXPECT_EQ(wizard.GetActivePage(), &wizard.m_last);
    wizard.DestroyWindow();
}
