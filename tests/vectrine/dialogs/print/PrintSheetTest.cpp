// The print sheet of a drawing: the colour count of its printed sheets for
// the separations page, the pages of the sheet driven as a user does, the
// live preview and the warning when the page does not fit the paper.
#include "../../commands/RunningProgram.h"

#include "dialogs/files/VnColourCounter.h"
#include "model/document/VnDocModel.h"
#include "model/document/VnDocPrintInfo.h"

#include <QuarnGDI/colour/Colour.h>
#include <QuarnUiGdi/Imposition.h>

CVectrineApp theApp;

namespace {

std::vector<COLORREF> Colours(const QuarnUiGdi::CColourCounter& counter)
{
    std::vector<COLORREF> out;
    for (int i = 0; i < counter.GetColourCount(); ++i)
        out.push_back(counter.GetColour(i)->GetRGB());
    return out;
}

} // namespace

class PrintSheet : public RunningProgram
{
protected:
    // A rectangle of the colour on a page (zero-based), inset from its corner.
    void OnPage(int page, int inset, COLORREF colour) const
    {
        const CRect r = doc->GetDocModel().GetPageRect(page);
        Q2DCurve curve;
        curve.AddRect(CRect(r.left + inset, r.top + inset, r.left + inset + 72000, r.top + inset + 72000));
        Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
        object->SetFill(QuarnGDI::CFillSolid(colour), false, true);
        doc->GetSpread(doc->GetDocModel().GetSpreadIdForPageId(page))->AddObject(object.Get());
    }
};

// Two pages in four colours, one of them on both: each colour is listed once
// in the order the sheets draw them; with the darkest asked for, black leads.
// No sheets count nothing, and a second count replaces the first.
TEST_F(PrintSheet, TheColourCounterListsTheColoursOfEverySheet)
{
    ASSERT_TRUE(doc->InsertPages(1, 1));
    const COLORREF cyan = RGB(0, 160, 230), magenta = RGB(230, 0, 120), yellow = RGB(250, 230, 0),
                   black = RGB(0, 0, 0);
    OnPage(0, 36000, cyan);
    OnPage(0, 144000, magenta);
    OnPage(1, 36000, yellow);
    OnPage(1, 144000, black);
    OnPage(1, 288000, cyan);

    CVnColourCounter counter(*doc);
    QuarnUiGdi::CImposition none(doc->GetDocModel(), doc->GetPrintInfo(), nullptr);
    EXPECT_EQ(counter.Count(none, false), 0);
    EXPECT_EQ(counter.GetColourCount(), 0);

    QuarnUiGdi::CImposition both(doc->GetDocModel(), doc->GetPrintInfo(), nullptr);
    both.Impose(1);
    ASSERT_EQ(both.GetSheetCount(), 2);
    EXPECT_EQ(counter.Count(both, false), 4);
    EXPECT_EQ(Colours(counter), (std::vector<COLORREF> { cyan, magenta, yellow, black }));
    EXPECT_EQ(counter.GetFlags(), 0);

    EXPECT_EQ(counter.Count(both, true), 4);
    EXPECT_EQ(Colours(counter), (std::vector<COLORREF> { black, cyan, magenta, yellow }));

    QuarnUiGdi::CImposition second(doc->GetDocModel(), doc->GetPrintInfo(), nullptr);
    second.ImposePage(1);
    EXPECT_EQ(counter.Count(second, false), 3);
    EXPECT_EQ(Colours(counter), (std::vector<COLORREF> { yellow, black, cyan }));
    EXPECT_EQ(counter.Count(none, false), 0);
}
