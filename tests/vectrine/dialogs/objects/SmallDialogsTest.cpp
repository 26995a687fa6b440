// The small dialogs: the password prompt and what it keeps, Convert to
// Bitmap's size, resolution and colour rules, and the ranges of Blend,
// Create Contour and the category name.
#include "../../commands/RunningProgram.h"

#include "dialogs/controls/EditUnit.h"
#include "dialogs/document/CheckPasswordDlg.h"
#include "dialogs/document/NameDialogs.h"
#include "dialogs/effects/ConvertToBitmapDlg.h"
#include "dialogs/objects/BlendStepsDlg.h"
#include "dialogs/objects/CreateContourDlg.h"
#include "model/settings/Preferences.h"

#include <Vectrine/AttributesRes.h>
#include <Vectrine/ObjectDialogsRes.h>
#include <Vectrine/ShapeEditRes.h>

#include <Common/FileName.h>

// Runs five small dialogs in the program and checks what they show, accept and hand back. A
// callback registered for a template fills in the controls while DoModal runs, and its return
// value ends the dialog. Refusals are recognised by the message boxes collected in s_boxes;
// Accepts empties that list first and leaves it filled, so a test can still look at it afterwards.
// What a dialog stored is read later from the dialog object or, for the blend steps, from the
// preferences.
class SmallDialogs : public RunningProgram
{
protected:
    std::vector<UINT> AnsweredDialogs() const override
    {
        // Names each template that the tests here register an answer for, including those passed
        // through Accepts.
        return { IDD_CHECK_PASSWORD, IDD_CONVERT_TO_BITMAP, IDD_BLEND_STEPS, IDD_CREATE_CONTOUR, IDD_ADD_CATEGORY };
    }

    // OK pressed after the step: whether the dialog took it (a refusal comes
    // with a message and leaves the dialog to Cancel).
    bool Accepts(CAnsweredDialog& dialog, UINT templateId, const std::function<void(CDialog&)>& step)
    {
        // The step fills the controls first, then OK is sent and handled before the next line
        // runs, so s_boxes already shows whether the entry was refused. Cancel then closes a
        // dialog that stayed open.
        CAnsweredDialog::SetAnswer(templateId, [&](CDialog& shown) {
            step(shown);
            shown.SendMessage(WM_COMMAND, IDOK, 0);
            return s_boxes.empty() ? IDOK : IDCANCEL;
        });
        // Must come before DoModal, since the callback reads the list while the dialog is running;
        // an old message would turn an accepted entry into a Cancel.
        s_boxes.clear();
        const INT_PTR result = dialog.DoModal();
        ClearAnswers();
        return result == IDOK;
    }
};

// The prompt names the file by its title in quotes, or "This File"; the
// password leaves the dialog once.
TEST_F(SmallDialogs, PasswordPromptNamesTheFileAndHandsThePasswordOverOnce)
{
    const CString path(L"C:\\Documents\\Annual report.pdf");
    struct Case { CString file; CString prompt; };
    // An empty file name selects the "This File" wording. The expected title comes from
    // QCFileName::GetTitle, so the test follows whatever that function makes of the path.
    const Case cases[] = {
        { CString(), CString(L"This File is protected. Please enter a correct password.") },
        { path, L"\"" + QCFileName::GetTitle(path) + L"\" is protected. Please enter a correct password." },
    };
    for (const Case& c : cases) {
        CheckPasswordDlg dialog(c.file, view);
        CString prompt;
        CAnsweredDialog::SetAnswer(IDD_CHECK_PASSWORD, [&](CDialog& shown) {
            // The prompt is copied out here because the control exists only while the dialog is
            // open.
            shown.GetDlgItemText(IDC_PASSWORD_PROMPT, prompt);
            shown.SetDlgItemText(IDC_PASSWORD, L"s3cret");
            return IDOK;
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_EQ(dialog.TakePassword(), CString(L"s3cret"));
        // The first call gives the password away and empties the dialog's own copy, so a caller
        // has to keep the first result.
        EXPECT_EQ(dialog.TakePassword(), CString()) << "no copy stays behind";
    }
    CString secret(L"abc");
    CheckPasswordDlg::Wipe(secret);
    EXPECT_TRUE(secret.IsEmpty());
}

// A 2-inch selection at 96 dpi is 192 pixels; 400 pixels make 200 dpi and the
// height follows. 32 bits force transparency on and lock it; 24 bits free it.
// Optimized turns ordered dithering into error diffusion.
TEST_F(SmallDialogs, ConvertToBitmapKeepsSizeAndResolutionTogetherAndItsColourRules)
{
    // The starting values differ from most of those expected at the end, so a changed field shows
    // that the dialog wrote it: compression starts at 1 and must come out as 0.
    CExportOptions options;
    options.m_nBitDepth = 8;
    options.m_nResolution = 96;
    options.m_nPalette = CExportOptions::PaletteWebSafe;
    options.m_nDither = CExportOptions::DitherOrdered;
    options.m_bTransparent = 0;
    options.m_nCompression = 1;
    // Two inches by one at 72000 units to the inch, hence 192 by 96 pixels at 96 dpi.
    const CRect bounds(0, 0, 144000, 72000);
    struct Seen {
        std::wstring width, height, dpi;
        bool transparent, transparentEnabled, orderedEnabled;
        int dither;
    };
    std::vector<Seen> seen;
    CConvertToBitmapDlg dialog(options, bounds, view);
    CAnsweredDialog::SetAnswer(IDD_CONVERT_TO_BITMAP, [&](CDialog& shown) {
        // Takes one snapshot of the controls; the numbers beside the calls are the indexes used in
        // the checks after the dialog closes.
        const auto note = [&] {
            CString w, h, d;
            shown.GetDlgItemText(IDC_BITMAP_WIDTH, w);
            shown.GetDlgItemText(IDC_BITMAP_HEIGHT, h);
            shown.GetDlgItemText(IDC_BITMAP_DPI, d);
            // Filled in the order of the members of Seen. The dither value is the checked button's
            // distance from the first one, so it relies on consecutive control ids: 1 is ordered,
            // 2 is error diffusion.
            seen.push_back({ w.GetString(), h.GetString(), d.GetString(),
                             shown.IsDlgButtonChecked(IDC_BITMAP_TRANSPARENT) == BST_CHECKED,
                             shown.GetDlgItem(IDC_BITMAP_TRANSPARENT)->IsWindowEnabled() != FALSE,
                             shown.GetDlgItem(IDC_BITMAP_DITHER_ORDERED)->IsWindowEnabled() != FALSE,
                             shown.GetCheckedRadioButton(IDC_BITMAP_DITHER_NONE, IDC_BITMAP_DITHER_DIFFUSION) -
                                 IDC_BITMAP_DITHER_NONE });
        };
        // CheckRadioButton only moves the mark within the id range; the click has to be sent for
        // the dialog to apply its rules.
        const auto click = [&](int first, int last, int id) {
            shown.CheckRadioButton(first, last, id);
            shown.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        };
        note();  // 0: as opened
        shown.SetDlgItemText(IDC_BITMAP_WIDTH, L"400");
        // Reports the edit as finished so that the dialog works out the rest: 400 pixels over 2
        // inches give 200 dpi, and 1 inch of height gives 200 pixels.
        shown.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BITMAP_WIDTH, EUN_EDITFINISHED), 0);
        note();  // 1
        click(IDC_BITMAP_BITS_32, IDC_BITMAP_BITS_1, IDC_BITMAP_BITS_32);
        note();  // 2
        // Leaving 32 bits unlocks the transparency box but does not clear it, although the options
        // started without transparency.
        click(IDC_BITMAP_BITS_32, IDC_BITMAP_BITS_1, IDC_BITMAP_BITS_24);
        note();  // 3
        click(IDC_BITMAP_BITS_32, IDC_BITMAP_BITS_1, IDC_BITMAP_BITS_8);
        click(IDC_BITMAP_WEB_SAFE, IDC_BITMAP_OPTIMIZED, IDC_BITMAP_OPTIMIZED);
        note();  // 4
        shown.ShowWindow(SW_SHOW);
        shown.UpdateWindow();
        EXPECT_TRUE(::VnSaveWindowImage(shown.m_hWnd, CString(VN_TEST_OUTPUT "/convert-to-bitmap.png")));
        return IDOK;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ClearAnswers();
    // Stops the test here if a snapshot is missing, because the checks below index up to 4.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].width, L"192");
    EXPECT_EQ(seen[0].height, L"96");
    EXPECT_EQ(seen[1].dpi, L"200");
    EXPECT_EQ(seen[1].height, L"200") << "the height in proportion";
    EXPECT_TRUE(seen[2].transparent);
    EXPECT_FALSE(seen[2].transparentEnabled);
    EXPECT_TRUE(seen[3].transparent);
    EXPECT_TRUE(seen[3].transparentEnabled);
    EXPECT_EQ(seen[0].dither, 1);
    EXPECT_EQ(seen[4].dither, 2) << "ordered becomes error diffusion";
    EXPECT_FALSE(seen[4].orderedEnabled);
    const CExportOptions& out = dialog.GetOptions();
    EXPECT_EQ(out.m_nBitDepth, 8);
    EXPECT_EQ(out.m_nResolution, 200);
    EXPECT_EQ(dialog.GetPixelSize(), CSize(400, 200));
    EXPECT_EQ(out.m_nPalette, CExportOptions::PaletteOptimized);
    EXPECT_EQ(out.m_nCompression, 0);
}

// Out-of-range entries keep each dialog open and store nothing.
TEST_F(SmallDialogs, RangesOfBlendContourAndCategoryNames)
{
    // Starts from a number that no row enters, so the 5 read at the end must have come from the
    // accepted dialog.
    CPreferences::Tools().SetBlendSteps(10);
    // Each row builds its own dialog inside the function, which lets different dialog classes
    // share one table and delays opening them until the loop calls run.
    struct Case { const char* what; std::function<bool()> run; bool taken; };
    const Case cases[] = {
        { "101 blend steps", [&] {
              CBlendStepsDlg dialog(view);
              return Accepts(dialog, IDD_BLEND_STEPS, [](CDialog& d) { d.SetDlgItemText(IDC_BLEND_STEPS, L"101"); });
          }, false },
        { "5 blend steps", [&] {
              CBlendStepsDlg dialog(view);
              return Accepts(dialog, IDD_BLEND_STEPS, [](CDialog& d) { d.SetDlgItemText(IDC_BLEND_STEPS, L"5"); });
          }, true },
        { "contour custom 150", [&] {
              CCreateContourDlg dialog(view);
              return Accepts(dialog, IDD_CREATE_CONTOUR, [](CDialog& d) {
                  // The percentage belongs to the Custom choice, so that is selected before 150 is
                  // typed.
                  d.CheckRadioButton(IDC_CONTOUR_SMALL, IDC_CONTOUR_CUSTOM, IDC_CONTOUR_CUSTOM);
                  d.SetDlgItemText(IDC_CONTOUR_CUSTOM_PERCENT, L"150");
              });
          }, false },
        { "a category name of 129 characters", [&] {
              CAddCategoryDlg dialog(view);
              return Accepts(dialog, IDD_ADD_CATEGORY,
                             [](CDialog& d) { d.SetDlgItemText(IDC_CATEGORY_NAME, CString(L'x', 129)); });
          }, false },
        { "a category name of 128 characters", [&] {
              CAddCategoryDlg dialog(view);
              return Accepts(dialog, IDD_ADD_CATEGORY,
                             [](CDialog& d) { d.SetDlgItemText(IDC_CATEGORY_NAME, CString(L'x', 128)); });
          }, true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(), c.taken) << c.what;
        // Has to follow the run directly, as s_boxes still holds that row's messages and the next
        // row clears them.
        EXPECT_EQ(s_boxes.empty(), c.taken) << c.what << ": a message when refused";
    }
    EXPECT_EQ(CPreferences::Tools().GetBlendSteps(), 5) << "only the accepted number is stored";
}
