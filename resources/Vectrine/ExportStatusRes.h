// The status window of pages rendered for export plug-ins and PDF
// publishing (ExportStatus.rc2).
#pragma once

#define IDD_PUBLISH_PDF_STATUS 4393
#define IDC_PUBLISH_PDF_PROGRESS 2719
#define IDC_PUBLISH_PDF_PAGE 2720
#define IDS_PUBLISH_PDF_PAGE 4394
