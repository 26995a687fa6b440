/*
 * Holds a run of pages, a bottom-to-top stack of layers and one separate web layer, together with
 * guides and hints, and edits, draws, exports and stores them. Layer changes go through
 * SetCurrentLayer, which resets visibility flags for rollovers and animation frames and then tells
 * the document. Object lookups start from an object's parent or from a search of the layers, and
 * the bulk versions try a single ordered walk before building a table. Rendering reads the flags
 * that the layer code set, and the thumbnail export drives both by making each frame current in
 * turn. Serialize builds a complete new state before it replaces the old one.
 */
#include "model/document/Spread.h"

#include "model/document/DocHint.h"
#include "model/document/PenLines.h"
#include "model/document/VectrineDoc.h"
#include "model/document/VnDocModel.h"
#include "model/objects/BaseDo.h"
#include "model/objects/GroupDo.h"
#include "model/objects/containers/BorderDo.h"
#include "model/settings/Preferences.h"

#include "Vectrine/PagesRes.h"

#include <Common/FF.h>
#include <QuarnUiGdi/StdObj.h>

#include <QuarnGDI/contexts/AlphaBitmapRC.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/contexts/RenderContextStack.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

// The number here goes with the upper bound that Serialize passes to SerializeSchema.
// VERSIONABLE_SCHEMA lets MFC hand older records to Serialize instead of refusing them, so a
// change of the stored layout needs a new number in both places and a branch for the old one.
IMPLEMENT_SERIAL(CSpread, CObject, VERSIONABLE_SCHEMA | 14)

namespace {

// Every stored page or layer takes at least its class or object tag.
constexpr ULONGLONG kSmallestStoredObject = 2;

// A missing resource leaves the text empty.
CString SpreadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// ReadObject throws by itself when the stored class does not derive from T, which is what makes
// the static_cast valid. A stored null passes that check, so it is refused here unless the caller
// can deal with it.
template <class T> T* ReadObjectOf(CArchive& ar, bool allowNull)
{
    CObject* read = ar.ReadObject(T::GetThisClass());
    if (!read && !allowNull)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    return static_cast<T*>(read);
}

} // namespace

// A new spread starts with one layer, which is also the current one. The web layer is kept outside
// m_layers, so it has no layer index and loops over m_layers do not reach it.
CSpread::CSpread(UINT layerNameId)
    : m_pHorizontalGuides(new CGuides(CGuides::Horizontal)), m_pVerticalGuides(new CGuides(CGuides::Vertical)),
      m_pPageHints(new CPageHints), m_pWebLayer(new CWebLayer)
{
    Kernel::CPtr<CLayer> first(new CLayer(SpreadText(layerNameId)));
    m_layers.push_back(first);
    m_pCurrentLayer = first.Get();
    AttachLayer(first.Get());
    AttachLayer(m_pWebLayer.Get());
    m_pWebLayer->SetFlag(CLayer::FlagVisible, CPreferences::Layers().IsViewWebLayer());
}

// Layers are reference counted and may outlive the spread, so each one loses its back pointer
// before its reference is dropped. The current layer is a plain pointer into m_layers and is
// cleared before the layers go.
CSpread::~CSpread()
{
    m_pCurrentLayer = nullptr;
    while (!m_layers.empty()) {
        m_layers.back()->SetSpread(nullptr);
        m_layers.pop_back();
    }
    delete m_pHorizontalGuides;
    delete m_pVerticalGuides;
    delete m_pPageHints;
    m_pWebLayer = nullptr;
    m_pages.clear();
}

// Pages.

CRect CSpread::GetBounds() const
{
    // UnionRect ignores empty rectangles, so starting from an empty one at the origin does not
    // stretch the result towards 0,0. Without pages the result stays empty.
    CRect bounds(0, 0, 0, 0);
    for (const Kernel::CPtr<CPage>& page : m_pages)
        bounds.UnionRect(bounds, page->GetRect());
    return bounds;
}

void CSpread::SetFirstPageRect(const CRect& rect)
{
    if (!m_pages.empty())
        m_pages.front()->SetRect(rect);
}

void CSpread::InsertPage(int index, CPage* pPage)
{
    if (!pPage)
        return;
    // An index out of range is pulled to the nearest end: with two pages, 9 appends and -1 inserts
    // at the front.
    index = std::clamp(index, 0, GetPageCount());
    m_pages.insert(m_pages.begin() + index, Kernel::CPtr<CPage>(pPage));
}

void CSpread::RemovePage(int index)
{
    if (index >= 0 && index < GetPageCount())
        m_pages.erase(m_pages.begin() + index);
}

void CSpread::InsertBlankPages(int index, int count)
{
    // Counting the index up keeps the new pages together: index 1 and count 2 put them at 1 and 2,
    // and the old page 1 moves to 3. A count of zero or less adds nothing.
    for (int i = 0; i < count; ++i)
        InsertPage(index + i, new CPage);
}

// Compares squared distances from the point to the page centres, so a point outside the pages
// still belongs to one of them. At most one index answers true for a given point, which keeps an
// object from being counted on two pages.
bool CSpread::IsNearestPage(int pageIndex, const CPoint& point) const
{
    int nearest = -1;
    double best = 0;
    for (int i = 0; i < GetPageCount(); ++i) {
        const CRect rect = m_pages[i]->GetRect();
        // An empty page cannot own anything; if all pages are empty, the answer is false for every
        // index.
        if (rect.IsRectEmpty())
            continue;
        // The sum is made in double, so large coordinates cannot overflow before the halving.
        const double dx = (rect.left + double(rect.right)) / 2 - point.x;
        const double dy = (rect.top + double(rect.bottom)) / 2 - point.y;
        const double distance = dx * dx + dy * dy;
        // The strict comparison gives a tie to the lower index: between pages spanning 0 to 100
        // and 100 to 200, a point at x 100 is 50 from both centres and goes to the first.
        if (nearest < 0 || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    return nearest >= 0 && nearest == pageIndex;
}

bool CSpread::IsObjectOnPage(int pageIndex, const CBaseDo* pObject) const
{
    // The centre of the bounds decides, so an object that straddles two pages goes to the page
    // whose centre is nearer.
    return pObject && IsNearestPage(pageIndex, pObject->GetBoundsRect(0).CenterPoint());
}

bool CSpread::IsHintOnPage(int pageIndex, const CPageHint* pHint) const
{
    return pHint && IsNearestPage(pageIndex, pHint->GetPoint());
}

void CSpread::AdaptPaperLayer(const CRect& newRect, const CRect& oldRect)
{
    // The layer is recognised by its name from the resources, compared exactly. A spread without a
    // layer of that name is left unchanged.
    CLayer* pPaper = FindLayerByName(SpreadText(IDS_LAYER_PAPER));
    if (!pPaper)
        return;
    const Q2DLtGeneral mapping(newRect, oldRect);
    // A border keeps its width: the mapping goes into its inset rectangle.
    for (int i = 0; i < pPaper->GetCount(); ++i)
        if (auto* pBorder = dynamic_cast<CBorderDo*>(pPaper->GetItem(i)))
            pBorder->Transform(mapping);
    for (int i = 0; i < pPaper->GetCount(); ++i) {
        auto* pGroup = dynamic_cast<CGroupDo*>(pPaper->GetItem(i));
        if (!pGroup)
            continue;
        // A backdrop follows the sheet and may be stretched, while a watermark keeps its
        // proportions and is fitted and centred instead. Groups of other kinds stay where they
        // are.
        if (pGroup->GetKind() == CContainerDo::KindBackdrop) {
            pGroup->Transform(mapping);
        } else if (pGroup->GetKind() == CContainerDo::KindWatermark) {
            const CRect bounds = pGroup->GetBoundsRect(0);
            // Empty bounds would divide by zero below, and an empty sheet would shrink the
            // watermark to nothing for good.
            if (bounds.Width() <= 0 || bounds.Height() <= 0 || newRect.Width() <= 0 || newRect.Height() <= 0)
                continue;
            // The smaller ratio makes both sides fit. Bounds of 200 by 100 on a sheet of 400 by
            // 400 give ratios 2 and 4, so the watermark becomes 400 by 200 and starts 100 below
            // the sheet's top.
            const double scale = std::min(static_cast<double>(newRect.Width()) / bounds.Width(),
                                          static_cast<double>(newRect.Height()) / bounds.Height());
            const int width = static_cast<int>(std::lround(bounds.Width() * scale));
            const int height = static_cast<int>(std::lround(bounds.Height() * scale));
            const int left = newRect.left + (newRect.Width() - width) / 2;
            const int top = newRect.top + (newRect.Height() - height) / 2;
            pGroup->SetBounds(CRect(left, top, left + width, top + height));
        }
    }
}

// Layers.

int CSpread::IndexOfLayer(const CLayer* pLayer) const
{
    // Compares by identity. The web layer is not in m_layers and so gives -1, which callers use as
    // its index.
    for (int i = 0; i < GetLayerCount(); ++i)
        if (m_layers[i].Get() == pLayer)
            return i;
    return -1;
}

void CSpread::SetCurrentLayer(int index)
{
    // An index out of range means no current layer. The pointer is set before the steps below
    // because they derive the visibility flags from it.
    m_pCurrentLayer = index >= 0 && index < GetLayerCount() ? m_layers[index].Get() : nullptr;
    // Selecting a rollover layer shows that state alone. A layer without the flag leaves the
    // visibility to UpdateFrameVisibility, which acts on animations and nothing else.
    if (m_pCurrentLayer && m_pCurrentLayer->HasFlag(CLayer::FlagRollover))
        ApplyRolloverVisibility();
    UpdateFrameVisibility();
    NotifyCurrentLayer();
}

void CSpread::ApplyRolloverVisibility()
{
    // Goes over the whole stack, so ordinary layers are hidden along with the other rollover
    // states.
    for (const Kernel::CPtr<CLayer>& layer : m_layers) {
        const bool current = layer.Get() == m_pCurrentLayer;
        layer->SetFlag(CLayer::FlagVisible, current);
        layer->SetFlag(CLayer::FlagPrintable, current);
    }
}

void CSpread::NotifyCurrentLayer()
{
    // A spread has no document while it is being built or just after it was read, and then there
    // is nobody to tell.
    if (!m_pDocument)
        return;
    m_pDocument->OpenCmdGroup();
    m_pDocument->BroadcastHint(DocHint::CurrentLayer, nullptr);
    m_pDocument->CloseCmdGroup();
}

// The added layer goes on top and becomes the current one, since InsertLayer selects what it
// inserts.
void CSpread::AddLayer(CLayer* pLayer)
{
    InsertLayer(GetLayerCount(), pLayer);
}

void CSpread::InsertLayer(int index, CLayer* pLayer)
{
    if (!pLayer)
        return;
    index = std::clamp(index, 0, GetLayerCount());
    m_layers.insert(m_layers.begin() + index, Kernel::CPtr<CLayer>(pLayer));
    // Attached before it is selected, so that the layer already knows its spread when the document
    // hears about the new current layer.
    AttachLayer(pLayer);
    SetCurrentLayer(index);
}

void CSpread::DeleteLayer(int index)
{
    if (index < 0 || index >= GetLayerCount())
        return;
    // This reference keeps the layer alive past the erase, because SetSpread is still called on it
    // afterwards.
    const Kernel::CPtr<CLayer> removed = m_layers[index];
    // Cleared before the erase so that the plain pointer cannot outlast the layer.
    if (m_pCurrentLayer == removed.Get())
        m_pCurrentLayer = nullptr;
    m_layers.erase(m_layers.begin() + index);
    removed->SetSpread(nullptr);
    // Selects the layer that moved into the gap, or the new top one: deleting index 2 of three
    // selects 1. Deleting the last remaining layer passes -1, which means no current layer. The
    // selection moves here even if another layer was current.
    SetCurrentLayer(index < GetLayerCount() ? index : GetLayerCount() - 1);
}

void CSpread::DeleteLayer(CLayer* pLayer)
{
    const int index = IndexOfLayer(pLayer);
    if (index >= 0)
        DeleteLayer(index);
}

CLayer* CSpread::FindLayerByName(const CString& name) const
{
    // An exact match, lowest layer first; LayerNameExists ignores case instead, so that new names
    // differ by more than their case.
    for (const Kernel::CPtr<CLayer>& layer : m_layers)
        if (layer->GetName() == name)
            return layer.Get();
    return nullptr;
}

bool CSpread::LayerNameExists(const CString& name) const
{
    for (const Kernel::CPtr<CLayer>& layer : m_layers)
        if (layer->GetName().CompareNoCase(name) == 0)
            return true;
    return false;
}

CString CSpread::MakeUniqueLayerName(UINT formatId) const
{
    const CString format = SpreadText(formatId);
    CString name;
    // Starts one past the layer count and goes up until a name is free: with three layers and
    // number 4 taken, the result carries 5. The format text must use the number, or a taken name
    // would come back on each round.
    for (int n = GetLayerCount() + 1;; ++n) {
        name.Format(format, n);
        if (!LayerNameExists(name))
            return name;
    }
}

// A higher index lies above. A null pLayer is above nothing, and a null pOther lies below any
// layer. A layer outside m_layers has index -1 and so counts as lying below those inside.
bool CSpread::IsLayerAbove(const CSpread& spread, const CLayer* pLayer, const CLayer* pOther)
{
    if (!pLayer)
        return false;
    if (!pOther)
        return true;
    return spread.IndexOfLayer(pOther) < spread.IndexOfLayer(pLayer);
}

int CSpread::GetFrameCount() const
{
    // Each layer that is not a background counts as one frame, overlays included.
    return static_cast<int>(std::count_if(m_layers.begin(), m_layers.end(), [](const Kernel::CPtr<CLayer>& layer) {
        return layer->GetFrameStyle() != CLayer::FrameBackground;
    }));
}

int CSpread::GetLayerIndexOfFrame(int frame) const
{
    for (int i = 0; i < GetLayerCount(); ++i)
        if (m_layers[i]->GetFrameStyle() != CLayer::FrameBackground && frame-- == 0)
            return i;
    return -1;
}

// Rollover layers.

CString CSpread::GetRolloverName(int state)
{
    switch (state) {
    case RolloverOver: return SpreadText(IDS_ROLLOVER_OVER);
    case RolloverDown: return SpreadText(IDS_ROLLOVER_DOWN);
    case RolloverDownOver: return SpreadText(IDS_ROLLOVER_DOWN_OVER);
    default: return SpreadText(IDS_ROLLOVER_NORMAL);
    }
}

int CSpread::FindRolloverLayer(int state) const
{
    const CString name = GetRolloverName(state);
    // A state is known by the flag and the name together, so a rollover layer that is renamed no
    // longer counts for its state.
    for (int i = 0; i < GetLayerCount(); ++i)
        if (m_layers[i]->HasFlag(CLayer::FlagRollover) && m_layers[i]->GetName() == name)
            return i;
    return -1;
}

CLayer* CSpread::GetRolloverLayer(int state) const
{
    const int index = FindRolloverLayer(state);
    return index >= 0 ? GetLayer(index) : nullptr;
}

// Removes the states that have no layer and returns the index of the over layer, or -1. With an
// over layer as the sole rollover layer, a request for over, down and down-over comes back as
// normal and over, with downAllowed false.
int CSpread::CheckRolloverStates(int& states, bool& downAllowed) const
{
    // Without a down layer the down-over state goes too, even if its layer exists. downAllowed is
    // cleared here but never set, so the caller gives it its starting value.
    if (FindRolloverLayer(RolloverDown) < 0) {
        states &= ~(RolloverDown | RolloverDownOver);
        downAllowed = false;
    }
    if (FindRolloverLayer(RolloverDownOver) < 0)
        states &= ~RolloverDownOver;
    const int over = FindRolloverLayer(RolloverOver);
    if (over < 0)
        states &= ~RolloverOver;
    states |= RolloverNormal;
    return over;
}

// Keeps the rollover layers in the order of kOrder from bottom to top. With normal at 0 and down
// at 1, a new over layer finds normal as its nearest earlier state and goes to 1, which moves down
// to 2.
int CSpread::AddRolloverLayer(int state)
{
    static constexpr int kOrder[] = { RolloverNormal, RolloverOver, RolloverDown, RolloverDownOver };
    const int position = static_cast<int>(std::find(std::begin(kOrder), std::end(kOrder), state) - std::begin(kOrder));
    int index = GetLayerCount();
    bool placed = false;
    // Above the latest earlier state that exists ...
    for (int i = position - 1; i >= 0 && !placed; --i)
        if (const int found = FindRolloverLayer(kOrder[i]); found >= 0) {
            index = found + 1;
            placed = true;
        }
    // ... else below the earliest later one; else on top.
    for (int i = position + 1; i < static_cast<int>(std::size(kOrder)) && !placed; ++i)
        if (const int found = FindRolloverLayer(kOrder[i]); found >= 0) {
            index = found;
            placed = true;
        }
    auto* pLayer = new CLayer(GetRolloverName(state));
    // The flag must be set before the insertion: InsertLayer selects the new layer, and
    // SetCurrentLayer checks the flag to decide whether to hide the others.
    pLayer->SetFlag(CLayer::FlagRollover, true);
    InsertLayer(index, pLayer);
    return index;
}

void CSpread::SetDocument(CVectrineDoc* pDocument)
{
    m_pDocument = pDocument;
    for (const Kernel::CPtr<CLayer>& layer : m_layers)
        AttachLayer(layer.Get());
}

bool CSpread::IsAnimation() const
{
    // The document's type decides while there is a document; the spread's own flag serves when
    // there is none.
    if (m_pDocument)
        return m_pDocument->GetDocModel().GetType() == QuarnUiGdi::DocModel::TypeAnimation;
    return m_bAnimation;
}

// Objects.

void CSpread::AddObject(CBaseDo* pObject, CLayer* pLayer)
{
    if (!pObject)
        return;
    // A web object goes to the web layer whatever layer the caller names. Any other object with a
    // null layer is not added.
    CLayer* pTarget = pObject->IsWebObject() ? m_pWebLayer.Get() : pLayer;
    if (pTarget)
        pTarget->Add(pObject);
}

void CSpread::RemoveObject(CBaseDo* pObject)
{
    int index = -1;
    if (CLayer* pLayer = FindLayerOfObject(pObject, index))
        pLayer->RemoveAt(index);
}

void CSpread::ReplaceObject(CBaseDo* pOld, CBaseDo* pNew)
{
    int index = -1;
    if (CLayer* pLayer = FindLayerOfObject(pOld, index))
        pLayer->Replace(pOld, pNew);
}

// Searches the contents of the layers, not the object's parent, and tries the web layer last. The
// index is the position within the returned layer, or -1 with a null result.
CLayer* CSpread::FindLayerOfObject(const CBaseDo* pObject, int& index) const
{
    for (const Kernel::CPtr<CLayer>& layer : m_layers)
        if ((index = layer->IndexOf(pObject)) >= 0)
            return layer.Get();
    if ((index = m_pWebLayer->IndexOf(pObject)) >= 0)
        return m_pWebLayer.Get();
    index = -1;
    return nullptr;
}

// The web layer is left out because it has no layer index, so one of its objects gives -1 for both
// results.
int CSpread::FindLayerIndexOfObject(const CBaseDo* pObject, int& index) const
{
    for (int i = 0; i < GetLayerCount(); ++i)
        if ((index = m_layers[i]->IndexOf(pObject)) >= 0)
            return i;
    index = -1;
    return -1;
}

// Uses the parent pointer and needs no search through the objects. An object inside a group has
// the group as parent and gives null, and so does one whose layer belongs to another spread.
CLayer* CSpread::GetLayerOfObject(const CBaseDo* pObject) const
{
    auto* pLayer = pObject != nullptr ? dynamic_cast<CLayer*>(pObject->GetParent()) : nullptr;
    if (pLayer == nullptr)
        return nullptr;
    if (pLayer == m_pWebLayer.Get() || IndexOfLayer(pLayer) >= 0)
        return pLayer;
    return nullptr;
}

CLayer* CSpread::GetLayerOfObject(const CBaseDo* pObject, LayerLookup& lookup) const
{
    // An object's layer is its parent's: objects side by side mostly share
    // one, which is looked at once.
    const CDoContainer* pParent = pObject != nullptr ? pObject->GetParent() : nullptr;
    // A null parent never counts as a hit, so a fresh lookup cannot be mistaken for a stored
    // answer. A null layer is remembered like any other. The lookup holds good while the layers
    // stay as they are, so it should live no longer than one pass.
    if (pParent == nullptr || pParent != lookup.pParent) {
        lookup.pLayer = GetLayerOfObject(pObject);
        lookup.pParent = pParent;
    }
    return lookup.pLayer;
}

int CSpread::GetLayerIndexOfObject(const CBaseDo* pObject) const
{
    const auto* pLayer = pObject != nullptr ? dynamic_cast<const CLayer*>(pObject->GetParent()) : nullptr;
    return pLayer != nullptr ? IndexOfLayer(pLayer) : -1;
}

// The result runs parallel to the list: places[i] belongs to objects[i], and an object without a
// layer in this spread keeps the default Place. Up to 16 objects are searched one by one; from 17
// on, the ordered walk is tried first and then a table.
std::vector<CSpread::Place> CSpread::FindPlacesOfObjects(const CBaseDoVector& objects) const
{
    std::vector<Place> places(objects.size());
    // A few objects: each looked up in its own layer. Many: each layer
    // holding any walked once.
    constexpr size_t kFew = 16;
    std::vector<CLayer*> layers;
    std::vector<CLayer*> owners;
    if (objects.size() > kFew)
        owners.reserve(objects.size());
    LayerLookup lookup;
    for (size_t i = 0; i < objects.size(); ++i) {
        CLayer* pLayer = GetLayerOfObject(objects[i].Get(), lookup);
        if (objects.size() > kFew)
            owners.push_back(pLayer);
        if (pLayer == nullptr)
            continue;
        if (objects.size() <= kFew) {
            const int index = pLayer->IndexOf(objects[i].Get());
            // The web layer is reported with its pointer and layer index -1, so a -1 there does
            // not mean that the object was not found.
            if (index >= 0)
                places[i] = { pLayer, pLayer == m_pWebLayer.Get() ? -1 : IndexOfLayer(pLayer), index };
            continue;
        }
        // Collects each layer once, in the order first met. FindPlacesInOrder depends on that
        // order.
        if (std::find(layers.begin(), layers.end(), pLayer) == layers.end())
            layers.push_back(pLayer);
    }
    if (objects.size() <= kFew)
        return places;
    if (FindPlacesInOrder(objects, owners, layers, places))
        return places;
    // The ordered walk may have filled some places before it gave up, so the table starts from a
    // clean list.
    std::fill(places.begin(), places.end(), Place {});
    std::unordered_map<const CBaseDo*, size_t> wanted;
    wanted.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        if (owners[i] != nullptr)
            wanted.emplace(objects[i].Get(), i);
    for (CLayer* pLayer : layers) {
        const int layer = pLayer == m_pWebLayer.Get() ? -1 : IndexOfLayer(pLayer);
        for (int index = 0; index < pLayer->GetCount(); ++index) {
            const auto found = wanted.find(pLayer->GetItem(index));
            if (found == wanted.end())
                continue;
            places[found->second] = { pLayer, layer, index };
            // The same object listed twice takes its first place, as a
            // search would.
            wanted.erase(found);
        }
    }
    return places;
}

// Needs owners parallel to objects, and layers in the order their first objects appear in the
// list. With a layer holding A, B, C, D, the list A, C is matched in one walk that steps over B.
// The list C, A meets C, reaches the end with A still waiting and answers false. On false, places
// may be partly filled.
bool CSpread::FindPlacesInOrder(const CBaseDoVector& objects, const std::vector<CLayer*>& owners,
                                const std::vector<CLayer*>& layers, std::vector<Place>& places) const
{
    // Objects listed layer by layer, each layer's in its order (a select
    // all, a selection sorted by stacking), are found by walking each layer
    // beside the list, with no table. Any other order answers false.
    size_t next = 0;
    // Objects without a layer keep their default Place and must not hold up the walk.
    auto skipUnowned = [&]() {
        while (next < objects.size() && owners[next] == nullptr)
            ++next;
    };
    skipUnowned();
    for (CLayer* pLayer : layers) {
        if (next >= objects.size() || owners[next] != pLayer)
            return false;
        const int layer = pLayer == m_pWebLayer.Get() ? -1 : IndexOfLayer(pLayer);
        const int count = pLayer->GetCount();
        for (int index = 0; index < count && next < objects.size() && owners[next] == pLayer; ++index) {
            if (pLayer->GetItem(index) != objects[next].Get())
                continue;
            places[next++] = { pLayer, layer, index };
            skipUnowned();
        }
        // The walk has ended while an object of this layer is still waiting: it stands earlier in
        // the layer than the one before it, or is listed twice.
        if (next < objects.size() && owners[next] == pLayer)
            return false;
    }
    // Objects are left over when the list returns to an earlier layer, as in layer one, layer two,
    // layer one.
    return next == objects.size();
}

// Owners are found from the objects' parents, so all of them are looked up before the first
// removal. Objects that have no layer in this spread are ignored.
void CSpread::RemoveObjects(const CBaseDoVector& objects)
{
    std::vector<CLayer*> layers;
    std::vector<CLayer*> owners;
    owners.reserve(objects.size());
    LayerLookup lookup;
    for (const CBaseDoPtr& object : objects) {
        CLayer* pLayer = GetLayerOfObject(object.Get(), lookup);
        owners.push_back(pLayer);
        if (pLayer != nullptr && std::find(layers.begin(), layers.end(), pLayer) == layers.end())
            layers.push_back(pLayer);
    }
    // Listed in stacking order: found by one walk over each layer.
    std::vector<Place> places(objects.size());
    // With the order confirmed the positions are known, and no set is needed. A single object
    // gains nothing from this and takes the path below.
    if (objects.size() > 1 && FindPlacesInOrder(objects, owners, layers, places)) {
        RemoveAtPlaces(places);
        return;
    }
    std::unordered_set<const CBaseDo*> removed;
    removed.reserve(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        if (owners[i] != nullptr)
            removed.insert(objects[i].Get());
    for (CLayer* pLayer : layers)
        pLayer->RemoveObjects(removed);
}

// Groups the positions by layer so that each layer is changed by one call. All positions refer to
// the layers as they are before any removal.
void CSpread::RemoveAtPlaces(const std::vector<Place>& places)
{
    // Each layer's indexes, layers in the order first met.
    std::vector<std::pair<CLayer*, std::vector<int>>> byLayer;
    size_t current = 0;
    for (const Place& place : places) {
        // Default places stand for objects that were not found.
        if (place.pLayer == nullptr || place.index < 0)
            continue;
        // Stays on the same group while the layer does not change, and searches the groups when it
        // does. After a failed search, current equals the old size, which is the index of the
        // group added below.
        if (byLayer.empty() || byLayer[current].first != place.pLayer) {
            current = 0;
            while (current < byLayer.size() && byLayer[current].first != place.pLayer)
                ++current;
            if (current == byLayer.size())
                byLayer.emplace_back(place.pLayer, std::vector<int>());
        }
        byLayer[current].second.push_back(place.index);
    }
    for (auto& [pLayer, indexes] : byLayer) {
        // The layer receives ascending indexes without repeats: 5, 2, 5 becomes 2, 5. The sort is
        // skipped for lists already in order, as the ordered walk delivers them.
        if (!std::is_sorted(indexes.begin(), indexes.end()))
            std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        pLayer->RemoveAtIndexes(indexes);
    }
}

int CSpread::GetObjectCount() const
{
    int count = m_pWebLayer->GetCount();
    for (const Kernel::CPtr<CLayer>& layer : m_layers)
        count += layer->GetCount();
    return count;
}

CRect CSpread::GetContentBounds() const
{
    CRect bounds = m_pWebLayer->GetBounds();
    for (const Kernel::CPtr<CLayer>& layer : m_layers)
        bounds.UnionRect(bounds, layer->GetBounds());
    return bounds;
}

// Drawing.

void CSpread::UpdateFrameVisibility()
{
    // For other documents the flags belong to the user or to the rollover code and are left alone.
    if (!IsAnimation())
        return;
    const int n = GetLayerCount();
    int c = GetCurrentLayerIndex();
    auto show = [this](int index, bool on) {
        m_layers[index]->SetFlag(CLayer::FlagVisible, on);
        m_layers[index]->SetFlag(CLayer::FlagPrintable, on);
    };
    // Everything above the current frame is hidden. Without a current layer c is -1, so this hides
    // the whole stack and the function ends at the test below.
    for (int i = n - 1; i > c; --i)
        show(i, false);
    // Onion skinning shows the given number of layers from the current one downwards and moves c
    // below them; the normal rules then go on from there. With current layer 3 and two skins, 3
    // and 2 are shown and c becomes 1.
    if (CPreferences::Layers().IsOnionSkinning() && c > 0) {
        for (int skins = CPreferences::Layers().GetNumSkins(); skins > 0 && c >= 0; --skins, --c)
            show(c, true);
    }
    if (c < 0)
        return;
    bool showFrames = true;
    bool showBackground = true;
    // Going down, overlays show until the first normal frame, which is shown too and hides the
    // frames under it. The nearest background shows and hides whatever lies below it. With
    // background, normal, normal, overlay and the overlay current, layers 3, 2 and 0 show and
    // layer 1 is hidden.
    for (int i = c; i >= 0; --i) {
        switch (m_layers[i]->GetFrameStyle()) {
        case CLayer::FrameNormal:
            show(i, showFrames);
            showFrames = false;
            break;
        case CLayer::FrameOverlay: show(i, showFrames); break;
        default:
            show(i, showBackground);
            showFrames = false;
            showBackground = false;
            break;
        }
    }
}

void CSpread::DrawBackdrop(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags)
{
    if (!(drawFlags & DrawFlagBackdrop) || m_pages.empty())
        return;
    const CRect all = GetBounds();
    // The drop shadow: two device pixels right and below the sheet.
    const Q2DLtGeneral toDevice = stack.GetDeviceTransform();
    Q2DLtGeneral toWorld = toDevice;
    // The shadow is laid out in device pixels, so it stays two pixels wide at any zoom, and is
    // then mapped back because the stack draws in world coordinates. A transform without an
    // inverse leaves out the shadow; the sheet is still drawn.
    const bool invertible = toWorld.Invert() != FALSE;
    if (invertible) {
        CRect device = all;
        toDevice.ApplyToMaxRect(device);
        // For a sheet from 0,0 to 100,50 in pixels, the right strip runs from 100,2 to 102,52 and
        // the lower one from 2,50 to 102,52. Both start two pixels in, which makes the shadow look
        // offset.
        CRect right(device.right, device.top + 2, device.right + 2, device.bottom + 2);
        CRect below(device.left + 2, device.bottom, device.right + 2, device.bottom + 2);
        QuarnGDI::CFillSolid black(RGB(0, 0, 0));
        stack.PushBrush(&black, nullptr);
        stack.PushPen(nullptr, nullptr, nullptr);
        for (CRect strip : { right, below }) {
            toWorld.ApplyToMaxRect(strip);
            stack.DrawRectangle(strip);
        }
        stack.PopPen();
        stack.PopBrush();
    }
    QuarnGDI::CFillSolid white(RGB(255, 255, 255));
    stack.PushBrush(&white, nullptr);
    stack.PushPen(nullptr, nullptr, nullptr);
    stack.DrawRectangle(all);
    stack.PopPen();
    stack.PopBrush();
    // DrawPenLines takes pairs of points, so each corner appears twice, as the end of one edge and
    // the start of the next. Every later addition must also add two points.
    std::vector<CPoint> lines = { all.TopLeft(), CPoint(all.right, all.top), CPoint(all.right, all.top),
                                  all.BottomRight(), all.BottomRight(), CPoint(all.left, all.bottom),
                                  CPoint(all.left, all.bottom), all.TopLeft() };
    for (int i = 1; i < GetPageCount(); ++i) {
        const CRect page = m_pages[i]->GetRect();
        // A page with the same left edge as the one before lies above or below it and gets a
        // horizontal line across the sheet. Otherwise it lies beside it and gets a vertical one:
        // pages starting at x 0 and 100 are parted at 100.
        if (page.left == m_pages[i - 1]->GetRect().left) {
            lines.emplace_back(all.left, page.top);
            lines.emplace_back(all.right, page.top);
        } else {
            lines.emplace_back(page.left, all.top);
            lines.emplace_back(page.left, all.bottom);
        }
    }
    DrawPenLines(stack, QuarnUiGdi_StdObj::GetBlackPen(), lines.data(), static_cast<int>(lines.size() / 2));
}

// Pages, hints and guides come after the layers and so lie on top of them. The backdrop is not
// part of this; a caller that wants it calls DrawBackdrop first.
void CSpread::Render(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags)
{
    RenderLayers(stack, drawFlags);
    RenderOverlays(stack, drawFlags);
}

bool CSpread::DrawsAllLayers(DWORD drawFlags) const
{
    // An animation goes through the whole stack because its visible frames are chosen by the flags
    // that UpdateFrameVisibility sets.
    return IsAnimation() || CPreferences::Layers().IsViewAllLayers() || (drawFlags & DrawFlagAllLayers);
}

void CSpread::RenderLayers(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags)
{
    if (drawFlags & DrawFlagLayers) {
        const bool all = DrawsAllLayers(drawFlags);
        // Computed again on each drawing, since the onion skin preferences can change without a
        // change of the current layer.
        if (IsAnimation())
            UpdateFrameVisibility();
        // Hold the layers while they draw.
        const std::vector<Kernel::CPtr<CLayer>> layers = m_layers;
        if (all) {
            for (const Kernel::CPtr<CLayer>& layer : layers)
                layer->Render(stack);
        } else if (m_pCurrentLayer) {
            m_pCurrentLayer->Render(stack);
        }
        // The web layer is drawn last, above the others, even when the current layer alone is
        // asked for.
        m_pWebLayer->Render(stack);
    }
}

// Chooses layers as RenderLayers does without flags, but leaves out the web layer. The spans are
// added to width and height, so the caller sets their starting values.
void CSpread::AddDrawnBoxSpans(bool prepare, double& width, double& height) const
{
    const auto add = [&](const CLayer& layer) {
        if (prepare)
            layer.PrepareIndex(1, CLayerIndex::Runner());
        layer.AddIndexSpans(width, height);
    };
    if (DrawsAllLayers(0)) {
        for (const Kernel::CPtr<CLayer>& layer : m_layers)
            add(*layer);
    } else if (m_pCurrentLayer) {
        add(*m_pCurrentLayer);
    }
}

void CSpread::RenderOverlays(QuarnGDI::CRenderContextStack& stack, DWORD drawFlags)
{
    // Drawn from last to first, so that the first page ends up on top.
    for (int i = GetPageCount() - 1; i >= 0; --i)
        m_pages[i]->Render(stack);
    m_pPageHints->Render(stack, drawFlags);
    m_pVerticalGuides->Render(stack);
    m_pHorizontalGuides->Render(stack);
}

// Measures the part of the content that lies on the pages. Content wholly off the pages gives an
// empty area and a zero size.
void CSpread::ComputeBitmapSize(CSize& size, CRect& area, int dpi, const CRect* pMaxRect) const
{
    area.IntersectRect(GetContentBounds(), GetBounds());
    // MulDiv keeps a 64-bit product, so large areas do not overflow, and rounds to the nearest
    // pixel. An area 36000 wide at 96 dpi gives 48 pixels.
    size = CSize(::MulDiv(area.Width(), dpi, 72000), ::MulDiv(area.Height(), dpi, 72000));
    if (!pMaxRect || size.cx <= 0 || size.cy <= 0)
        return;
    const int maxWidth = pMaxRect->Width();
    const int maxHeight = pMaxRect->Height();
    if (maxWidth < size.cx || maxHeight < size.cy) {
        // Shrinks but never enlarges, and keeps the proportions: 400 by 200 within 100 by 100
        // takes the ratio 0.25 and becomes 100 by 50. Each side keeps at least one pixel, so a
        // long thin area still gives a bitmap.
        const double scale = std::min(double(maxWidth) / size.cx, double(maxHeight) / size.cy);
        size = CSize(std::max(1, int(size.cx * scale)), std::max(1, int(size.cy * scale)));
    }
}

// Makes a bitmap list with one image for each layer that is not a background, and hands it to the
// caller to destroy. The result is null for an empty area or after any failure. The current layer
// and the onion skin preference change while it runs and are put back at the end.
HIMGBITMAPLIST CSpread::RenderThumbnail(const CRect* pMaxRect, int dpi, bool optimise, bool whiteBackground)
{
    CSize size;
    CRect area;
    ComputeBitmapSize(size, area, dpi, pMaxRect);
    if (area.IsRectEmpty() || size.cx <= 0 || size.cy <= 0)
        return nullptr;
    HIMGBITMAPLIST list = nullptr;
    if (ImgCreateBitmapList(&list) != IMG_SUCCESS)
        return nullptr;

    // Onion skins would draw neighbouring frames into each image.
    const bool onion = CPreferences::Layers().IsOnionSkinning();
    if (onion) {
        CPreferences::Layers().SetOnionSkinning(FALSE);
        UpdateFrameVisibility();
    }
    const int remembered = GetCurrentLayerIndex();
    bool failed = false;
    IMGBITMAPHANDLE previous;
    // Initialised here because it is freed at the end even if no frame was ever copied into it.
    ImgInitBitmapHandle(&previous);
    bool hasPrevious = false;

    for (int i = 0; i < GetLayerCount() && !failed; ++i) {
        if (m_layers[i]->GetFrameStyle() == CLayer::FrameBackground)
            continue;
        // Sets the flags so that the drawing below shows this frame with the overlays and
        // background that belong to it. It also sends the document a hint for each frame.
        SetCurrentLayer(i);
        QuarnGDI::CAlphaBitmapRC target;
        if (!target.Create(size, area)) {
            failed = true;
            break;
        }
        // Starts fully transparent; the frame differencing below relies on the alpha that the
        // drawing leaves.
        target.Clear(RGB(255, 255, 255), 0);
        QuarnGDI::CRenderContextStack stack(&target);
        if (whiteBackground) {
            QuarnGDI::CFillSolid white(RGB(255, 255, 255));
            stack.PushBrush(&white, nullptr);
            stack.PushPen(nullptr, nullptr, nullptr);
            stack.DrawRectangle(area);
            stack.PopPen();
            stack.PopBrush();
        }
        Render(stack, DrawFlagLayers | DrawFlagAllLayers);
        Kernel::CPtr<QuarnGDI::CLtBitmap> rendered;
        rendered.Attach(target.GetAlphaBitmap());
        IMGBITMAPHANDLE frame;
        if (!rendered || ImgCreateBitmap(&frame, size.cx, size.cy, 32) != IMG_SUCCESS) {
            failed = true;
            break;
        }
        // The rendered bitmap may differ in size from the frame, so the copy is held to the
        // smaller of both in each direction. A pixel takes four bytes.
        const LONG width = std::min<LONG>(size.cx, rendered->Width());
        for (LONG y = 0; y < std::min<LONG>(size.cy, rendered->Height()); ++y)
            std::memcpy(ImgGetRow(&frame, y), rendered->GetBits(CPoint(0, y)), static_cast<size_t>(width) * 4);

        // Frame differencing: pixels the previous frame already shows become
        // transparent when the new frame covers all of the previous one.
        if (hasPrevious) {
            bool covers = true;
            for (LONG y = 0; y < size.cy && covers; ++y) {
                const BYTE* old = ImgGetRow(&previous, y);
                // Byte 3 of a pixel is its alpha. A pixel is covered if the old one was fully
                // transparent or the new one is opaque. Where old is opaque and new is
                // transparent, the old pixel would shine through if the earlier frame stayed on
                // screen, so this frame is then stored whole.
                const BYTE* now = ImgGetRow(&frame, y);
                for (LONG x = 0; x < size.cx && covers; ++x)
                    covers = old[4 * x + 3] == 0 || now[4 * x + 3] == 255;
            }
            if (covers) {
                for (LONG y = 0; y < size.cy; ++y) {
                    BYTE* old = ImgGetRow(&previous, y);
                    BYTE* now = ImgGetRow(&frame, y);
                    for (LONG x = 0; x < size.cx; ++x) {
                        // Equal pixels are cleared in the new frame; changed ones stay there and
                        // are copied to the old one. With red in both, the new pixel becomes
                        // transparent; with red then blue, it stays blue and the old one turns
                        // blue. Afterwards previous holds the full picture for the next
                        // comparison.
                        if (std::memcmp(old + 4 * x, now + 4 * x, 4) == 0)
                            std::memset(now + 4 * x, 0, 4);
                        else
                            std::memcpy(old + 4 * x, now + 4 * x, 4);
                    }
                }
                UINT count = 0;
                IMGBITMAPHANDLE last;
                if (ImgGetBitmapListCount(list, &count) == IMG_SUCCESS && count > 0 &&
                    ImgGetBitmapListItem(list, count - 1, &last) == IMG_SUCCESS) {
                    // The cleared pixels show the earlier frame through, so that frame must stay
                    // on screen and not be wiped. The item was fetched into a local handle and has
                    // to be set back into the list.
                    last.Disposal = IMG_DISPOSE_NONE;
                    failed = ImgSetBitmapListItem(list, count - 1, &last) != IMG_SUCCESS;
                }
            }
        } else if (optimise) {
            // Done for the first frame alone. Without optimise there is never a previous frame, so
            // every image is stored whole.
            hasPrevious = ImgCopyBitmap(&previous, &frame) == IMG_SUCCESS;
            failed = !hasPrevious;
        }
        // The delay is unsigned, and a negative duration would turn into a huge one.
        frame.Delay = static_cast<UINT>(std::max(0, m_layers[i]->GetFrameDuration()));
        // The default is to wipe the frame after its time; the next round changes this to none if
        // its frame builds on this one.
        frame.Disposal = IMG_DISPOSE_BACKGROUND;
        if (!failed && ImgInsertBitmapListItem(list, IMG_APPEND, &frame) != IMG_SUCCESS)
            failed = true;
        ImgFreeBitmap(&frame);
    }

    // Failures leave the loop by a flag instead of a return, so that this restoring runs in every
    // case. The visibility is computed again after onion skinning is back on, since
    // SetCurrentLayer ran with it off.
    ImgFreeBitmap(&previous);
    SetCurrentLayer(remembered);
    if (onion) {
        CPreferences::Layers().SetOnionSkinning(TRUE);
        UpdateFrameVisibility();
    }
    if (failed) {
        ImgDestroyBitmapList(list);
        return nullptr;
    }
    return list;
}

// Record.

void CSpread::Serialize(CArchive& ar)
{
    // The reading below must follow the order of the writing exactly. Page hints were added with
    // schema 12, the web layer with 13 and the counted page list with 14.
    const int schema = QCFF::SerializeSchema(ar, 10, 14);
    Kernel::CRefCount::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_pages.size());
        for (const Kernel::CPtr<CPage>& page : m_pages)
            ar << static_cast<const CObject*>(page.Get());
        ar << static_cast<DWORD>(m_layers.size());
        for (const Kernel::CPtr<CLayer>& layer : m_layers)
            ar << static_cast<const CObject*>(layer.Get());
        // Written after the layers, so that the archive stores it as a reference to a layer
        // already written and not as a second object. Null stands for no current layer.
        ar << static_cast<const CObject*>(m_pCurrentLayer);
        ar << m_pVerticalGuides;
        ar << m_pHorizontalGuides;
        // Hints and web layer are written in place without a class tag, so the reading side
        // creates them itself and then calls Serialize on them.
        m_pPageHints->Serialize(ar);
        m_pWebLayer->Serialize(ar);
        return;
    }

    // Everything is read into locals first: a record that fails leaves the
    // spread as it was.
    std::vector<Kernel::CPtr<CPage>> pages;
    if (schema >= 14) {
        DWORD count = 0;
        ar >> count;
        // A count that the remaining bytes cannot hold is refused before the loop: with 100 bytes
        // left, at most 50 objects can follow.
        if (count > ar.GetAvailableBound() / kSmallestStoredObject)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        // Null entries are dropped, so fewer pages than count may result.
        for (DWORD i = 0; i < count; ++i)
            if (CPage* pPage = ReadObjectOf<CPage>(ar, true))
                pages.emplace_back(pPage);
    } else {
        // Older spreads held two pages, the second first.
        Kernel::CPtr<CPage> first(ReadObjectOf<CPage>(ar, true));
        Kernel::CPtr<CPage> second(ReadObjectOf<CPage>(ar, true));
        if (second)
            pages.push_back(second);
        if (first)
            pages.push_back(first);
    }
    // Guides are owned by one page each: a record whose pages share them is
    // refused, after the later page lets go of them.
    for (size_t i = 0; i < pages.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (pages[i] != pages[j] && pages[i]->SharesGuidesWith(*pages[j])) {
                // The throw destroys the pages read so far, and two pages that still shared guides
                // would both delete them.
                pages[i]->DropSharedGuides(*pages[j]);
                AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
            }
    DWORD layerCount = 0;
    ar >> layerCount;
    if (layerCount > ar.GetAvailableBound() / kSmallestStoredObject)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    std::vector<Kernel::CPtr<CLayer>> layers;
    for (DWORD i = 0; i < layerCount; ++i) {
        // Null is refused here because later code uses every layer without a check.
        CLayer* pLayer = ReadObjectOf<CLayer>(ar, false);
        layers.emplace_back(pLayer);
    }
    // The current layer is a plain pointer: it must be one of the layers
    // just read, never anything else.
    CLayer* pCurrent = ReadObjectOf<CLayer>(ar, true);
    // Null is accepted and means that no layer is current.
    if (pCurrent && std::none_of(layers.begin(), layers.end(), [&](const Kernel::CPtr<CLayer>& l) { return l.Get() == pCurrent; })) {
        // An object the archive made only for this reference belongs to nobody.
        Kernel::CPtr<CLayer> orphan(pCurrent);
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
    // The spread's guides are its own: not a page's, not each other.
    CGuides* pVertical = ReadObjectOf<CGuides>(ar, false);
    // The claim comes before the unique_ptr: guides that are refused belong to another owner, and
    // holding them here would delete them twice.
    if (!pVertical->TakeFromArchive())
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::unique_ptr<CGuides> vertical(pVertical);
    CGuides* pHorizontal = ReadObjectOf<CGuides>(ar, false);
    if (!pHorizontal->TakeFromArchive())
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::unique_ptr<CGuides> horizontal(pHorizontal);
    std::unique_ptr<CPageHints> hints(new CPageHints);
    // Older records keep the empty hints made above, and likewise the fresh web layer below.
    if (schema >= 12)
        hints->Serialize(ar);
    Kernel::CPtr<CWebLayer> web(new CWebLayer);
    if (schema >= 13)
        web->Serialize(ar);

    // The record has been read in full, and from here on the spread changes. The old layers lose
    // their back pointer first; after the swap they sit in the local vector and are released on
    // return.
    for (const Kernel::CPtr<CLayer>& layer : m_layers)
        layer->SetSpread(nullptr);
    m_pages.swap(pages);
    m_layers.swap(layers);
    m_pCurrentLayer = pCurrent;
    delete m_pVerticalGuides;
    m_pVerticalGuides = vertical.release();
    delete m_pHorizontalGuides;
    m_pHorizontalGuides = horizontal.release();
    delete m_pPageHints;
    m_pPageHints = hints.release();
    m_pWebLayer = web;

    // The reader of the record has to call SetDocument again. Until then IsAnimation answers from
    // m_bAnimation and no hints are sent.
    m_pDocument = nullptr;
    for (const Kernel::CPtr<CLayer>& layer : m_layers) {
        AttachLayer(layer.Get());
        // The stored flags of rollover layers are replaced by ones that follow from the current
        // layer; ordinary layers keep what was read.
        if (layer->HasFlag(CLayer::FlagRollover)) {
            const bool current = layer.Get() == m_pCurrentLayer;
            layer->SetFlag(CLayer::FlagVisible, current);
            layer->SetFlag(CLayer::FlagPrintable, current);
        }
    }
    AttachLayer(m_pWebLayer.Get());
    // The web layer's visibility comes from the user's preferences, not from the record.
    m_pWebLayer->SetFlag(CLayer::FlagVisible, CPreferences::Layers().IsViewWebLayer());
}

// Climbs from container to container until it meets a layer, so objects in nested groups are found
// too. An object in a group goes from the group to the group's parent layer and its spread. The
// result is null for an object without a parent, a chain that ends before a layer, or a layer that
// has left its spread.
CSpread* GetSpreadOfObject(const CBaseDo* pObject)
{
    CDoContainer* pList = pObject ? pObject->GetParent() : nullptr;
    while (pList) {
        if (auto* pLayer = dynamic_cast<CLayer*>(pList))
            return pLayer->GetSpread();
        auto* pOwner = dynamic_cast<CBaseDo*>(pList);
        pList = pOwner ? pOwner->GetParent() : nullptr;
    }
    return nullptr;
}
