#include "QuarnUiGdi/ImpositionSinglePdf.h"

#include "QuarnUiGdi/DocPrintInfo.h"

namespace QuarnUiGdi {

namespace {

// The imposition reads the settings only while it is made.
CDocPrintInfo AtFullSize(const CDocPrintInfo& info)
{
    CDocPrintInfo copy(info);
    copy.SetScale(100);
    copy.SetBestFit(false);
    copy.SetSeparations(false);
    return copy;
}

} // namespace

CImpositionSinglePdf::CImpositionSinglePdf(const CDocModel& model, const CDocPrintInfo& info,
                                           const CPrinterPaper& sheet)
    : CImposition(model, AtFullSize(info), &sheet)
{
}

} // namespace QuarnUiGdi
