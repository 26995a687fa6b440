// The imposition of a PDF publication without imposition: every page on a
// sheet of its own, at its own size, centred on the sheet (which the caller
// grows by the bleed and the page marks).
#pragma once

#include "QuarnUiGdi/Imposition.h"

namespace QuarnUiGdi {

class CImpositionSinglePdf : public CImposition
{
public:
    CImpositionSinglePdf(const CDocModel& model, const CDocPrintInfo& info, const CPrinterPaper& sheet);
};

} // namespace QuarnUiGdi
