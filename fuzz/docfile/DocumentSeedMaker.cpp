// Writes small documents into the folder given: the document reader's
// starting corpus.
#include "FuzzDocumentSetup.h"

#include "core/VectrineDoc.h"
#include "core/document/Layer.h"
#include "core/document/Spread.h"
#include "core/document/VnDocModel.h"
#include "objects/GroupDo.h"
#include "objects/PolyCurveDo.h"

#include <Q2DCurve.h>
#include <QuarnGDI/FillSolid.h>
#include <vnpath.h>

#include <cstdio>
#include <string>

namespace {

Kernel::CPtr<CPolyCurveDo> Rect(const CRect& r)
{
    Q2DCurve curve;
    curve.AddRect(r);
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    object->SetFill(QuarnGDI::CFillSolid(RGB(10, 200, 30)), false, true);
    return object;
}

bool Save(const std::string& folder, const char* name, int pages, bool facing)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(72000, 36000));
    model.SetIsOptionalFacingPages(facing);
    doc.SetDocModel(model);
    if (pages > 1)
        doc.InsertPages(1, pages - 1);
    for (int i = 0; i < doc.GetSpreadCount(); ++i) {
        CSpread* spread = doc.GetSpread(i);
        spread->AddObject(Rect(CRect(100, 100, 5000, 4000)).Get());
        CBaseDoVector children;
        children.emplace_back(Rect(CRect(0, 0, 900, 900)).Get());
        Kernel::CPtr<CGroupDo> group = new CGroupDo(children, 0);
        spread->AddObject(group.Get());
    }
    doc.GetSpread(0)->AddLayer(new CLayer(CString(L"Top")));
    const std::wstring path = VnFromNativePath(folder + "/" + name);
    return doc.OnSaveDocument(path.c_str()) != FALSE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    SetUpDocuments();
    const std::string folder = argv[1];
    const bool ok = Save(folder, "one-page.vnd", 1, false) && Save(folder, "facing.vnd", 3, true);
    return ok ? 0 : 1;
}
