// Forward declarations of the colour and fill user-interface library.
#pragma once

namespace QuarnUiGdi {
class CDocModel;
class CDocPrintInfo;
class CImposition;
class CColourCounter;
class CPageMarksHelper;
class CSeparationDrawMode;
class PublishPDFSettings;
class PublishPdfPropertySheet;
class CImpositionSinglePdf;
struct CPagePlacement;
struct CPrinterPaper;
}
