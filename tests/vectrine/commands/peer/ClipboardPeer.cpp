// A second running instance of the program for the clipboard between
// processes: it starts the program in a private world of its own, and
//
//   clipboard_peer copy
//       draws three objects (two shapes and a group), selects them, runs Copy,
//       prints "form=<hex>" (the selection stream of the objects as drawn)
//       and "ready", then serves the clipboard until "quit" on its input;
//   clipboard_peer paste
//       runs Paste in an empty drawing and prints "count=<objects>" and
//       "form=<hex>" (the selection stream of what was pasted).
#include "../../app/AppTestSupport.h"

#include "app/MainFrame.h"
#include "app/VectrineApp.h"
#include "browser/VNTemplate.h"
#include "importexport/VectrineDataSource.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/selection/Selection.h"
#include "view/VectrineView.h"

#include <TestSupport/ArchiveBytes.h>

#include <Q2DCurve.h>
#include <QuarnGDI/fills/FillSolid.h>

#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

CVectrineApp theApp;

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Command(UINT id)
{
    theApp.m_pMainWnd->SendMessage(WM_COMMAND, id, 0);
    PumpMessages(theApp);
}

Kernel::CPtr<CPolyCurveDo> Shape(const CRect& rect, COLORREF colour)
{
    Q2DCurve curve;
    curve.AddRect(rect);
    Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
    object->SetFill(QuarnGDI::CFillSolid(colour), false, true);
    object->GetRotationCentre();
    return object;
}

// The selection stream of the current layer's objects, bottom first.
std::string Form(CVectrineDoc& doc)
{
    CSelection all(&doc);
    CLayer* pLayer = doc.GetSpread(0)->GetCurrentLayer();
    CBaseDoVector objects;
    for (int i = 0; i < pLayer->GetCount(); ++i)
        objects.emplace_back(pLayer->GetItem(i));
    all.SetObjects(objects, 0);
    CVectrineDataSource source(&all);
    CMemFile file;
    source.WriteSelection(file, false);
    const auto size = static_cast<size_t>(file.GetLength());
    BYTE* p = file.Detach();
    const std::string hex = TestSupport::Hex(std::vector<BYTE>(p, p + size));
    free(p);
    return hex;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    PrivateWorld world;
    world.Create(TestMachineRegistry());
    if (!StartApplication(theApp, {}))
        return 3;
    PumpMessages(theApp);
    Command(ID_FILE_NEW);
    CVectrineView* pView = GetActiveVectrineView();
    CVectrineDoc* pDoc = pView != nullptr ? pView->GetDocument() : nullptr;
    if (pDoc == nullptr)
        return 4;
    CLayer* pLayer = pDoc->GetSpread(0)->GetCurrentLayer();
    while (pLayer->GetCount() > 0)
        pLayer->RemoveAt(pLayer->GetCount() - 1);
    if (mode == "copy") {
        CSpread* pSpread = pDoc->GetSpread(0);
        auto a = Shape(CRect(10000, 20000, 82000, 56000), RGB(40, 90, 200));
        auto b = Shape(CRect(90000, 20000, 120000, 90000), RGB(200, 30, 30));
        Kernel::CPtr<CGroupDo> group(new CGroupDo);
        group->GetContainer()->Add(Shape(CRect(20000, 100000, 30000, 110000), RGB(0, 0, 0)).Get());
        group->GetContainer()->Add(Shape(CRect(40000, 100000, 50000, 110000), RGB(0, 160, 0)).Get());
        group->GetRotationCentre();
        for (CBaseDo* p : { static_cast<CBaseDo*>(a.Get()), static_cast<CBaseDo*>(b.Get()), static_cast<CBaseDo*>(group.Get()) })
            pSpread->AddObject(p);
        Command(ID_EDIT_SELECT_ALL);
        Command(ID_EDIT_COPY);
        Say("form=" + Form(*pDoc));
        Say("ready");
        // The desktop's requests for the data are served while waiting.
        std::string line;
        for (;;) {
            PumpMessages(theApp);
            pollfd pfd = { STDIN_FILENO, POLLIN, 0 };
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            char c = 0;
            if (read(STDIN_FILENO, &c, 1) != 1 || (c == '\n' && line == "quit"))
                break;
            line = c == '\n' ? std::string() : line + c;
        }
    } else if (mode == "paste") {
        Command(ID_EDIT_PASTE);
        Say("count=" + std::to_string(pLayer->GetCount()));
        Say("form=" + Form(*pDoc));
    } else {
        return 2;
    }
    // The clipboard is not emptied on the way out: the owner quits first.
    _exit(0);
}
