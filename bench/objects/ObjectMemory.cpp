// What a simple object costs in memory: a million curves and a million
// rectangles (quick shapes) made the way the program makes them, each with a
// fill, a line and a place in a layer, its bounds and snap points asked for
// once as a view and the snapping do. Prints the size of each class layer,
// the heap of each part an object may allocate (measured on the part alone),
// and the heap the objects hold after each step, per object (every
// allocation with its allocator overhead, counted by this program's own
// operator new).
//
//   bench_objects_memory [count]      (a million by default)
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/effects/Do3dEffects.h"
#include "model/effects/DoFX.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/settings/Preferences.h"

#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/contexts/BitmapRC.h>
#include <QuarnGDI/contexts/RenderContextStack.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

// Every allocation of the process passes here, so the live heap is known to
// the byte: what malloc hands out plus its chunk header.
namespace {

std::atomic<long long> g_live { 0 };

long long ChunkBytes(void* p)
{
    return p ? static_cast<long long>(malloc_usable_size(p)) + static_cast<long long>(sizeof(size_t)) : 0;
}

void* Allocate(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    g_live += ChunkBytes(p);
    return p;
}

void Free(void* p) noexcept
{
    g_live -= ChunkBytes(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace {

constexpr int kSheet = 20000000;

// The heap a thing holds, from its making to just before it is dropped, per
// copy over count copies.
double HeapPer(int count, const std::function<void*()>& make, const std::function<void(void*)>& drop)
{
    std::vector<void*> made;
    made.reserve(static_cast<size_t>(count));
    const long long before = g_live;
    for (int i = 0; i < count; ++i)
        made.push_back(make());
    const double per = double(g_live - before - ChunkBytes(nullptr)) / count;
    for (void* p : made)
        drop(p);
    return per;
}

Q2DCurve CurveShape(int i)
{
    const int x = (i * 7919) % (kSheet - 40000), y = (i * 104729) % (kSheet - 40000);
    Q2DCurve curve;
    curve.StartCurve(CPoint(x, y));
    curve.AddCubic(CPoint(x + 9000, y - 4000), CPoint(x + 21000, y + 3000), CPoint(x + 30000, y + 12000));
    curve.AddLine(CPoint(x + 18000, y + 30000));
    curve.AddCubic(CPoint(x + 9000, y + 25000), CPoint(x - 2000, y + 12000), CPoint(x, y));
    curve.AddClose();
    return curve;
}

CRect RectangleBox(int i)
{
    const int x = (i * 6151) % (kSheet - 40000), y = (i * 3571) % (kSheet - 40000);
    return CRect(x, y, x + 25000, y + 16000);
}

void Dress(CFilledDo& object, int i)
{
    object.SetFill(QuarnGDI::CFillSolid(RGB(i & 0xFF, (i >> 8) & 0xFF, 90)), false, true);
    object.SetLineStyle(QuarnGDI::CLineStyle(1500), QuarnGDI::CLineStyle::MaskAll);
    object.SetLineFill(QuarnGDI::CFillSolid(RGB(0, 0, i & 0xFF)));
}

struct Row {
    std::string part;
    double bytes;
};

void Print(const char* title, const std::vector<Row>& rows)
{
    std::printf("\n%s\n", title);
    for (const Row& r : rows)
        std::printf("  %-58s %8.1f\n", r.part.c_str(), r.bytes);
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    CPreferences::Layers().SetViewAllLayers(TRUE);

    std::vector<Row> sizes = {
        { "sizeof CBaseDo (with CObject, CRefCount)", double(sizeof(CBaseDo)) },
        { "sizeof CFilledDo", double(sizeof(CFilledDo)) },
        { "sizeof CPolyCurveDo", double(sizeof(CPolyCurveDo)) },
        { "sizeof CQShapeDo", double(sizeof(CQShapeDo)) },
        { "sizeof Q2DLtGeneral (a transform)", double(sizeof(Q2DLtGeneral)) },
        { "sizeof Q2DArrayPoint (an empty point list)", double(sizeof(Q2DArrayPoint)) },
        { "sizeof Q2DPolyCurve (an empty curve list)", double(sizeof(Q2DPolyCurve)) },
        { "sizeof CString", double(sizeof(CString)) },
    };
    Print("class layers (bytes)", sizes);

    // Each part alone: what one object's copy of it holds on the heap.
    const int parts = std::min(count, 100000);
    std::vector<Row> heap = {
        { "effects holder (CDoFX)",
          HeapPer(parts, [] { return static_cast<void*>(new CDoFX(nullptr)); },
                  [](void* p) { delete static_cast<CDoFX*>(p); }) },
        { "3-D effect (CDo3dEffects)",
          HeapPer(parts, [] { return static_cast<void*>(new CDo3dEffects); },
                  [](void* p) { delete static_cast<CDo3dEffects*>(p); }) },
        { "solid fill (CFillSolid), one of fill and line fill",
          HeapPer(parts, [] { return static_cast<void*>(new QuarnGDI::CFillSolid(RGB(1, 2, 3))); },
                  [](void* p) { delete static_cast<QuarnGDI::CFillSolid*>(p); }) },
        { "no transparency (CTransparencyNone)",
          HeapPer(parts, [] { return static_cast<void*>(new QuarnGDI::CTransparencyNone); },
                  [](void* p) { delete static_cast<QuarnGDI::CTransparencyNone*>(p); }) },
        { "line style (CLineStyle)",
          HeapPer(parts, [] { return static_cast<void*>(new QuarnGDI::CLineStyle(1500)); },
                  [](void* p) { delete static_cast<QuarnGDI::CLineStyle*>(p); }) },
        { "the curve's nodes (Q2DPolyCurve of the test curve)",
          HeapPer(parts, [] { auto* p = new Q2DPolyCurve; p->Add(new Q2DCurve(CurveShape(1))); return static_cast<void*>(p); },
                  [](void* p) { delete static_cast<Q2DPolyCurve*>(p); }) -
              double(sizeof(Q2DPolyCurve) + 8) },
        { "nine snap points in a point list (their heap)",
          HeapPer(parts, [] { auto* p = new Q2DArrayPoint; for (int i = 0; i < 9; ++i) p->Add(i, i); return static_cast<void*>(p); },
                  [](void* p) { delete static_cast<Q2DArrayPoint*>(p); }) -
              double(sizeof(Q2DArrayPoint) + 8) },
    };
    Print("parts an object may allocate, measured alone (heap bytes each)", heap);

    // The object as the program holds it, step by step over all the objects
    // at once: made, dressed with a fill and a line, put in a layer, its
    // bounds and snap points asked for as a view and the snapping do, and
    // (a second run) moved once and drawn.
    auto measure = [&](const char* what, bool moved, const std::function<CFilledDo*(int)>& make) {
        Kernel::CPtr<CSpread> spread = new CSpread;
        spread->AddPage(new CPage(CRect(0, 0, kSheet, kSheet)));
        CLayer& layer = *spread->GetLayer(0);
        std::vector<Kernel::CPtr<CFilledDo>> objects;
        objects.reserve(static_cast<size_t>(count));
        std::vector<Row> steps;
        const long long start = g_live;
        long long last = g_live;
        const auto step = [&](const char* name) {
            steps.push_back({ name, double(g_live - last) / count });
            last = g_live;
        };
        for (int i = 0; i < count; ++i)
            objects.emplace_back(make(i));
        step("made (the object, its nodes or geometry, default attributes)");
        for (int i = 0; i < count; ++i)
            Dress(*objects[size_t(i)], i);
        step("dressed (its own fill, line style and line fill in place of the defaults)");
        for (auto& object : objects)
            layer.Add(object.Get());
        step("put in a layer");
        for (auto& object : objects) {
            object->GetBoundsRect(2);
            Q2DArrayPoint points;
            object->GetSnapPoints(points, true);
        }
        step("bounds and snap points asked for");
        if (moved) {
            QuarnGDI::CBitmapRC target;
            const CRect sheet(0, 0, kSheet, kSheet);
            target.Create(200, 200, &sheet);
            QuarnGDI::CRenderContextStack stack(&target);
            for (auto& object : objects) {
                object->Transform(Q2DLtGeneral(1, 0, 5000, 0, 1, -3000));
                object->GetBoundsRect(2);
                object->Render(&stack);
            }
            step("moved once, bounds again and drawn");
        }
        const double total = double(g_live - start) / count;
        steps.push_back({ "total per object", total });
        char title[200];
        std::snprintf(title, sizeof(title), "%s: %d objects, heap per object by step (bytes)", what, count);
        Print(title, steps);

        // The same total by part: the object's own block, its four drawing
        // attributes (as measured alone above), its slot in the layer, and
        // what is left: nodes or geometry, and any holders and caches.
        double body = 0;
        for (const auto& object : objects)
            body += double(ChunkBytes(object.Get()));
        body /= count;
        const double attributes = 2 * heap[2].bytes + heap[3].bytes + heap[4].bytes;
        const double slot = steps[2].bytes;
        std::snprintf(title, sizeof(title), "%s: heap per object by part (bytes)", what);
        Print(title, { { "the object's own block (its class layers)", body },
                       { "fill, line fill, transparency and line style", attributes },
                       { "its slot in the layer", slot },
                       { "the rest: nodes or geometry, holders and caches", total - body - attributes - slot },
                       { "total", total } });
    };
    const auto curve = [](int i) { return static_cast<CFilledDo*>(new CPolyCurveDo(CurveShape(i))); };
    measure("curves (CPolyCurveDo, two Beziers and a line, closed)", false, curve);
    measure("the same curves, moved once", true, curve);
    measure("rectangles (CQShapeDo, kind 0)", false, [](int i) {
        auto* shape = new CQShapeDo;
        shape->SetKind(0);
        shape->SetBounds(RectangleBox(i));
        return static_cast<CFilledDo*>(shape);
    });
    return 0;
}
