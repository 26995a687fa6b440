// Writes the selection streams of a few selections into the folder given:
// shapes, a group with a key object, text, each plain and positional.
#include "importexport/VectrineDataSource.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/selection/Selection.h"

#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <afx.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

Kernel::CPtr<CPolyCurveDo> Rect(const CRect& r)
{
    Q2DCurve curve;
    curve.AddRect(r);
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    object->SetFill(QuarnGDI::CFillSolid(RGB(10, 200, 30)), false, true);
    return object;
}

// The leading kind byte is 1 for positional and 0 for plain, which agrees with the fuzz target's
// test of the lowest bit of its first byte. A failed open, a short write and a failed close all
// give false.
bool Write(const std::string& path, CSelection& selection, bool positional)
{
    CVectrineDataSource source(selection.GetDocument(), 0, &selection);
    CMemFile mem;
    source.WriteSelection(mem, positional);
    // The length has to be read before Detach, which leaves the memory file empty with a length of
    // zero.
    const ULONGLONG size = mem.GetLength();
    // Detach passes ownership of the buffer to this function, so the free below must run on every
    // path, including the one where the file did not open.
    BYTE* pBytes = mem.Detach();
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) {
        const BYTE kind = positional ? 1 : 0;
        ok = std::fwrite(&kind, 1, 1, f) == 1 && std::fwrite(pBytes, 1, static_cast<size_t>(size), f) == size;
        // fclose stands on the left of && so that the file is closed even after a short write, and
        // an error that shows only when buffered bytes are flushed still counts.
        ok = std::fclose(f) == 0 && ok;
    }
    free(pBytes);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    CVectrineDoc doc;
    doc.SetDocModel(CVnDocModel(QuarnUiGdi::DocModel::TypeDrawing));
    CSpread* pSpread = doc.GetSpread(0);
    auto a = Rect(CRect(0, 0, 72000, 36000));
    auto b = Rect(CRect(36000, 36000, 108000, 72000));
    Kernel::CPtr<CGroupDo> group = new CGroupDo;
    group->GetContainer()->Add(Rect(CRect(0, 0, 1000, 1000)).Get());
    group->GetContainer()->Add(Rect(CRect(2000, 0, 3000, 1000)).Get());
    Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
    text->SetDocumentRoot(&doc.GetStoryRoot());
    text->SetText(L"Seed");
    // The vector holds bare pointers; the smart pointers declared above keep the objects alive
    // while the spread and the selections use them.
    for (CBaseDo* p : std::vector<CBaseDo*> { a.Get(), b.Get(), group.Get(), text.Get() })
        pSpread->AddObject(p);
    bool ok = true;
    int n = 0;
    // Four selections in two formats give selection-0.bin to selection-7.bin, even numbers plain
    // and odd ones positional: selection-5.bin is the group with the first rectangle, positional.
    for (const std::vector<CBaseDo*>& objects : std::vector<std::vector<CBaseDo*>> {
             { a.Get() }, { a.Get(), b.Get() }, { group.Get(), a.Get() }, { text.Get() } }) {
        CSelection selection(&doc);
        CBaseDoVector list;
        for (CBaseDo* p : objects)
            list.emplace_back(p);
        selection.SetObjects(list, 0);
        // Write is called before ok is tested, so one failed file does not stop the later ones
        // from being written.
        for (const bool positional : { false, true })
            ok = Write(folder + "/selection-" + std::to_string(n++) + ".bin", selection, positional) && ok;
    }
    return ok ? 0 : 1;
}
