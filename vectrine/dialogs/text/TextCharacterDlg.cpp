/*
 * Edits the character attributes of a range of text and shows the result on a sample. The
 * constructor takes up the values the whole range shares, OnControlsReady puts them in the
 * controls, and each edit rebuilds the preview from what the controls hold. Saving the exchange
 * checks the boxes and converts them to stored units, after which FillDelta writes the values that
 * are known and leaves the rest of the text's attributes alone. The offsets are kept as fractions
 * of the character size, not as the points shown. While m_updating is set, the change handlers
 * ignore the dialog's own writes to its boxes.
 */
#include "dialogs/text/TextCharacterDlg.h"

#include "Vectrine/TextDialogsRes.h"
#include "Vectrine/TextPictureCmdsRes.h"
#include "dialogs/StoryEditor.h"
#include "dialogs/controls/ScreenFonts.h"
#include "dialogs/text/TextFlowControls.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/units/Measure.h"
#include "studio/editors/FillSwatchFlyout.h"

#include <Common/FontManager.h>
#include <Common/ResString.h>
#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuiStory/EditCtrl.h>
#include <Story/GlyphAtts.h>
#include <Story/Story.h>

#include <afxdialog.h>

#include <cmath>
#include <cwchar>
#include <vector>

namespace {

// ReadSize multiplies this by 1000 to get application units: sizes stay below 100,000,000, which
// an int holds.
constexpr double kSizeLimitPoints = 100000.0;
constexpr double kPresetSizes[] = { 1, 2, 4, 6, 7, 8, 9, 10, 10.5, 11, 12, 13, 14, 18, 24, 30, 36, 72, 120, 160, 200, 250 };
constexpr int kBold = 700;
constexpr int kRegular = 400;

// The number a box holds, or false when it holds no number.
bool ReadNumber(const CString& text, double& value)
{
    const CString trimmed = CString(text).Trim();
    if (trimmed.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstod(trimmed.GetString(), &end);
    // wcstod stops at the first character it cannot use, so "12pt" leaves "pt" behind and is
    // refused. It also accepts "inf" and "nan", which the finite test turns away. The value is
    // written even on failure, so callers must test the result first.
    return end != nullptr && *end == L'\0' && std::isfinite(value);
}

// A size typed in points unless it names a unit, in application units.
bool ReadSize(const CString& text, int& units)
{
    const CString trimmed = CString(text).Trim();
    if (trimmed.IsEmpty())
        return false;
    // The measurement is parsed at a units scale of 1, so the scale in force does not alter a text
    // size. The former scale is put back below, so no return may come in between.
    const double scale = SetUnitsScale(1.0);
    double value = 0.0;
    // The limits are in application units, a thousandth of a point each: 12 points gives 12000,
    // and the smallest size accepted is 1 unit, or 0.001 point.
    const bool ok = ParseMeasurement(value, trimmed.GetString(), kUnitPoints) && value >= 1.0 &&
                    value < kSizeLimitPoints * 1000.0;
    SetUnitsScale(scale);
    units = static_cast<int>(std::lround(value));
    return ok;
}

// The list of faces, talked to by messages.
LRESULT SendToFaces(CWnd& dialog, UINT message, WPARAM wParam, LPCWSTR text)
{
    return dialog.SendDlgItemMessage(IDC_CHAR_FONT, message, wParam, reinterpret_cast<LPARAM>(text));
}

// The style chosen in the list (the entries' data), or none.
int ChosenStyle(CWnd& dialog)
{
    // The list's index cannot stand for the style, because FillStyles leaves out the styles a face
    // lacks. The result -1 falls below StyleRegular, which the delta builders take as no style to
    // set.
    const LRESULT chosen = dialog.SendDlgItemMessage(IDC_CHAR_STYLE, CB_GETCURSEL);
    return chosen == CB_ERR ? -1 : static_cast<int>(dialog.SendDlgItemMessage(IDC_CHAR_STYLE, CB_GETITEMDATA, chosen));
}

} // namespace

BEGIN_MESSAGE_MAP(CTextCharacterDlg, CAnsweredDialog)
    ON_BN_CLICKED(IDC_CHAR_COLOUR, &CTextCharacterDlg::OnColour)
    ON_CBN_SELCHANGE(IDC_CHAR_SIZE, &CTextCharacterDlg::OnSizeChosen)
    ON_EN_CHANGE(IDC_CHAR_WIDTH, &CTextCharacterDlg::OnWidthChange)
    ON_EN_CHANGE(IDC_CHAR_OFFSET_X, &CTextCharacterDlg::OnOffsetXChange)
    ON_EN_CHANGE(IDC_CHAR_OFFSET_Y, &CTextCharacterDlg::OnOffsetYChange)
    ON_WM_DRAWITEM()
    ON_EN_CHANGE(IDC_CHAR_ANGLE, &CTextCharacterDlg::OnAngleChange)
    ON_MESSAGE(QUI_ANGLE_CHANGING, &CTextCharacterDlg::OnAnglePicked)
    ON_MESSAGE(QUI_ANGLE_CHANGED, &CTextCharacterDlg::OnAnglePicked)
    ON_CBN_EDITCHANGE(IDC_CHAR_FONT, &CTextCharacterDlg::OnValueChange)
    ON_CBN_SELCHANGE(IDC_CHAR_FONT, &CTextCharacterDlg::OnFaceChosen)
    ON_CBN_SELCHANGE(IDC_CHAR_STYLE, &CTextCharacterDlg::OnValueChange)
    ON_CBN_EDITCHANGE(IDC_CHAR_SIZE, &CTextCharacterDlg::OnValueChange)
    ON_EN_CHANGE(IDC_CHAR_SPACING, &CTextCharacterDlg::OnValueChange)
    ON_BN_CLICKED(IDC_CHAR_KERN, &CTextCharacterDlg::OnValueChange)
END_MESSAGE_MAP()

CTextCharacterDlg::CTextCharacterDlg(const Story::CGlyphAttsRange& range, CWnd* pParent, CVectrineDoc* pDoc,
                                     const Story::CStory* pSample)
    : CAnsweredDialog(IDD_TEXT_CHARACTER, pParent), m_pDoc(pDoc), m_sample(new Story::CStory),
      m_previewStory(new Story::CStory)
{
    const Story::CGlyphAtts* pValues = range.GetValues();
    // The dialog works on stories of its own. Without sample text to copy, it inserts a stock
    // phrase, formatted with the range's values when there are any.
    if (pSample != nullptr && !pSample->IsClientEmpty()) {
        *m_sample = *pSample;
    } else {
        m_sample->SetDefaultGlyphAtts(new Story::CGlyphAtts(pValues != nullptr ? *pValues : m_sample->GetDefaultGlyphAtts()));
        m_sample->Insert(0, QCResString(IDS_CHAR_SAMPLE), m_sample->GetDefaultGlyphAtts());
    }
    // The sample stands in the middle of the preview.
    Story::CParaAttsDelta centred;
    centred.SetInt(Story::ParaIntAlign, 1);
    m_sample->ApplyParaDelta(0, m_sample->GetParagraphCount(), centred);
    *m_previewStory = *m_sample;
    // Without values the members keep their initial state, and only the sample is set up.
    if (pValues == nullptr)
        return;
    // Each attribute is taken up only when the whole range agrees on it; where the characters
    // differ, the member keeps its initial value.
    if (!range.IsIntMixed(Story::GlyphIntKerning))
        m_kerning = pValues->GetInt(Story::GlyphIntKerning) > 0 ? 1 : 0;
    // The first character's size and width convert the offsets while the
    // characters differ in them.
    m_referenceSize = pValues->GetInt(Story::GlyphIntSize);
    m_referenceWidth = pValues->GetFloat(Story::GlyphFloatWidth);
    if (!range.IsFaceMixed())
        m_face = pValues->GetFace();
    if (!range.IsColourMixed())
        m_sharedColour = pValues->GetColorAtt();
    if (!range.IsFloatMixed(Story::GlyphFloatOffsetX))
        m_offsetX = pValues->GetFloat(Story::GlyphFloatOffsetX);
    if (!range.IsFloatMixed(Story::GlyphFloatOffsetY))
        m_offsetY = pValues->GetFloat(Story::GlyphFloatOffsetY);
    // Bold is weight 700 exactly; any other weight reads as regular.
    if (!range.IsIntMixed(Story::GlyphIntWeight) && !range.IsIntMixed(Story::GlyphIntItalic))
        m_style = (pValues->GetInt(Story::GlyphIntWeight) == kBold ? StyleBold : StyleRegular) +
                  (pValues->GetInt(Story::GlyphIntItalic) != 0 ? StyleItalic : 0);
    // Stored values become the numbers shown: size 12000 becomes 12 points, letter space 0.05
    // becomes 5 per cent, width 1.0 becomes 100 per cent and rotation 450 becomes 45 degrees.
    if (!range.IsIntMixed(Story::GlyphIntSize))
        m_size = TextFlowControls::FormatNumber(pValues->GetInt(Story::GlyphIntSize) / 1000.0);
    if (!range.IsFloatMixed(Story::GlyphFloatLetterSpace))
        m_spacing = TextFlowControls::FormatNumber(pValues->GetFloat(Story::GlyphFloatLetterSpace) * 100.0);
    if (!range.IsFloatMixed(Story::GlyphFloatWidth))
        m_width = TextFlowControls::FormatNumber(pValues->GetFloat(Story::GlyphFloatWidth) * 100.0);
    if (!range.IsIntMixed(Story::GlyphIntRotation))
        m_angle = TextFlowControls::FormatNumber(pValues->GetInt(Story::GlyphIntRotation) / 10.0);
}

CTextCharacterDlg::~CTextCharacterDlg() = default;

void CTextCharacterDlg::FillFaces()
{
    // The set's faces but those it hides and those of the OEM character set.
    const QCFontManager& fonts = ScreenFontSet();
    // A name is added only when the list does not hold it yet, so several records of one face give
    // one entry. The search ignores case.
    for (int i = 0; i < fonts.GetNumFonts(); ++i) {
        const QCFontRecord* pFont = fonts.GetFont(i);
        if ((pFont->flags & QCFontRecord::FlagHidden) == 0 && pFont->charSet != OEM_CHARSET &&
            SendToFaces(*this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), pFont->faceName.GetString()) == CB_ERR)
            SendToFaces(*this, CB_ADDSTRING, 0, pFont->faceName.GetString());
    }
}

// The styles the face has (every one when it has a regular style, which the
// others can be made from), the style shown chosen when the face has it.
void CTextCharacterDlg::FillStyles(const CString& face, int style)
{
    // Arial stands in when the face is empty, as it is when the range mixes faces. A face that is
    // not found counts as having a regular style, so all four styles are offered for it.
    const QCFontRecord* pFont = QCFontManager::Instance().FindFont(face.IsEmpty() ? L"Arial" : face.GetString());
    const DWORD bits = pFont != nullptr ? pFont->styles : QCFontRecord::StyleRegular;
    const bool all = (bits & QCFontRecord::StyleRegular) != 0;
    // Bold italic is offered as soon as the face has any style. A face with only a bold style thus
    // offers bold and bold italic, but neither regular nor italic.
    const struct
    {
        int style;
        UINT text;
        bool offered;
    } entries[] = { { StyleRegular, IDS_STYLE_REGULAR, all },
                    { StyleBold, IDS_STYLE_BOLD, all || (bits & QCFontRecord::StyleBold) != 0 },
                    { StyleItalic, IDS_STYLE_ITALIC, all || (bits & QCFontRecord::StyleItalic) != 0 },
                    { StyleBoldItalic, IDS_STYLE_BOLD_ITALIC, bits != 0 } };
    m_updating = true;
    SendDlgItemMessage(IDC_CHAR_STYLE, CB_RESETCONTENT);
    for (const auto& entry : entries) {
        if (!entry.offered)
            continue;
        const LRESULT at = SendDlgItemMessage(IDC_CHAR_STYLE, CB_ADDSTRING, 0,
                                              reinterpret_cast<LPARAM>(QCResString(entry.text).GetString()));
        SendDlgItemMessage(IDC_CHAR_STYLE, CB_SETITEMDATA, at, entry.style);
        // When the wanted style is -1 or not offered, nothing is chosen, and the delta then leaves
        // weight and italic alone.
        if (entry.style == style)
            SendDlgItemMessage(IDC_CHAR_STYLE, CB_SETCURSEL, at);
    }
    m_updating = false;
}

void CTextCharacterDlg::OnFaceChosen()
{
    if (m_updating)
        return;
    CString face;
    // The name comes from the list and not from the edit box, which still holds the old text when
    // the selection notification arrives.
    const LRESULT chosen = SendToFaces(*this, CB_GETCURSEL, 0, nullptr);
    const LRESULT length = chosen == CB_ERR ? CB_ERR : SendToFaces(*this, CB_GETLBTEXTLEN, chosen, nullptr);
    if (length != CB_ERR) {
        // The length reported leaves out the terminating null, hence the extra character.
        std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
        SendDlgItemMessage(IDC_CHAR_FONT, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(text.data()));
        face = text.data();
    }
    // The chosen style is read as an argument, before FillStyles empties the list, so it survives
    // the change of face if the new face offers it.
    if (!face.IsEmpty())
        FillStyles(face, ChosenStyle(*this));
    UpdatePreview();
}

void CTextCharacterDlg::OnControlsReady()
{
    FillFaces();
    // The exchange reads the style list only on saving, so the shared style is chosen here.
    FillStyles(m_face, m_style);
    // The preset sizes; the one the box shows exactly is chosen.
    for (double points : kPresetSizes)
        SendDlgItemMessage(IDC_CHAR_SIZE, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(TextFlowControls::FormatNumber(points).GetString()));
    // The presets and m_size are both written by FormatNumber, so equal sizes are spelt alike and
    // an exact text search finds them.
    const LRESULT preset = m_size.IsEmpty() ? CB_ERR
                                            : SendDlgItemMessage(IDC_CHAR_SIZE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                                 reinterpret_cast<LPARAM>(m_size.GetString()));
    if (preset != CB_ERR)
        SendDlgItemMessage(IDC_CHAR_SIZE, CB_SETCURSEL, preset);
    m_colourButton.SubclassDlgItem(IDC_CHAR_COLOUR, this);
    // Only a text fill has a colour to show here. With mixed colours, or a colour of another kind,
    // the button keeps its own.
    if (const auto* pFill = dynamic_cast<const CTextFillAtt*>(m_sharedColour.Get()))
        m_colourButton.SetColour(pFill->GetColour());
    // This reads the size and width boxes, so they must hold their text by now.
    ShowOffsets(true, true);
    // Kerning that differs shows neither on nor off until it is clicked.
    if (CWnd* pKern = GetDlgItem(IDC_CHAR_KERN)) {
        if (m_kerning < 0) {
            pKern->ModifyStyle(BS_TYPEMASK, BS_AUTO3STATE);
            CheckDlgButton(IDC_CHAR_KERN, BST_INDETERMINATE);
        } else {
            CheckDlgButton(IDC_CHAR_KERN, m_kerning > 0 ? BST_CHECKED : BST_UNCHECKED);
        }
    }
    // The dial shows the angle turning the text anticlockwise.
    if (CWnd* pPlace = GetDlgItem(IDC_CHAR_ANGLE_PICKER); pPlace != nullptr && m_anglePicker.CreateOver(*pPlace)) {
        double degrees = 0.0;
        // The dial runs opposite to the box: 90 in the box is 270 on the dial. A blank box, as
        // with mixed angles, puts the dial at 0.
        m_anglePicker.SetAngle(ReadNumber(m_angle, degrees) ? 360.0 - degrees : 0.0);
    }
    if (CWnd* pPlace = GetDlgItem(IDC_CHAR_PREVIEW)) {
        CRect area;
        pPlace->GetWindowRect(&area);
        ScreenToClient(&area);
        // The placeholder only gives the position; the control created over it takes the same id.
        pPlace->ShowWindow(SW_HIDE);
        m_preview = std::make_unique<QuiStory::CEditCtrl>(m_previewStory, new CStoryEditorRenderer);
        if (m_preview->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, area, this, IDC_CHAR_PREVIEW)) {
            m_preview->SetReadOnly(true);
            m_preview->SetActive(false);
            m_preview->SetMargin(0);
            m_preview->SetVCentre(true);
        }
    }
    // The first refresh comes last, because it reads the boxes, the offsets and the kerning state
    // set up above.
    UpdatePreview();
}

// The boxes read as they stand, each one that does not hold a value in its
// range left out (the exchange complains about it at OK).
void CTextCharacterDlg::FillPreviewDelta(Story::CGlyphAttsDelta& delta) const
{
    CString face;
    // A list selection comes before the edit text, which is still the old one while a selection
    // notification is handled. A typed name with no entry selected is read from the box.
    const LRESULT chosen = SendToFaces(*const_cast<CTextCharacterDlg*>(this), CB_GETCURSEL, 0, nullptr);
    const LRESULT length = chosen == CB_ERR ? CB_ERR : SendToFaces(*const_cast<CTextCharacterDlg*>(this), CB_GETLBTEXTLEN, chosen, nullptr);
    if (length != CB_ERR) {
        std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
        SendDlgItemMessage(IDC_CHAR_FONT, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(text.data()));
        face = text.data();
    } else {
        GetDlgItemText(IDC_CHAR_FONT, face);
    }
    // Trim changes the string in place, so the name set is the trimmed one.
    if (!face.Trim().IsEmpty())
        delta.SetFace(face);
    const int style = ChosenStyle(*const_cast<CTextCharacterDlg*>(this));
    if (style >= StyleRegular) {
        delta.SetInt(Story::GlyphIntWeight, style == StyleBold || style == StyleBoldItalic ? kBold : kRegular);
        // This relies on both italic styles being numbered after the two upright ones.
        delta.SetInt(Story::GlyphIntItalic, style >= StyleItalic ? 1 : 0);
    }
    CString text;
    int size = 0;
    GetDlgItemText(IDC_CHAR_SIZE, text);
    if (ReadSize(text, size))
        delta.SetInt(Story::GlyphIntSize, size);
    double value = 0.0;
    GetDlgItemText(IDC_CHAR_SPACING, text);
    // Percentages are stored as fractions: 5 becomes 0.05. The ranges here and below must match
    // those in DoDataExchange, or the preview would show values that OK refuses.
    if (ReadNumber(text, value) && value >= -50.0 && value <= 200.0)
        delta.SetFloat(Story::GlyphFloatLetterSpace, value * 0.01);
    GetDlgItemText(IDC_CHAR_WIDTH, text);
    if (ReadNumber(text, value) && value >= 50.0 && value <= 150.0)
        delta.SetFloat(Story::GlyphFloatWidth, value * 0.01);
    GetDlgItemText(IDC_CHAR_ANGLE, text);
    // The angle is stored in tenths of a degree: 45.67 gives 456.7 + 0.5 = 457.2, which is floored
    // to 457.
    if (ReadNumber(text, value) && value >= 0.0 && value < 360.0)
        delta.SetInt(Story::GlyphIntRotation, static_cast<int>(std::floor(value * 10.0 + 0.5)));
    // The offsets and the colour come from members that their handlers keep up to date; the offset
    // boxes hold points, not the fractions stored.
    if (m_offsetX)
        delta.SetFloat(Story::GlyphFloatOffsetX, *m_offsetX);
    if (m_offsetY)
        delta.SetFloat(Story::GlyphFloatOffsetY, *m_offsetY);
    if (m_chosenColour)
        delta.SetColorAtt(new CTextFillAtt(*m_chosenColour));
    const UINT kern = IsDlgButtonChecked(IDC_CHAR_KERN);
    // An indeterminate box means that the characters differ and each keeps its own kerning.
    if (kern == BST_CHECKED || kern == BST_UNCHECKED)
        delta.SetInt(Story::GlyphIntKerning, kern == BST_CHECKED ? 1 : 0);
}

// Each refresh starts again from the untouched sample, so a box that is emptied falls back to the
// sample's value instead of keeping the last one applied. Without a preview window it does
// nothing.
void CTextCharacterDlg::UpdatePreview()
{
    if (!m_preview || m_preview->GetSafeHwnd() == nullptr)
        return;
    Story::CGlyphAttsDelta delta;
    FillPreviewDelta(delta);
    *m_previewStory = *m_sample;
    if (!delta.IsEmpty())
        m_previewStory->ApplyGlyphDelta(0, m_previewStory->GetClientGlyphCount(), delta);
    m_preview->Refresh();
}

void CTextCharacterDlg::OnValueChange()
{
    if (!m_updating)
        UpdatePreview();
}

// A typed angle turns the dial; the dial writes the angle it points at.
void CTextCharacterDlg::OnAngleChange()
{
    if (m_updating)
        return;
    CString text;
    GetDlgItemText(IDC_CHAR_ANGLE, text);
    double degrees = 0.0;
    // Text that is not a number leaves the dial where it was.
    if (ReadNumber(text, degrees) && m_anglePicker.GetSafeHwnd() != nullptr)
        m_anglePicker.SetAngle(360.0 - degrees);
    UpdatePreview();
}

// Turns the dial's angle into the box's. At 314.96 on the dial the difference is 45.04, which
// becomes 450.4 + 0.5 = 450.9, is floored to 450 and shown as 45. A dial at 0 gives 360, which is
// shown as 0.
LRESULT CTextCharacterDlg::OnAnglePicked(WPARAM, LPARAM)
{
    // Shown to a tenth; a full turn is no turn.
    double shown = std::floor((360.0 - m_anglePicker.GetAngle()) * 10.0 + 0.5) / 10.0;
    if (shown >= 360.0)
        shown = 0.0;
    // Setting the text notifies OnAngleChange at once; unguarded, it would set the dial again from
    // the rounded angle while the dial is reporting its own.
    m_updating = true;
    SetDlgItemText(IDC_CHAR_ANGLE, TextFlowControls::FormatNumber(shown));
    m_updating = false;
    UpdatePreview();
    return 0;
}

int CTextCharacterDlg::CurrentSize() const
{
    CString text;
    GetDlgItemText(IDC_CHAR_SIZE, text);
    int units = 0;
    // While the box holds no valid size, the first character's size serves to convert a typed
    // offset.
    return ReadSize(text, units) ? units : m_referenceSize;
}

double CTextCharacterDlg::CurrentWidth() const
{
    CString text;
    GetDlgItemText(IDC_CHAR_WIDTH, text);
    double percent = 0.0;
    // Returned as a fraction, 1.0 for 100 per cent. A width that is missing or outside 50 to 150
    // gives way to the first character's.
    return ReadNumber(text, percent) && percent >= 50.0 && percent <= 150.0 ? percent * 0.01 : m_referenceWidth;
}

// An offset shows in points while the size (and for X the width) is known; a
// zero offset shows as 0 whatever the size; otherwise the box is empty.
void CTextCharacterDlg::ShowOffsets(bool x, bool y)
{
    CString size;
    CString width;
    GetDlgItemText(IDC_CHAR_SIZE, size);
    GetDlgItemText(IDC_CHAR_WIDTH, width);
    int sizeUnits = 0;
    double percent = 0.0;
    // Unlike CurrentSize and CurrentWidth, these do not fall back on the first character: points
    // computed from one character would be wrong for the others when they differ.
    const bool sizeKnown = ReadSize(size, sizeUnits);
    const bool widthKnown = ReadNumber(width, percent);
    // The scale is the size in application units, so an offset of 0.25 at 12 points is 0.25 *
    // 12000 / 1000 = 3 points. For X at 50 per cent width the scale is 6000, which gives 1.5
    // points.
    auto show = [&](int id, const std::optional<double>& offset, bool known, double scale) {
        CString text;
        if (offset && known)
            text = TextFlowControls::FormatNumber(*offset * scale / 1000.0);
        else if (offset && *offset == 0.0)
            text = L"0";
        // Unguarded, the change notification would compute the offset again from the formatted
        // text and replace the exact fraction.
        m_updating = true;
        SetDlgItemText(id, text);
        m_updating = false;
    };
    if (x)
        show(IDC_CHAR_OFFSET_X, m_offsetX, sizeKnown && widthKnown, sizeUnits * percent * 0.01);
    if (y)
        show(IDC_CHAR_OFFSET_Y, m_offsetY, sizeKnown, sizeUnits);
}

// A size picked from the list shows the offsets again at that size.
void CTextCharacterDlg::OnSizeChosen()
{
    const LRESULT chosen = SendDlgItemMessage(IDC_CHAR_SIZE, CB_GETCURSEL);
    if (m_updating || chosen == CB_ERR)
        return;
    const LRESULT length = SendDlgItemMessage(IDC_CHAR_SIZE, CB_GETLBTEXTLEN, chosen);
    if (length == CB_ERR)
        return;
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    SendDlgItemMessage(IDC_CHAR_SIZE, CB_GETLBTEXT, chosen, reinterpret_cast<LPARAM>(text.data()));
    // The selection notification comes before the edit box takes the new text. The entry is
    // written there first, because ShowOffsets and the preview both read the size from the box.
    m_updating = true;
    SetDlgItemText(IDC_CHAR_SIZE, text.data());
    m_updating = false;
    ShowOffsets(true, true);
    UpdatePreview();
}

void CTextCharacterDlg::OnWidthChange()
{
    if (m_updating)
        return;
    // Width scales only the horizontal offset, so the Y box is left alone.
    ShowOffsets(true, false);
    UpdatePreview();
}

// An offset typed in points becomes a fraction of the scaled size. With a
// size or width of 0 there is no fraction to make: the offset stays as it was.
void CTextCharacterDlg::OnOffsetXChange()
{
    if (m_updating)
        return;
    CString text;
    GetDlgItemText(IDC_CHAR_OFFSET_X, text);
    double points = 0.0;
    const double scale = CurrentSize() * CurrentWidth();
    // 3 points at 12 points and 50 per cent width gives 3 * 1000 / 6000 = 0.5. An empty or
    // unreadable box leaves the last offset in force.
    if (ReadNumber(text, points) && scale != 0.0)
        m_offsetX = points * 1000.0 / scale;
    UpdatePreview();
}

void CTextCharacterDlg::OnOffsetYChange()
{
    if (m_updating)
        return;
    CString text;
    GetDlgItemText(IDC_CHAR_OFFSET_Y, text);
    double points = 0.0;
    const int size = CurrentSize();
    // Width plays no part here: 3 points at 12 points gives 3 * 1000 / 12000 = 0.25.
    if (ReadNumber(text, points) && size != 0)
        m_offsetY = points * 1000.0 / size;
    UpdatePreview();
}

// Mixed colours leave m_sharedColour empty, so the picker still opens for them.
void CTextCharacterDlg::OnColour()
{
    // A colour of another kind than a text fill is not the button's to change.
    if (m_sharedColour && dynamic_cast<const CTextFillAtt*>(m_sharedColour.Get()) == nullptr && !m_chosenColour)
        return;
    // Closed without a choice, or on the colour shown, it changes nothing.
    const QuarnGDI::CRGBColour shown(m_colourButton.GetColour());
    if (const std::unique_ptr<QuarnGDI::CColour> pChosen = ChooseColourUnder(m_colourButton, this, m_pDoc, &shown))
        ChooseColour(pChosen->GetRGB());
}

void CTextCharacterDlg::ChooseColour(COLORREF colour)
{
    // Setting this is what makes both delta builders write a colour. The button is updated only if
    // its window exists.
    m_chosenColour = colour;
    if (m_colourButton.GetSafeHwnd() != nullptr)
        m_colourButton.SetColour(colour);
    UpdatePreview();
}

void CTextCharacterDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CAnsweredDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

void CTextCharacterDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    DDX_CBString(pDX, IDC_CHAR_FONT, m_face);
    DDX_Text(pDX, IDC_CHAR_SIZE, m_size);
    DDX_Text(pDX, IDC_CHAR_SPACING, m_spacing);
    DDX_Text(pDX, IDC_CHAR_WIDTH, m_width);
    DDX_Text(pDX, IDC_CHAR_ANGLE, m_angle);
    // Loading ends here; OnControlsReady fills the style list, the kerning box and the offsets.
    if (!pDX->m_bSaveAndValidate)
        return;
    m_style = ChosenStyle(*this);
    const UINT kern = IsDlgButtonChecked(IDC_CHAR_KERN);
    // The indeterminate state becomes -1, which FillDelta skips.
    m_kerning = kern == BST_CHECKED ? 1 : kern == BST_UNCHECKED ? 0 : -1;
    m_face.Trim();
    // A listed face typed in another case takes the list's spelling.
    const LRESULT listed =
        m_face.IsEmpty() ? CB_ERR : SendToFaces(*this, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), m_face.GetString());
    const LRESULT length = listed == CB_ERR ? CB_ERR : SendToFaces(*this, CB_GETLBTEXTLEN, listed, nullptr);
    if (length != CB_ERR) {
        std::vector<wchar_t> spelling(static_cast<size_t>(length) + 1);
        SendDlgItemMessage(IDC_CHAR_FONT, CB_GETLBTEXT, listed, reinterpret_cast<LPARAM>(spelling.data()));
        m_face = spelling.data();
    }
    // Each box that is not empty must hold a value in its range.
    bool ok = true;
    // A blank box is valid and means leave this attribute alone. After the first bad value the
    // remaining boxes are not checked, so a single message appears.
    if (!CString(m_size).Trim().IsEmpty())
        ok = ReadSize(m_size, m_sizeUnits);
    double value = 0.0;
    if (ok && !CString(m_spacing).Trim().IsEmpty()) {
        ok = ReadNumber(m_spacing, value) && value >= -50.0 && value <= 200.0;
        m_spacingFraction = value * 0.01;
    }
    if (ok && !CString(m_width).Trim().IsEmpty()) {
        ok = ReadNumber(m_width, value) && value >= 50.0 && value <= 150.0;
        m_widthFraction = value * 0.01;
    }
    if (ok && !CString(m_angle).Trim().IsEmpty()) {
        ok = ReadNumber(m_angle, value) && value >= 0.0 && value < 360.0;
        // Halves upward.
        m_angleTenths = static_cast<int>(std::floor(value * 10.0 + 0.5));
    }
    if (!ok) {
        // The message has to come first, because Fail throws to abandon the exchange and nothing
        // after it runs.
        AfxMessageBox(QCResString(IDS_CHAR_BAD_VALUE), MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

// Works from the members alone and not from the controls. The converted numbers are set by the
// saving exchange, so call this only after one has succeeded.
void CTextCharacterDlg::FillDelta(Story::CGlyphAttsDelta& delta) const
{
    if (!m_face.IsEmpty())
        delta.SetFace(m_face);
    if (m_style >= StyleRegular) {
        delta.SetInt(Story::GlyphIntWeight, m_style == StyleBold || m_style == StyleBoldItalic ? kBold : kRegular);
        delta.SetInt(Story::GlyphIntItalic, m_style >= StyleItalic ? 1 : 0);
    }
    // The text decides whether the size is written, because m_sizeUnits is not updated for a blank
    // box.
    if (!CString(m_size).Trim().IsEmpty())
        delta.SetInt(Story::GlyphIntSize, m_sizeUnits);
    if (!CString(m_spacing).Trim().IsEmpty())
        delta.SetFloat(Story::GlyphFloatLetterSpace, m_spacingFraction);
    if (!CString(m_width).Trim().IsEmpty())
        delta.SetFloat(Story::GlyphFloatWidth, m_widthFraction);
    if (!CString(m_angle).Trim().IsEmpty())
        delta.SetInt(Story::GlyphIntRotation, m_angleTenths);
    // A shared offset is written back even when it was not edited. It is a fraction of the size,
    // so a new size moves the characters in proportion.
    if (m_offsetX)
        delta.SetFloat(Story::GlyphFloatOffsetX, *m_offsetX);
    if (m_offsetY)
        delta.SetFloat(Story::GlyphFloatOffsetY, *m_offsetY);
    // Only a colour chosen in the dialog is written; the shared one found at the start is not set
    // again.
    if (m_chosenColour)
        delta.SetColorAtt(new CTextFillAtt(*m_chosenColour));
    if (m_kerning >= 0)
        delta.SetInt(Story::GlyphIntKerning, m_kerning);
}
