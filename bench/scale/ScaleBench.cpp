// Drawings of 1,000 to 1,000,000 objects (curves, rectangles, groups of two,
// one in six a line of text; a second set where one object in a hundred is a
// connector joining two boxes) made through the document's own calls. On each
// the operations a user runs over the whole drawing are timed once: create,
// save, open, open a view, render, a hit test of one click (the topmost
// object, beside the test that lists the whole stack under the point), a
// marquee round everything, select all, move, undo the move, redo it, delete
// all and undo the delete, and at the end a view opened again twice: as the
// program does, and with every shape and glyph drawn whole however small it
// lands (its peer: the program draws shapes of about a pixel from their
// boxes, and the screen's text from glyph masks it keeps).
// What an operation leaves to be redrawn is drawn before the next one starts,
// outside its time: an operation's time holds what it draws itself while it
// runs, and "render" gives the cost of a redraw of the whole drawing.
// Each line gives the time and the change of resident memory; the table at the
// end gives the growth exponent per tenfold of objects (1 is linear, 2 is
// quadratic).
//
//   bench_scale [--sizes=1000,10000,100000,1000000] [--sets=plain,connectors]
//               [--skip=save,open,render,edits,whole] [--cpu] [--memory[=objects]]
//
// The sizes and sets may also come from VN_SCALE_SIZES and VN_SCALE_SETS, so
// that a slow size can be left out; --skip leaves out the save, the open,
// the render, the edits after the marquee (select all to undo the delete;
// the view is still opened again both ways), or the view opened again with
// every shape drawn whole; the others need the drawing. With --cpu the table gives
// processor time rather than time on the clock. With --memory it prints,
// rather than the timings, what an object of each kind costs: the sizes of
// the classes, and the heap bytes and blocks per object that making it,
// putting it in a layer and indexing it take (100,000 of each kind unless
// given), then where a rectangle's bytes go, step by step. To profile one
// operation:
//   mkfifo /tmp/ctl; VN_SCALE_PROFILE="select all" VN_SCALE_PERF_CTL=/tmp/ctl
//   perf record -g -D -1 --control=fifo:/tmp/ctl bench_scale --sizes=100000
#include "model/commands/CmdDelete.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/selection/Selection.h"
#include "model/settings/Preferences.h"
#include "model/settings/RegistryKey.h"
#include "tools/BaseMt.h"
#include "view/VectrineView.h"
#include "view/hittest/HitTester.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Common/CmdStack.h>
#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <QuarnGDI/contexts/RenderContext.h>
#include <QuarnGDI/contexts/ScreenRC.h>
#include <QuarnGDI/contexts/CurveCache.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/transparency/TransparencyNone.h>
#include <Story/Column.h>
#include <Story/Layout.h>
#include <Story/Story.h>
#include <afxpriv.h>
#include <vnpath.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

// Heap blocks made and freed, counted for the memory report only: the
// program's every allocation comes here, the counts cost nothing otherwise.
namespace {
std::atomic<bool> g_countBlocks { false };
std::atomic<long> g_blocksMade { 0 }, g_blocksFreed { 0 };

void* CountedNew(size_t bytes)
{
    void* p = std::malloc(bytes != 0 ? bytes : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    if (g_countBlocks.load(std::memory_order_relaxed))
        g_blocksMade.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void CountedDelete(void* p)
{
    if (p != nullptr && g_countBlocks.load(std::memory_order_relaxed))
        g_blocksFreed.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
} // namespace

void* operator new(size_t bytes)
{
    return CountedNew(bytes);
}
void* operator new[](size_t bytes)
{
    return CountedNew(bytes);
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept
{
    try {
        return CountedNew(bytes);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept
{
    try {
        return CountedNew(bytes);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    CountedDelete(p);
}
void operator delete[](void* p) noexcept
{
    CountedDelete(p);
}
void operator delete(void* p, size_t) noexcept
{
    CountedDelete(p);
}
void operator delete[](void* p, size_t) noexcept
{
    CountedDelete(p);
}

namespace {

constexpr int kWidth = 2000, kHeight = 1500;
constexpr int kSpreadWidth = 20 * 72000, kSpreadHeight = 15 * 72000;

int AnswerQuietly(HWND, LPCWSTR, LPCWSTR, UINT)
{
    return IDOK;
}

long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

struct Result {
    double seconds { 0 };
    long bytes { 0 };
};

// results[set][operation][size]
std::map<std::string, std::map<std::string, std::map<int, Result>>> g_results;
std::vector<std::string> g_order;
bool g_skipSave = false, g_skipOpen = false, g_skipRender = false, g_skipEdits = false, g_skipWhole = false;
// With --cpu the table gives the process's processor time rather than the
// time on the clock: steadier on a machine busy with other work.
bool g_cpuTime = false;

double ProcessSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// With VN_SCALE_PROFILE naming an operation and VN_SCALE_PERF_CTL the
// control fifo of a `perf record -D -1 --control=fifo:...`, the profile
// covers that operation alone.
void ControlProfile(const std::string& operation, const char* command)
{
    const char* wanted = std::getenv("VN_SCALE_PROFILE");
    const char* control = std::getenv("VN_SCALE_PERF_CTL");
    if (wanted == nullptr || control == nullptr || operation != wanted)
        return;
    if (FILE* f = std::fopen(control, "w")) {
        std::fputs(command, f);
        std::fclose(f);
    }
}

template <typename Work>
Result Measure(const std::string& set, const std::string& operation, int objects, Work&& work, int repeats = 1)
{
    malloc_trim(0);
    const long before = ResidentBytes();
    ControlProfile(operation, "enable\n");
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessSeconds();
    for (int i = 0; i < repeats; ++i)
        work(i);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
    const double cpu = (ProcessSeconds() - cpuStart) / repeats;
    const double seconds = g_cpuTime ? cpu : wall;
    ControlProfile(operation, "disable\n");
    const long delta = ResidentBytes() - before;
    if (std::find(g_order.begin(), g_order.end(), operation) == g_order.end())
        g_order.push_back(operation);
    g_results[set][operation][objects] = { seconds, delta };
    std::printf("%-11s %8d  %-26s %12.3f ms  %12.3f ms cpu  %+9.1f MB  %8.0f B/object\n", set.c_str(), objects,
                operation.c_str(), wall * 1000.0, cpu * 1000.0, delta / 1048576.0, double(delta) / objects);
    std::fflush(stdout);
    return { seconds, delta };
}

Q2DCurve Blob(int x, int y, int w, int h)
{
    Q2DCurve curve;
    curve.StartCurve(CPoint(x, y + h / 2));
    curve.AddCubic(CPoint(x, y), CPoint(x + w, y), CPoint(x + w, y + h / 2));
    curve.AddLine(CPoint(x + w / 2, y + h));
    curve.AddClose();
    return curve;
}

Q2DCurve Box(int x, int y, int w, int h)
{
    Q2DCurve curve;
    curve.AddRect(CRect(x, y, x + w, y + h));
    return curve;
}

Kernel::CPtr<CPolyCurveDo> Shape(const Q2DCurve& curve, int i)
{
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    object->SetFill(QuarnGDI::CFillSolid(RGB(i % 256, (i / 7) % 256, 200)), false, true);
    if (i % 3 == 0)
        object->SetLineStyle(QuarnGDI::CLineStyle(200), QuarnGDI::CLineStyle::MaskAll);
    return object;
}

// Where the drawing's objects stand: a square grid over the page.
struct Grid {
    CRect page;
    int columns { 1 }, pitch { 4 }, size { 2 };

    Grid(const CRect& bounds, int objects) : page(bounds)
    {
        columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(double(objects)))));
        pitch = std::max(4, std::min(page.Width(), page.Height()) / columns);
        size = std::max(2, pitch * 3 / 4);
    }
    CPoint At(int i) const { return CPoint(page.left + (i % columns) * pitch, page.top + (i / columns) * pitch); }
};

// The drawing's object number i at its place: by i % 6 a text, a rectangle
// (1 and 4), a group of two or a curve; one object in three has a line.
Kernel::CPtr<CBaseDo> MakeObject(CVectrineDoc& doc, const Grid& grid, int i, const CPoint& at)
{
    const int x = at.x, y = at.y, size = grid.size;
    switch (i % 6) {
    case 0: {
        Kernel::CPtr<CArtTextDo> text = new CArtTextDo;
        text->SetDocumentRoot(&doc.GetStoryRoot());
        text->SetText(L"Text " + CString(std::to_wstring(i).c_str()));
        text->MoveOriginTo(x, y + size);
        return text.Get();
    }
    case 1:
    case 4:
        return Shape(Box(x, y, size, size * 2 / 3), i).Get();
    case 3: {
        CBaseDoVector pair;
        pair.emplace_back(Shape(Blob(x, y, size / 2, size), i).Get());
        pair.emplace_back(Shape(Box(x + size / 2, y, size / 2, size / 2), i + 1).Get());
        return new CGroupDo(pair, 0);
    }
    default:
        return Shape(Blob(x, y, size, size), i).Get();
    }
}

// The drawing: objects in a square grid over the page. One in six a text,
// the rest curves, rectangles and groups of two; with connectors, every
// hundredth object joins the two boxes made before it.
void Populate(CVectrineDoc& doc, int objects, bool connectors)
{
    CSpread* spread = doc.GetSpread(0);
    const Grid grid(spread->GetBounds(), objects);
    CBaseDo* boxes[2] = { nullptr, nullptr };
    for (int i = 0; i < objects; ++i) {
        if (connectors && i % 100 == 99 && boxes[0] != nullptr && boxes[1] != nullptr) {
            Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
            std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(CConnectorRouter::KindGraph, connector.Get()));
            router->SetDocument(&doc);
            connector->SetRouter(router.get(), false);
            connector->Connect(0, boxes[0], 0);
            connector->Connect(1, boxes[1], 0);
            spread->AddObject(connector.Get());
            continue;
        }
        const Kernel::CPtr<CBaseDo> object = MakeObject(doc, grid, i, grid.At(i));
        spread->AddObject(object.Get());
        if (i % 6 == 1 || i % 6 == 4) {
            boxes[0] = boxes[1];
            boxes[1] = object.Get();
        }
    }
}

// An empty drawing of the benchmark's page size.
std::unique_ptr<CVectrineDoc> NewDocument()
{
    auto doc = std::make_unique<CVectrineDoc>();
    doc->m_bAutoDelete = FALSE;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(kSpreadWidth, kSpreadHeight));
    doc->SetDocModel(model);
    return doc;
}

struct View {
    CFrameWnd* frame { nullptr };
    CVectrineView* view { nullptr };

    explicit View(CVectrineDoc& doc)
    {
        frame = new CFrameWnd;
        frame->Create(nullptr, L"Scale", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, kWidth + 60, kHeight + 80));
        view = static_cast<CVectrineView*>(RUNTIME_CLASS(CVectrineView)->CreateObject());
        CCreateContext context;
        context.m_pCurrentDoc = &doc;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), frame, AFX_IDW_PANE_FIRST,
                     &context);
        view->SendMessage(WM_INITIALUPDATE);
        view->SetBarsVisibility(Q2DScrollView32::BarsNever, Q2DScrollView32::BarsNever);
        view->ZoomToSpread(0);
    }
    ~View() { frame->DestroyWindow(); }

    void Update()
    {
        QuarnGDI::CScreenRC& screen = view->GetScreen();
        screen.AttachBitmapDC();
        screen.UpdateInvalidRegions(view);
        screen.ReleaseBitmapDC();
    }
};

void RunSize(const std::string& set, int objects, const std::string& folder)
{
    const bool connectors = set == "connectors";
    const std::wstring path = VnFromNativePath(folder + "/scale" + std::to_string(objects) + ".vnd");
    std::unique_ptr<CVectrineDoc> doc;
    Measure(set, "create", objects, [&](int) {
        doc = NewDocument();
        Populate(*doc, objects, connectors);
    });
    if (!g_skipSave)
        Measure(set, "save", objects, [&](int) {
            if (!doc->OnSaveDocument(path.c_str()))
                std::printf("the document was not saved\n");
        });
    if (!g_skipSave && !g_skipOpen) {
        std::unique_ptr<CVectrineDoc> opened;
        Measure(set, "open", objects, [&](int) {
            opened = std::make_unique<CVectrineDoc>();
            opened->m_bAutoDelete = FALSE;
            if (!opened->OnOpenDocument(path.c_str()))
                std::printf("the document did not open\n");
        });
        if (opened->GetSpread(0)->GetObjectCount() != doc->GetSpread(0)->GetObjectCount())
            std::printf("the opened document has %d objects, not %d\n", opened->GetSpread(0)->GetObjectCount(),
                        doc->GetSpread(0)->GetObjectCount());
    }
    std::filesystem::remove(folder + "/scale" + std::to_string(objects) + ".vnd");

    std::unique_ptr<View> view;
    Measure(set, "open a view", objects, [&](int) { view = std::make_unique<View>(*doc); });
    if (!g_skipRender)
        Measure(set, "render", objects, [&](int) {
            view->view->InvalidateClient();
            view->Update();
        });

    const CRect page = doc->GetSpread(0)->GetBounds();
    size_t hits = 0;
    constexpr int kClicks = 50;
    const auto click = [&](int i) {
        return view->view->WindowToLayout(
            CPoint(kWidth / 4 + (i * 37) % (kWidth / 2), kHeight / 4 + (i * 53) % (kHeight / 2)));
    };
    // A click takes the topmost object under the point: the walk stops at
    // the first hit. Its peer lists every object under the point (what
    // click cycling and a double click's digging need).
    Measure(
        set, "hit test one click", objects,
        [&](int i) {
            CBaseDoVector found;
            view->view->HitTestPointUntil(click(i), false, found, CHitStop());
            hits += found.size();
        },
        kClicks);
    Measure(
        set, "hit test, whole stack", objects,
        [&](int i) {
            CBaseDoVector found;
            view->view->HitTestPoint(click(i), false, found);
            hits += found.size();
        },
        kClicks);
    CBaseDoVector listed;
    Measure(set, "marquee round everything", objects, [&](int) {
        CRect all = page;
        all.InflateRect(page.Width() / 10, page.Height() / 10);
        view->view->HitTestRect(all, false, listed);
    });

    CBaseDoVector everything;
    CSpread* spread = doc->GetSpread(0);
    for (int l = 0; l < spread->GetLayerCount(); ++l)
        for (int i = 0; i < spread->GetLayer(l)->GetCount(); ++i)
            everything.emplace_back(spread->GetLayer(l)->GetItem(i));
    if (listed.size() != everything.size())
        std::printf("the marquee found %zu of %zu objects\n", listed.size(), everything.size());
    // A view opened again, and its peer in the same run: every shape and
    // glyph drawn whole however small it lands, as before shapes of a pixel
    // were drawn from their boxes and the screen's text from glyph masks.
    // Both come after the first view, so what a first view works out once
    // (the index, the texts' layout) is in neither.
    const auto openAgain = [&] {
        view.reset();
        Measure(set, "open a view again", objects, [&](int) { view = std::make_unique<View>(*doc); });
        view.reset();
        if (g_skipWhole)
            return;
        QuarnGDI::CRenderContext::SetDrawTinyShapes(false);
        Measure(set, "open again, shapes whole", objects, [&](int) { view = std::make_unique<View>(*doc); });
        QuarnGDI::CRenderContext::SetDrawTinyShapes(true);
        view.reset();
    };
    if (g_skipEdits) {
        openAgain();
        listed.clear();
        Measure(set, "close", objects, [&](int) { doc.reset(); });
        return;
    }
    view->Update();
    Measure(set, "select all", objects, [&](int) { view->view->SetSelection(everything, 0, true); });
    CSelection* selection = view->view->GetSelection();
    if (selection->GetCount() != static_cast<int>(everything.size()))
        std::printf("%d of %zu objects selected\n", selection->GetCount(), everything.size());

    CBaseMt* tool = view->view->GetTool();
    selection->RecalcBounds();
    const CRect before = selection->GetBounds();
    view->Update();
    Measure(set, "move", objects, [&](int) {
        tool->KeyboardMove(VK_RIGHT, true);
        tool->KeyboardMove(VK_RIGHT, false);
    });
    selection->RecalcBounds();
    if (selection->GetBounds() == before)
        std::printf("the move left the objects where they were\n");
    view->Update();
    Measure(set, "undo the move", objects, [&](int) { doc->GetCmdStack().Undo(); });
    selection->RecalcBounds();
    if (selection->GetBounds() != before)
        std::printf("undoing the move did not bring the objects back\n");
    view->Update();
    Measure(set, "redo the move", objects, [&](int) { doc->GetCmdStack().Redo(); });
    selection->RecalcBounds();
    if (selection->GetBounds() == before)
        std::printf("redoing the move left the objects where they were\n");
    // Put back outside the time, so that the delete starts from the same drawing.
    view->Update();
    doc->GetCmdStack().Undo();
    selection->RecalcBounds();
    if (selection->GetBounds() != before)
        std::printf("undoing the redone move did not bring the objects back\n");

    view->Update();
    Measure(set, "delete all", objects, [&](int) {
        doc->GetCmdStack().AddDo(Kernel::CPtr<QCCmd>(new CCmdDelete), selection);
    });
    if (spread->GetObjectCount() != 0)
        std::printf("%d objects left after delete all\n", spread->GetObjectCount());
    view->Update();
    Measure(set, "undo the delete", objects, [&](int) { doc->GetCmdStack().Undo(); });
    bool same = spread->GetCurrentLayer()->GetCount() == static_cast<int>(everything.size());
    for (size_t i = 0; same && i < everything.size(); ++i)
        same = spread->GetCurrentLayer()->GetItem(static_cast<int>(i)) == everything[i].Get();
    if (!same)
        std::printf("undoing the delete did not give the objects back in their order\n");

    openAgain();
    everything.clear();
    listed.clear();
    doc->GetCmdStack().SetStackSize(0);
    Measure(set, "close", objects, [&](int) { doc.reset(); });
}

// The heap in use: the allocator's own count, headers and rounding included.
long HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

struct Stage {
    long bytes { 0 };
    long blocks { 0 };
};

Stage StageStart()
{
    malloc_trim(0);
    return { HeapBytes(), g_blocksMade.load() - g_blocksFreed.load() };
}

Stage StageSince(const Stage& start)
{
    return { HeapBytes() - start.bytes, g_blocksMade.load() - g_blocksFreed.load() - start.blocks };
}

// What objects of each kind the drawing holds cost: made alone (the object,
// its attributes and geometry), put in a layer (the list and the hold on it),
// indexed (bounds worked out, the layer's spatial index built), and all of
// it per object of the mixed drawing the timings use.
void MemoryReport(int objects)
{
    std::printf("sizes of the classes (bytes)\n");
    const std::pair<const char*, size_t> sizes[] = {
        { "CBaseDo", sizeof(CBaseDo) },
        { "CFilledDo", sizeof(CFilledDo) },
        { "CPolyCurveDo", sizeof(CPolyCurveDo) },
        { "CGroupDo", sizeof(CGroupDo) },
        { "CArtTextDo", sizeof(CArtTextDo) },
        { "CTextAtt", sizeof(CTextAtt) },
        { "Story::CStory", sizeof(Story::CStory) },
        { "Story::CLayout", sizeof(Story::CLayout) },
        { "Story::CColumn", sizeof(Story::CColumn) },
        { "Story::CLine", sizeof(Story::CLine) },
        { "Q2DLtGeneral", sizeof(Q2DLtGeneral) },
        { "Q2DPolyCurve", sizeof(Q2DPolyCurve) },
        { "Q2DCurve", sizeof(Q2DCurve) },
        { "QuarnGDI::CCurveCache", sizeof(QuarnGDI::CCurveCache) },
        { "QuarnGDI::CFillSolid", sizeof(QuarnGDI::CFillSolid) },
        { "QuarnGDI::CTransparencyNone", sizeof(QuarnGDI::CTransparencyNone) },
        { "QuarnGDI::CLineStyle", sizeof(QuarnGDI::CLineStyle) },
        { "QuarnGDI::CLineStyleNone", sizeof(QuarnGDI::CLineStyleNone) },
    };
    for (const auto& [name, size] : sizes)
        std::printf("  %-28s %6zu\n", name, size);

    struct Kind {
        const char* name;
        int step;  // the index the drawing gives this kind (its i % 6)
    };
    const Kind kinds[] = { { "text", 0 }, { "rectangle", 1 }, { "curve", 2 }, { "group of two", 3 }, { "mixed", -1 } };
    std::printf("\nheap per object, %d objects of each kind: bytes (blocks)\n", objects);
    std::printf("| %-12s | %16s | %16s | %16s | %16s |\n", "kind", "made", "in a layer", "indexed", "all");
    std::printf("|---|---|---|---|---|\n");
    g_countBlocks = true;
    for (const Kind& kind : kinds) {
        std::unique_ptr<CVectrineDoc> doc = NewDocument();
        CSpread* spread = doc->GetSpread(0);
        const Grid grid(spread->GetBounds(), objects);
        CBaseDoVector made;
        made.reserve(static_cast<size_t>(objects));
        const Stage start = StageStart();
        for (int i = 0; i < objects; ++i) {
            // The kind's own number in the drawing's cycle, so that its
            // lines (one object in three has one) come as they do there.
            const int n = kind.step < 0 ? i : i - i % 6 + kind.step;
            made.push_back(MakeObject(*doc, grid, n, grid.At(i)));
        }
        const Stage afterMade = StageSince(start);
        const Stage layerStart = StageStart();
        for (const CBaseDoPtr& object : made)
            spread->AddObject(object.Get());
        const Stage inLayer = StageSince(layerStart);
        const Stage indexStart = StageStart();
        std::vector<int> positions;
        spread->GetCurrentLayer()->FindObjectsNear(CRect(grid.page.TopLeft(), CSize(1, 1)), positions);
        const Stage indexed = StageSince(indexStart);
        const auto cell = [&](const Stage& stage) {
            char text[64];
            std::snprintf(text, sizeof text, "%.0f (%.1f)", double(stage.bytes) / objects, double(stage.blocks) / objects);
            return std::string(text);
        };
        const Stage all { afterMade.bytes + inLayer.bytes + indexed.bytes, afterMade.blocks + inLayer.blocks + indexed.blocks };
        std::printf("| %-12s | %16s | %16s | %16s | %16s |\n", kind.name, cell(afterMade).c_str(), cell(inLayer).c_str(),
                    cell(indexed).c_str(), cell(all).c_str());
        std::fflush(stdout);
        made.clear();
        doc.reset();
    }

    // Where a simple object's bytes go: each step's heap per object, made
    // one after another on the same objects.
    std::printf("\nwhere a rectangle's bytes go, %d objects: bytes (blocks) per object\n", objects);
    std::printf("| %-44s | %16s |\n", "step", "heap");
    std::printf("|---|---|\n");
    {
        std::unique_ptr<CVectrineDoc> doc = NewDocument();
        const Grid grid(doc->GetSpread(0)->GetBounds(), objects);
        std::vector<Q2DCurve> curves;
        std::vector<Kernel::CPtr<CPolyCurveDo>> rectangles;
        curves.reserve(static_cast<size_t>(objects));
        rectangles.reserve(static_cast<size_t>(objects));
        const auto row = [&](const char* step, const Stage& stage) {
            std::printf("| %-44s | %6.0f (%5.1f)   |\n", step, double(stage.bytes) / objects,
                        double(stage.blocks) / objects);
            std::fflush(stdout);
        };
        Stage start = StageStart();
        for (int i = 0; i < objects; ++i) {
            const CPoint at = grid.At(i);
            curves.push_back(Box(at.x, at.y, grid.size, grid.size * 2 / 3));
        }
        row("its curve's points and kinds alone", StageSince(start));
        start = StageStart();
        for (const Q2DCurve& curve : curves)
            rectangles.emplace_back(new CPolyCurveDo(curve));
        row("the object with a copy of the curve", StageSince(start));
        start = StageStart();
        // 1,792 colours, as the drawing has; plain colours are shared by value.
        for (int i = 0; i < objects; ++i)
            rectangles[size_t(i)]->SetFill(QuarnGDI::CFillSolid(RGB(i % 256, (i / 7) % 256, 200)), false, true);
        row("+ a fill of one of 1,792 colours", StageSince(start));
        start = StageStart();
        for (int i = 0; i < objects; ++i) {
            QuarnGDI::CFillSolid named(RGB(i % 256, (i / 7) % 256, 200), L"Named");
            rectangles[size_t(i)]->SetFill(named, false, true);
        }
        row("  (a named colour instead: its own copy)", StageSince(start));
        start = StageStart();
        for (int i = 0; i < objects; ++i)
            rectangles[size_t(i)]->SetFill(QuarnGDI::CFillSolid(RGB(i % 256, (i / 7) % 256, 200)), false, true);
        row("  (a plain colour again)", StageSince(start));
        start = StageStart();
        for (const auto& rectangle : rectangles)
            rectangle->SetLineStyle(QuarnGDI::CLineStyle(200), QuarnGDI::CLineStyle::MaskAll);
        row("+ a line of its own", StageSince(start));
        start = StageStart();
        for (const auto& rectangle : rectangles)
            rectangle->GetBoundsRect(2);
        row("+ bounds worked out", StageSince(start));
        // A move gives the geometry a transform of its own, held apart.
        start = StageStart();
        for (const auto& rectangle : rectangles)
            rectangle->Transform(Q2DLtGeneral(1, 0, 100, 0, 1, 100));
        for (const auto& rectangle : rectangles)
            rectangle->GetBoundsRect(2);
        row("+ moved (its transform held), bounds again", StageSince(start));
    }
    g_countBlocks = false;
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> words;
    std::stringstream in(text);
    std::string word;
    while (std::getline(in, word, ','))
        if (!word.empty())
            words.push_back(word);
    return words;
}

void PrintTable()
{
    for (const auto& [set, operations] : g_results) {
        std::vector<int> sizes;
        for (const auto& [operation, bySize] : operations)
            for (const auto& [size, result] : bySize)
                if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
                    sizes.push_back(size);
        std::sort(sizes.begin(), sizes.end());
        std::printf("\n%s: time (growth exponent per tenfold against the size before)\n", set.c_str());
        std::printf("| %-26s |", "operation");
        for (int size : sizes)
            std::printf(" %18d |", size);
        std::printf(" worst exponent |\n|---|");
        for (size_t i = 0; i <= sizes.size(); ++i)
            std::printf("---|");
        std::printf("\n");
        for (const std::string& operation : g_order) {
            auto found = operations.find(operation);
            if (found == operations.end())
                continue;
            std::printf("| %-26s |", operation.c_str());
            double worst = 0;
            bool any = false;
            const Result* previous = nullptr;
            int previousSize = 0;
            for (int size : sizes) {
                auto at = found->second.find(size);
                if (at == found->second.end()) {
                    std::printf(" %18s |", "-");
                    previous = nullptr;
                    continue;
                }
                const double ms = at->second.seconds * 1000.0;
                char cell[64];
                if (previous != nullptr && previous->seconds > 0 && at->second.seconds > 0) {
                    const double exponent =
                        std::log(at->second.seconds / previous->seconds) / std::log(double(size) / previousSize);
                    std::snprintf(cell, sizeof cell, "%.3g ms (%.2f)", ms, exponent);
                    // Times under a millisecond are noise for the exponent.
                    if (at->second.seconds > 1e-3) {
                        worst = any ? std::max(worst, exponent) : exponent;
                        any = true;
                    }
                } else {
                    std::snprintf(cell, sizeof cell, "%.3g ms", ms);
                }
                std::printf(" %18s |", cell);
                previous = &at->second;
                previousSize = size;
            }
            if (any)
                std::printf(" %14.2f |\n", worst);
            else
                std::printf(" %14s |\n", "-");
        }
        auto create = operations.find("create");
        if (create != operations.end()) {
            std::printf("| %-26s |", "memory per object (create)");
            for (int size : sizes) {
                auto at = create->second.find(size);
                if (at == create->second.end())
                    std::printf(" %18s |", "-");
                else
                    std::printf(" %16.0f B |", double(at->second.bytes) / size);
            }
            std::printf(" %14s |\n", "");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string sizes = std::getenv("VN_SCALE_SIZES") != nullptr ? std::getenv("VN_SCALE_SIZES") : "1000,10000,100000,1000000";
    std::string sets = std::getenv("VN_SCALE_SETS") != nullptr ? std::getenv("VN_SCALE_SETS") : "plain,connectors";
    int memory = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sizes=", 8) == 0)
            sizes = argv[i] + 8;
        else if (std::strncmp(argv[i], "--sets=", 7) == 0)
            sets = argv[i] + 7;
        else if (std::strncmp(argv[i], "--skip=", 7) == 0) {
            for (const std::string& word : Split(argv[i] + 7)) {
                g_skipSave = g_skipSave || word == "save";
                g_skipOpen = g_skipOpen || word == "open";
                g_skipRender = g_skipRender || word == "render";
                g_skipEdits = g_skipEdits || word == "edits";
                g_skipWhole = g_skipWhole || word == "whole";
            }
        } else if (std::strcmp(argv[i], "--cpu") == 0) {
            g_cpuTime = true;
        } else if (std::strncmp(argv[i], "--memory", 8) == 0 && (argv[i][8] == 0 || argv[i][8] == '=')) {
            memory = argv[i][8] == '=' ? std::max(1, std::atoi(argv[i] + 9)) : 100000;
        } else {
            std::printf("usage: %s [--sizes=1000,10000,...] [--sets=plain,connectors] [--skip=save,open,render,edits,whole] [--cpu] "
                        "[--memory[=objects]]\n",
                        argv[0]);
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char home[] = "/tmp/vn-scalebench-XXXXXX";
    const std::string folder = mkdtemp(home);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
    QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
    InitRegistryKeys(L"Vectrine", L"8.0");
    VnSetMessageBoxHook(&AnswerQuietly);
    // The arrow keys move by the program's usual step.
    CPreferences::Tools().SetNudgeDistance(750);

    if (memory > 0) {
        MemoryReport(memory);
    } else {
        for (const std::string& set : Split(sets))
            for (const std::string& size : Split(sizes))
                RunSize(set, std::stoi(size), folder);
        PrintTable();
    }
    FreeRegistryKeys();
    std::filesystem::remove_all(folder);
    return 0;
}
