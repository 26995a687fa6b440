// String ids of the PDF import (PdfImport.rc2).
#pragma once

#define IDS_PDF_NEWER_VERSION 3340
#define IDS_PDF_IMPORT_ERRORS 3341
#define IDS_PDF_OPEN_FAILED 3342
#define IDS_IMPORTING_PDF 3343
#define IDS_PDF_DOCUMENT_FILTER 3344
