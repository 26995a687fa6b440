// Ids of PDF publishing (PdfPublish.rc2).
#pragma once

#define ID_FILE_PUBLISH_PDF 1621
