/*
 * Leads the user through four pages that share one CBorderWizardInfo, which holds the choices made
 * so far and the border object itself. The type and position pages step aside when the selection
 * or editing state leaves them no choice. The position page then branches to the library designs
 * or to the style page, where the border is made from the selected objects. Those two pages change
 * the shared border directly and preview that same object, so a new width or style needs only a
 * repaint. Both refuse Finish while the width is below the minimum.
 */
#include "browser/wizards/BorderWPages.h"

#include "browser/wizards/BorderWizardInfo.h"
#include "dialogs/DoPane.h"
#include "model/base/ParseStringList.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/GroupDo.h"
#include "model/objects/containers/BorderDo.h"
#include "model/objects/metafile/ImportGdiFile.h"
#include "model/pictures/Metafile.h"
#include "model/selection/Selection.h"
#include "model/settings/FileName.h"
#include "model/units/Measure.h"
#include "view/VectrineView.h"

#include "Vectrine/SharedControlsRes.h"
#include "Vectrine/EditToolsRes.h"
#include "Vectrine/WizardsRes.h"

#include <Common/AppRegistry.h>
#include <Q2DLtGeneral.h>

#include <algorithm>
#include <cwchar>

namespace {

// Limits for the width box on both final pages; Finish tests the lower one again.
constexpr int kMinWidth = 50;
constexpr int kMaxWidth = 216000;
// Widths are fractions of an inch: two decimals keep a quarter inch.
constexpr int kWidthPrecision = 2;
// The square the border is laid out in while the wizard shows it; both final pages set it on the
// shared border.
const CRect kPreviewRect(0, 0, 360000, 360000);

} // namespace

CBorderWizardInfo::CBorderWizardInfo() = default;

CBorderWizardInfo::~CBorderWizardInfo() = default;

// An edited border keeps its own width unless its position is custom. Otherwise a page border
// starts at 36000 and the rest at 18000, so an edited custom border also starts at 18000.
int InitialBorderWidth(const CBorderWizardInfo& info)
{
    if (info.m_editing && info.m_position != CBorderWizardInfo::PositionCustom && info.m_border != nullptr)
        return info.m_border->GetWidth();
    return info.m_position != CBorderWizardInfo::PositionPage ? 18000 : 36000;
}

// --- type ---------------------------------------------------------------------------------------

CBorderWType::CBorderWType(CBorderWizardInfo* pInfo) : CWizardPage(IDD_BORDER_WIZ_TYPE, 0), m_pInfo(pInfo)
{
    SetWizardButtons(PSWIZB_NEXT);
}

void CBorderWType::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    // DDX_Radio stores the zero-based index of the checked button in the group, so the type
    // constants must follow the order of the buttons in the dialog.
    DDX_Radio(pDX, IDC_BORDER_FROM_LIBRARY, m_pInfo->m_type);
}

BOOL CBorderWType::OnSetActive()
{
    // FALSE makes the sheet pass over this page. Without a selection only the library is left to
    // choose, and a border being edited already has its type.
    if (!m_pInfo->m_hasSelection || m_pInfo->m_editing)
        return FALSE;
    return CWizardPage::OnSetActive();
}

LRESULT CBorderWType::OnWizardNext()
{
    UpdateData(TRUE);
    // A design made from the selection starts as a page border; the position page disables its
    // choice around the selection for this type.
    if (m_pInfo->m_type == CBorderWizardInfo::TypeSelection)
        m_pInfo->m_position = CBorderWizardInfo::PositionPage;
    return 0;
}

// --- position -----------------------------------------------------------------------------------

CBorderWPage::CBorderWPage(CBorderWizardInfo* pInfo) : CWizardPage(IDD_BORDER_WIZ_POSITION, 0), m_pInfo(pInfo) {}

void CBorderWPage::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_BORDER_WHOLE_PAGE, m_pInfo->m_position);
}

BOOL CBorderWPage::OnSetActive()
{
    // Editing with a selection leaves the position as it is, so the sheet moves on from this page.
    if (m_pInfo->m_editing && m_pInfo->m_hasSelection)
        return FALSE;
    if (CWnd* pAround = GetDlgItem(IDC_BORDER_AROUND_SELECTION))
        pAround->EnableWindow(m_pInfo->m_type == CBorderWizardInfo::TypeLibrary && m_pInfo->m_hasSelection);
    // Back is offered under the same condition that lets the type page appear; otherwise no page
    // comes before this one.
    SetWizardButtons(m_pInfo->m_hasSelection && !m_pInfo->m_editing ? (PSWIZB_BACK | PSWIZB_NEXT) : PSWIZB_NEXT);
    if (!CWizardPage::OnSetActive())
        return FALSE;
    UpdateData(FALSE);
    return TRUE;
}

LRESULT CBorderWPage::OnWizardNext()
{
    if (!UpdateData(TRUE))
        return 0;
    // Returning a dialog id jumps to that page, so only the branch that fits the type is visited.
    return m_pInfo->m_type == CBorderWizardInfo::TypeLibrary ? IDD_BORDER_WIZ_PREDEFINED : IDD_BORDER_WIZ_STYLE;
}

// --- predefined designs -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBorderWPredefined, CWizardPage)
    ON_LBN_SELCHANGE(IDC_BORDER_DESIGNS, &CBorderWPredefined::OnDesignChosen)
    ON_CONTROL(EUN_EDITFINISHED, IDC_BORDER_WIDTH, &CBorderWPredefined::OnWidthFinished)
END_MESSAGE_MAP()

CBorderWPredefined::CBorderWPredefined(CBorderWizardInfo* pInfo)
    : CWizardPage(IDD_BORDER_WIZ_PREDEFINED, 0), m_pInfo(pInfo)
{
    QCRegistry& registry = QCAppRegistry::Instance().GetRegistry(QCAppRegistry::User);
    std::vector<CString> names;
    registry.GetValueNameList(L"Borders", names);
    // Each value under Borders is one design, read in fixed order: corner file, edge file, size,
    // style flags. Tokens "a", "b", "5000", "8" give size 5000 and flags 8; a number that does not
    // parse becomes 0.
    for (const CString& name : names) {
        CString text;
        registry.Get(L"Borders", name, text);
        CParseStringList fields(text);
        CBorderEntry entry;
        entry.name = name;
        entry.cornerFile = fields.NextToken();
        entry.edgeFile = fields.NextToken();
        entry.size = static_cast<int>(std::wcstol(fields.NextToken(), nullptr, 10));
        entry.styleFlags = static_cast<int>(std::wcstol(fields.NextToken(), nullptr, 10));
        m_entries.push_back(entry);
    }
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const CBorderEntry& a, const CBorderEntry& b) { return a.name.CompareNoCase(b.name) < 0; });
    // The empty design goes in after the sort, so it stays first whatever its translated name.
    // OnInitDialog and OnDesignChosen rely on that place.
    CBorderEntry none;
    none.name.LoadString(IDS_NONE);
    none.size = 50;
    m_entries.insert(m_entries.begin(), none);
    SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

CBorderWPredefined::~CBorderWPredefined() = default;

void CBorderWPredefined::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    // The unit edit takes its control and unit at the first exchange.
    if (m_pInfo->m_border == nullptr)
        return;
    int width = m_pInfo->m_border->GetWidth();
    m_widthEdit.DDX_Int(pDX, IDC_BORDER_WIDTH, width, kUnitHorizontal, kWidthPrecision);
    m_widthEdit.DDV_MinMax(pDX, width, kMinWidth, kMaxWidth);
    // The width goes into the border last, after the range check, and only when reading from the
    // controls.
    if (pDX->m_bSaveAndValidate)
        m_pInfo->m_border->SetWidth(width);
}

BOOL CBorderWPredefined::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    m_pPreview = std::make_unique<CDoPane>();
    m_pPreview->SetKeepAspect(1);
    m_pPreview->ReplaceControl(this, IDC_BORDER_PREVIEW);
    // The list sorts by itself: entries are found by name, not by index.
    for (size_t i = 1; i < m_entries.size(); ++i)
        SendDlgItemMessage(IDC_BORDER_DESIGNS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_entries[i].name.GetString()));
    // LB_INSERTSTRING ignores the list's sorting, which keeps the empty design at index 0, the
    // fallback selection below.
    SendDlgItemMessage(IDC_BORDER_DESIGNS, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(m_entries[0].name.GetString()));
    int selected = 0;
    if (m_pInfo->m_position != CBorderWizardInfo::PositionCustom && m_pInfo->m_border != nullptr &&
        !m_pInfo->m_border->GetBorderName().IsEmpty()) {
        // The search begins at the top and accepts the first item that starts with the name,
        // ignoring case. When nothing matches, LB_ERR is negative and the empty design is
        // selected.
        const int found = static_cast<int>(SendDlgItemMessage(IDC_BORDER_DESIGNS, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                              reinterpret_cast<LPARAM>(m_pInfo->m_border->GetBorderName().GetString())));
        selected = found >= 0 ? found : 0;
    }
    SendDlgItemMessage(IDC_BORDER_DESIGNS, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    return TRUE;
}

BOOL CBorderWPredefined::OnSetActive()
{
    // Runs on each visit, so a width typed earlier gives way to the starting width unless a
    // non-custom border is being edited. UpdateData below then shows it.
    if (m_pInfo->m_border != nullptr)
        m_pInfo->m_border->SetWidth(InitialBorderWidth(*m_pInfo));
    // No Back when editing with a selection, since both earlier pages refuse to open in that
    // state.
    SetWizardButtons(m_pInfo->m_editing && m_pInfo->m_hasSelection ? PSWIZB_FINISH : (PSWIZB_BACK | PSWIZB_FINISH));
    // LB_SETCURSEL sends no selection notice, so the border and preview are brought up to date by
    // a direct call.
    OnDesignChosen();
    UpdateData(FALSE);
    return CWizardPage::OnSetActive();
}

void CBorderWPredefined::OnDesignChosen()
{
    const int selected = static_cast<int>(SendDlgItemMessage(IDC_BORDER_DESIGNS, LB_GETCURSEL, 0, 0));
    CBorderDo* pBorder = m_pInfo->m_border.Get();
    if (selected < 0 || pBorder == nullptr)
        return;
    CString name;
    // The length excludes the terminating null, hence the extra character in the buffer.
    const int length = static_cast<int>(SendDlgItemMessage(IDC_BORDER_DESIGNS, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0));
    if (length > 0) {
        SendDlgItemMessage(IDC_BORDER_DESIGNS, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name.GetBuffer(length + 1)));
        name.ReleaseBuffer();
    }
    // The entry of that name: the list's order need not be the entries'.
    auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const CBorderEntry& e) { return e.name == name; });
    if (entry == m_entries.end())
        return;
    // A copy of the chosen design is kept in the shared info, next to the border that gets its
    // settings.
    m_pInfo->m_entry = *entry;
    pBorder->SetBorderRect(kPreviewRect);
    pBorder->SetBorderName(entry->name);
    pBorder->SetStyleFlags(static_cast<unsigned long>(entry->styleFlags));
    pBorder->SetWizardOption(true);
    // The empty design removes both pieces and clears the preview, so pieces of an earlier choice
    // do not linger.
    if (entry == m_entries.begin()) {
        pBorder->SetCornerPiece(nullptr, 0);
        pBorder->SetEdgePiece(nullptr, 0);
        if (m_pPreview != nullptr)
            m_pPreview->SetObject(nullptr);
        return;
    }
    // A piece that cannot be loaded comes back null and is set like that, which also replaces the
    // previous design's piece.
    Kernel::CPtr<CBaseDo> corner = LoadPiece(entry->cornerFile, entry->size);
    Kernel::CPtr<CBaseDo> edge = LoadPiece(entry->edgeFile, entry->size);
    pBorder->SetCornerPiece(corner.Get(), 0);
    pBorder->SetEdgePiece(edge.Get(), 0);
    if (m_pPreview != nullptr)
        m_pPreview->SetObject(pBorder);
}

// Finds the picture file, imports it into a square of the given size and returns it as one object.
// A file that is not found or not read gives null without a message here; a picture yielding no
// objects is reported first.
Kernel::CPtr<CBaseDo> CBorderWPredefined::LoadPiece(const CString& file, int size) const
{
    CFileName path;
    if (!path.LocateInRegistryDirectory(L"BorderImagesDir", file, TRUE))
        return nullptr;
    CMetafile picture;
    if (!picture.LoadFile(path))
        return nullptr;
    CBaseDoVector objects;
    CVectrineDoc* pDoc = m_pInfo->m_pView != nullptr ? m_pInfo->m_pView->GetDocument() : nullptr;
    ImportGdiFile(objects, CRect(0, 0, size, size), &picture, pDoc != nullptr ? &pDoc->GetStoryRoot() : nullptr);
    if (objects.empty()) {
        AfxMessageBox(IDS_PLACE_NOTHING_IMPORTABLE);
        return nullptr;
    }
    // Import may yield several objects, so they are grouped before TakeSingleChild supplies the
    // one object a border piece must be.
    Kernel::CPtr<CGroupDo> group(new CGroupDo(objects, CContainerDo::KindGroup));
    return group->TakeSingleChild();
}

void CBorderWPredefined::OnWidthFinished()
{
    // The exchange writes the width into the border itself, and the preview shows that border, so
    // repainting is all that remains.
    UpdateData(TRUE);
    if (m_pPreview != nullptr)
        m_pPreview->Invalidate();
}

BOOL CBorderWPredefined::OnWizardFinish()
{
    // FALSE keeps the wizard open: for input that fails the exchange, for a missing border and for
    // a width under 50.
    if (!UpdateData(TRUE) || m_pInfo->m_border == nullptr || m_pInfo->m_border->GetWidth() < kMinWidth)
        return FALSE;
    return CWizardPage::OnWizardFinish();
}

// --- style of a design from the selection -------------------------------------------------------

const int CBorderWStyle::StyleFlags[6] = { 0, 1, 8, 9, 32, 64 };

// The range covers six consecutive ids, one for each entry of StyleFlags, so the buttons must keep
// both their numbering and their order.
BEGIN_MESSAGE_MAP(CBorderWStyle, CWizardPage)
    ON_COMMAND_RANGE(IDC_BORDER_STYLE_PLAIN, IDC_BORDER_STYLE_PLAIN + 5, &CBorderWStyle::OnStyleClicked)
    ON_CONTROL(EUN_EDITFINISHED, IDC_BORDER_WIDTH, &CBorderWStyle::OnWidthFinished)
END_MESSAGE_MAP()

CBorderWStyle::CBorderWStyle(CBorderWizardInfo* pInfo) : CWizardPage(IDD_BORDER_WIZ_STYLE, 0), m_pInfo(pInfo)
{
    SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

CBorderWStyle::~CBorderWStyle() = default;

void CBorderWStyle::DoDataExchange(CDataExchange* pDX)
{
    CWizardPage::DoDataExchange(pDX);
    m_widthEdit.DDX_Int(pDX, IDC_BORDER_WIDTH, m_width, kUnitHorizontal, kWidthPrecision);
    m_widthEdit.DDV_MinMax(pDX, m_width, kMinWidth, kMaxWidth);
    DDX_Radio(pDX, IDC_BORDER_STYLE_PLAIN, m_style);
}

BOOL CBorderWStyle::OnSetActive()
{
    // The pane replaces a dialog control, so it is made on the first visit only and reused later.
    if (m_pPreview == nullptr) {
        m_pPreview = std::make_unique<CDoPane>();
        m_pPreview->SetKeepAspect(1);
        m_pPreview->ReplaceControl(this, IDC_BORDER_PREVIEW);
    }
    CBorderDo* pBorder = m_pInfo->m_border.Get();
    CSelection* pSelection = m_pInfo->m_pView != nullptr ? m_pInfo->m_pView->GetSelection() : nullptr;
    if (pBorder != nullptr && pSelection != nullptr) {
        Kernel::CPtr<CGroupDo> group(new CGroupDo);
        // The group receives clones, so scaling it below leaves the selected objects in the
        // document untouched.
        for (int i = 0; i < pSelection->GetCount(); ++i) {
            CBaseDoPtr copy(pSelection->GetItem(i)->Clone());
            group->Add(copy.Get());
        }
        group->OnChildrenChanged();
        const CRect bounds = group->GetBoundsRect(0);
        // Fits the group to a 72000 square, each direction by its own factor: bounds of 36000 by
        // 18000 grow 2 and 4 times. Bounds without width or height allow no such factor and stay
        // unscaled.
        if (bounds.Width() > 0 && bounds.Height() > 0)
            group->Transform(Q2DLtGeneral(CRect(0, 0, 72000, 72000), bounds));
        // Corner and edge each get their own object, so the border does not hold one group in both
        // roles.
        Kernel::CPtr<CBaseDo> edge(group->Clone());
        pBorder->SetCornerPiece(group.Get(), 0);
        pBorder->SetEdgePiece(edge.Get(), 0);
        // The clamp keeps the table index valid even for -1, which DDX_Radio stores when no button
        // is checked.
        pBorder->SetStyleFlags(static_cast<unsigned long>(StyleFlags[std::clamp(m_style, 0, 5)]));
        pBorder->SetWizardOption(true);
        pBorder->SetBorderRect(kPreviewRect);
        m_pPreview->SetObject(pBorder);
    }
    // Set before UpdateData(FALSE), which copies it to the width box, and given to the border so
    // that both agree.
    m_width = InitialBorderWidth(*m_pInfo);
    if (pBorder != nullptr)
        pBorder->SetWidth(m_width);
    if (!CWizardPage::OnSetActive())
        return FALSE;
    UpdateData(FALSE);
    return TRUE;
}

void CBorderWStyle::OnStyleClicked(UINT id)
{
    // The style comes from the id and not from an exchange, so a half-typed width is not validated
    // by a click. The third button, id offset 2, gives flags 8.
    m_style = static_cast<int>(id - IDC_BORDER_STYLE_PLAIN);
    if (m_pInfo->m_border != nullptr)
        m_pInfo->m_border->SetStyleFlags(static_cast<unsigned long>(StyleFlags[std::clamp(m_style, 0, 5)]));
    if (m_pPreview != nullptr)
        m_pPreview->Invalidate();
}

void CBorderWStyle::OnWidthFinished()
{
    // Input that fails the exchange leaves the border's width and the preview as they were.
    if (!UpdateData(TRUE))
        return;
    if (m_pInfo->m_border != nullptr)
        m_pInfo->m_border->SetWidth(m_width);
    if (m_pPreview != nullptr)
        m_pPreview->Invalidate();
}

// This page is reached by a jump from the position page, so Back names that page instead of taking
// the neighbour in the sheet.
LRESULT CBorderWStyle::OnWizardBack() { return IDD_BORDER_WIZ_POSITION; }

BOOL CBorderWStyle::OnWizardFinish()
{
    if (!UpdateData(TRUE) || m_width < kMinWidth)
        return FALSE;
    if (m_pInfo->m_border != nullptr) {
        m_pInfo->m_border->SetWidth(m_width);
        // The library page may have named this border on an earlier visit; pieces taken from the
        // selection must not carry that design's name.
        m_pInfo->m_border->SetBorderName(CString());
    }
    return CWizardPage::OnWizardFinish();
}
