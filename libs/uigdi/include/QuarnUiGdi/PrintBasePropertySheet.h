// The print sheet of the library: a property sheet over a copy of a
// document's print settings with a layout page (fit to the printable area,
// scale, printer's marks) and a separations page (separations, trapping,
// pictures sent as references, and the colours the sheets use), beside a live
// preview of the first printed sheet. A program derives its own sheet and
// supplies the hooks: the preview window, the unit sizes are shown in, a
// colour counter, and what happens when the settings change.
#pragma once

#include "QuarnUiGdi/ColourCounter.h"
#include "QuarnUiGdi/DocPrintInfo.h"
#include "QuarnUiGdi/PrinterPaper.h"
#include "QuarnUiGdi/PreviewWnd.h"
#include "QuarnUiGdiForward.h"

#include <Common/Unit.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <afxdlgs.h>

#include <functional>
#include <memory>
#include <vector>

namespace QuarnUiGdi {

class CPrintBasePropertySheet;

// The first sheet of a print as the preview shows it: the paper, the part of
// it the printer marks, and the first page where the imposition puts it,
// drawn by the program's page drawer (an outline without one).
class CPrintPreviewWnd : public CPreviewWnd
{
public:
    using PageDrawer = std::function<void(QuarnGDI::CRenderContextStack&, const CImposition&, int sheet)>;

    CPrintPreviewWnd();
    ~CPrintPreviewWnd() override;

    void Init(const CDocModel& model, CPrintBasePropertySheet* pSheet);
    void SetPageDrawer(PageDrawer drawer) { m_drawer = std::move(drawer); }
    // Imposes the first page again with the settings on the paper.
    void SetDocPrintInfo(const CDocPrintInfo& info, const CPrinterPaper& printer);
    // Null before the first SetDocPrintInfo.
    const CImposition* GetImposition() const { return m_imposition.get(); }
    // Whether every page placed lies within the printable area.
    bool PageFits() const;

protected:
    void Draw(QuarnGDI::CScreenRC& context) override;

private:
    const CDocModel* m_pModel { nullptr };
    CPrintBasePropertySheet* m_pSheet { nullptr };
    std::unique_ptr<CImposition> m_imposition;
    PageDrawer m_drawer;
};

class CPrintBasePropertySheet : public CPropertySheet
{
    DECLARE_DYNAMIC(CPrintBasePropertySheet)
public:
    // Control ids of the pages, for people and tests.
    enum ControlId : int {
        IdBestFit = 1101, IdScale, IdPrintMarks,
        IdSeparations = 1201, IdTrapping, IdTextThreshold, IdTextTrap, IdGraphicTrap, IdGraphicTrapPercent, IdOpi,
        IdColours, IdPreview = 0xFFFF
    };

    CPrintBasePropertySheet(const CDocPrintInfo& info, CWnd* pParent = nullptr);
    ~CPrintBasePropertySheet() override;

    CDocPrintInfo& GetDocPrintInfo() { return m_info; }
    const CDocPrintInfo& GetDocPrintInfo() const { return m_info; }
    // The paper the preview and the counts impose on (empty: the page size).
    const CPrinterPaper& GetCurrentPrinter() const { return m_printer; }
    void SetCurrentPrinter(const CPrinterPaper& printer);

    // Once the sheet's window and its preview are made.
    bool IsInitialised() const { return m_initialised; }
    // The pages tell the sheet whenever a setting changes.
    void PrintSettingsChanged();

    // The layout and separations pages, added after the program's own.
    void AddPrintPages();
    void RemovePrintPages();

    // The sheet's preview, placed beside the pages (not owned).
    void SetPreviewWnd(CPrintPreviewWnd* pPreview) { m_pPreview = pPreview; }
    CPrintPreviewWnd* GetPreviewWnd() const { return m_pPreview; }

    // Hooks of the program.
    // Sizes on the pages are shown in this unit (points unless overridden).
    virtual QCUnit::UnitId GetUnit() const { return QCUnit::UnitId(QCUnit::Points); }
    // A counter of the colours the sheets use, counted once (null: none).
    virtual std::unique_ptr<CColourCounter> CreateColourCounter() { return nullptr; }
    // The settings changed: the program refreshes its preview.
    virtual void OnPrintSettingsChanged() {}
    // Before the base places the preview: the program makes it.
    virtual void OnInitSheet() {}
    // The Help button of a page.
    virtual void OnHelp() {}

    // The separations page's list, counted on first showing: the counted
    // colours' names (or values), once counted.
    const std::vector<CString>& GetColourNames() const { return m_colourNames; }
    void CountColours();

    BOOL OnInitDialog() override;

private:
    class CLayoutPage;
    class CSeparationsPage;

    CDocPrintInfo m_info;
    CPrinterPaper m_printer;
    bool m_initialised { false };
    CPrintPreviewWnd* m_pPreview { nullptr };
    std::unique_ptr<CLayoutPage> m_layout;
    std::unique_ptr<CSeparationsPage> m_separations;
    std::vector<CString> m_colourNames;
    bool m_counted { false };
};

} // namespace QuarnUiGdi
