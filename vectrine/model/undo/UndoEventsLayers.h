// Undo records of the layers of one spread (the frames of an animation):
// added, removed, reordered, edited and given a paper texture. The creator
// makes the change, records the layers concerned and adds the record with
// UndoDoc::AddUndoEvent; each Undo returns the record that redoes it.
#pragma once

#include "model/undo/UndoEvent.h"

#include <Kernel/Ptr.h>

#include <vector>

class CLayer;
class CSpread;
namespace QuarnGDI {
class CFill;
}

// Layers that were added: Undo deletes them.
class CUndoAddLayer : public CUndoEvent
{
public:
    using CUndoEvent::CUndoEvent;
    void AddLayer(CLayer* pLayer);
    CUndoEvent* Undo() override;
    int GetCount() const { return static_cast<int>(m_layers.size()); }

private:
    std::vector<Kernel::CPtr<CLayer>> m_layers;
};

// Layers with the indices they had: base of removal and reordering.
class CUndoLayerIndices : public CUndoEvent
{
public:
    using CUndoEvent::CUndoEvent;
    // Appends the layer with its present index in the spread.
    void AddLayerWithIndex(CLayer* pLayer);
    int GetCount() const { return static_cast<int>(m_layers.size()); }

protected:
    std::vector<Kernel::CPtr<CLayer>> m_layers;
    std::vector<int> m_indices;
};

// Layers that were removed: Undo puts each back at its index.
class CUndoRemLayer : public CUndoLayerIndices
{
public:
    using CUndoLayerIndices::CUndoLayerIndices;
    CUndoEvent* Undo() override;
};

// Layers that were moved: Undo moves each back to its index.
class CUndoOrderLayer : public CUndoLayerIndices
{
public:
    using CUndoLayerIndices::CUndoLayerIndices;
    CUndoEvent* Undo() override;
};

// Name, selection-handle colour, the four flag bits and, for the frames of
// an animation, the display time and style of layers.
class CUndoEditLayer : public CUndoEvent
{
public:
    using CUndoEvent::CUndoEvent;
    void AddLayer(CLayer* pLayer);
    CUndoEvent* Undo() override;

private:
    struct State {
        Kernel::CPtr<CLayer> layer;
        CString name;
        COLORREF colour;
        int flags;  // the four low bits
        int duration;
        int style;
    };
    std::vector<State> m_states;
};

// The paper textures of layers.
class CUndoEditLayerTexture : public CUndoEvent
{
public:
    using CUndoEvent::CUndoEvent;
    void AddLayer(CLayer* pLayer);
    CUndoEvent* Undo() override;

private:
    struct State {
        Kernel::CPtr<CLayer> layer;
        Kernel::CPtr<QuarnGDI::CFill> texture;  // a copy, or none
        double scale;
        bool opaque;
    };
    std::vector<State> m_states;
};

// Which layer of the spread is current: recorded when made, put back by Undo.
// Added before a change that moves the current layer, so that undoing the
// change ends with the layer that was current before it.
class CUndoCurrentLayer : public CUndoEvent
{
public:
    CUndoCurrentLayer(CVectrineDoc* pDoc, CSpread* pSpread);
    CUndoEvent* Undo() override;

private:
    Kernel::CPtr<CLayer> m_layer;
};
