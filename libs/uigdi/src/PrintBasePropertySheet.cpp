/*
 * Provides the base of a print property sheet: a Layout page, a Separations page and a preview of
 * the imposed sheet. Both pages edit the sheet's one CDocPrintInfo directly: Show fills the
 * controls from it, Take reads them back, and after each change the page calls
 * PrintSettingsChanged, which passes the news to OnPrintSettingsChanged. The preview builds its
 * own imposition from a model, print info and printer paper handed to it, and draws the first
 * sheet scaled to its window.
 */
#include "QuarnUiGdi/PrintBasePropertySheet.h"

#include "DialogTemplate.h"
#include "QuarnUiGdi/ColourCounter.h"
#include "QuarnUiGdi/DocModel.h"
#include "QuarnUiGdi/Imposition.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnGDI/contexts/BrushSession.h>
#include <QuarnGDI/contexts/PenSession.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace QuarnUiGdi {

// ---------------------------------------------------------------------------
// The preview.

CPrintPreviewWnd::CPrintPreviewWnd() = default;
CPrintPreviewWnd::~CPrintPreviewWnd() = default;

// Has to come before SetDocPrintInfo, which does nothing without a model. The model is held by
// address and must outlive its use here.
void CPrintPreviewWnd::Init(const CDocModel& model, CPrintBasePropertySheet* pSheet)
{
    m_pModel = &model;
    m_pSheet = pSheet;
    SetBackColour(RGB(128, 128, 128));
}

// Replaces the imposition but does not redraw; the new one appears at the next rendering of the
// preview.
void CPrintPreviewWnd::SetDocPrintInfo(const CDocPrintInfo& info, const CPrinterPaper& printer)
{
    if (m_pModel == nullptr)
        return;
    m_imposition = std::make_unique<CImposition>(*m_pModel, info, &printer);
    m_imposition->Impose(1);
}

// Tells whether every page on every sheet lies within the printer's area. With no imposition, or
// no sheets, there is nothing to stand out and the answer is true.
bool CPrintPreviewWnd::PageFits() const
{
    if (!m_imposition)
        return true;
    const CRect area = m_imposition->GetPrinterArea();
    for (int s = 0; s < m_imposition->GetSheetCount(); ++s)
        for (const CPagePlacement& page : m_imposition->GetPagePlacements(s)) {
            // A unit either way is rounding.
            CRect inside = area;
            inside.InflateRect(1, 1);
            // With the area's right edge at 1000, a page ending at 1001 passes and one ending at
            // 1002 does not.
            if (page.sheetRect.left < inside.left || page.sheetRect.top < inside.top ||
                page.sheetRect.right > inside.right || page.sheetRect.bottom > inside.bottom)
                return false;
        }
    return true;
}

// Paints from back to front: white paper, the caller's drawing, the printable area in grey, then
// the page outlines in black. The early returns come before the draw mode is changed, so they have
// nothing to restore.
void CPrintPreviewWnd::Draw(QuarnGDI::CScreenRC& context)
{
    if (!m_imposition)
        return;
    const CSize sheet = m_imposition->GetSheetSize();
    const CRect device = context.GetDeviceRect();
    if (sheet.cx <= 0 || sheet.cy <= 0 || device.Width() < 8 || device.Height() < 8)
        return;
    // The paper, and a page standing out of it, as large as fits with a
    // margin, centred.
    CRect shown(0, 0, sheet.cx, sheet.cy);
    if (m_imposition->GetSheetCount() > 0)
        for (const CPagePlacement& page : m_imposition->GetPagePlacements(0))
            shown.UnionRect(&shown, &page.sheetRect);
    // The smaller ratio lets both sides fit, with 4 pixels free at each edge. An 800 x 1000 sheet
    // in a 408 x 508 window gives min(400/800, 500/1000) = 0.5.
    const double scale = std::min((device.Width() - 8) / double(shown.Width()), (device.Height() - 8) / double(shown.Height()));
    // Centres the shown area and takes out its own origin: for a page standing 100 units out to
    // the left at a scale of 0.5, the drawing moves 50 pixels to the right.
    const double left = (device.Width() - shown.Width() * scale) / 2 - shown.left * scale;
    const double top = (device.Height() - shown.Height() * scale) / 2 - shown.top * scale;
    const Q2DLtGeneral toPreview(scale, 0, left, 0, scale, top);
    // Drawn as a preview of print: no guides or margins of the view.
    const int mode = context.GetDrawMode();
    context.SetDrawMode(2);
    QuarnGDI::CRenderContextStack stack(&context);
    stack.PushTransform(toPreview);
    const QuarnGDI::CFillSolid white(RGB(255, 255, 255)), grey(RGB(160, 160, 160)), black(RGB(0, 0, 0));
    {
        QuarnGDI::CBrushSession brush(&stack, &white, nullptr);
        QuarnGDI::CPenSession pen(&stack, nullptr, nullptr, nullptr);
        stack.DrawRectangle(CRect(0, 0, sheet.cx, sheet.cy));
    }
    // The drawer is optional, and is called only if there is a sheet 0 to draw.
    if (m_drawer && m_imposition->GetSheetCount() > 0)
        m_drawer(stack, *m_imposition, 0);
    // The printable area and the page's outline over the drawing.
    const QuarnGDI::CLineStyle hairline(std::max(1.0, 1.0 / scale));
    {
        QuarnGDI::CBrushSession brush(&stack, nullptr, nullptr);
        QuarnGDI::CPenSession pen(&stack, &grey, nullptr, &hairline);
        stack.DrawRectangle(m_imposition->GetPrinterArea());
    }
    if (m_imposition->GetSheetCount() > 0) {
        QuarnGDI::CBrushSession brush(&stack, nullptr, nullptr);
        QuarnGDI::CPenSession pen(&stack, &black, nullptr, &hairline);
        for (const CPagePlacement& page : m_imposition->GetPagePlacements(0))
            stack.DrawRectangle(page.sheetRect);
    }
    stack.PopTransform();
    context.SetDrawMode(mode);
}

// ---------------------------------------------------------------------------
// The pages.

namespace {

HFONT PageFont()
{
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// A page whose controls are made in code over an empty template.
class CCodePage : public CPropertyPage
{
public:
    // PSP_DLGINDIRECT makes the page use a template in memory instead of a resource. The template
    // is a member because it must still be there when the page window is created.
    CCodePage(CPrintBasePropertySheet& sheet, LPCTSTR caption) : CPropertyPage(0U), m_sheet(sheet), m_template(caption, 230, 170)
    {
        m_psp.dwFlags |= PSP_DLGINDIRECT | PSP_HASHELP;
        m_psp.pResource = m_template.Get();
    }

protected:
    // Creates a child control and keeps its CWnd in m_controls; the pointer returned stays owned
    // by the page.
    CWnd* Add(LPCTSTR windowClass, LPCTSTR text, DWORD style, const CRect& rect, int id)
    {
        auto wnd = std::make_unique<CWnd>();
        wnd->CreateEx(CString(windowClass) == L"Edit" ? WS_EX_CLIENTEDGE : 0, windowClass, text,
                      WS_CHILD | WS_VISIBLE | style, rect, this, static_cast<UINT>(id));
        wnd->SetFont(CFont::FromHandle(PageFont()));
        m_controls.push_back(std::move(wnd));
        return m_controls.back().get();
    }
    void Check(LPCTSTR text, const CRect& rect, int id) { Add(L"Button", text, WS_TABSTOP | BS_AUTOCHECKBOX, rect, id); }
    void Label(LPCTSTR text, const CRect& rect) { Add(L"Static", text, 0, rect, -1); }
    void Edit(const CRect& rect, int id) { Add(L"Edit", L"", WS_TABSTOP | ES_AUTOHSCROLL, rect, id); }

    bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
    void SetCheck(int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }
    CString Text(int id) const
    {
        CString text;
        GetDlgItemText(id, text);
        return text;
    }
    // A length edited in the sheet's unit, into document units; false when
    // the text is no length or still the one shown (which may be rounded).
    bool Length(int id, int& units) const
    {
        const CString text = Text(id);
        const auto shown = m_shown.find(id);
        QCUnit value;
        // False here also means unchanged, so Take leaves the exact setting alone instead of
        // overwriting it with the rounded number on display.
        if ((shown != m_shown.end() && shown->second == text) ||
            !QCUnit::ParseUnits(text, m_sheet.GetUnit().m_unit, value))
            return false;
        units = static_cast<int>(std::lround(value.GetValue(QCUnit::DocUnits)));
        return true;
    }
    // Trap widths are small: up to four decimals, trailing zeros dropped.
    void ShowLength(int id, int units)
    {
        const QCUnit::UnitId unit = m_sheet.GetUnit();
        const double value = QCUnit(units, QCUnit::DocUnits).GetValue(unit);
        CString text;
        // The four decimals put a point in the text, which stops the zeros from being trimmed too
        // far: 0.2500 becomes 0.25, and 10.0000 becomes 10. and then 10.
        text.Format(L"%.4f", value);
        text.TrimRight(L'0');
        text.TrimRight(L'.');
        text += QCUnit::GetShortName(unit.m_unit);
        // Stored with its unit name, exactly as the box will show it, because Length compares the
        // whole text.
        m_shown[id] = text;
        SetDlgItemText(id, text);
    }

    // A change of a control while the page fills none: the settings are
    // taken and the sheet told.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == ID_HELP) {
            m_sheet.OnHelp();
            return TRUE;
        }
        const int code = HIWORD(wParam);
        if (!m_filling && (code == BN_CLICKED || code == EN_CHANGE) && LOWORD(wParam) != IDOK &&
            LOWORD(wParam) != IDCANCEL) {
            // Take comes first so that whoever hears of the change finds the new values in the
            // print info.
            Take();
            m_sheet.PrintSettingsChanged();
        }
        return CPropertyPage::OnCommand(wParam, lParam);
    }
    BOOL OnSetActive() override
    {
        // Filling a box raises EN_CHANGE. Without the flag the first one would run Take and read
        // the remaining controls, not yet filled, back into the settings.
        m_filling = true;
        Show();
        m_filling = false;
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        // Takes the settings once more on leaving the page, whether or not a control reported a
        // change.
        Take();
        return CPropertyPage::OnKillActive();
    }
    void OnOK() override
    {
        // Without a window there are no controls to read, and the settings stay as they are.
        if (GetSafeHwnd() != nullptr)
            Take();
        CPropertyPage::OnOK();
    }

    // The settings into the controls, and back.
    virtual void Show() = 0;
    virtual void Take() = 0;

    CPrintBasePropertySheet& m_sheet;
    bool m_filling { false };

private:
    std::map<int, CString> m_shown;
    CDialogTemplate m_template;
    std::vector<std::unique_ptr<CWnd>> m_controls;
};

} // namespace

// Edits fit, scale and printer's marks. The scale box is disabled while fitting is on, but its
// number is still kept in the print info.
class CPrintBasePropertySheet::CLayoutPage : public CCodePage
{
public:
    explicit CLayoutPage(CPrintBasePropertySheet& sheet) : CCodePage(sheet, L"Layout") {}

protected:
    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        Check(L"Fit to the printable area", CRect(10, 10, 300, 30), IdBestFit);
        Label(L"Scale (%):", CRect(10, 42, 110, 62));
        Edit(CRect(120, 40, 200, 62), IdScale);
        Check(L"Printer's marks", CRect(10, 74, 300, 94), IdPrintMarks);
        return TRUE;
    }
    void Show() override
    {
        const CDocPrintInfo& info = m_sheet.GetDocPrintInfo();
        SetCheck(IdBestFit, info.GetBestFit());
        // The number goes in without a sign and Take reads it back the same way.
        SetDlgItemInt(IdScale, static_cast<UINT>(info.GetScale()), FALSE);
        GetDlgItem(IdScale)->EnableWindow(!info.GetBestFit());
        SetCheck(IdPrintMarks, info.GetPrintMarks());
    }
    void Take() override
    {
        CDocPrintInfo& info = m_sheet.GetDocPrintInfo();
        info.SetBestFit(Checked(IdBestFit));
        // Repeated here because Show runs only when the page is activated, while the tick can
        // change at any time after that.
        GetDlgItem(IdScale)->EnableWindow(!info.GetBestFit());
        BOOL read = FALSE;
        const UINT scale = GetDlgItemInt(IdScale, &read, FALSE);
        // A scale being typed keeps the last whole one.
        if (read && scale >= CDocPrintInfo::kMinScale && scale <= CDocPrintInfo::kMaxScale)
            info.SetScale(static_cast<int>(scale));
        info.SetPrintMarks(Checked(IdPrintMarks));
    }
};

// Edits separations, trapping, trap sizes and OPI, and lists the colours used. The trap sizes go
// through ShowLength and Length, so one that is not edited is not rounded.
class CPrintBasePropertySheet::CSeparationsPage : public CCodePage
{
public:
    explicit CSeparationsPage(CPrintBasePropertySheet& sheet) : CCodePage(sheet, L"Separations") {}

protected:
    BOOL OnInitDialog() override
    {
        CPropertyPage::OnInitDialog();
        Check(L"Print separations", CRect(10, 8, 300, 28), IdSeparations);
        Check(L"Trapping", CRect(10, 34, 300, 54), IdTrapping);
        const struct { LPCTSTR text; int id; } edits[] = {
            { L"Text below:", IdTextThreshold }, { L"Text trap width:", IdTextTrap },
            { L"Graphic trap width:", IdGraphicTrap }, { L"Graphic trap ink (%):", IdGraphicTrapPercent } };
        // Four rows of 24 take y from 60 to 156. The OPI box then starts at 158, the label at 184
        // and the list at 202, ending at 240.
        int y = 60;
        for (const auto& e : edits) {
            Label(e.text, CRect(28, y + 2, 160, y + 22));
            Edit(CRect(165, y, 245, y + 22), e.id);
            y += 24;
        }
        Check(L"Pictures as references to their files (OPI)", CRect(10, y + 2, 330, y + 22), IdOpi);
        Label(L"Colours used:", CRect(10, y + 28, 160, y + 44));
        Add(L"ListBox", L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, CRect(10, y + 46, 330, y + 84),
            IdColours);
        return TRUE;
    }
    BOOL OnSetActive() override
    {
        // Counting waits until the page is opened, so a user who stays on the layout page does not
        // pay for it. The list is emptied first because this runs at every activation.
        m_sheet.CountColours();
        SendDlgItemMessage(IdColours, LB_RESETCONTENT);
        for (const CString& name : m_sheet.GetColourNames())
            SendDlgItemMessage(IdColours, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
        return CCodePage::OnSetActive();
    }
    void Show() override
    {
        const CDocPrintInfo& info = m_sheet.GetDocPrintInfo();
        SetCheck(IdSeparations, info.GetSeparations());
        SetCheck(IdTrapping, info.GetTrapping());
        ShowLength(IdTextThreshold, info.GetTextThreshold());
        ShowLength(IdTextTrap, info.GetTextTrap());
        ShowLength(IdGraphicTrap, info.GetGraphicTrapMax());
        SetDlgItemInt(IdGraphicTrapPercent, static_cast<UINT>(info.GetGraphicTrapPercent()), FALSE);
        SetCheck(IdOpi, info.GetOpiImages());
        // Comes last, since it decides from the ticks just set.
        Enable();
    }
    void Take() override
    {
        CDocPrintInfo& info = m_sheet.GetDocPrintInfo();
        info.SetSeparations(Checked(IdSeparations));
        info.SetTrapping(Checked(IdTrapping));
        int units = 0;
        // Text that is half typed or unchanged gives false, and that setting keeps its value.
        if (Length(IdTextThreshold, units))
            info.SetTextThreshold(units);
        if (Length(IdTextTrap, units))
            info.SetTextTrap(units);
        if (Length(IdGraphicTrap, units))
            info.SetGraphicTrapMax(units);
        BOOL read = FALSE;
        const UINT percent = GetDlgItemInt(IdGraphicTrapPercent, &read, FALSE);
        if (read)
            info.SetGraphicTrapPercent(static_cast<int>(std::min<UINT>(percent, 100)));
        info.SetOpiImages(Checked(IdOpi));
        Enable();
    }

private:
    // Trapping applies to separations, its sizes to trapping.
    void Enable()
    {
        // The trapping box keeps its tick while disabled, so its state counts only together with
        // separations. Switching separations off and on again brings the trap boxes back as they
        // were.
        const bool separations = Checked(IdSeparations), trapping = separations && Checked(IdTrapping);
        GetDlgItem(IdTrapping)->EnableWindow(separations);
        for (int id : { IdTextThreshold, IdTextTrap, IdGraphicTrap, IdGraphicTrapPercent })
            GetDlgItem(id)->EnableWindow(trapping);
    }
};

// ---------------------------------------------------------------------------
// The sheet.

IMPLEMENT_DYNAMIC(CPrintBasePropertySheet, CPropertySheet)

CPrintBasePropertySheet::CPrintBasePropertySheet(const CDocPrintInfo& info, CWnd* pParent)
    : CPropertySheet(L"Print", pParent), m_info(info)
{
}

CPrintBasePropertySheet::~CPrintBasePropertySheet() = default;

// Stores the printer only; neither the pages nor the preview are told of it here.
void CPrintBasePropertySheet::SetCurrentPrinter(const CPrinterPaper& printer)
{
    m_printer = printer;
}

// Creates each page on the first call and uses the same object again later. The sheet keeps
// ownership, as AddPage merely refers to the page.
void CPrintBasePropertySheet::AddPrintPages()
{
    if (!m_layout)
        m_layout = std::make_unique<CLayoutPage>(*this);
    if (!m_separations)
        m_separations = std::make_unique<CSeparationsPage>(*this);
    AddPage(m_layout.get());
    AddPage(m_separations.get());
}

// Takes the pages out of the sheet without destroying them, so AddPrintPages can put them back.
// The index test skips a page that is not in the sheet at the moment.
void CPrintBasePropertySheet::RemovePrintPages()
{
    if (m_layout && GetPageIndex(m_layout.get()) >= 0)
        RemovePage(m_layout.get());
    if (m_separations && GetPageIndex(m_separations.get()) >= 0)
        RemovePage(m_separations.get());
    m_initialised = false;
}

void CPrintBasePropertySheet::PrintSettingsChanged()
{
    OnPrintSettingsChanged();
}

// Gathers the colour names once for the list on the separations page; later calls return at once.
void CPrintBasePropertySheet::CountColours()
{
    if (m_counted)
        return;
    // Set before the counter is asked for, so a missing counter is also remembered and leaves the
    // list empty.
    m_counted = true;
    m_colourNames.clear();
    std::unique_ptr<CColourCounter> counter = CreateColourCounter();
    if (!counter)
        return;
    for (int i = 0; i < counter->GetColourCount(); ++i) {
        const QuarnGDI::CColour* colour = counter->GetColour(i);
        CString name = colour->GetDisplayName();
        if (name.IsEmpty()) {
            const COLORREF rgb = colour->GetRGB();
            // A colour without a name is listed by its values, pure red as R255 G0 B0.
            name.Format(L"R%d G%d B%d", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
        }
        m_colourNames.push_back(name);
    }
}

BOOL CPrintBasePropertySheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    // Called once the sheet's window exists and before the preview is looked for, so a preview
    // made here is still placed.
    OnInitSheet();
    // The preview stands to the right of the pages, as tall as they are.
    if (m_pPreview != nullptr && m_pPreview->GetSafeHwnd() != nullptr) {
        CRect window, client;
        GetWindowRect(&window);
        GetClientRect(&client);
        // Two thirds of the height, at least 160: a client height of 480 gives 320, one of 200
        // would give 133 and so gets 160.
        const int width = std::max(160, client.Height() * 2 / 3);
        SetWindowPos(nullptr, 0, 0, window.Width() + width + 8, window.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The client rectangle was measured before the widening, so its right edge is where the
        // added strip begins. The window grew by 8 more than the preview's width, which leaves a
        // gap at its right.
        m_pPreview->MoveWindow(client.right, 8, width, std::max(40, client.Height() - 56));
        // Comes after the move, so the buffer is made at the final size.
        m_pPreview->InitPreview();
    }
    m_initialised = true;
    // Announces the settings once at the start, when the preview has its place and buffer, so a
    // derived sheet can bring it up to date without waiting for an edit.
    PrintSettingsChanged();
    return result;
}

} // namespace QuarnUiGdi
