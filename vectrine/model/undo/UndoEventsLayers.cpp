/*
 * Each Undo here builds the opposite record as it goes, noting what it needs of a layer before
 * changing that layer. Adding and removing are each other's inverse; the reordering, editing,
 * texture and current-layer records return their own kind. Layers are held by reference, so one
 * taken off the spread lives on in the record that can put it back. Without a document Undo
 * returns null and changes nothing, and the records with a list of layers clear it at the end, so
 * they can be performed once.
 */
#include "model/undo/UndoEventsLayers.h"

#include "model/document/DocHint.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/selection/Selection.h"
#include "model/undo/DocChangeScope.h"

#include <QuarnGDI/fills/Fill.h>

#include <algorithm>

namespace {

// The four flag bits a layer edit records.
constexpr int kEditedFlags = 0xF;
// The bit whose change shows or hides a layer's contents.
constexpr int kVisibleBit = 4;

// Opens a change scope only when there is something to deselect, so an empty selection causes no
// change at all.
void EmptySelection(CVectrineDoc& doc)
{
    if (doc.GetSelection().GetCount() == 0)
        return;
    CDocChangeScope change(doc);
    doc.GetSelection().RemoveAll();
}

} // namespace

void CUndoAddLayer::AddLayer(CLayer* pLayer)
{
    if (pLayer != nullptr)
        m_layers.emplace_back(pLayer);
}

CUndoEvent* CUndoAddLayer::Undo()
{
    CSpread* pSpread = GetSpread();
    if (m_pDoc == nullptr || pSpread == nullptr)
        return nullptr;
    auto* pRemoved = new CUndoRemLayer(m_pDoc, m_nSpread);
    m_pDoc->BroadcastHint(DocHint::BeginChange);
    // Done before the layers go, so that the selection cannot keep objects of a deleted layer.
    m_pDoc->GetSelection().RemoveAll();
    // Last to first, with each index read just before its deletion. For B and C added at 1 and 2,
    // C is noted at 2 and then B at 1; the other direction would note B at 1 and then C at 1 as
    // well, because C has moved down.
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        pRemoved->AddLayerWithIndex(it->Get());
        pSpread->DeleteLayer(it->Get());
    }
    m_pDoc->BroadcastHint(0);
    m_pDoc->BroadcastHint(DocHint::LayersChanged);
    m_pDoc->BroadcastHint(DocHint::EndChange);
    m_layers.clear();
    return pRemoved;
}

// The two lists grow together or not at all, so m_indices[i] belongs to m_layers[i]. The index is
// only right if this is called while the layer is still on the spread.
void CUndoLayerIndices::AddLayerWithIndex(CLayer* pLayer)
{
    CSpread* pSpread = GetSpread();
    if (pLayer == nullptr || pSpread == nullptr)
        return;
    m_layers.emplace_back(pLayer);
    m_indices.push_back(pSpread->IndexOfLayer(pLayer));
}

CUndoEvent* CUndoRemLayer::Undo()
{
    CSpread* pSpread = GetSpread();
    if (m_pDoc == nullptr || pSpread == nullptr)
        return nullptr;
    auto* pAdded = new CUndoAddLayer(m_pDoc, m_nSpread);
    // A removal recorded its layers from the last down: putting them back
    // from the last record to the first gives each its own index again.
    for (size_t i = m_layers.size(); i-- > 0;) {
        // With A and D left and the records C at 2 and B at 1, B goes in first, giving A B D, then
        // C, giving A B C D. The list handed to the inverse runs upwards, B then C, as its own
        // backward walk expects.
        pAdded->AddLayer(m_layers[i].Get());
        pSpread->InsertLayer(m_indices[i], m_layers[i].Get());
    }
    // The first record is the last layer put back, so its index is final by now. The test keeps
    // front() off an empty list.
    if (!m_indices.empty())
        pSpread->SetCurrentLayer(m_indices.front());
    m_pDoc->BroadcastHint(DocHint::LayersChanged);
    m_pDoc->BroadcastHint(0);
    m_layers.clear();
    m_indices.clear();
    return pAdded;
}

CUndoEvent* CUndoOrderLayer::Undo()
{
    CSpread* pSpread = GetSpread();
    if (m_pDoc == nullptr || pSpread == nullptr)
        return nullptr;
    auto* pInverse = new CUndoOrderLayer(m_pDoc, m_nSpread);
    // Remembered as a layer, since its index may change and it may itself be among those taken
    // out.
    const Kernel::CPtr<CLayer> current(pSpread->GetCurrentLayer());
    // All the moved layers come out first and go back lowest index first:
    // moved one at a time, a block of layers would land out of order.
    for (const Kernel::CPtr<CLayer>& layer : m_layers)
        pInverse->AddLayerWithIndex(layer.Get());
    for (const Kernel::CPtr<CLayer>& layer : m_layers)
        pSpread->DeleteLayer(layer.Get());
    // Sorts positions in the lists instead of the lists themselves, so layers and indices stay
    // matched. Indices 3 and 1 give the order 1, 0: the second layer goes in at 1, then the first
    // at 3.
    std::vector<size_t> order(m_layers.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_indices[a] < m_indices[b]; });
    for (size_t i : order)
        pSpread->InsertLayer(m_indices[i], m_layers[i].Get());
    // Moving layers changes their order, not which one is current.
    pSpread->SetCurrentLayer(pSpread->IndexOfLayer(current.Get()));
    m_pDoc->BroadcastHint(DocHint::LayersChanged);
    m_layers.clear();
    m_indices.clear();
    return pInverse;
}

// Takes a snapshot of the layer as it is now, so it must be called before the edit; flag bits
// above the low four are masked off and never restored.
void CUndoEditLayer::AddLayer(CLayer* pLayer)
{
    if (pLayer != nullptr)
        m_states.push_back({ Kernel::CPtr<CLayer>(pLayer), pLayer->GetName(), pLayer->GetColour(),
                             pLayer->GetFlags() & kEditedFlags, pLayer->GetFrameDuration(), pLayer->GetFrameStyle() });
}

CUndoEvent* CUndoEditLayer::Undo()
{
    if (m_pDoc == nullptr)
        return nullptr;
    EmptySelection(*m_pDoc);
    auto* pInverse = new CUndoEditLayer(m_pDoc, m_nSpread);
    bool visibility = false;
    for (const State& state : m_states) {
        CLayer* pLayer = state.layer.Get();
        // Read before the setters run, so the inverse holds the values being replaced.
        pInverse->AddLayer(pLayer);
        pLayer->SetName(state.name);
        pLayer->SetColour(state.colour);
        pLayer->SetFrameDuration(state.duration);
        pLayer->SetFrameStyle(state.style);
        // SetFlag takes a bit number, while state.flags is a mask: a value of 5 sets bits 0 and 2
        // and clears 1 and 3. Clearing matters as much as setting, since the edit may have turned
        // a flag on.
        for (int bit = 0; bit < 4; ++bit)
            pLayer->SetFlag(bit, (state.flags & (1 << bit)) != 0);
        visibility |= (state.flags & kVisibleBit) != 0;
    }
    if (visibility)
        m_pDoc->BroadcastHint(0);
    m_pDoc->BroadcastHint(DocHint::LayersChanged);
    m_states.clear();
    return pInverse;
}

void CUndoEditLayerTexture::AddLayer(CLayer* pLayer)
{
    if (pLayer == nullptr)
        return;
    QuarnGDI::CFill* pTexture = pLayer->GetPaperTexture();
    // The fill is cloned so that later changes to the layer's own fill do not reach the record. A
    // layer without a texture is recorded with null, and Undo then takes away a texture given
    // since.
    m_states.push_back({ Kernel::CPtr<CLayer>(pLayer),
                         Kernel::CPtr<QuarnGDI::CFill>(pTexture != nullptr ? pTexture->Clone() : nullptr),
                         pLayer->GetTextureScale(), pLayer->IsTextureOpaque() });
}

CUndoEvent* CUndoEditLayerTexture::Undo()
{
    if (m_pDoc == nullptr)
        return nullptr;
    EmptySelection(*m_pDoc);
    auto* pInverse = new CUndoEditLayerTexture(m_pDoc, m_nSpread);
    for (const State& state : m_states) {
        // Clones the present texture, with its scale and opacity, before the next line replaces
        // them.
        pInverse->AddLayer(state.layer.Get());
        state.layer->SetPaperTexture(state.texture.Get(), state.scale, state.opaque);
    }
    m_pDoc->BroadcastHint(0);
    m_pDoc->BroadcastHint(DocHint::LayersChanged);
    m_states.clear();
    return pInverse;
}

// The base turns the spread into an index, while the current layer is kept as a reference, because
// its index may shift when layers are added, removed or moved.
CUndoCurrentLayer::CUndoCurrentLayer(CVectrineDoc* pDoc, CSpread* pSpread)
    : CUndoEvent(pDoc, pSpread), m_layer(pSpread != nullptr ? pSpread->GetCurrentLayer() : nullptr)
{
}

CUndoEvent* CUndoCurrentLayer::Undo()
{
    CSpread* pSpread = GetSpread();
    if (m_pDoc == nullptr || pSpread == nullptr)
        return nullptr;
    // Captures the layer that is current now, before the switch below.
    auto* pRedo = new CUndoCurrentLayer(m_pDoc, pSpread);
    const int index = pSpread->IndexOfLayer(m_layer.Get());
    // A layer that is not on the spread has no index to select; the current layer then stays as it
    // is.
    if (index >= 0)
        pSpread->SetCurrentLayer(index);
    m_pDoc->BroadcastHint(DocHint::LayersChanged);
    return pRedo;
}
