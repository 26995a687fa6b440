// Bytes opened as a PDF file by the program's importer and imported into a
// new drawing: pages and page size, shapes, pictures, text as words or
// outlines, gradients and clips (curved clips intersected as polygons).
#include "importexport/import/PdfImporter.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The importer opens files by name: one file of this process's own.
    static const std::string path = "/tmp/fuzz-pdf-importer-" + std::to_string(::getpid()) + ".pdf";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::wstring name(path.begin(), path.end());
    PdfImporter importer;
    if (!importer.OpenFile(name.c_str()) || importer.GetPageCount() > 8)
        return 0;
    CVectrineDoc doc;
    doc.SetDocModel(CVnDocModel(QuarnUiGdi::DocModel::TypeDrawing));
    importer.Import(&doc, nullptr);
    importer.GetErrorReport();
    for (int i = 0; i < doc.GetSpreadCount(); ++i)
        doc.GetSpread(i)->GetContentBounds();
    return 0;
}
