/*
 * Edits the page size, orientation and margins of an animation document. Edit reads the document
 * into the dialog's fields, runs the dialog and calls Apply only after OK, so a cancel leaves the
 * document alone. Meanwhile the size list, the typed sizes and the orientation buttons all work on
 * the same width and height fields, and each handler then brings the other controls into line.
 * m_bShowing keeps text that the dialog itself puts into the edits from being taken for typing.
 */
#include "dialogs/animation/AnimationPageSetupDlg.h"

#include "Vectrine/PageDialogsRes.h"
#include "model/document/DocHint.h"
#include "model/document/DrawingScale.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"
#include "model/units/Measure.h"

#include <QuarnUiGdi/DocModel.h>
#include <QuarnUiGdi/DocPrintInfo.h>

#include <Common/ResString.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMinSide = 7200;       // 0.1 inch
constexpr int kMaxSide = 10800000;   // 150 inches
constexpr int kSizeTolerance = 5;

} // namespace

BEGIN_MESSAGE_MAP(CAnimationPageSetupDlg, CAnsweredDialog)
    ON_CBN_SELCHANGE(IDC_ANIM_SIZE, &CAnimationPageSetupDlg::OnSizeChosen)
    ON_EN_CHANGE(IDC_ANIM_WIDTH, &CAnimationPageSetupDlg::OnSizeEdited)
    ON_EN_CHANGE(IDC_ANIM_HEIGHT, &CAnimationPageSetupDlg::OnSizeEdited)
    ON_BN_CLICKED(IDC_ANIM_WIDE, &CAnimationPageSetupDlg::OnWide)
    ON_BN_CLICKED(IDC_ANIM_TALL, &CAnimationPageSetupDlg::OnTall)
END_MESSAGE_MAP()

CAnimationPageSetupDlg::CAnimationPageSetupDlg(const QCUnit::UnitId& display, CWnd* pParent)
    : CAnsweredDialog(IDD_ANIMATION_PAGE_SETUP, pParent), m_display(display)
{
    m_sizes.Load();
}

void CAnimationPageSetupDlg::ReadDocModel(const QuarnUiGdi::CDocModel& model, const QuarnUiGdi::CDocPrintInfo&)
{
    const CSize size = model.GetDocSheetSize();
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    // The orientation is not taken from the model but follows from the two sides.
    UpdateOrientation();
    const CRect margins = model.GetMargins();
    m_nLeft = margins.left;
    m_nTop = margins.top;
    m_nRight = margins.right;
    m_nBottom = margins.bottom;
}

void CAnimationPageSetupDlg::WriteDocModel(QuarnUiGdi::CDocModel& model) const
{
    model.SetDocSheetSize(CSize(m_nWidth, m_nHeight));
    // Facing pages, a left start and mirrored or balanced margins are switched off whatever the
    // model held before.
    model.SetIsOptionalFacingPages(false);
    model.SetIsLeftStart(false);
    model.SetMargins(CRect(m_nLeft, m_nTop, m_nRight, m_nBottom));
    model.SetIsMirroredMargins(false);
    model.SetIsBalancedMargins(false);
}

void CAnimationPageSetupDlg::WritePrintInfo(QuarnUiGdi::CDocPrintInfo& info) const
{
    // An animation's page prints fitted to the paper without asking.
    info.SetAskedBestFit(false);
    info.SetBestFit(true);
}

int CAnimationPageSetupDlg::FindSize(const CPageSizes& sizes, int width, int height)
{
    // The difference of two ints can overflow an int, hence long long.
    const auto within = [](long long a, long long b) { return std::llabs(a - b) <= kSizeTolerance; };
    for (int i = 0; i < sizes.GetSize(); ++i) {
        const CSize& size = sizes.GetAt(i).GetSize();
        // A stock size of 46080 x 34560 also matches 34563 x 46078, turned and a few units off.
        if ((within(size.cx, width) && within(size.cy, height)) || (within(size.cx, height) && within(size.cy, width)))
            return i;
    }
    return -1;
}

void CAnimationPageSetupDlg::SelectMatchingSize()
{
    int index = FindSize(m_sizes, m_nWidth, m_nHeight);
    if (index < 0) {
        const QCResString custom(IDS_ANIM_SIZE_CUSTOM);
        // The entry is found by its resource text, so one that came with the loaded list is used
        // again.
        index = m_sizes.FindByName(custom);
        if (index < 0) {
            m_sizes.Add(CPageSize(custom, 0, 0, 1));
            index = m_sizes.GetSize() - 1;
            // Row numbers serve as list indexes, so an entry appended to the list needs a row at
            // the same place.
            if (m_sizeCombo.GetSafeHwnd())
                m_sizeCombo.AddString(custom);
        }
        const CPageSize& entry = m_sizes.GetAt(index);
        // Overwriting the one entry keeps typed sizes from piling up in the list; its name and
        // flag stay.
        m_sizes[index] = CPageSize(entry.GetName(), m_nWidth, m_nHeight, entry.GetFlag());
    }
    if (m_sizeCombo.GetSafeHwnd())
        m_sizeCombo.SetCurSel(index);
}

BOOL CAnimationPageSetupDlg::OnInitDialog()
{
    // MFC's OnInitDialog sends the fields to the controls, so the rows and the orientation are
    // settled before the base call.
    m_sizeCombo.SubclassDlgItem(IDC_ANIM_SIZE, this);
    for (int i = 0; i < m_sizes.GetSize(); ++i)
        m_sizeCombo.AddString(m_sizes.GetAt(i).GetName());
    SelectMatchingSize();
    UpdateOrientation();
    CAnsweredDialog::OnInitDialog();
    return TRUE;
}

void CAnimationPageSetupDlg::DoDataExchange(CDataExchange* pDX)
{
    CAnsweredDialog::DoDataExchange(pDX);
    // Showing values sets the edits' text: their change handlers wait.
    m_bShowing = !pDX->m_bSaveAndValidate;
    // The first button of the group, wide, is 0 and the next is 1, the same values that
    // UpdateOrientation gives.
    DDX_Radio(pDX, IDC_ANIM_WIDE, m_nOrientation);
    DDX_Unit_Control(pDX, IDC_ANIM_WIDTH, m_widthEdit, m_nWidth, m_display, kMinSide, kMaxSide);
    DDX_Unit_Control(pDX, IDC_ANIM_HEIGHT, m_heightEdit, m_nHeight, m_display, kMinSide, kMaxSide);
    // The margins have no limits here, so the whole int range is passed.
    DDX_Unit_Control(pDX, IDC_ANIM_MARGIN_LEFT, m_leftEdit, m_nLeft, m_display, INT_MIN, INT_MAX);
    DDX_Unit_Control(pDX, IDC_ANIM_MARGIN_TOP, m_topEdit, m_nTop, m_display, INT_MIN, INT_MAX);
    DDX_Unit_Control(pDX, IDC_ANIM_MARGIN_RIGHT, m_rightEdit, m_nRight, m_display, INT_MIN, INT_MAX);
    DDX_Unit_Control(pDX, IDC_ANIM_MARGIN_BOTTOM, m_bottomEdit, m_nBottom, m_display, INT_MIN, INT_MAX);
    m_bShowing = false;
}

void CAnimationPageSetupDlg::OnSizeChosen()
{
    const int index = m_sizeCombo.GetCurSel();
    // UpdateData overwrites the size fields with what the edits hold, so the chosen size is stored
    // only after it.
    if (index < 0 || index >= m_sizes.GetSize() || !UpdateData(TRUE))
        return;
    const CSize size = m_sizes.GetAt(index).GetSize();
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    m_nLeft = m_nTop = m_nRight = m_nBottom = 0;
    UpdateOrientation();
    UpdateData(FALSE);
}

bool CAnimationPageSetupDlg::ReadTypedSize(int& width, int& height) const
{
    const auto read = [this](int id, int& value) {
        CString text;
        GetDlgItemText(id, text);
        QCUnit typed;
        if (!QCUnit::ParseUnits(text, m_display.m_unit, typed))
            return false;
        // A length in the display unit takes m_display whole, with all the caller set in it; a
        // length typed in another unit keeps that unit.
        const QCUnit::UnitId unit = typed.GetUnit().m_unit == m_display.m_unit ? m_display : typed.GetUnit();
        const double units = std::round(QCUnit(typed.GetValue(), unit).GetValue(QCUnit::DocUnits));
        // The negated form also turns away a NaN. The test must come before the cast, which is
        // undefined for a value no int can hold.
        if (!(units >= kMinSide && units <= kMaxSide))
            return false;
        value = static_cast<int>(units);
        return true;
    };
    // The width may already be written when the height fails, which is why OnSizeEdited passes
    // locals and not the fields.
    return read(IDC_ANIM_WIDTH, width) && read(IDC_ANIM_HEIGHT, height);
}

void CAnimationPageSetupDlg::OnSizeEdited()
{
    // While a size is half typed nothing follows it, and nobody is told.
    int width = 0, height = 0;
    if (m_bShowing || !ReadTypedSize(width, height))
        return;
    m_nWidth = width;
    m_nHeight = height;
    SelectMatchingSize();
    UpdateOrientation();
    // Only the radio buttons are set, since UpdateData(FALSE) would rewrite the edit the user is
    // typing in.
    CheckRadioButton(IDC_ANIM_WIDE, IDC_ANIM_TALL, IDC_ANIM_WIDE + m_nOrientation);
}

void CAnimationPageSetupDlg::Turn(int orientation)
{
    // This must be tested before UpdateData, which reads the clicked button into m_nOrientation
    // and would make the two equal.
    if (m_nOrientation == orientation)
        return;
    if (!UpdateData(TRUE))
        return;
    std::swap(m_nWidth, m_nHeight);
    // Worked out again from the swapped sides: a square page is still tall after a click on Wide,
    // and the next line shows that.
    UpdateOrientation();
    UpdateData(FALSE);
}

void CAnimationPageSetupDlg::OnWide() { Turn(0); }

void CAnimationPageSetupDlg::OnTall() { Turn(1); }

void CAnimationPageSetupDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_sizes.Save();
    EndDialog(IDOK);
}

void CAnimationPageSetupDlg::Apply(CVectrineDoc& doc) const
{
    // The copies start from the document's present settings, so whatever the two Write methods do
    // not set is kept.
    CVnDocModel model(doc.GetDocModel());
    WriteDocModel(model);
    CVnDocPrintInfo info(doc.GetPrintInfo());
    WritePrintInfo(info);
    doc.SetDocModel(model);
    // The assignment goes through the base class, so only the part declared there is copied.
    static_cast<QuarnUiGdi::CDocPrintInfo&>(doc.GetPrintInfo()) = info;
    doc.GetDrawingScale().SetUnit(kUnitPixels);
    // Sent once the model, the print settings and the scale have all changed, so that receivers do
    // not meet a mix of old and new.
    doc.BroadcastHint(0);
    doc.SetModifiedFlag();
}

bool CAnimationPageSetupDlg::Edit(CWnd* pParent, CVectrineDoc& doc)
{
    CAnimationPageSetupDlg dialog(QCUnit::UnitId(QCUnit::Pixels, 1.0), pParent);
    // Has to come before DoModal, because OnInitDialog picks the list entry and the orientation
    // from these fields.
    dialog.ReadDocModel(doc.GetDocModel(), doc.GetPrintInfo());
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.Apply(doc);
    return true;
}
