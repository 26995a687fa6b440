// Writes the view's stored values as the program stores them into the folder
// given, each behind the byte that tells the fuzzer which value it is.
#include "ViewValues.h"

#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"
#include "model/document/VnDocPrintInfo.h"
#include "view/snap/SnapGrid.h"

#include <Kernel/PtrMapsSession.h>
#include <Q2DCurve.h>

#include <cstdio>
#include <string>

namespace {

using namespace ViewValues;

// Puts the selector byte first and the stored bytes after it, replacing a file of the same name.
// The folder must exist, since fopen makes none.
bool Write(const std::string& folder, const char* name, Kind kind, const Bytes& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // The fuzzer takes the first byte modulo KindCount, so the kinds 0 to 3 come back as
    // themselves.
    const unsigned char selector = kind;
    const bool ok = std::fwrite(&selector, 1, 1, file) == 1 &&
                    std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close stands first so that it runs even after a short write. It also flushes the buffer,
    // so a full disk may show up only here.
    return std::fclose(file) == 0 && ok;
}

Kernel::CPtr<CPolyCurveDo> Rect(const CRect& r)
{
    Q2DCurve curve;
    curve.AddRect(r);
    return new CPolyCurveDo(curve);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    CSnapGrid grid;
    CVnDocPrintInfo print;
    print.SetSeparations(true);
    print.SetTrapping(true);
    print.SetGraphicTrapPercent(70);
    print.SetOpiImages(true);
    const Bytes printBytes = Store([&](CArchive& ar) { print.Serialize(ar); });
    // The settings as schema 10 stored them: no trapping or OPI values.
    Bytes olderPrint(printBytes.begin(), printBytes.end() - 18);
    olderPrint[4] = 10;
    CSelection selection;
    CBaseDoVector children { Rect(CRect(0, 0, 100, 100)).Get(), Rect(CRect(50, 50, 300, 200)).Get() };
    Kernel::CPtr<CGroupDo> group = new CGroupDo(children, 0);
    selection.SetObjects({ Rect(CRect(1000, 1000, 5000, 3000)).Get(), group.Get() }, 0);
    const Bytes placement { 44, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0 };
    // The first write that fails stops the chain: later seeds are not written and the exit code is
    // 1, against 2 for a missing argument.
    const bool ok =
        Write(folder, "snap-grid", SnapGrid, Store([&](CArchive& ar) { grid.Serialize(ar); })) &&
        Write(folder, "print-info", PrintInfo, printBytes) &&
        Write(folder, "print-info-schema-10", PrintInfo, olderPrint) &&
        Write(folder, "selection", Selection, Store([&](CArchive& ar) {
                  // The fuzzer loads a selection inside a maps session, so the seed is stored
                  // inside one too. The session must be open before Serialize runs.
                  Persist::CPtrMapsSession session(ar);
                  selection.Serialize(ar);
              })) &&
        Write(folder, "placement", Placement, placement);
    return ok ? 0 : 1;
}
