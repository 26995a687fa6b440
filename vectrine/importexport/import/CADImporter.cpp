/*
 * Builds layers and drawing objects on spread 0 of one document from the calls made while a CAD
 * drawing is walked. Curves, texts, dimensions and containers end in ApplyAttributes, which styles
 * them, puts them into the innermost open block or else a layer, and remembers the last one for
 * the fill calls that follow. Blocks form a stack: a begin call adds its container and pushes it,
 * EndBlock or PopBlock takes it off. In selection mode new objects also join the document's
 * selection, which CombineSelection works on. The document's starting layer goes in the
 * destructor, so the import is finished only once the importer is destroyed.
 */
#include "importexport/import/CADImporter.h"

#include "model/commands/CmdJoin.h"
#include "model/commands/CmdMergeLayer.h"
#include "model/document/DrawingScale.h"
#include "model/document/Layer.h"
#include "model/document/Page.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/ContainerDo.h"
#include "model/objects/FilledDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/containers/PortholeDo.h"
#include "model/objects/dimensions/DimensionLineDo.h"
#include "model/objects/dimensions/DimensionRouter.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/TextAtt.h"
#include "model/objects/text/TextFillAtt.h"
#include "model/selection/Selection.h"
#include "model/units/UnitIndex.h"

#include <Q2DArrayPoint.h>
#include <Q2DCurve.h>
#include <Q2DLtGeneral.h>
#include <Q2DPolyCurve.h>
#include <QuarnGDI/colour/ColourIntPair.h>
#include <QuarnGDI/colour/RGBColour.h>
#include <QuarnGDI/fills/FillLinear.h>
#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/lines/LineStyleDashed.h>
#include <QuarnGDI/lines/LineStyleNone.h>
#include <QuarnGDI/lines/LineStyleSolid.h>
#include <Story/FontMetrics.h>
#include <Story/Root.h>
#include <Story/Story.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Font sizes of text the importer makes, in document units.
constexpr double kMaxTextSize = 72000.0 * 100;
// Capital height over font size where the font gives none.
constexpr double kDefaultCapRatio = 0.7;

// Keeps the low three bytes, so 0x01102030 gives 0x102030. ApplyAttributes and AddText test for
// unsigned(-1) before calling it and use black instead; masked, that value would come out as
// white.
COLORREF Rgb(unsigned value)
{
    return static_cast<COLORREF>(value & 0xFFFFFF);
}

} // namespace

CCADImporter::~CCADImporter()
{
    if (m_pDoc != nullptr && IsLoaded()) {
        // More than one layer is required because a drawing that added none leaves the starting
        // layer as the only one, and that has to stay.
        if (CSpread* pSpread = m_pDoc->GetSpread(0); pSpread != nullptr && pSpread->GetLayerCount() > 1)
            pSpread->DeleteLayer(pSpread->GetLayerCount() - 1);
        m_pDoc->BroadcastHint(0x200);
        m_pDoc->GetSelection().RemoveAll();
        m_pDoc->ClearCmdStack();
    }
    m_blocks.clear();
}

// The document is set before Apply, since the operations below do nothing, or return empty
// results, while m_pDoc is null.
void CCADImporter::ApplyTo(CVectrineDoc* pDoc)
{
    m_pDoc = pDoc;
    if (m_pDoc != nullptr)
        Apply();
    // Blocks the walk left open are closed as they stand.
    while (!m_blocks.empty())
        PopBlock();
    // A walk that ended inside selection mode must not leave the mode on for a later one.
    m_selectionMode = false;
}

// New layers go in just before the last one: with one layer the index is 0, with two it is 1.
// Starting from a document with a single layer, the layers keep the order of the calls, which is
// what lets ApplyAttributes use layerIndex directly as an index into the spread.
void CCADImporter::AddLayer(LPCTSTR name, bool visible, bool locked)
{
    CSpread* pSpread = m_pDoc != nullptr ? m_pDoc->GetSpread(0) : nullptr;
    if (pSpread == nullptr)
        return;
    Kernel::CPtr<CLayer> layer(new CLayer(CString(name)));
    layer->SetFlag(CLayer::FlagVisible, visible);
    layer->SetFlag(CLayer::FlagLocked, locked);
    // The new document's own empty layer stays last until the import ends.
    pSpread->InsertLayer(std::max(pSpread->GetLayerCount() - 1, 0), layer.Get());
}

Story::CRoot* CCADImporter::GetTextRoot()
{
    return m_pDoc != nullptr ? &m_pDoc->GetStoryRoot() : nullptr;
}

double CCADImporter::GetCapHeight(LPCTSTR face, bool bold, bool italic)
{
    // The face at 100 pixels to the em: the height of its capital A, in
    // hundredths, is the ratio of capital height to font size.
    LOGFONTW font {};
    // A negative height asks GDI for the em height; a positive one would mean the cell height,
    // which includes internal leading and would make the ratio too small.
    font.lfHeight = -100;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = italic ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    // At most LF_FACESIZE - 1 characters are copied, and the zeroed structure supplies the
    // terminator. With a null face the name stays empty and GDI picks a font by the other fields.
    if (face != nullptr)
        wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    HDC hdc = CreateCompatibleDC(nullptr);
    if (hdc == nullptr)
        return 0;
    double ratio = 0;
    if (HFONT hFont = CreateFontIndirectW(&font)) {
        HGDIOBJ hOld = SelectObject(hdc, hFont);
        GLYPHMETRICS metrics {};
        // GDI's fixed-point numbers list the fraction first, so { 0, 1 } is 1.0 and this is the
        // identity matrix.
        const MAT2 identity { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };
        // With GGO_METRICS only the metrics are filled in and no buffer is needed. A black box 72
        // pixels high gives 0.72; on failure the ratio stays 0, which the callers' range test
        // replaces by kDefaultCapRatio.
        if (GetGlyphOutlineW(hdc, L'A', GGO_METRICS, &metrics, 0, nullptr, &identity) != GDI_ERROR)
            ratio = metrics.gmBlackBoxY * 0.01;
        // The old font goes back first, because a font must not be deleted while it is selected
        // into a device context.
        SelectObject(hdc, hOld);
        DeleteObject(hFont);
    }
    DeleteDC(hdc);
    return ratio;
}

// Makes the given layer current, hands every layer of the spread to the merge command, and then
// sets the flags on the layer that is current afterwards. An index out of range changes nothing.
void CCADImporter::MergeLayers(int layerIndex, bool visible, bool locked)
{
    // The importer's own document, whatever drawing is active meanwhile.
    CSpread* pSpread = m_pDoc != nullptr ? m_pDoc->GetSpread(0) : nullptr;
    if (pSpread == nullptr || layerIndex < 0 || layerIndex >= pSpread->GetLayerCount())
        return;
    pSpread->SetCurrentLayer(layerIndex);
    {
        // The inner block ends the command's life before the flags of the remaining layer are
        // touched.
        CCmdMergeLayer merge(m_pDoc, pSpread);
        for (int i = 0; i < pSpread->GetLayerCount(); ++i)
            merge.AddLayer(pSpread->GetLayer(i));
        merge.MergeLayers();
    }
    if (CLayer* pTarget = pSpread->GetCurrentLayer()) {
        pTarget->SetFlag(CLayer::FlagLocked, locked);
        pTarget->SetFlag(CLayer::FlagVisible, visible);
    }
}

// The rectangle starts at 0, 0 wherever the page lies: a page from (1000, 2000) to (5000, 8000)
// gives (0, 0, 4000, 6000). The margins are four distances, not a rectangle, so margins of 100
// shrink that to (100, 100, 3900, 5900). Without a page the result is empty.
CRect CCADImporter::GetPageRect(bool insideMargins)
{
    CSpread* pSpread = m_pDoc != nullptr ? m_pDoc->GetSpread(0) : nullptr;
    const CPage* pPage = pSpread != nullptr && pSpread->GetPageCount() > 0 ? pSpread->GetPage(0) : nullptr;
    if (pPage == nullptr)
        return CRect();
    CRect rect(0, 0, pPage->GetRect().Width(), pPage->GetRect().Height());
    if (insideMargins) {
        const CRect& m = pPage->GetMargins();
        rect.DeflateRect(m.left, m.top, m.right, m.bottom);
    }
    return rect;
}

void CCADImporter::AddDimension(int kind, const CPoint& first, const CPoint& second, const CPoint& line, double,
                                double textHeight, const QuarnCADImport::CAttributes& attributes)
{
    if (m_pDoc == nullptr)
        return;
    Kernel::CPtr<CDimensionLineDo> dimension(new CDimensionLineDo);
    dimension->SetDocumentRoot(GetTextRoot());
    // Its words as high as the drawing's default dimension style has them:
    // the font size from that capital height, as for text.
    if (Story::CStory* pStory = dimension->GetTextAtt() != nullptr ? dimension->GetTextAtt()->GetStory() : nullptr;
        pStory != nullptr && std::isfinite(textHeight) && textHeight > 0) {
        double ratio = GetCapHeight(pStory->GetDefaultGlyphAtts().GetFace(), false, false);
        // A failed measurement (0) or an implausible ratio falls back to the default, which also
        // keeps the division below away from zero. The test is negated so that a NaN would fall
        // back too.
        if (!(ratio > 0.05 && ratio < 2))
            ratio = kDefaultCapRatio;
        // A text height of 7000 at a ratio of 0.7 gives a font size of 10000.
        const double size = std::min(textHeight / ratio, kMaxTextSize);
        if (size >= 1) {
            Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
            delta->SetInt(Story::GlyphIntSize, static_cast<int>(std::lround(size)));
            // The size goes to the glyphs the story has now and, below, to its default attributes,
            // so both agree.
            pStory->ApplyGlyphDelta(0, pStory->GetClientGlyphCount() + 1, *delta);
            Kernel::CPtr<Story::CGlyphAtts> defaults(delta->Apply(pStory->GetDefaultGlyphAtts()));
            pStory->SetDefaultGlyphAtts(defaults);
        }
    }
    // Kinds 0 to 3 count from KindHorizontal, so 2 becomes KindHorizontal + 2; other values go to
    // Create unchanged. If no router comes back, the dimension is dropped before it reaches the
    // document.
    const int routerKind = kind >= 0 && kind <= 3 ? kind + CDimensionRouter::KindHorizontal : kind;
    std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(routerKind, dimension.Get()));
    if (router == nullptr)
        return;
    router->SetDocument(m_pDoc);
    // The local pointer still owns this router and deletes it on return, so the code below asks
    // the dimension for its router instead of using this one.
    dimension->SetRouter(router.get(), false);
    dimension->SetEndPoint(0, first);
    dimension->SetEndPoint(1, second);
    // The dimension line through the third point, as if its handle had been
    // dragged there (the router then keeps it rather than placing it itself).
    if (auto* pRouter = dynamic_cast<CDimensionRouter*>(dimension->GetRouter())) {
        Q2DArrayPoint handles;
        CArray<int> indices;
        dimension->GetNodeHandles(handles, &indices);
        bool placed = false;
        for (INT_PTR i = 0; i < indices.GetSize(); ++i)
            if (indices[i] == -1) {
                // The node is addressed by the handle's position in the array, not by its index
                // value, which is -1 for each handle moved here. Where there is none, the offset
                // point takes the line's place.
                pRouter->SetNode(static_cast<int>(i), line);
                placed = true;
            }
        if (!placed)
            pRouter->SetOffsetPoint(line);
    }
    // Routed only now, when both ends and the dimension line are known; flags 3 then ask for
    // outline and linetype.
    dimension->Reroute(false);
    ApplyAttributes(dimension.Get(), attributes, 3);
}

void CCADImporter::SetScaleUnits(int unitIndex)
{
    // The drawing's unit, at 1:1, on the page and in the world.
    if (m_pDoc != nullptr)
        m_pDoc->GetDrawingScale().SetUnit(UnitIndexToUnitCode(unitIndex));
}

// Makes one page unit stand for the given number of world units, so 50 means 1 to 50. It takes
// both units as they are at the call, and ignores a factor that is zero, negative or not finite.
void CCADImporter::SetScaleFactor(double factor)
{
    if (m_pDoc == nullptr || !std::isfinite(factor) || factor <= 0)
        return;
    CDrawingScale& scale = m_pDoc->GetDrawingScale();
    scale.Set(scale.GetPageUnit(), 1, scale.GetWorldUnit(), factor);
}

void CCADImporter::BeginSelectionMode()
{
    m_selectionMode = true;
    if (m_pDoc != nullptr)
        m_pDoc->GetSelection().RemoveAll();
}

// Ends only the collecting; the selection itself stays for CombineSelection and the fill calls.
void CCADImporter::EndSelectionMode()
{
    m_selectionMode = false;
}

// Kind 0 merges outlines into one object here; kinds 1 to 3 become join operations 0 to 2. The
// last object is forgotten at the end, so a fill call that follows goes to the selection, where
// the result is.
void CCADImporter::CombineSelection(int kind)
{
    // Done here on the importer's own document rather than sent to the main
    // window, whose active view may show another drawing.
    if (m_pDoc == nullptr || kind < 0 || kind > 3)
        return;
    CSelection& selection = m_pDoc->GetSelection();
    if (kind == 0) {
        // Combine: the outlines of every selected object in one object with
        // the back-most one's attributes, in its place.
        selection.Sort(CSelection::SortStacking);
        // Only filled objects have outlines to give; the rest stay as they are.
        for (int i = selection.GetCount() - 1; i >= 0; --i)
            if (dynamic_cast<CFilledDo*>(selection.GetItem(i)) == nullptr)
                selection.RemoveAt(i);
        Q2DPolyCurve curves;
        CFilledDo* pBack = nullptr;
        for (int i = 0; i < selection.GetCount(); ++i) {
            auto* pFilled = static_cast<CFilledDo*>(selection.GetItem(i));
            if (pBack == nullptr)
                pBack = pFilled;
            const CPolyCurveDo outline(*pFilled, false);
            const Q2DPolyCurve* pCurves = outline.GetEditCurves();
            // The curves belong to the outline, which is gone at the end of this turn of the loop,
            // so clones are collected.
            for (INT_PTR c = 0; pCurves != nullptr && c < pCurves->GetSize(); ++c)
                curves.Add(pCurves->GetAt(c)->Clone());
        }
        if (pBack != nullptr && curves.GetSize() > 0) {
            Kernel::CPtr<CPolyCurveDo> combined(new CPolyCurveDo(curves));
            combined->CopyAttributes(pBack);
            CDoContainer* pParent = pBack->GetParent();
            const int at = pParent != nullptr ? pParent->IndexOf(pBack) : -1;
            if (pParent != nullptr && at >= 0) {
                // Inserted while the originals are still in place, so the index found above holds:
                // if the back-most object is at 3, the result takes 3 and the original moves to 4.
                // Removing the originals first could shift that position.
                pParent->InsertAt(CBaseDoPtr(combined.Get()), at);
                for (int i = selection.GetCount() - 1; i >= 0; --i) {
                    CBaseDo* pObject = selection.GetItem(i);
                    if (CDoContainer* pList = pObject->GetParent())
                        pList->Remove(pObject);
                }
                selection.RemoveAll();
                selection.Add(combined.Get(), 0);
            }
        }
    } else {
        // The join puts its result on the spread's current layer; it belongs
        // where the back-most outline was, in its layer or open block.
        selection.Sort(CSelection::SortStacking);
        CBaseDo* pBack = selection.GetCount() > 0 ? selection.GetItem(0) : nullptr;
        // Parent and position are read before the join runs, because afterwards the back-most
        // object may no longer be there.
        CDoContainer* pParent = pBack != nullptr ? pBack->GetParent() : nullptr;
        const int at = pParent != nullptr ? pParent->IndexOf(pBack) : -1;
        CCmdJoin join(*m_pDoc, kind - 1);
        if (join.Execute() && pParent != nullptr && at >= 0 && selection.GetCount() == 1) {
            // This reference keeps the result alive between leaving one container and entering the
            // other.
            const CBaseDoPtr result(selection.GetItem(0));
            if (CDoContainer* pNow = result->GetParent(); pNow != nullptr && pNow != pParent) {
                pNow->Remove(result.Get());
                // The join may have taken objects out of this parent, so the old position can lie
                // past its end: 5 with 3 objects left becomes 3.
                pParent->InsertAt(result, std::min(at, pParent->GetCount()));
            }
        }
    }
    m_pLast = nullptr;
}

// Calls fn for the last object made or block closed, if there is one, and otherwise for each
// selected object. CombineSelection and an empty block clear m_pLast, which is how the selection
// gets its turn.
template <typename Fn> void CCADImporter::ForFillTargets(Fn&& fn)
{
    if (m_pLast != nullptr) {
        fn(m_pLast);
        return;
    }
    if (m_pDoc == nullptr)
        return;
    CSelection& selection = m_pDoc->GetSelection();
    for (int i = 0; i < selection.GetCount(); ++i)
        fn(selection.GetItem(i));
}

void CCADImporter::SetFillColour(COLORREF colour)
{
    const QuarnGDI::CFillSolid fill(Rgb(colour));
    ForFillTargets([&](CBaseDo* pObject) { pObject->SetFill(fill, false, false); });
}

void CCADImporter::SetLinearFill(COLORREF first, COLORREF second, const CPoint& from, const CPoint& to)
{
    QuarnGDI::CFillLinear fill;
    // Emptied first so that the ramp holds just the two colours added below, the first at 0 and
    // the second at 10000.
    fill.Clear();
    fill.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(Rgb(first)), 0));
    fill.Add(QuarnGDI::CColourIntPair(QuarnGDI::CRGBColour(Rgb(second)), 10000));
    fill.SetControls(Q2DDblPoint(from.x, from.y), Q2DDblPoint(to.x, to.y));
    ForFillTargets([&](CBaseDo* pObject) { pObject->SetFill(fill, false, false); });
}

void CCADImporter::PushContainer(CContainerDo* pContainer, const QuarnCADImport::CAttributes& attributes)
{
    // Takes hold of the new container at once, so that it is released again on the early return.
    Kernel::CPtr<CContainerDo> held(pContainer);
    if (m_pDoc == nullptr)
        return;
    ApplyAttributes(pContainer, attributes, 0);
    // Pushed only after ApplyAttributes, which adds to the innermost open block: pushed earlier,
    // the container would be added to itself.
    m_blocks.push_back(pContainer);
}

void CCADImporter::BeginGroup(const QuarnCADImport::CAttributes& attributes)
{
    PushContainer(new CGroupDo, attributes);
}

void CCADImporter::BeginPorthole(const QuarnCADImport::CAttributes& attributes)
{
    PushContainer(new CPortholeDo, attributes);
}

// A block with contents becomes the last object, so a fill call after it applies to the whole
// block.
void CCADImporter::EndBlock()
{
    if (m_blocks.empty())
        return;
    CContainerDo* pBlock = m_blocks.back();
    m_blocks.pop_back();
    m_pLast = pBlock;
    if (pBlock->GetCount() != 0)
        return;
    // An empty block leaves nothing behind.
    m_pLast = nullptr;
    // A block opened in selection mode was selected before it had contents, so it has to leave the
    // selection too.
    if (m_pDoc != nullptr)
        m_pDoc->GetSelection().Remove(pBlock);
    if (!m_blocks.empty()) {
        m_blocks.back()->Remove(pBlock);
    } else if (CSpread* pSpread = m_pDoc != nullptr ? m_pDoc->GetSpread(0) : nullptr) {
        // The layer that took the block was not noted, so each layer is asked to remove it.
        for (int i = 0; i < pSpread->GetLayerCount(); ++i)
            pSpread->GetLayer(i)->Remove(pBlock);
    }
}

// Unlike EndBlock, this keeps an empty container in the drawing and leaves the last object as it
// was.
void CCADImporter::PopBlock()
{
    if (!m_blocks.empty())
        m_blocks.pop_back();
}

void CCADImporter::AddCurve(const Q2DPolyCurve& curve, const QuarnCADImport::CAttributes& attributes, int flags)
{
    if (m_pDoc == nullptr || curve.GetSize() == 0)
        return;
    Kernel::CPtr<CPolyCurveDo> object(new CPolyCurveDo(curve));
    ApplyAttributes(object.Get(), attributes, flags);
}

void CCADImporter::AddText(const QuarnCADImport::CTextItem& text, const QuarnCADImport::CAttributes& attributes)
{
    Story::CRoot* pRoot = GetTextRoot();
    if (pRoot == nullptr || text.text.IsEmpty())
        return;
    Kernel::CPtr<CArtTextDo> object(new CArtTextDo);
    object->SetDocumentRoot(pRoot);
    CTextAtt* pFrame = object->GetTextAtt();
    Story::CStory* pStory = pFrame != nullptr ? pFrame->GetStory() : nullptr;
    if (pStory == nullptr)
        return;

    // The item gives the capital height; the font size follows from the
    // face's own ratio of the two.
    const CString face = text.style.IsEmpty() || text.style.CompareNoCase(L"STANDARD") == 0 ? CString() : text.style;
    double ratio = GetCapHeight(face.IsEmpty() ? pStory->GetDefaultGlyphAtts().GetFace() : face, false, false);
    if (!(ratio > 0.05 && ratio < 2))
        ratio = kDefaultCapRatio;
    Kernel::CPtr<Story::CGlyphAttsDelta> delta(new Story::CGlyphAttsDelta);
    if (!face.IsEmpty())
        delta->SetFace(face);
    const double size = text.height / ratio;
    // A height of 14000 at a ratio of 0.7 gives size 20000. Sizes above kMaxTextSize are cut to
    // it; one below 1 or not finite leaves the story's own size.
    if (std::isfinite(size) && size >= 1)
        delta->SetInt(Story::GlyphIntSize, static_cast<int>(std::lround(std::min(size, kMaxTextSize))));
    const unsigned colour = attributes.Colour();
    delta->SetColorAtt(new CTextFillAtt(colour == unsigned(-1) ? COLORREF(0) : Rgb(colour)));
    pStory->ApplyGlyphDelta(0, pStory->GetClientGlyphCount() + 1, *delta);
    Kernel::CPtr<Story::CGlyphAtts> defaults(delta->Apply(pStory->GetDefaultGlyphAtts()));
    pStory->SetDefaultGlyphAtts(defaults);
    CString characters = text.text;
    characters.Replace(L"\n", L"\r");
    object->SetText(characters);
    object->SetLineStyle(QuarnGDI::CLineStyleNone(), QuarnGDI::CLineStyle::MaskAll);
    object->InvalidateAll();

    // A line of text starts its baseline at the insertion point; a
    // paragraph hangs from it by its first line's ascent. The turn is
    // anticlockwise as seen, about that point.
    double baselineY = text.position.y;
    // The vertical coordinate grows downwards, so adding the ascent lowers the baseline: insertion
    // at 10000 with an ascent of 800 puts it at 10800.
    if (text.multiline)
        baselineY += Story::CFontMetrics::GetLine(pStory->GetGlyphAtts(0)).ascent;
    object->MoveOriginTo(text.position.x, static_cast<int>(std::lround(baselineY)));
    // Hundredths of a degree, brought into 0 to 35999. The remainder of a negative number is
    // negative in C++, hence the second step: -9000 becomes 27000.
    const int angle = ((text.rotation % 36000) + 36000) % 36000;
    if (angle != 0) {
        const double radians = angle / 18000.0 * std::numbers::pi;
        const double c = std::cos(radians), s = std::sin(radians);
        const double x = text.position.x, y = text.position.y;
        // A rotation whose offsets map the insertion point onto itself. At 9000, c is 0 and s is
        // 1, so a point one unit to the right of it lands one unit above it.
        object->Transform(Q2DLtGeneral(c, s, x - c * x - s * y, -s, c, y + s * x - c * y));
        object->AddRotation(static_cast<unsigned short>(angle));
    }
    // Flags 0 leave the styling alone, since the text already has its colour; the call only places
    // the object.
    ApplyAttributes(object.Get(), attributes, 0);
}

// The steps depend on their order: the outline sets a solid line of width 200, the linetype may
// replace it by dashes, and the line weight then changes the width alone.
void CCADImporter::ApplyAttributes(CBaseDo* pObject, const QuarnCADImport::CAttributes& attributes, int flags)
{
    if (m_pDoc == nullptr || pObject == nullptr)
        return;
    if (flags & 1) {
        const unsigned colour = attributes.Colour();
        pObject->SetLineFill(QuarnGDI::CFillSolid(colour == unsigned(-1) ? COLORREF(0) : Rgb(colour)));
        pObject->SetLineStyle(QuarnGDI::CLineStyleSolid(200), QuarnGDI::CLineStyle::MaskAll);
        // A line object's fill is none; one with a text (a dimension) has its
        // fill in the text's runs, where it shows the words in the line's colour.
        if (pObject->IsText())
            pObject->SetFill(QuarnGDI::CFillSolid(colour == unsigned(-1) ? COLORREF(0) : Rgb(colour)), true, false);
        else
            pObject->SetFill(QuarnGDI::CFillNone(), false, false);
    }
    if (flags & 4) {
        const unsigned colour = attributes.FillColour();
        pObject->SetFill(QuarnGDI::CFillSolid(colour == unsigned(-1) ? COLORREF(0) : Rgb(colour)), false, false);
    }
    if ((flags & 2) && attributes.Linetype() >= 0) {
        const QuarnCADImport::CLinetype* pLinetype = GetLineStyle(attributes.Linetype());
        if (pLinetype != nullptr && pLinetype->patternLength != 0 && !pLinetype->dashes.empty()) {
            const int weight = attributes.LineWeight();
            // In document units: a weight of 25 gives about 709. A negative weight means none is
            // given, and 200 is used.
            const double width = weight >= 0 ? weight * kUnitsPerLineWeight : 200;
            // Dashes and gaps in drawing units, scaled as the entity asks; a
            // dot is drawn as long as the line is wide.
            const double scale = GetUnitScale() * (attributes.linetypeScale > 0 ? attributes.linetypeScale : 1);
            std::vector<double> lengths;
            // The sign of a dash is dropped. At a scale of 100, -2.5 becomes 250, a dot (0)
            // becomes the line width, and anything shorter than 1 is raised to 1.
            for (double dash : pLinetype->dashes)
                lengths.push_back(std::max(std::fabs(dash) * scale, dash == 0 ? std::max(width, 1.0) : 1.0));
            QuarnGDI::CLineStyleDashed style(width);
            style.SetSegmentSpacing(lengths);
            pObject->SetLineStyle(style, QuarnGDI::CLineStyle::MaskAll);
        }
    }
    if ((flags & 1) && attributes.LineWeight() >= 0) {
        QuarnGDI::CLineStyleSolid width(attributes.LineWeight() * kUnitsPerLineWeight);
        // MaskWidth leaves the rest of the style alone, so dashes set above survive.
        pObject->SetLineStyle(width, QuarnGDI::CLineStyle::MaskWidth);
    }

    if (!m_blocks.empty()) {
        m_blocks.back()->Add(pObject);
    } else {
        CSpread* pSpread = m_pDoc->GetSpread(0);
        if (pSpread == nullptr || pSpread->GetLayerCount() == 0)
            return;
        const int index = std::clamp(attributes.layerIndex, 0, pSpread->GetLayerCount() - 1);
        pSpread->GetLayer(index)->Add(pObject);
    }
    m_pLast = pObject;
    if (m_selectionMode)
        m_pDoc->GetSelection().Add(pObject, 0);
}
