// The text, curve conversion and picture commands in the running program:
// each command reaches the main frame as WM_COMMAND, dialogs are answered
// by the test, and after Undo the document's archive form is the form
// before the command byte for byte, after Redo the form after it.
#include "RunningProgram.h"

#include "Vectrine/CommandsRes.h"
#include "Vectrine/MainFrameRes.h"
#include "Vectrine/ShapeToolsRes.h"
#include "Vectrine/TextDialogsRes.h"
#include "Vectrine/TextPictureCmdsRes.h"
#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "dialogs/AnsweredDialog.h"
#include "dialogs/StoryEditor.h"
#include "dialogs/objects/ImagePropertiesDlg.h"
#include "dialogs/text/TextCharacterDlg.h"
#include "dialogs/text/TextParagraphDlg.h"
#include "commands/targets/BaseCt.h"
#include "commands/targets/objects/TextCt.h"
#include "model/commands/TextAttChanges.h"
#include "model/defaults/ObjectDefaults.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/selection/Selection.h"
#include "model/stdobj/StudioNotify.h"
#include "view/VectrineView.h"

#include <Common/CmdGroup.h>
#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/fills/FillBitmap.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <Raster/BrightnessContrastParams.h>
#include <Raster/CompositeFilterParams.h>
#include <Raster/LevelsParams.h>
#include <Story/GlyphAtts.h>
#include <Story/ParaAtts.h>
#include <Story/Root.h>
#include <Story/Selection.h>
#include <Story/Story.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs text, curve and picture commands against a live document and judges each by the objects on
// the first spread, the archive string and the undo stack. The fixture puts objects straight into
// the document, without recording steps, so that the undo stack counts the commands alone. A usual
// pass goes from placing and selecting through the command to the checks, then Undo and Redo.
// Table tests call SetUp again for each row, which gives that row a fresh document and makes older
// object pointers useless. Two things outlive a row: the file name the open dialog answers with,
// and the dialog answers set by id, which are cleared by setting an empty one.
CVectrineApp theApp;

namespace {

// The file every open dialog answers with; empty cancels.
std::wstring g_chosenFile;

// Stands in for the system's open dialog: FALSE is what the caller sees on Cancel, TRUE means that
// the path is in lpstrFile.
BOOL AnswerFileDialog(LPOPENFILENAMEW lpofn, BOOL)
{
    // The buffer must also hold the closing zero, so a path of 10 characters needs nMaxFile of at
    // least 11; a shorter buffer counts as a cancel instead of being overrun.
    if (g_chosenFile.empty() || lpofn->nMaxFile <= g_chosenFile.size())
        return FALSE;
    std::copy(g_chosenFile.begin(), g_chosenFile.end(), lpofn->lpstrFile);
    // std::copy brings the characters only, so the terminator is written separately at the index
    // just after the last one.
    lpofn->lpstrFile[g_chosenFile.size()] = 0;
    return TRUE;
}

// A picture of the dialog as it is shown, under the test's pictures.
void Picture(CDialog& dialog, const char* name)
{
    std::filesystem::create_directories(VN_TEST_OUTPUT);
    dialog.ShowWindow(SW_SHOW);
    // Paints the dialog at once; without this the image could be taken before WM_PAINT has been
    // handled, because the dialog is still inside its answer callback.
    dialog.UpdateWindow();
    EXPECT_TRUE(::VnSaveWindowImage(dialog.m_hWnd, CString((std::string(VN_TEST_OUTPUT "/") + name + ".png").c_str())));
}

// A bitmap of the size whose grey runs from dark to light along its rows,
// or of one colour.
Kernel::CPtr<QuarnGDI::CLtBitmap> MakeBitmap(int width, int height, COLORREF colour = CLR_INVALID)
{
    // 32 bits a pixel, so each pixel takes four bytes in the order blue, green, red, alpha, which
    // the writes below rely on.
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap(new QuarnGDI::CLtBitmap(width, height, 32));
    for (int y = 0; y < height; ++y) {
        BYTE* pRow = bitmap->GetBits(CPoint(0, y));
        for (int x = 0; x < width; ++x) {
            // The ramp runs from 60 to 160 whatever the width: at width 16, x = 0 gives 60, x = 7
            // gives 60 + 700 / 15 = 106 and x = 15 gives 160. The levels tests expect exactly
            // these two ends. The max keeps a bitmap one pixel wide from dividing by zero.
            const BYTE grey = static_cast<BYTE>(60 + x * 100 / std::max(1, width - 1));
            pRow[x * 4 + 0] = colour == CLR_INVALID ? grey : GetBValue(colour);
            pRow[x * 4 + 1] = colour == CLR_INVALID ? grey : GetGValue(colour);
            pRow[x * 4 + 2] = colour == CLR_INVALID ? grey : GetRValue(colour);
            // Fully opaque, so that no transparency enters the brightness values or the saved PNG.
            pRow[x * 4 + 3] = 255;
        }
    }
    return bitmap;
}

} // namespace

// Fixture for the commands: helpers to place each kind of object, read back glyph attributes and
// adjustments, and reach the context toolbar. The helpers return plain pointers that stay usable
// while the object belongs to the document; after another SetUp they must be fetched anew.
class TextPictureCommands : public RunningProgram
{
protected:
    // The hook is in place before the program starts and serves the whole suite; what it answers
    // is decided later through g_chosenFile.
    static void SetUpTestSuite()
    {
        VnSetFileDialogHook(&AnswerFileDialog);
        RunningProgram::SetUpTestSuite();
    }

    std::vector<UINT> AnsweredDialogs() const override { return { IDD_STORY_EDITOR }; }

    // A rectangle with text inside it.
    CPolyCurveDo* PlaceWithText(const CRect& rect, const CString& words)
    {
        // The shape and the column of its text use the same rectangle, so the text frame covers
        // the whole shape before any margins are taken off.
        CPolyCurveDo* pShape = Place(rect);
        Kernel::CPtr<CTextAtt> frame(new CTextAtt(false));
        // The frame gets the document's story root and its column before the words are set, so the
        // text goes into a frame that already knows both.
        frame->SetRoot(&doc->GetStoryRoot());
        frame->SetColumnRect(rect, Q2DLtGeneral());
        frame->SetText(words);
        // Set on the shape directly and not through Add Text, so no undo step appears; the table
        // test counts exactly one step after its command.
        pShape->SetTextAtt(frame.Get());
        return pShape;
    }

    // The spreads as saved. An edit drops an object's rotation centre until
    // someone asks for it (the selection does when it is drawn); every
    // object is asked first, so that the forms do not hang on drawing.
    std::string ArchiveForm() const
    {
        // Walks the layers of the first spread, the one the helpers add to. The result of
        // GetRotationCentre is dropped because the call is made for its side effect of settling
        // the centre; an object left out could make two equal drawings compare as different.
        for (int l = 0; l < doc->GetSpread(0)->GetLayerCount(); ++l) {
            CLayer* pLayer = doc->GetSpread(0)->GetLayer(l);
            for (int i = 0; i < pLayer->GetCount(); ++i)
                pLayer->GetItem(i)->GetRotationCentre();
        }
        return RunningProgram::ArchiveForm();
    }

    // Needs an object that has text: both pointers are followed unchecked. Tests that may find no
    // text assert GetTextAtt first.
    static const Story::CStory& StoryOf(const CBaseDo* pObject) { return *pObject->GetTextAtt()->GetStory(); }
    // Reads one character's attribute, counted from 0 and by default the first. Attributes can
    // differ along the text, so tests on mixed text name a glyph in each part.
    static int GlyphInt(const CBaseDo* pObject, int attribute, int glyph = 0)
    {
        return StoryOf(pObject).GetGlyphAtts(glyph).GetInt(attribute);
    }

    CNewBitmapDo* PlacePicture(const CRect& rect, const CFilterParams* pAdjustments = nullptr)
    {
        // The 16 x 8 grey ramp. Its 16 * 8 * 4 = 512 bytes and its greys from 60 to 160 are the
        // numbers the properties and levels tests expect.
        Kernel::CPtr<CNewBitmapDo> picture(new CNewBitmapDo(new QuarnGDI::BitmapResource(MakeBitmap(16, 8).Get())));
        picture->SetBounds(rect);
        // The caller keeps ownership of the adjustments: one test passes the address of a local,
        // others the pointer held by a unique_ptr. Null leaves the picture without any.
        if (pAdjustments != nullptr)
            picture->SetAdjustments(pAdjustments);
        doc->GetSpread(0)->AddObject(picture.Get());
        // Settles the rotation centre straight away, so that it is part of the picture's state
        // from the start and does not first appear in some later archive form.
        picture->GetRotationCentre();
        // The smart pointer ends here, but the spread holds the object by now, so the plain
        // pointer remains good for the rest of the test.
        return picture.Get();
    }

    static std::pair<int, int> BrightnessContrast(const CNewBitmapDo* pPicture)
    {
        // Starts at 0 and 0, so a picture without brightness or contrast entries reads as
        // unadjusted instead of giving indeterminate numbers.
        std::pair<int, int> values { 0, 0 };
        pPicture->GetBrightnessContrast(values.first, values.second);
        return values;
    }

    // An open curve of straight segments through the points.
    CPolyCurveDo* PlaceLine(std::initializer_list<CPoint> points)
    {
        // The first AddLine only sets the start, so a list of n points makes a curve of n points
        // and n - 1 segments. The join tests count on this: two lines of two points give four when
        // both ends are kept.
        Q2DCurve curve;
        for (const CPoint& point : points)
            curve.AddLine(point);
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        doc->GetSpread(0)->AddObject(object.Get());
        return object.Get();
    }

    CCurveTextDo* PlaceCurveText(const CString& words)
    {
        Kernel::CPtr<CArtTextDo> text(new CArtTextDo);
        // The text gets the story root before its words, and the finished object gets it again
        // below, since the text on the path is a separate object built from text and curve.
        text->SetDocumentRoot(&doc->GetStoryRoot());
        text->SetText(words);
        Q2DCurve path;
        path.AddLine(CPoint(10000, 60000));
        // An arch from x 10000 to 90000, hence 80000 across. At its middle y is (60000 + 3 * 20000
        // + 3 * 20000 + 60000) / 8 = 30000, so the bounding box is 30000 high. The rescale case
        // measures against this width.
        path.AddCubic(CPoint(30000, 20000), CPoint(60000, 20000), CPoint(90000, 60000));
        Kernel::CPtr<CPolyCurveDo> curve(new CPolyCurveDo(path));
        Kernel::CPtr<CCurveTextDo> onPath(new CCurveTextDo(text.Get(), curve.Get()));
        onPath->SetDocumentRoot(&doc->GetStoryRoot());
        doc->GetSpread(0)->AddObject(onPath.Get());
        return onPath.Get();
    }

    // The context toolbar's font and size combos, made as the text tools make them.
    static CComboBox* ContextCombo(UINT id)
    {
        // The combos are made on the first request only. Later calls find the existing control and
        // keep the text or choice a test has put into it.
        if (Frame()->GetContextCombo(id) == nullptr)
            Frame()->SetContextToolBarIds({ ID_CONTEXT_FONT_COMBO, ID_CONTEXT_POINT_SIZE });
        return Frame()->GetContextCombo(id);
    }

    // Whether the command is enabled, and its check state, as the menus and
    // toolbars are told.
    static std::pair<bool, int> State(UINT id)
    {
        // Reduces the state to a pair so that both parts compare in one EXPECT_EQ. The check value
        // is 0 for off, 1 for on and 2 for mixed.
        const UiState state = Ui(id);
        return { state.enabled, state.check };
    }

    // Sends WM_COMMAND the way a combo notifies its parent: id in the low word, notification code
    // in the high word and the control's handle in lParam. The pump lets anything the handler
    // posted finish before the test looks at the result.
    static void Notify(UINT id, UINT code)
    {
        CComboBox* pCombo = ContextCombo(id);
        Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(pCombo->GetSafeHwnd()));
        PumpMessages(theApp);
    }
};

// --- text-attribute changes --------------------------------------------------------------

TEST_F(TextPictureCommands, AGlyphDeltaOnThreeTextsIsOneStepOfThreeEngineCommands)
{
    // Changes are applied through TextAttChanges here, not through a menu command, to look at how
    // one delta over several selected texts is recorded.
    CArtTextDo* a = PlaceText(L"One", CPoint(10000, 10000));
    CArtTextDo* b = PlaceText(L"Two", CPoint(10000, 40000));
    CArtTextDo* c = PlaceText(L"Three", CPoint(10000, 70000));
    Select({ a, b, c });
    const std::string before = ArchiveForm();
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    // Sizes are counted in thousandths of a point, so 30000 is 30 points.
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
    // Four different margins, so an undo that swapped or skipped one of them would be noticed.
    pFrame->SetMargins(100, 200, 300, 400);
    Select({ text });
    // A copy, not a reference: the frame is about to change, and the comparison after Undo needs
    // the old values.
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
    // The shape starts without text, so this half checks that the frame as a whole is added and
    // removed, not just edited.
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
    // The frame is asked for again after Redo because the one seen before Undo was taken off the
    // shape in between.
    ASSERT_NE(shape->GetTextAtt(), nullptr);
    EXPECT_TRUE(shape->GetTextAtt()->IsEmpty());
    EXPECT_TRUE(SameForm(ArchiveForm(), withText));
}

// --- every command over undo and redo -------------------------------------------------------

TEST_F(TextPictureCommands, EachCommandUndoesAndRedoesToTheSameArchiveForm)
{
    // One command with its scene: prepare builds and selects, run performs it, and check looks at
    // the result while the change is still in force, before Undo.
    struct Case {
        const char* what;
        // Places the objects and selects those the command works on.
        std::function<void()> prepare;
        // Runs the command.
        std::function<void()> run;
        std::function<void()> check;
        const wchar_t* undoText;  // null: not checked
    };
    // Shared by the lambdas through references: prepare fills them for its own row, and check
    // reads them after the command. Values left by an earlier row point into a document that is
    // gone.
    CBaseDo* pFirst = nullptr;
    CBaseDo* pSecond = nullptr;
    // Measured in prepare, before the command, so that check can compare the new bounds with the
    // old ones.
    CRect pathBefore;
    CRect textBounds;
    // Builds a prepare step for a text object. The words are captured by value because this outer
    // call has returned long before the step runs; pFirst is captured by reference, as the step
    // has to set it.
    auto text = [&](const wchar_t* words) {
        return [&, words] {
            pFirst = PlaceText(words, CPoint(10000, 20000));
            Select({ pFirst });
        };
    };
    auto picture = [&] {
        pFirst = PlacePicture(CRect(10000, 10000, 50000, 30000));
        Select({ pFirst });
    };
    const std::filesystem::path replacement = s_world.root / "replacement.png";
    // At 4 x 4 pixels and one colour, the replacement can be told by its width from the 16-pixel
    // ramp it takes the place of.
    ASSERT_TRUE(MakeBitmap(4, 4, RGB(200, 30, 30))->Save(replacement.wstring().c_str()));
    // Stays set throughout the table, so that the Replace Picture row finds a file to open.
    g_chosenFile = replacement.wstring();
    const Case cases[] = {
        { "bold", text(L"Bold"), [] { Command(ID_CONTEXT_BOLD); },
          [&] { EXPECT_EQ(GlyphInt(pFirst, Story::GlyphIntWeight), 700); }, nullptr },
        { "italic", text(L"Italic"), [] { Command(ID_CONTEXT_ITALIC); },
          [&] { EXPECT_EQ(GlyphInt(pFirst, Story::GlyphIntItalic), 1); }, nullptr },
        { "underline", text(L"Under"), [] { Command(ID_CONTEXT_UNDERLINE); },
          [&] { EXPECT_EQ(GlyphInt(pFirst, Story::GlyphIntUnderline), 1); }, nullptr },
        { "font from the toolbar's combo", text(L"Face"),
          [] {
              CComboBox* pFonts = ContextCombo(ID_CONTEXT_FONT_COMBO);
              // AddString returns the index at which the entry landed, which in a sorted list need
              // not be the last, so that index is the one selected.
              pFonts->SetCurSel(pFonts->AddString(L"DejaVu Serif"));
              Notify(ID_CONTEXT_FONT_COMBO, CBN_SELENDOK);
          },
          [&] { EXPECT_EQ(StoryOf(pFirst).GetGlyphAtts(0).GetFace(), CString(L"DejaVu Serif")); }, nullptr },
        { "size typed into the size box", text(L"Size"),
          [] {
              // Changing the window text alone records nothing; the size is applied when the
              // command that follows reads the box.
              ContextCombo(ID_CONTEXT_POINT_SIZE)->SetWindowText(L"1 in");
              Command(ID_TEXT_FONT_SIZE);
          },
          [&] { EXPECT_EQ(GlyphInt(pFirst, Story::GlyphIntSize), 72000) << "an inch is 72 points"; }, nullptr },
        { "centre alignment", text(L"Centre\r\nme"), [] { Command(ID_CONTEXT_ALIGN_CENTRE); },
          [&] {
              // Alignment lives in two places, the paragraphs and the artistic text's frame.
              // Checking the second paragraph shows that the change reached past the first, and
              // one Undo has to restore both.
              EXPECT_EQ(StoryOf(pFirst).GetParaAtts(1).GetInt(Story::ParaIntAlign), 1);
              EXPECT_EQ(pFirst->GetTextAtt()->GetSettings().artisticAlign, 1);
          },
          L"Text Formatting" },
        { "vertical alignment", text(L"Low"), [] { Command(ID_TEXT_VALIGN_BOTTOM); },
          [&] { EXPECT_EQ(pFirst->GetTextAtt()->GetSettings().vAlign, 2); }, L"Text Formatting" },
        { "text flow wraps artistic text to a width",
          [&] {
              pFirst = PlaceText(L"Words to wrap at an inch", CPoint(10000, 20000));
              // The bounds while the words still stand on one line, for the height comparison
              // after wrapping.
              textBounds = pFirst->GetBoundsRect(0);
              Select({ pFirst });
          },
          [] {
              // The callback runs while the modal dialog is open: it fills the controls as a user
              // would and returns the button that closes it. It has to be set before the command,
              // which does not return until the dialog is closed.
              CAnsweredDialog::SetAnswer(IDD_TEXT_FLOW_ARTISTIC, [](CDialog& dialog) {
                  dialog.CheckDlgButton(IDC_FLOW_WRAP, BST_CHECKED);
                  dialog.SetDlgItemText(IDC_FLOW_WIDTH, L"1in");
                  // The list positions are the stored values: entry 2 becomes a vAlign of 2.
                  dialog.SendDlgItemMessage(IDC_FLOW_VALIGN, CB_SETCURSEL, 2);
                  Picture(dialog, "text-flow-artistic");
                  return IDOK;
              });
              Command(ID_TEXT_FLOW);
          },
          [&] {
              const CTextFrameSettings& settings = pFirst->GetTextAtt()->GetSettings();
              EXPECT_EQ(settings.wrapping, CTextFrameSettings::WrapMeasure);
              EXPECT_EQ(settings.measure, 72000);
              EXPECT_EQ(settings.vAlign, 2);
              // Onto more lines, no wider than the inch.
              const CRect bounds = pFirst->GetBoundsRect(0);
              EXPECT_LE(bounds.Width(), 72000);
              // More than one and a half times the old height, so at least a second line must have
              // appeared; a small change in line metrics would not pass for wrapping.
              EXPECT_GT(bounds.Height(), textBounds.Height() * 3 / 2);
          },
          L"Text Formatting" },
        { "character: face in the list's spelling, style, size, spacing, width and angle", text(L"Chars"),
          [] {
              CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, [](CDialog& dialog) {
                  // Typed in lower case on purpose: the stored face must be the font list's own
                  // spelling, DejaVu Serif, not the text as typed.
                  dialog.SetDlgItemText(IDC_CHAR_FONT, L"dejavu serif");
                  // Entry 3 is bold and italic together, which is why weight and italic are both
                  // checked below.
                  dialog.SendDlgItemMessage(IDC_CHAR_STYLE, CB_SETCURSEL, 3);
                  dialog.SetDlgItemText(IDC_CHAR_SIZE, L"1in");
                  // Spacing and width are typed in percent and stored as fractions: 20 becomes 0.2
                  // and, on the next line, 80 becomes 0.8.
                  dialog.SetDlgItemText(IDC_CHAR_SPACING, L"20");
                  dialog.SetDlgItemText(IDC_CHAR_WIDTH, L"80");
                  dialog.SetDlgItemText(IDC_CHAR_ANGLE, L"12.25");
                  return IDOK;
              });
              Command(ID_TEXT_CHARACTER);
          },
          [&] {
              const Story::CGlyphAtts& atts = StoryOf(pFirst).GetGlyphAtts(0);
              EXPECT_EQ(atts.GetFace(), CString(L"DejaVu Serif"));
              EXPECT_EQ(atts.GetInt(Story::GlyphIntWeight), 700);
              EXPECT_EQ(atts.GetInt(Story::GlyphIntItalic), 1);
              EXPECT_EQ(atts.GetInt(Story::GlyphIntSize), 72000);
              EXPECT_DOUBLE_EQ(atts.GetFloat(Story::GlyphFloatLetterSpace), 0.2);
              EXPECT_DOUBLE_EQ(atts.GetFloat(Story::GlyphFloatWidth), 0.8);
              // Rotation is stored in tenths of a degree: 12.25 * 10 = 122.5, which is rounded to
              // 123. Cutting it off would give 122.
              EXPECT_EQ(atts.GetInt(Story::GlyphIntRotation), 123) << "12.25 degrees, halves upward";
          },
          nullptr },
        { "paragraph: indents, spacing, leading, tabs and alignment", text(L"One\r\nTwo"),
          [] {
              CAnsweredDialog::SetAnswer(IDD_TEXT_PARAGRAPH, [](CDialog& dialog) {
                  dialog.SetDlgItemText(IDC_PARA_LEFT, L"6pt");
                  dialog.SetDlgItemText(IDC_PARA_RIGHT, L"3pt");
                  dialog.SetDlgItemText(IDC_PARA_FIRST, L"-2pt");
                  // Typed without a unit, as is the space below: the number is taken as points, so
                  // 4 is stored as 4000, on the same scale as the indents that name pt.
                  dialog.SetDlgItemText(IDC_PARA_ABOVE, L"4");
                  dialog.SetDlgItemText(IDC_PARA_BELOW, L"5");
                  dialog.SetDlgItemText(IDC_PARA_TABS, L"36pt");
                  // A percentage while the leading is relative: 150 is stored as a factor of 1.5
                  // with leading type 0.
                  dialog.SetDlgItemText(IDC_PARA_LEADING, L"150");
                  dialog.SendDlgItemMessage(IDC_PARA_ALIGN, CB_SETCURSEL, 4);
                  Picture(dialog, "paragraph");
                  return IDOK;
              });
              Command(ID_TEXT_PARAGRAPH);
          },
          [&] {
              // The text is selected as an object, so both of its paragraphs must get every value,
              // not just the first.
              for (int para : { 0, 1 }) {
                  const Story::CParaAtts& atts = StoryOf(pFirst).GetParaAtts(para);
                  EXPECT_EQ(atts.GetInt(Story::ParaIntLeftIndent), 6000) << para;
                  EXPECT_EQ(atts.GetInt(Story::ParaIntRightIndent), 3000) << para;
                  EXPECT_EQ(atts.GetInt(Story::ParaIntLeadingType), 0) << para;
                  EXPECT_DOUBLE_EQ(atts.GetFloat(Story::ParaFloatLeading), 1.5) << para;
                  EXPECT_EQ(atts.GetInt(Story::ParaIntFirstIndent), -2000) << para;
                  EXPECT_EQ(atts.GetInt(Story::ParaIntSpaceAbove), 4000) << para << ": points";
                  EXPECT_EQ(atts.GetInt(Story::ParaIntSpaceBelow), 5000) << para;
                  EXPECT_EQ(atts.GetInt(Story::ParaIntTabSpacing), 36000) << para;
                  EXPECT_EQ(atts.GetInt(Story::ParaIntAlign), Story::ParaAlignForceJustify) << para;
              }
              // The frame's alignment has to follow the paragraphs, as it does for the toolbar's
              // alignment commands.
              EXPECT_EQ(pFirst->GetTextAtt()->GetSettings().artisticAlign, Story::ParaAlignForceJustify);
          },
          L"Text Formatting" },
        { "text flow of text in a shape: indents, scaling and alignment",
          [&] {
              pFirst = PlaceWithText(CRect(10000, 10000, 90000, 60000), L"Inside");
              Select({ pFirst });
          },
          [] {
              CAnsweredDialog::SetAnswer(IDD_TEXT_FLOW_FRAME, [](CDialog& dialog) {
                  // Only the left indent is typed. The other boxes keep the text the dialog gave
                  // them, which shows whether a value survives being formatted and read again.
                  dialog.SetDlgItemText(IDC_FLOW_LEFT, L"6pt");
                  dialog.CheckDlgButton(IDC_FLOW_SCALE, BST_CHECKED);
                  dialog.SendDlgItemMessage(IDC_FLOW_VALIGN, CB_SETCURSEL, 1);
                  Picture(dialog, "text-flow-frame");
                  return IDOK;
              });
              Command(ID_TEXT_FLOW);
          },
          [&] {
              const CTextFrameSettings& settings = pFirst->GetTextAtt()->GetSettings();
              EXPECT_EQ(settings.marginLeft, 6000);
              // 7200 is 7.2 points, a tenth of an inch; a box that showed fewer decimals would
              // bring back another number and change a margin nobody touched.
              EXPECT_EQ(settings.marginRight, 7200) << "shown and read back unchanged";
              EXPECT_TRUE(settings.scaleWithFrame);
              EXPECT_EQ(settings.vAlign, 1);
          },
          L"Text Formatting" },
        { "edit text replaces the words", text(L"Hello"),
          [] {
              CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [](CDialog& dialog) {
                  dialog.SetDlgItemText(IDC_STORY_EDITOR_TEXT, L"Goodbye");
                  return IDOK;
              });
              Command(ID_TEXT_STORY_EDITOR);
          },
          [&] { EXPECT_EQ(StoryOf(pFirst).GetText(), CString(L"Goodbye")); }, L"Edit Text" },
        { "detach text makes a new text object",
          [&] {
              pFirst = PlaceWithText(CRect(10000, 10000, 60000, 40000), L"Inside");
              Select({ pFirst });
          },
          [] { Command(ID_TEXT_DETACH); },
          [&] {
              EXPECT_EQ(pFirst->GetTextAtt(), nullptr);
              // The shape stays and the new text lies above it, at index 1. The selection has
              // moved to the new text, so a following command acts on it.
              ASSERT_EQ(Layer()->GetCount(), 2);
              auto* pText = dynamic_cast<CArtTextDo*>(At(1));
              ASSERT_NE(pText, nullptr);
              EXPECT_EQ(StoryOf(pText).GetText(), CString(L"Inside"));
              EXPECT_EQ(doc->GetSelection().GetItem(0), pText);
          },
          L"Text as new object" },
        { "convert to curves keeps the stacking place",
          [&] {
              // One shape below and one above the text, so that curves put at either end of the
              // layer instead of in the text's place would be noticed.
              Place(CRect(0, 0, 5000, 5000));
              pFirst = PlaceText(L"Curves", CPoint(10000, 20000));
              Place(CRect(90000, 0, 95000, 5000));
              Select({ pFirst });
          },
          [] { Command(ID_CONVERT_TO_CURVES); },
          [&] {
              // At least three, not exactly three: the check does not depend on how many curve
              // objects the text becomes.
              ASSERT_GE(Layer()->GetCount(), 3);
              EXPECT_NE(dynamic_cast<CPolyCurveDo*>(At(1)), nullptr);
              for (int i = 0; i < Layer()->GetCount(); ++i)
                  EXPECT_EQ(dynamic_cast<CArtTextDo*>(At(i)), nullptr);
              // The last object is still the shape that was placed above the text, whatever was
              // inserted below it.
              EXPECT_EQ(Layer()->GetItem(Layer()->GetCount() - 1)->GetBoundsRect(0), CRect(90000, 0, 95000, 5000));
          },
          L"Convert to Curves" },
        { "clean curves fits fewer points",
          [&] {
              Q2DCurve wave;
              // i runs from 0 to 200, which makes 201 points over 100000 units, swinging 8000 to
              // either side of y = 20000. The check wants fewer than these 201.
              for (int i = 0; i <= 200; ++i)
                  wave.AddLine(CPoint(i * 500, 20000 + static_cast<int>(std::lround(std::sin(i / 20.0) * 8000))));
              Kernel::CPtr<CPolyCurveDo> curve(new CPolyCurveDo(wave));
              doc->GetSpread(0)->AddObject(curve.Get());
              pFirst = curve.Get();
              Select({ pFirst });
          },
          [] { Command(ID_CLEAN_CURVES); },
          [&] {
              EXPECT_LT(static_cast<CPolyCurveDo*>(pFirst)->GetLocalCurves().GetAt(0)->GetPointCount(), 201);
          },
          L"Clean Curves" },
        { "curves 300 units apart join by a segment",
          [&] {
              // The facing ends lie at 10000 and 10300. A gap of 300 is too wide for the two ends
              // to be merged, so both remain and a segment bridges them, making 2 + 2 = 4 points.
              pFirst = PlaceLine({ CPoint(0, 0), CPoint(10000, 0) });
              pSecond = PlaceLine({ CPoint(10300, 0), CPoint(20000, 0) });
              Select({ pFirst, pSecond });
          },
          [] { Command(ID_JOIN_CURVES); },
          [&] {
              ASSERT_EQ(Layer()->GetCount(), 1);
              // The first selected object takes the joined curve, so pFirst is still valid here
              // while the second object has left the layer.
              const Q2DCurve& joined = *static_cast<CPolyCurveDo*>(pFirst)->GetEditCurves()->GetAt(0);
              ASSERT_EQ(joined.GetPointCount(), 4) << "the ends are kept and joined";
              EXPECT_EQ(joined.GetPoint(1), CPoint(10000, 0));
              EXPECT_EQ(joined.GetPoint(2), CPoint(10300, 0));
              EXPECT_EQ(joined.GetPoint(3), CPoint(20000, 0));
          },
          L"Join Curves" },
        { "hide curve turns the path's hidden flag over",
          [&] {
              pFirst = PlaceCurveText(L"On a path");
              Select({ pFirst });
          },
          [] { Command(ID_CURVE_TEXT_HIDE_CURVE); },
          [&] { EXPECT_FALSE(static_cast<CCurveTextDo*>(pFirst)->IsPathHidden()); }, L"Hide Curve" },
        { "reverse curve", [&] { pFirst = PlaceCurveText(L"Backwards"); Select({ pFirst }); },
          [] { Command(ID_CURVE_TEXT_REVERSE); },
          [&] { EXPECT_TRUE(static_cast<CCurveTextDo*>(pFirst)->IsReversed()); }, L"Reverse Curve" },
        { "rotate characters", [&] { pFirst = PlaceCurveText(L"Upright"); Select({ pFirst }); },
          [] { Command(ID_CURVE_TEXT_ROTATE_CHARACTERS); },
          [&] { EXPECT_TRUE(static_cast<CCurveTextDo*>(pFirst)->IsUpright()); }, L"Rotate Characters" },
        { "rescale curve shortens a drawn path to its text",
          [&] {
              pFirst = PlaceCurveText(L"Short");
              pathBefore = static_cast<CCurveTextDo*>(pFirst)->GetPath().GetBBox();
              Select({ pFirst });
          },
          [] { Command(ID_CURVE_TEXT_RESCALE); },
          [&] {
              // The path runs 80000 across; "Short" takes less.
              const CRect path = static_cast<CCurveTextDo*>(pFirst)->GetPath().GetBBox();
              // With a path 80000 wide the limit is 60000, far enough below for a rounding
              // difference not to pass as a rescale.
              EXPECT_LT(path.Width(), pathBefore.Width() * 3 / 4);
              EXPECT_EQ(path.TopLeft(), pathBefore.TopLeft()) << "scaled about its top left";
          },
          L"Rescale Curve" },
        { "a picture converted to curves is filled with the picture", picture,
          [] { Command(ID_CONVERT_TO_CURVES); },
          [&] {
              // The picture is replaced by one curve, not joined by it, and the bitmap goes on as
              // that curve's fill.
              ASSERT_EQ(Layer()->GetCount(), 1);
              auto* pCurve = dynamic_cast<CPolyCurveDo*>(At(0));
              ASSERT_NE(pCurve, nullptr);
              EXPECT_NE(dynamic_cast<const QuarnGDI::CFillBitmap*>(&pCurve->GetFill(false, false)), nullptr);
          },
          L"Convert to Curves" },
        { "replace picture keeps the place", picture,
          [] { Command(ID_PICTURE_REPLACE); },
          [&] {
              // The same picture object takes the new bitmap, so pFirst can still be used. The
              // bounds stay 40000 x 20000 although the new bitmap is square: it is stretched into
              // the old place.
              auto* pPicture = static_cast<CNewBitmapDo*>(pFirst);
              EXPECT_EQ(pPicture->GetBitmapResource()->GetBitmap()->Width(), 4);
              EXPECT_EQ(pPicture->GetBoundsRect(0), CRect(10000, 10000, 50000, 30000));
          },
          L"Replace Picture" },
        { "brightness", picture, [] { Command(ID_PICTURE_MORE_BRIGHTNESS); },
          [&] { EXPECT_EQ(BrightnessContrast(static_cast<CNewBitmapDo*>(pFirst)), std::make_pair(5, 0)); },
          L"Adjust Image" },
        { "contrast", picture, [] { Command(ID_PICTURE_LESS_CONTRAST); },
          [&] { EXPECT_EQ(BrightnessContrast(static_cast<CNewBitmapDo*>(pFirst)), std::make_pair(0, -5)); },
          L"Adjust Image" },
        { "auto level", picture, [] { Command(ID_PICTURE_AUTO_LEVEL); },
          [&] {
              EXPECT_NE(dynamic_cast<const CLevelsParams*>(static_cast<CNewBitmapDo*>(pFirst)->GetAdjustments()),
                        nullptr);
          },
          L"Adjust Image" },
        { "image adjustments: automatic contrast, then brightness and contrast", picture,
          [] {
              CAnsweredDialog::SetAnswer(IDD_IMAGE_ADJUSTMENTS, [](CDialog& dialog) {
                  // The order of the clicks is the order of the list: automatic contrast adds its
                  // levels first, and the brightness and contrast button then adds an entry with
                  // the two numbers typed before it.
                  dialog.SendDlgItemMessage(IDC_ADJUST_AUTO_CONTRAST, BM_CLICK);
                  dialog.SetDlgItemText(IDC_ADJUST_BRIGHTNESS, L"10");
                  dialog.SetDlgItemText(IDC_ADJUST_CONTRAST, L"-20");
                  dialog.SendDlgItemMessage(IDC_ADJUST_BRIGHTNESS_CONTRAST, BM_CLICK);
                  return IDOK;
              });
              Command(ID_PICTURE_ADJUSTMENTS);
          },
          [&] {
              const auto* pList =
                  dynamic_cast<const CCompositeFilterParams*>(static_cast<CNewBitmapDo*>(pFirst)->GetAdjustments());
              ASSERT_NE(pList, nullptr);
              ASSERT_EQ(pList->GetCount(), 2);
              // The ends of the grey ramp, 60 and 160, become the input range, and the output
              // spans the full 0 to 255.
              EXPECT_TRUE(pList->GetAt(0)->IsEqual(CLevelsParams(60, 160, 1.0, 0, 255)));
              EXPECT_TRUE(pList->GetAt(1)->IsEqual(CBrightnessContrastParams(10, -20)));
          },
          L"Adjust Image" },
        { "auto contrast", picture, [] { Command(ID_PICTURE_AUTO_CONTRAST); },
          [&] {
              // The grey ramp's brightness runs from 60 to 160.
              const auto* pLevels =
                  dynamic_cast<const CLevelsParams*>(static_cast<CNewBitmapDo*>(pFirst)->GetAdjustments());
              ASSERT_NE(pLevels, nullptr);
              EXPECT_TRUE(pLevels->IsEqual(CLevelsParams(60, 160, 1.0, 0, 255)));
          },
          L"Adjust Image" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each row. Without it, objects and undo steps of the row before would
        // spoil the layer counts and the expected single step.
        SetUp();
        c.prepare();
        // Taken after prepare, so that the form includes the placed objects and Undo is measured
        // against the state just before the command.
        const std::string before = ArchiveForm();
        c.run();
        // Takes the story editor's answer away once the command is done, so that it does not carry
        // over into later rows.
        CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, {});
        const std::string after = ArchiveForm();
        // Without this, a command that did nothing would pass the undo and redo comparisons, as
        // all the forms would be equal.
        EXPECT_TRUE(after != before) << "the command changed nothing";
        // An ASSERT that fails inside check leaves only that lambda; the undo and redo part below
        // still runs for the row.
        c.check();
        if (c.undoText != nullptr) {
            EXPECT_EQ(UndoText(), CString(c.undoText));
        }
        // Placing and selecting leave no steps, so the one counted here is the command's, however
        // many objects or attributes it changed.
        EXPECT_EQ(doc->GetCmdStack().UndoSize(), 1) << "one step";
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
        Command(ID_EDIT_REDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), after)) << "redo";
    }
}

// --- the numbers of the text and curve commands -------------------------------------------

TEST_F(TextPictureCommands, CharacterLeavesWhatTheCharactersDoNotShareAsEachHasIt)
{
    CArtTextDo* text = PlaceText(L"Partly bold", CPoint(10000, 20000));
    Story::CGlyphAttsDelta bold;
    bold.SetInt(Story::GlyphIntWeight, 700);
    // Makes the first six characters, "Partly", bold directly in the story, without an undo step;
    // the space and "bold" keep weight 400.
    text->GetTextAtt()->GetStory()->ApplyGlyphDelta(0, 6, bold);
    Select({ text });
    const int sizeBefore = GlyphInt(text, Story::GlyphIntSize);
    // A value the combo cannot give, so that a dialog which never opened is told apart from one
    // that showed no style.
    CString shownStyle = L"?";
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, [&](CDialog& dialog) {
        // CB_GETCURSEL gives -1 when no entry is selected, which is how the dialog shows weights
        // that differ.
        shownStyle.Format(L"%d", static_cast<int>(dialog.SendDlgItemMessage(IDC_CHAR_STYLE, CB_GETCURSEL)));
        dialog.SetDlgItemText(IDC_CHAR_ANGLE, L"90");
        return IDOK;
    });
    Command(ID_TEXT_CHARACTER);
    CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, {});
    EXPECT_EQ(shownStyle, CString(L"-1")) << "no style shown for mixed weights";
    EXPECT_EQ(StoryOf(text).GetGlyphAtts(0).GetInt(Story::GlyphIntWeight), 700);
    // Glyph 8 is the o of "bold", in the part that was plain. If OK had written the empty style
    // box back, one of the two weights would have been lost.
    EXPECT_EQ(StoryOf(text).GetGlyphAtts(8).GetInt(Story::GlyphIntWeight), 400);
    EXPECT_EQ(GlyphInt(text, Story::GlyphIntSize), sizeBefore);
    // The one box that was typed in applies to all characters: 90 degrees are 900 tenths.
    EXPECT_EQ(StoryOf(text).GetGlyphAtts(8).GetInt(Story::GlyphIntRotation), 900);
}

// Each case gives the first four characters of "Characters" their own
// values, answers the dialog and checks a character of each part after OK.
TEST_F(TextPictureCommands, CharacterTakesOffsetsAndColourAsOneStep)
{
    using Shown = std::vector<CString>;
    auto text = [](CDialog& d, int id) {
        CString value;
        d.GetDlgItemText(id, value);
        return value;
    };
    // The answer lambda notes what the dialog shows and then types; shown holds the texts expected
    // from it, in that order. The check gets the first character, from the part with its own
    // values, and the last, from the rest.
    struct Case {
        const char* what;
        std::function<void(Story::CGlyphAttsDelta& first, Story::CGlyphAttsDelta& all)> prepare;
        std::function<void(CDialog&, Shown&)> answer;
        Shown shown;
        std::function<void(const Story::CGlyphAtts& first, const Story::CGlyphAtts& last)> check;
    };
    const Case cases[] = {
        { "mixed sizes: the first character's size converts offset Y",
          [](auto& first, auto& all) {
              // The parts are 20 and 10 points, so the size box is empty and the first character's
              // 20 points do the conversion: 2 points / 20 = 0.1. That factor is stored in both
              // parts; with the last character's size it would have been 0.2.
              first.SetInt(Story::GlyphIntSize, 20000);
              all.SetInt(Story::GlyphIntSize, 10000);
          },
          [&](CDialog& d, Shown& shown) {
              shown = { text(d, IDC_CHAR_SIZE), text(d, IDC_CHAR_OFFSET_Y) };
              d.SetDlgItemText(IDC_CHAR_OFFSET_Y, L"2");
          },
          { L"", L"0" },
          [](const auto& first, const auto& last) {
              EXPECT_EQ(first.GetInt(Story::GlyphIntSize), 20000);
              EXPECT_EQ(last.GetInt(Story::GlyphIntSize), 10000);
              EXPECT_DOUBLE_EQ(first.GetFloat(Story::GlyphFloatOffsetY), 0.1);
              EXPECT_DOUBLE_EQ(last.GetFloat(Story::GlyphFloatOffsetY), 0.1);
          } },
        { "weight 600 reads as regular",
          [](auto&, auto& all) { all.SetInt(Story::GlyphIntWeight, 600); },
          [&](CDialog& d, Shown& shown) {
              for (int id : { IDC_CHAR_STYLE, IDC_CHAR_SIZE })
                  shown.push_back(CString(std::to_wstring(d.SendDlgItemMessage(id, CB_GETCURSEL)).c_str()));
          },
          { L"0", L"14" },  // the default 24 points, the list's 15th entry
          [](const auto& first, const auto& last) {
              EXPECT_EQ(first.GetInt(Story::GlyphIntWeight), 400);
              EXPECT_EQ(last.GetInt(Story::GlyphIntWeight), 400);
          } },
        { "a new width shows offset X again, a new size does not",
          [](auto&, auto& all) {
              all.SetInt(Story::GlyphIntSize, 10000);
              // The offset is stored relative to size and width. It shows as 0.1 * 10 points * 1.0
              // = 1, and as 0.5 at a width of 50 percent. Typing size 20 leaves the 0.5 standing,
              // while picking 36 from the list shows 0.1 * 36 * 0.5 = 1.8. The stored 0.1 is the
              // same at the end.
              all.SetFloat(Story::GlyphFloatOffsetX, 0.1);
          },
          [&](CDialog& d, Shown& shown) {
              shown.push_back(text(d, IDC_CHAR_OFFSET_X));
              d.SetDlgItemText(IDC_CHAR_WIDTH, L"50");
              shown.push_back(text(d, IDC_CHAR_OFFSET_X));
              d.SetDlgItemText(IDC_CHAR_SIZE, L"20");
              shown.push_back(text(d, IDC_CHAR_OFFSET_X));
              // A size picked from the list does show it again.
              d.SendDlgItemMessage(IDC_CHAR_SIZE, CB_SETCURSEL, 16);
              // CB_SETCURSEL changes the choice without notifying the parent, so CBN_SELCHANGE is
              // sent by hand; otherwise the dialog would not know of the new size.
              d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHAR_SIZE, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(d.GetDlgItem(IDC_CHAR_SIZE)->GetSafeHwnd()));
              shown.push_back(text(d, IDC_CHAR_SIZE));
              shown.push_back(text(d, IDC_CHAR_OFFSET_X));
          },
          { L"1", L"0.5", L"0.5", L"36", L"1.8" },
          [](const auto& first, const auto& last) {
              EXPECT_EQ(last.GetInt(Story::GlyphIntSize), 36000);
              EXPECT_DOUBLE_EQ(first.GetFloat(Story::GlyphFloatWidth), 0.5);
              EXPECT_DOUBLE_EQ(last.GetFloat(Story::GlyphFloatOffsetX), 0.1);
          } },
        { "offset X typed over a width of 0 leaves the offsets",
          [](auto& first, auto& all) {
              // Only the first four characters have width 0, so the width box is empty. No
              // relative offset can give 3 points at a width of 0, so the number typed is dropped
              // and both parts keep 0.25.
              first.SetFloat(Story::GlyphFloatWidth, 0.0);
              all.SetFloat(Story::GlyphFloatOffsetX, 0.25);
          },
          [&](CDialog& d, Shown& shown) {
              shown = { text(d, IDC_CHAR_WIDTH) };
              d.SetDlgItemText(IDC_CHAR_OFFSET_X, L"3");
          },
          { L"" },
          [](const auto& first, const auto& last) {
              EXPECT_DOUBLE_EQ(first.GetFloat(Story::GlyphFloatOffsetX), 0.25);
              EXPECT_DOUBLE_EQ(last.GetFloat(Story::GlyphFloatOffsetX), 0.25);
              EXPECT_DOUBLE_EQ(first.GetFloat(Story::GlyphFloatWidth), 0.0);
          } },
        { "a chosen colour",
          [](auto&, auto&) {},
          [&](CDialog& d, Shown&) { static_cast<CTextCharacterDlg&>(d).ChooseColour(RGB(200, 20, 40)); },
          {},
          [](const auto& first, const auto& last) {
              // Guards the line below: a character without a colour attribute would be read
              // through null. Failing here leaves the lambda, and the undo check still runs.
              ASSERT_NE(first.GetColorAtt(), nullptr);
              EXPECT_EQ(first.GetColorAtt()->GetColour(), RGB(200, 20, 40));
              EXPECT_EQ(last.GetColorAtt()->GetColour(), RGB(200, 20, 40));
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CArtTextDo* pText = PlaceText(L"Characters", CPoint(10000, 20000));
        Story::CGlyphAttsDelta first;
        Story::CGlyphAttsDelta all;
        c.prepare(first, all);
        Story::CStory& story = *pText->GetTextAtt()->GetStory();
        // The values for all ten characters go in first and those for the first four on top. The
        // other way round would overwrite the differing part. Rows that leave a delta empty skip
        // it.
        if (!all.IsEmpty())
            story.ApplyGlyphDelta(0, 10, all);
        if (!first.IsEmpty())
            story.ApplyGlyphDelta(0, 4, first);
        Select({ pText });
        const std::string before = ArchiveForm();
        // Counted after the direct story changes, and compared with the counts after Cancel and
        // after OK.
        const int steps = doc->GetCmdStack().UndoSize();

        // Cancel after the same typing changes nothing.
        Shown shown;
        // The same typing as for OK below, but closed with Cancel, so that a dialog which writes
        // to the text before it is closed is found out.
        CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, [&](CDialog& d) {
            c.answer(d, shown);
            return IDCANCEL;
        });
        Command(ID_TEXT_CHARACTER);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "cancel";
        EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps);

        // The answer runs a second time, and several rows append to the list; the texts from the
        // cancelled round would stand in front of the new ones.
        shown.clear();
        CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, [&](CDialog& d) {
            c.answer(d, shown);
            // One picture is enough: it is taken in the last row only, told by its address in the
            // table, after the colour has been chosen.
            if (&c == &cases[std::size(cases) - 1])
                Picture(d, "character");
            return IDOK;
        });
        Command(ID_TEXT_CHARACTER);
        CAnsweredDialog::SetAnswer(IDD_TEXT_CHARACTER, {});
        EXPECT_EQ(shown, c.shown);
        // Characters 0 and 9 are the two ends of "Characters", one from each part.
        c.check(StoryOf(pText).GetGlyphAtts(0), StoryOf(pText).GetGlyphAtts(9));
        EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1) << "one step";
        Command(ID_EDIT_UNDO);
        EXPECT_TRUE(SameForm(ArchiveForm(), before)) << "undo";
    }
}

// Works on the dialog class itself, without document or command, since the line height is passed
// to its constructor and can be chosen freely.
TEST_F(TextPictureCommands, ParagraphLeadingTurnsBetweenPercentAndPointsThroughTheLineHeight)
{
    // A 10-point line: 120 percent is 12 points, and back.
    Story::CParaAtts plain;
    // The last argument is the line height the percentage refers to, here 10000 units or 10
    // points.
    CTextParagraphDlg dialog(Story::CParaAttsRange(plain), 0, 10000);
    std::vector<CString> shown;
    CAnsweredDialog::SetAnswer(IDD_TEXT_PARAGRAPH, [&](CDialog& d) {
        CString text;
        d.GetDlgItemText(IDC_PARA_LEADING, text);
        shown.push_back(text);
        d.SetDlgItemText(IDC_PARA_LEADING, L"120");
        // The first click turns 120 percent of 10 points into 12 points, the second turns 12 / 10
        // back into 120. With the 100 shown at first this gives three texts.
        for (int click = 0; click < 2; ++click) {
            d.SendDlgItemMessage(IDC_PARA_ABSOLUTE, BM_CLICK);
            d.GetDlgItemText(IDC_PARA_LEADING, text);
            shown.push_back(text);
        }
        return IDCANCEL;
    });
    dialog.DoModal();
    CAnsweredDialog::SetAnswer(IDD_TEXT_PARAGRAPH, {});
    EXPECT_EQ(shown, (std::vector<CString> { L"100", L"12", L"120" }));

    // With no line height there is no percentage of it: points typed stay.
    CTextParagraphDlg noHeight(Story::CParaAttsRange(plain), 0, 0);
    shown.clear();
    CAnsweredDialog::SetAnswer(IDD_TEXT_PARAGRAPH, [&](CDialog& d) {
        CString text;
        d.SendDlgItemMessage(IDC_PARA_ABSOLUTE, BM_CLICK);
        d.SetDlgItemText(IDC_PARA_LEADING, L"12");
        d.SendDlgItemMessage(IDC_PARA_ABSOLUTE, BM_CLICK);
        d.GetDlgItemText(IDC_PARA_LEADING, text);
        shown.push_back(text);
        return IDCANCEL;
    });
    noHeight.DoModal();
    CAnsweredDialog::SetAnswer(IDD_TEXT_PARAGRAPH, {});
    EXPECT_EQ(shown, (std::vector<CString> { L"12" }));

    // An absolute leading of 12.5 units is kept as 13.
    dialog.m_absolute = TRUE;
    // Leading is typed in points and stored in thousandths: 0.0125 * 1000 = 12.5, and the half
    // goes up to 13. Cutting it off would give 12.
    dialog.m_leading = 0.0125;
    Kernel::CPtr<Story::CParaAttsDelta> delta(new Story::CParaAttsDelta);
    // Fills the delta from the dialog's members without showing it again, so the two values set
    // just above are what counts.
    dialog.FillParaDelta(*delta);
    const Kernel::CPtr<Story::CParaAtts> applied(delta->Apply(plain));
    EXPECT_EQ(applied->GetInt(Story::ParaIntLeading), 13);
    // Type 1 marks an absolute leading; the percentages in the command table are stored as type 0.
    EXPECT_EQ(applied->GetInt(Story::ParaIntLeadingType), 1);

    // Applying the dialog clears explicit tab stops: only its spacing remains.
    Kernel::CPtr<Story::CParaAtts> tabbed(new Story::CParaAtts(plain));
    Story::CTabStops stops;
    stops.Set({ 36000, Story::TabRight, Story::LeaderChars, L'.' });
    tabbed->SetTabStops(stops);
    // The same delta on a paragraph that has a tab stop of its own at 36 points: the stop must go,
    // and the spacing must come out as it did on the plain paragraph.
    const Kernel::CPtr<Story::CParaAtts> cleared(delta->Apply(*tabbed));
    EXPECT_TRUE(cleared->GetTabStops().IsEmpty());
    EXPECT_EQ(cleared->GetInt(Story::ParaIntTabSpacing), applied->GetInt(Story::ParaIntTabSpacing));
}

TEST_F(TextPictureCommands, SizeTextsAreReadInPointsUnlessTheyNameAUnit)
{
    // rounded chooses how a fraction of a unit is treated, accepted is the expected return value,
    // and size counts only when the text is accepted.
    struct Case {
        const wchar_t* text;
        bool rounded;
        bool accepted;
        int size;
    };
    // 12.3456 points are 12345.6 units, so rounding gives 12346 and truncating 12345. The largest
    // whole size taken is 99999 points; 100000 is refused either way. Zero is refused when
    // rounding and accepted when truncating.
    const Case cases[] = {
        { L"12", true, true, 12000 },       { L"1 in", true, true, 72000 },
        { L"12.3456", true, true, 12346 },  { L"12.3456", false, true, 12345 },
        { L"99999", true, true, 99999000 }, { L"100000", true, false, 0 },
        { L"100000", false, false, 0 },     { L"twelve", true, false, 0 },
        { L"", false, false, 0 },           { L"0", true, false, 0 },
        { L"0", false, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CStringA(c.text).GetString() << (c.rounded ? " rounded" : " truncated"));
        int size = -1;
        EXPECT_EQ(CTextCt::ParseFontSize(c.text, c.rounded, size), c.accepted);
        // The out value is compared for accepted texts only; nothing is promised here about what a
        // refused text leaves in it.
        if (c.accepted) {
            EXPECT_EQ(size, c.size);
        }
    }

    // The size combo, typed and picked; a size out of range changes nothing.
    CArtTextDo* text = PlaceText(L"Sized", CPoint(10000, 20000));
    Select({ text });
    CComboBox* pSizes = ContextCombo(ID_CONTEXT_POINT_SIZE);
    ASSERT_NE(pSizes, nullptr);
    pSizes->SetWindowText(L"12");
    Notify(ID_CONTEXT_POINT_SIZE, 0x203);
    EXPECT_EQ(GlyphInt(text, Story::GlyphIntSize), 12000);
    // Searching from -1 covers the whole list from its first entry. The exact match avoids picking
    // another size that merely starts with 36.
    pSizes->SetCurSel(pSizes->FindStringExact(-1, L"36"));
    Notify(ID_CONTEXT_POINT_SIZE, CBN_SELENDOK);
    EXPECT_EQ(GlyphInt(text, Story::GlyphIntSize), 36000);
    // Counted after the two good sizes, so the refused one has to leave both the text and this
    // number alone.
    const int steps = doc->GetCmdStack().UndoSize();
    pSizes->SetWindowText(L"100000");
    Command(ID_TEXT_FONT_SIZE);
    EXPECT_EQ(GlyphInt(text, Story::GlyphIntSize), 36000);
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps) << "nothing recorded";
}

// The check value tells the three states: 2 for mixed, 1 for bold throughout, 0 for plain. From
// mixed the command goes to bold first, and only a text that is bold throughout turns plain.
TEST_F(TextPictureCommands, BoldMakesPartlyBoldTextBoldAndThenPlain)
{
    CArtTextDo* text = PlaceText(L"Partly bold", CPoint(10000, 20000));
    Story::CGlyphAttsDelta bold;
    bold.SetInt(Story::GlyphIntWeight, 700);
    text->GetTextAtt()->GetStory()->ApplyGlyphDelta(0, 6, bold);
    Select({ text });
    EXPECT_EQ(State(ID_CONTEXT_BOLD), std::make_pair(true, 2)) << "mixed";
    Command(ID_CONTEXT_BOLD);
    // Glyph 0 was bold from the start, while 7 and 10, the ends of the word "bold", were plain, so
    // both former parts are looked at.
    for (int glyph : { 0, 7, 10 })
        EXPECT_EQ(GlyphInt(text, Story::GlyphIntWeight, glyph), 700) << glyph;
    EXPECT_EQ(State(ID_CONTEXT_BOLD), std::make_pair(true, 1));
    Command(ID_CONTEXT_BOLD);
    for (int glyph : { 0, 7, 10 })
        EXPECT_EQ(GlyphInt(text, Story::GlyphIntWeight, glyph), 400) << glyph;
    EXPECT_EQ(State(ID_CONTEXT_BOLD), std::make_pair(true, 0));

    // The size box shows a size the text has throughout.
    CComboBox* pSizes = ContextCombo(ID_CONTEXT_POINT_SIZE);
    // The change's command holds the delta for the undo history.
    const Kernel::CPtr<Story::CGlyphAttsDelta> size(new Story::CGlyphAttsDelta);
    size->SetInt(Story::GlyphIntSize, 14500);
    TextAttChanges::ApplyGlyphDelta(doc->GetSelection(), size.Get());
    // Called for its effect, not its result: asking for the command's state is what brings the
    // size box up to date before its text is read.
    State(ID_CONTEXT_POINT_SIZE);
    CString shown;
    pSizes->GetWindowText(shown);
    // 14500 units are 14.5 points, shown without trailing zeros.
    EXPECT_EQ(shown, CString(L"14.5"));
}

// A formatting change lays the text out anew, which lets its rotation centre
// follow the new bounds; undoing it gives back the centre the text had.
TEST_F(TextPictureCommands, UndoingTextFormattingGivesBackTheRotationCentre)
{
    CArtTextDo* text = PlaceText(L"Centred", CPoint(10000, 20000));
    // A centre given by hand and not derived from the bounds, so one worked out anew after Undo
    // would not pass for it.
    text->SetRotationCentre(CPoint(5000, 6000));
    Select({ text });
    doc->ClearCmdStack();
    const std::string before = ArchiveForm();
    // Both commands run on the same text, without a fresh document, so the second also starts from
    // what the first Undo left behind.
    for (UINT command : { ID_CONTEXT_BOLD, ID_CONTEXT_UNDERLINE }) {
        SCOPED_TRACE(command);
        Command(command);
        Command(ID_EDIT_UNDO);
        // Must come before the lines that follow: GetRotationCentre, which ArchiveForm also calls,
        // settles a dropped centre, and after it this check could no longer tell that Undo had
        // failed to restore one.
        EXPECT_TRUE(text->IsRotationCentreSet());
        EXPECT_EQ(text->GetRotationCentre(), CPoint(5000, 6000));
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
    }
}

TEST_F(TextPictureCommands, WhileTextIsEditedOnlyItsSelectionChangesButEditTextTakesTheWholeStory)
{
    CArtTextDo* text = PlaceText(L"Edited words", CPoint(10000, 20000));
    Select({ text });
    Story::CStory& story = *text->GetTextAtt()->GetStory();
    Story::CSelection edited(&story);
    // Covers "Edited", characters 0 to 5; glyph 8, looked at below, lies in "words".
    edited.Select(0, 6);
    // Marks the story as being edited, without a text tool. The root is given the address of a
    // local, so it has to be taken back before the test ends.
    doc->GetStoryRoot().SetCurrentSelection(&edited);
    Command(ID_CONTEXT_ITALIC);
    EXPECT_EQ(GlyphInt(text, Story::GlyphIntItalic, 0), 1);
    EXPECT_EQ(GlyphInt(text, Story::GlyphIntItalic, 8), 0) << "outside the edited selection";
    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_STORY_EDITOR_TEXT, L"Whole");
        return IDOK;
    });
    Command(ID_TEXT_STORY_EDITOR);
    EXPECT_EQ(story.GetText(), CString(L"Whole"));
    // Takes the local selection out of the root before it goes out of scope. The checks above are
    // EXPECTs, which do not return early, so this line is reached even when one fails.
    doc->GetStoryRoot().SetCurrentSelection(nullptr);
}

// On a shape without text the one command makes two steps, Add Text and then Edit Text. Emptying
// the text later is a single Remove Text step, whose Undo has to bring back frame and words
// together.
TEST_F(TextPictureCommands, EditTextGivesAShapeTextAndEmptiedTakesItAway)
{
    CPolyCurveDo* shape = Place(CRect(10000, 10000, 60000, 40000));
    Select({ shape });
    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_STORY_EDITOR_TEXT, L"Label");
        return IDOK;
    });
    Command(ID_TEXT_STORY_EDITOR);
    ASSERT_NE(shape->GetTextAtt(), nullptr);
    EXPECT_EQ(StoryOf(shape).GetText(), CString(L"Label"));
    ASSERT_EQ(doc->GetCmdStack().UndoSize(), 2);
    // Index 0 is the latest step, so 1 is the one before it.
    EXPECT_EQ(doc->GetCmdStack().GetUndo(1)->GetDescription(25), CString(L"Add Text"));
    EXPECT_EQ(UndoText(), CString(L"Edit Text"));

    CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [](CDialog& dialog) {
        dialog.SetDlgItemText(IDC_STORY_EDITOR_TEXT, L"");
        return IDOK;
    });
    Command(ID_TEXT_STORY_EDITOR);
    EXPECT_EQ(shape->GetTextAtt(), nullptr);
    EXPECT_EQ(UndoText(), CString(L"Remove Text"));
    Command(ID_EDIT_UNDO);
    ASSERT_NE(shape->GetTextAtt(), nullptr);
    EXPECT_EQ(StoryOf(shape).GetText(), CString(L"Label"));
}

// The text Edit Text gives a shape or a group without one is kept only with
// what was written in it: Cancel, OK on nothing, OK on an emptied text, or
// an editor that cannot open leave the drawing, both undo lists and the
// saved state as they were.
TEST_F(TextPictureCommands, EditTextLeftWithoutWordsLeavesTheDrawingAndItsHistoryAsTheyWere)
{
    // typed tells three things apart: null leaves the editor alone, an empty string writes
    // something and clears it again, and other text is simply entered. group places the command on
    // a group of two shapes.
    struct Case {
        const char* name;
        bool group;
        const wchar_t* typed;
        int button;
    };
    const Case cases[] = {
        { "a shape, cancelled", false, L"Typed", IDCANCEL },
        { "a shape, nothing written", false, nullptr, IDOK },
        { "a shape, written and emptied", false, L"", IDOK },
        // Two texts are more than the editor takes: it does not open.
        { "a group of two shapes", true, L"Typed", IDOK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        CPolyCurveDo* first = Place(CRect(10000, 10000, 60000, 40000));
        CPolyCurveDo* second = Place(CRect(70000, 10000, 120000, 40000));
        // The third shape takes no part in the editing; it is there to be deleted and brought
        // back.
        CPolyCurveDo* third = Place(CRect(130000, 10000, 180000, 40000));
        if (c.group) {
            Select({ first, second });
            Command(ID_ARRANGE_GROUP);
        }
        // A step to undo and one to redo beside whatever is there.
        Select({ third });
        Command(ID_EDIT_CLEAR);
        // Leaves the deletion waiting to be redone. Recording any new step would throw that away,
        // so the redo count below reveals a temporary Add Text even if it was undone again.
        Command(ID_EDIT_UNDO);
        // The shape or, in the last row, the group: both are the layer's first object. The
        // assertion after it makes sure that a single object is selected.
        Select({ At(0) });
        ASSERT_EQ(view->GetSelection()->GetCount(), 1);
        const std::string before = ArchiveForm();
        QCCmdStack& stack = doc->GetCmdStack();
        const int undoSteps = stack.UndoSize(), redoSteps = stack.RedoSize();
        const CString undoText = UndoText();
        // The change count stands for the saved state: had it moved, the document would count as
        // changed although nothing in it differs.
        const long changes = stack.ChangeCount();
        int opened = 0;
        CAnsweredDialog::SetAnswer(IDD_STORY_EDITOR, [&opened, &c](CDialog& dialog) {
            ++opened;
            // Writes a word before clearing the box, so that the text is emptied after a real
            // change and not just left empty from the start.
            if (c.typed != nullptr && *c.typed == 0)
                dialog.SetDlgItemText(IDC_STORY_EDITOR_TEXT, L"Written");
            if (c.typed != nullptr)
                dialog.SetDlgItemText(IDC_STORY_EDITOR_TEXT, c.typed);
            return c.button;
        });
        Command(ID_TEXT_STORY_EDITOR);
        EXPECT_EQ(opened, c.group ? 0 : 1);
        for (CBaseDo* pShape : { static_cast<CBaseDo*>(first), static_cast<CBaseDo*>(second) })
            EXPECT_EQ(pShape->GetTextAtt(), nullptr);
        EXPECT_TRUE(SameForm(ArchiveForm(), before));
        EXPECT_EQ(stack.UndoSize(), undoSteps);
        EXPECT_EQ(stack.RedoSize(), redoSteps);
        EXPECT_EQ(UndoText(), undoText);
        EXPECT_EQ(stack.ChangeCount(), changes);
        // Not even an unused story may stay in the root; the archive form of the spreads need not
        // show one.
        EXPECT_EQ(doc->GetStoryRoot().GetStoryCount(), 0);
    }
}

TEST_F(TextPictureCommands, JoinCurvesTurnsTheCurvesSoThatTheNearestEndsMeet)
{
    struct Case {
        const char* what;
        // The end points of the two open lines as placed; joined lists the points expected after
        // the join, in the order of the resulting curve.
        std::initializer_list<CPoint> a, b;
        std::vector<CPoint> joined;
    };
    // The facing ends lie 100, 200 and 300 apart. The first two gaps merge and the first curve's
    // end point is kept, as in 10000, 0, -20000, so three points remain. At 300 both ends stay
    // with a segment between them, which gives four. Which curve is reversed follows from the
    // nearest pair of ends.
    const Case cases[] = {
        { "starts nearest: the first is reversed, ends within the join error merge",
          { CPoint(0, 0), CPoint(10000, 0) }, { CPoint(-100, 0), CPoint(-20000, 0) },
          { CPoint(10000, 0), CPoint(0, 0), CPoint(-20000, 0) } },
        { "ends nearest: the second is reversed", { CPoint(0, 0), CPoint(10000, 0) },
          { CPoint(30000, 0), CPoint(10200, 0) }, { CPoint(0, 0), CPoint(10000, 0), CPoint(30000, 0) } },
        { "start of the first nearest the end of the second: both reversed", { CPoint(0, 0), CPoint(10000, 0) },
          { CPoint(-20000, 0), CPoint(-300, 0) },
          { CPoint(10000, 0), CPoint(0, 0), CPoint(-300, 0), CPoint(-20000, 0) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        CPolyCurveDo* a = PlaceLine(c.a);
        CPolyCurveDo* b = PlaceLine(c.b);
        Select({ a, b });
        Command(ID_JOIN_CURVES);
        ASSERT_EQ(Layer()->GetCount(), 1);
        // The first object of the selection carries the result; the second has left the layer, so
        // b is not used from here on.
        const Q2DCurve& joined = *a->GetEditCurves()->GetAt(0);
        std::vector<CPoint> points;
        for (INT_PTR i = 0; i < joined.GetPointCount(); ++i)
            points.push_back(joined.GetPoint(i));
        EXPECT_EQ(points, c.joined);
        EXPECT_EQ(doc->GetSelection().GetCount(), 1);
    }
}

TEST_F(TextPictureCommands, CurveCommandsAreOfferedForWhatTheyCanChange)
{
    CPolyCurveDo* closed = Place(CRect(0, 0, 10000, 10000));
    CPolyCurveDo* open = PlaceLine({ CPoint(20000, 0), CPoint(30000, 0) });
    CPolyCurveDo* other = PlaceLine({ CPoint(40000, 0), CPoint(50000, 0) });
    CArtTextDo* text = PlaceText(L"Text", CPoint(10000, 40000));
    // One object of each kind, so that every selection below differs only in what the command
    // could work on.
    Select({ closed });
    EXPECT_FALSE(State(ID_CONVERT_TO_CURVES).first) << "already curves";
    EXPECT_TRUE(State(ID_CLEAN_CURVES).first);
    // One object that can be converted is enough: the closed curve beside the text does not switch
    // the command off.
    Select({ text, closed });
    EXPECT_TRUE(State(ID_CONVERT_TO_CURVES).first);
    Select({ open, other });
    EXPECT_TRUE(State(ID_JOIN_CURVES).first);
    Select({ open, closed });
    EXPECT_FALSE(State(ID_JOIN_CURVES).first) << "a closed curve has no ends";

    CCurveTextDo* onPath = PlaceCurveText(L"Path");
    Select({ onPath });
    // The check mark stands for a hidden path, and the pairs below show that it follows both the
    // command and its Undo.
    EXPECT_EQ(State(ID_CURVE_TEXT_HIDE_CURVE), std::make_pair(true, 1)) << "the path starts hidden";
    Command(ID_CURVE_TEXT_HIDE_CURVE);
    EXPECT_EQ(State(ID_CURVE_TEXT_HIDE_CURVE), std::make_pair(true, 0));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(State(ID_CURVE_TEXT_HIDE_CURVE), std::make_pair(true, 1));
    EXPECT_TRUE(State(ID_CURVE_TEXT_RESCALE).first) << "a drawn path";
    // Set on the object directly. The same text then differs only in where its path comes from,
    // which is what decides about rescaling.
    onPath->SetUsePresetPath(true);
    EXPECT_FALSE(State(ID_CURVE_TEXT_RESCALE).first) << "a preset path fits its text already";
}

// --- the numbers of the picture commands ---------------------------------------------------

TEST_F(TextPictureCommands, BrightnessAndContrastStepByFiveAndStopAtTheLimits)
{
    CNewBitmapDo* picture = PlacePicture(CRect(0, 0, 20000, 10000));
    Select({ picture });
    Command(ID_PICTURE_MORE_CONTRAST);
    EXPECT_EQ(BrightnessContrast(picture), std::make_pair(0, 5));
    // With the press above these make twenty, and 20 * 5 = 100 is the upper limit exactly.
    for (int press = 2; press <= 20; ++press)
        Command(ID_PICTURE_MORE_CONTRAST);
    EXPECT_EQ(BrightnessContrast(picture), std::make_pair(0, 100)) << "after twenty presses";
    // One press more, which must stay at 100 and not go on to 105.
    Command(ID_PICTURE_MORE_CONTRAST);
    EXPECT_EQ(BrightnessContrast(picture), std::make_pair(0, 100));
    const auto* pList = picture->GetAdjustments();
    // After all these presses the adjustment is still one plain entry; a list here would mean that
    // each press had added its own.
    EXPECT_NE(dynamic_cast<const CBrightnessContrastParams*>(pList), nullptr) << "the entry is replaced, not added";

    // Starts 2 above the lower limit, so a step of 5 would lead to -103 and has to stop at -100,
    // although -98 is no multiple of the step.
    const CBrightnessContrastParams dark(-98, 0);
    CNewBitmapDo* darker = PlacePicture(CRect(30000, 0, 50000, 10000), &dark);
    Select({ darker });
    Command(ID_PICTURE_LESS_BRIGHTNESS);
    EXPECT_EQ(BrightnessContrast(darker), std::make_pair(-100, 0));
}

// Needs no running program, as the text is made from the number alone. The cases sit on both sides
// of each limit: 1048575 bytes are just under 1024 KB and are cut down to 1023, while megabytes
// carry two decimals.
TEST(PictureProperties, SizesAreBytesKilobytesOrMegabytes)
{
    const std::pair<ULONGLONG, const wchar_t*> cases[] = {
        { 1023, L"1023 bytes" }, { 1024, L"1 KB" }, { 1048575, L"1023 KB" }, { 1048576, L"1.00 MB" },
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(CImagePropertiesDlg::SizeText(bytes), CString(text)) << bytes;
}

TEST_F(TextPictureCommands, PicturePropertiesTellTheFileOrMemoryAndThePlacedDimensions)
{
    // 16 x 8 pixels at 96 dpi are 12000 x 6000 units; placed at half that.
    CNewBitmapDo* picture = PlacePicture(CRect(0, 0, 6000, 3000));
    auto texts = [&] {
        std::vector<CString> all;
        // Flattens the lines into texts with two spaces for each level of depth, so one comparison
        // covers wording and nesting alike.
        for (const CImagePropertiesDlg::Line& line : CImagePropertiesDlg::Describe(*picture))
            all.push_back(CString(L' ', 2 * line.depth) + line.text);
        return all;
    };
    auto has = [](const std::vector<CString>& all, const wchar_t* text) {
        return std::find(all.begin(), all.end(), CString(text)) != all.end();
    };
    std::vector<CString> lines = texts();
    // 16 * 8 pixels of 4 bytes are 512.
    EXPECT_TRUE(has(lines, L"  Size : 512 bytes (Memory)")) << "held in the document";
    const auto placed = std::find(lines.begin(), lines.end(), CString(L"  Placed Dimensions"));
    // Several headings have Width and Height lines below them, so the placed ones are found by
    // their heading.
    ASSERT_NE(placed, lines.end());
    // The four lines under the heading. At 750 units a pixel, 6000 units are 8 pixels. The 16
    // native pixels squeezed into half the length make 96 * 2 = 192 dpi.
    const std::vector<CString> halved(placed + 1, placed + 5);
    EXPECT_EQ(halved, (std::vector<CString> { L"    Width : 8px", L"    Height : 4px", L"    X Resolution : 192dpi",
                                              L"    Y Resolution : 192dpi" }));
    EXPECT_TRUE(has(lines, L"    Width : 16px")) << "native";

    // Named by a file that is there: its path, size and dates.
    const std::filesystem::path file = s_world.root / "placed.png";
    ASSERT_TRUE(MakeBitmap(16, 8)->Save(file.wstring().c_str()));
    // Only the name is attached; the bitmap in the document stays the same, so changed lines come
    // from the file now being known.
    picture->GetBitmapResource()->SetFileName(file.wstring().c_str());
    lines = texts();
    EXPECT_TRUE(has(lines, (L"  Name : placed.png")));
    EXPECT_TRUE(has(lines, (L"  Path : " + file.wstring()).c_str()));
    EXPECT_TRUE(has(lines, L"  Date Information"));

    // The command shows them in the tree, File Details first.
    Select({ picture });
    EXPECT_TRUE(State(ID_PICTURE_PROPERTIES).first);
    CString firstRoot;
    CAnsweredDialog::SetAnswer(IDD_IMAGE_PROPERTIES, [&](CDialog& dialog) {
        // Asks the tree for its first root item and then for that item's text, into a buffer whose
        // length is passed in cchTextMax so that it cannot be overrun.
        const auto root = static_cast<LPARAM>(
            dialog.SendDlgItemMessage(IDC_IMAGE_PROPERTIES_TREE, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        wchar_t text[64] = {};
        TVITEMW item {};
        item.mask = TVIF_TEXT;
        item.hItem = reinterpret_cast<HTREEITEM>(root);
        item.pszText = text;
        item.cchTextMax = 64;
        dialog.SendDlgItemMessage(IDC_IMAGE_PROPERTIES_TREE, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        firstRoot = text;
        return IDCANCEL;
    });
    Command(ID_PICTURE_PROPERTIES);
    CAnsweredDialog::SetAnswer(IDD_IMAGE_PROPERTIES, {});
    EXPECT_EQ(firstRoot, CString(L"File Details"));
}

TEST_F(TextPictureCommands, ImageAdjustmentsDeleteTheChosenEntryAndChangeNothingOnCancelOrTheSameList)
{
    // Two entries are the shortest list that still shows something when one is deleted: the single
    // entry left must then stand without a list around it.
    auto* pList = new CCompositeFilterParams;
    pList->Add(new CBrightnessContrastParams(10, 20));
    pList->Add(new CLevelsParams(10, 200, 1.0, 0, 255));
    const std::unique_ptr<CFilterParams> present(pList);
    CNewBitmapDo* picture = PlacePicture(CRect(0, 0, 20000, 10000), present.get());
    Select({ picture });
    const int steps = doc->GetCmdStack().UndoSize();
    std::vector<CString> shown;
    // Opens the dialog once: notes the entries of the list, lets act change something and closes
    // with the given button. button and act are copied into the callback, while shown is shared
    // and keeps growing with each call.
    auto answer = [&](int button, std::function<void(CDialog&)> act) {
        CAnsweredDialog::SetAnswer(IDD_IMAGE_ADJUSTMENTS, [&shown, button, act](CDialog& dialog) {
            wchar_t text[64] = {};
            for (int i = 0; i < static_cast<int>(dialog.SendDlgItemMessage(IDC_ADJUST_LIST, LB_GETCOUNT)); ++i) {
                dialog.SendDlgItemMessage(IDC_ADJUST_LIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                shown.push_back(text);
            }
            act(dialog);
            return button;
        });
        Command(ID_PICTURE_ADJUSTMENTS);
        CAnsweredDialog::SetAnswer(IDD_IMAGE_ADJUSTMENTS, {});
    };
    auto deleteFirst = [](CDialog& dialog) {
        dialog.SendDlgItemMessage(IDC_ADJUST_LIST, LB_SETCURSEL, 0);
        dialog.SendDlgItemMessage(IDC_ADJUST_DELETE, BM_CLICK);
    };
    // Deletes an entry but cancels, so the picture must keep both. The entries were noted before
    // the deletion, which is why two appear.
    answer(IDCANCEL, deleteFirst);
    EXPECT_EQ(shown, (std::vector<CString> { L"Brightness 10, Contrast 20", L"Levels" }));
    // OK on an untouched list: the same adjustments as before must not become an undo step.
    answer(IDOK, [](CDialog&) {});
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps) << "cancelled, then the same list: no step";
    // The real deletion, of the brightness entry; it also shows that the cancelled one before it
    // left the list complete.
    answer(IDOK, deleteFirst);
    const auto* pLevels = dynamic_cast<const CLevelsParams*>(picture->GetAdjustments());
    ASSERT_NE(pLevels, nullptr) << "one entry left stands alone";
    EXPECT_TRUE(pLevels->IsEqual(CLevelsParams(10, 200, 1.0, 0, 255)));
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), steps + 1);
}

TEST_F(TextPictureCommands, AutoLevelAppendsItsLevelsToThePicturesAdjustments)
{
    // present makes the picture's earlier adjustments and may return null for none. The case
    // builds them through a function because every run needs its own object to own.
    struct Case {
        const char* what;
        std::function<CFilterParams*()> present;
        int entries;  // of the resulting list; 0: the levels alone
    };
    const Case cases[] = {
        { "none: the levels alone", [] { return nullptr; }, 0 },
        { "one entry: a list of it and the levels", [] { return new CBrightnessContrastParams(10, 20); }, 2 },
        { "a list: the levels after its entries",
          [] {
              auto* pList = new CCompositeFilterParams;
              pList->Add(new CBrightnessContrastParams(10, 20));
              pList->Add(new CLevelsParams(10, 200, 1.0, 0, 255));
              return pList;
          },
          3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Owns the object for the rest of the row. Null is fine here, since PlacePicture then
        // leaves the picture without adjustments.
        const std::unique_ptr<CFilterParams> present(c.present());
        CNewBitmapDo* picture = PlacePicture(CRect(0, 0, 20000, 10000), present.get());
        Select({ picture });
        Command(ID_PICTURE_AUTO_LEVEL);
        const CFilterParams* pResult = picture->GetAdjustments();
        ASSERT_NE(pResult, nullptr);
        if (c.entries == 0) {
            const auto* pLevels = dynamic_cast<const CLevelsParams*>(pResult);
            ASSERT_NE(pLevels, nullptr);
            // The grey runs from 60 to 160: those values become black and white.
            EXPECT_TRUE(pLevels->IsEqual(CLevelsParams(60, 160, 1.0, 0, 255)));
            // The remaining checks are about a list, which this row must not have.
            continue;
        }
        const auto* pList = dynamic_cast<const CCompositeFilterParams*>(pResult);
        ASSERT_NE(pList, nullptr);
        // For the row that starts with a list this is 3, two old entries and the new one; a list
        // put inside another would give 2.
        ASSERT_EQ(pList->GetCount(), c.entries);
        EXPECT_NE(dynamic_cast<const CLevelsParams*>(pList->GetAt(c.entries - 1)), nullptr);
        // The old entry is still first, so the levels work on the picture as already adjusted.
        EXPECT_NE(dynamic_cast<const CBrightnessContrastParams*>(pList->GetAt(0)), nullptr);
    }
}

namespace {

// Takes the fill command, as the fill command target does.
class CFillProbeCt : public CBaseCt
{
public:
    // Counts the calls, so that a command delivered twice is noticed as well as one not delivered.
    int m_nFills { 0 };

protected:
    afx_msg void OnFill() { ++m_nFills; }
    DECLARE_MESSAGE_MAP()
};

// Only command 33031 is handled, so the counter moves just when Recolour arrives as that id.
BEGIN_MESSAGE_MAP(CFillProbeCt, CBaseCt)
    ON_COMMAND(33031, &CFillProbeCt::OnFill)
END_MESSAGE_MAP()

} // namespace

TEST_F(TextPictureCommands, RecolourIsTheFillCommandForAPictureThatCanTakeAFill)
{
    CNewBitmapDo* picture = PlacePicture(CRect(0, 0, 20000, 10000));
    Select({ picture });
    EXPECT_FALSE(State(ID_PICTURE_RECOLOUR).first) << "a picture without a fill";
    // The same picture with a solid fill; nothing else changes between the two state checks.
    picture->SetFill(QuarnGDI::CFillSolid(RGB(200, 0, 0)), false, false);
    EXPECT_TRUE(State(ID_PICTURE_RECOLOUR).first);
    auto* pProbe = new CFillProbeCt;
    // Adds the probe to the view's command targets, so that it can receive what the Recolour
    // command sends on.
    view->AdoptCommandTarget(pProbe);
    Command(ID_PICTURE_RECOLOUR);
    EXPECT_EQ(pProbe->m_nFills, 1);
    // Later views get the thirty targets alone again.
    doc->MarkSaved();
    // With the modified flag cleared, closing the frame does not stop at the question whether to
    // save the document.
    doc->SetModifiedFlag(FALSE);
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    // Lets the frame finish closing before the next test starts the view it needs.
    PumpMessages(theApp);
}

TEST_F(TextPictureCommands, ReplacePictureCancelledOrUnreadableChangesNothing)
{
    CNewBitmapDo* picture = PlacePicture(CRect(0, 0, 20000, 10000));
    Select({ picture });
    const std::string before = ArchiveForm();
    // An empty name makes the file hook return FALSE, which is the Cancel case.
    g_chosenFile.clear();
    Command(ID_PICTURE_REPLACE);
    const std::filesystem::path junk = s_world.root / "junk.png";
    {
        // The inner block closes the stream, so the bytes are on disk when the command tries to
        // read the file.
        std::ofstream out(junk, std::ios::binary);
        out << "not a picture";
    }
    g_chosenFile = junk.wstring();
    Command(ID_PICTURE_REPLACE);
    // The name is shared by the whole suite; left set, it would make later open dialogs answer
    // with the junk file.
    g_chosenFile.clear();
    EXPECT_TRUE(SameForm(ArchiveForm(), before));
    // Counts from an empty history: neither the cancelled dialog nor the file that is no picture
    // may leave a step.
    EXPECT_EQ(doc->GetCmdStack().UndoSize(), 0);
}

TEST_F(TextPictureCommands, AFontDroppedOnTextSelectsItAndGivesItTheFace)
{
    // Placed first, so it is the layer's object 0, and far below the target; it is the text that
    // must keep its face at the end.
    PlaceText(L"Other", CPoint(10000, 150000));
    CArtTextDo* text = PlaceText(L"Target words", CPoint(100000, 100000));
    view->ClearSelection();
    PumpMessages(theApp);
    const CRect box = text->GetBoundsRect(0);
    // Goes from spread to layout, window and screen coordinates, one after the other, and moves
    // the real mouse pointer there. The messages carry no point, so the target follows from where
    // the pointer is.
    auto pointAt = [&](const CPoint& spread) {
        CPoint point = spread;
        view->GetSpreadToLayoutTransform(0).ApplyTo(point);
        point = view->LayoutToWindow(point);
        view->ClientToScreen(&point);
        ::SetCursorPos(point.x, point.y);
    };
    const LRESULT over = reinterpret_cast<LRESULT>(CBaseCt::GetDropCursor(IDC_DROP_FONT));
    // Without a real cursor the comparison below could succeed with two null handles.
    ASSERT_NE(over, 0) << "cursor 422 is a resource";
    pointAt(box.CenterPoint());
    EXPECT_EQ(NotifyMainWnd(StudioNotifyId, StudioFontDragCursor, 0), over);
    // 40000 units beyond the edge of the box, where there is no text, the answer must be the other
    // cursor.
    pointAt(CPoint(box.left, box.top - 40000));
    EXPECT_EQ(NotifyMainWnd(StudioNotifyId, StudioFontDragCursor, 0),
              reinterpret_cast<LRESULT>(CBaseCt::GetDropCursor(434)));
    // Asking for the cursor happens again and again during a drag, so it must not touch the
    // selection; only the drop may.
    EXPECT_EQ(doc->GetSelection().GetCount(), 0) << "feedback selects nothing";

    LOGFONTW font {};
    wcscpy(font.lfFaceName, L"DejaVu Serif");
    // Back over the text, because the last cursor check left the pointer outside it and the drop
    // would find no target.
    pointAt(box.CenterPoint());
    // Passes the address of the local LOGFONT, which is still in scope when the call returns its
    // result.
    NotifyMainWnd(StudioNotifyId, StudioFontDrop, StudioWord(&font));
    PumpMessages(theApp);
    ASSERT_EQ(doc->GetSelection().GetCount(), 1);
    // The drop selected the text under the pointer by itself; nothing was selected before it.
    EXPECT_EQ(doc->GetSelection().GetItem(0), text);
    EXPECT_EQ(StoryOf(text).GetGlyphAtts(0).GetFace(), CString(L"DejaVu Serif"));
    EXPECT_NE(StoryOf(At(0)).GetGlyphAtts(0).GetFace(), CString(L"DejaVu Serif")) << "the other text keeps its face";
}
