// A drawing of filled and stroked curves (blobs, every tenth pair grouped)
// scattered over a 20 x 15 inch spread, shown in a drawing view of a given
// size zoomed to the spread, for the benchmarks that draw a large drawing;
// and the same outlines as QPainter paths, for the anchors beside them.
#pragma once

#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/settings/RegistryKey.h"
#include "view/VectrineView.h"

#include <Common/AppRegistry.h>
#include <Common/AppUserFile.h>
#include <Q2DCurve.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyle.h>
#include <afxpriv.h>

#include <QPainterPath>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace vn::bench {

// Makes a list of random outlines with their fills and line widths, then builds a document and a
// view from it. The constructor works in a fixed order: environment and settings, document,
// shapes, objects on the spread, and last the frame and view, which need the finished document.
// Because the list is kept, the same outlines can later be turned into QPainter paths through any
// transform, so both sides of a comparison draw equal geometry.
struct BlobShape {
    Q2DCurve curve;
    COLORREF fill;
    double lineWidth;
};

struct BlobDrawing {
    // The spread: 20 x 15 inches.
    static constexpr int kSpreadWidth = 20 * 72000, kSpreadHeight = 15 * 72000;

    std::unique_ptr<CVectrineDoc> doc;
    CFrameWnd* frame { nullptr };
    CVectrineView* view { nullptr };
    // Kept in the order of creation, which is also the order of the paths returned by
    // PathsThrough.
    std::vector<BlobShape> shapes;

    // count blobs in a view of width x height pixels; the program's settings
    // go to a new folder named from folderTemplate (mkdtemp's XXXXXX form).
    BlobDrawing(std::string folderTemplate, int count, int width, int height)
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // mkdtemp writes the final name over the template's own characters, which is why the
        // parameter is taken by value and passed as a mutable buffer.
        const std::string folder = mkdtemp(folderTemplate.data());
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        QCAppRegistry::Instance().InitInstance(L"Software\\Quarn", L"Software\\Quarn\\Common", L"Vectrine", L"8.0", L"Misc");
        QCAppUserFile::Instance().InitInstance(L"C:\\Program Files\\Quarn\\Vectrine\\8.0", L"Quarn\\Vectrine\\8.0");
        InitRegistryKeys(L"Vectrine", L"8.0");

        doc = std::make_unique<CVectrineDoc>();
        // The unique pointer owns the document, so the framework must not delete it when the view
        // closes.
        doc->m_bAutoDelete = FALSE;
        CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
        model.SetDocSheetSize(CSize(kSpreadWidth, kSpreadHeight));
        doc->SetDocModel(model);
        CSpread* spread = doc->GetSpread(0);
        const CRect page = spread->GetBounds();

        std::mt19937 random(7);
        // Positions stop 60000 units short of the right and bottom edges, the largest size a blob
        // can have, so each blob fits on the page.
        std::uniform_int_distribution<int> x(page.left, page.right - 60000), y(page.top, page.bottom - 60000);
        std::uniform_int_distribution<int> size(6000, 60000), colour(0, 0xFFFFFF);
        for (int i = 0; i < count; ++i) {
            const int left = x(random), top = y(random), w = size(random), h = size(random);
            BlobShape shape;
            shape.curve.StartCurve(CPoint(left, top + h / 2));
            shape.curve.AddCubic(CPoint(left, top), CPoint(left + w, top), CPoint(left + w, top + h / 2));
            shape.curve.AddLine(CPoint(left + w / 2, top + h));
            shape.curve.AddClose();
            shape.fill = static_cast<COLORREF>(colour(random));
            // Every third blob has no line. The others run from 400 to 1200 units: blob 1 gets
            // 600, blob 4 gets 1200 and blob 5 gets 400.
            shape.lineWidth = (i % 3 == 0) ? 0 : 400 + (i % 5) * 200;
            shapes.push_back(shape);
        }
        CBaseDoVector pending;
        for (size_t i = 0; i < shapes.size(); ++i) {
            Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(shapes[i].curve);
            object->SetFill(QuarnGDI::CFillSolid(shapes[i].fill), false, true);
            if (shapes[i].lineWidth > 0)
                object->SetLineStyle(QuarnGDI::CLineStyle(shapes[i].lineWidth), QuarnGDI::CLineStyle::MaskAll);
            // Every tenth pair goes into a group.
            if (i % 10 < 2) {
                // Blobs 0 and 1 of each ten wait here until the second arrives, and then enter the
                // spread as one group. Ten blobs thus give nine top-level objects, eight single
                // ones and a group.
                pending.emplace_back(object.Get());
                if (pending.size() == 2) {
                    Kernel::CPtr<CGroupDo> group = new CGroupDo(pending, 0);
                    spread->AddObject(group.Get());
                    // Emptied so that the next pair, blobs 10 and 11 after 0 and 1, starts a group
                    // of its own.
                    pending.clear();
                }
                continue;
            }
            spread->AddObject(object.Get());
        }

        frame = new CFrameWnd;
        // The frame is made larger than the view by 60 and 80 pixels, and must exist first because
        // it is the view's parent.
        frame->Create(nullptr, L"Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, width + 60, height + 80));
        view = static_cast<CVectrineView*>(RUNTIME_CLASS(CVectrineView)->CreateObject());
        CCreateContext context;
        // The view attaches itself to the document named here while it is being created, so this
        // has to be set before Create.
        context.m_pCurrentDoc = doc.get();
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), frame, AFX_IDW_PANE_FIRST,
                     &context);
        // Sent by hand because the frame is built directly, without a document template that would
        // trigger the first update. It comes before the zoom, which needs an initialised view.
        view->SendMessage(WM_INITIALUPDATE);
        // The bars are turned off before zooming, so they take no room from the area that the
        // spread is fitted to.
        view->SetBarsVisibility(Q2DScrollView32::BarsNever, Q2DScrollView32::BarsNever);
        view->ZoomToSpread(0);
    }

    // The blobs' outlines through a spread-to-pixels transform, in order.
    std::vector<QPainterPath> PathsThrough(const Q2DLtGeneral& toPixels) const
    {
        std::vector<QPainterPath> paths;
        paths.reserve(shapes.size());
        for (const BlobShape& shape : shapes) {
            QPainterPath path;
            const Q2DCurve& c = shape.curve;
            // Transforms a copy of the point, so the stored curve stays in spread units and can be
            // used again with another transform.
            auto at = [&](INT_PTR i) {
                Q2DDblPoint p(c.GetPoint(i).x, c.GetPoint(i).y);
                toPixels.ApplyTo(p);
                return QPointF(p.x, p.y);
            };
            path.moveTo(at(0));
            for (INT_PTR i = 1; i < c.GetPointCount();) {
                // A point of this type begins a cubic and uses three points, two controls and the
                // end. If point 1 has it, points 1 to 3 are drawn and i moves to 4. The bounds
                // test keeps the read inside the curve, and any other point becomes a straight
                // line.
                if ((c.GetType(i) & Q2DPR_MASK) == Q2DPR_LEAVE && i + 2 < c.GetPointCount()) {
                    path.cubicTo(at(i), at(i + 1), at(i + 2));
                    i += 3;
                } else {
                    path.lineTo(at(i));
                    ++i;
                }
            }
            path.closeSubpath();
            paths.push_back(path);
        }
        return paths;
    }
};

} // namespace vn::bench
