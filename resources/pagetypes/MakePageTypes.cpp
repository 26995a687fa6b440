// Writes the page types of the start-from-scratch browser into a folder: a
// blank one-page drawing of each default paper, upright, written by the
// program's own document writer, and the template file that lists them
// under one category. The installation's registry names the file and the
// folder. The settings it reads are those of the sandbox the build gives it.
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/settings/RegistryKey.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/PaperSizes.h>

#include <vnpath.h>
#include <vntext.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string XmlText(const CString& text)
{
    std::string out;
    for (char c : VnWideToUtf8(text.GetString())) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A paper name as a file title.
CString FileTitle(CString name)
{
    for (int i = 0; i < name.GetLength(); ++i)
        if (!iswalnum(name[i]) && name[i] != L'-')
            name.SetAt(i, L'_');
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakePageTypes FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0",
                                                L"Misc")
        || !QCAppUserFile::Instance().InitInstance(L"C:\\opt\\Quarn\\Vectrine", L"Quarn\\Vectrine\\8.0"))
        return 1;
    InitRegistryKeys(L"Vectrine", L"8.0");

    QCPaperSizes papers;
    papers.LoadDefaults();
    std::string xml = "<?xml version=\"1.0\"?>\n<QuarnXML version=\"1.0\">\n"
                      "  <wizard_templates Name=\"Publication Types\">\n"
                      "    <wizard_category Name=\"Blank Pages\" Label=\"Blank Pages\">\n";
    int written = 0;
    for (int i = 0; i < papers.GetCount(); ++i) {
        const QCPaperSize& paper = papers.GetAt(i);
        const CSize size = paper.AsCSize();
        CVectrineDoc doc;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(QCPaperSize(paper.GetPaperCode(),
                                          CSize(std::min(size.cx, size.cy), std::max(size.cx, size.cy)), paper.GetName()));
        doc.SetDocModel(model);
        const CString title = FileTitle(paper.GetName());
        const std::string path = folder + "/" + VnWideToUtf8(title.GetString()) + ".vnd";
        if (!doc.OnSaveDocument(CString(VnFromNativePath(path).c_str()))) {
            std::fprintf(stderr, "MakePageTypes: cannot write %s\n", path.c_str());
            return 1;
        }
        xml += "      <wizard_template Name=\"" + XmlText(paper.GetName()) + "\" Label=\"" + XmlText(paper.GetName())
               + "\">\n        <attribute Name=\"File\" Value=\"%PAGETYPES%" + XmlText(title) + ".vnd\"/>\n"
               + "      </wizard_template>\n";
        ++written;
    }
    xml += "    </wizard_category>\n  </wizard_templates>\n</QuarnXML>\n";
    std::ofstream(folder + "/PageTypes.xml", std::ios::binary) << xml;
    FreeRegistryKeys();
    return written > 0 ? 0 : 1;
}
