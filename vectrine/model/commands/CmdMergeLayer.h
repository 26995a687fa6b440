// CCmdMergeLayer: merges layers of a spread into one target layer. The
// creator collects the layers and performs the merge, then adds the command
// as already done. Each merged layer's objects keep their stacking order
// and go on top of the target's objects when the layer lay above it,
// beneath them when it lay below; the emptied layers are removed.
#pragma once

#include <Common/Cmd.h>
#include <Kernel/Ptr.h>

#include "model/objects/ObjectsForward.h"

#include <vector>

class CLayer;
class CSpread;
class CVectrineDoc;

class CCmdMergeLayer : public QCCmd
{
    DECLARE_DYNAMIC(CCmdMergeLayer)
public:
    // The target is the spread's current layer.
    CCmdMergeLayer(CVectrineDoc* pDoc, CSpread* pSpread);
    ~CCmdMergeLayer() override;

    CString GetDescription(int maxLength) const override;
    bool IsEdit() const override { return true; }
    bool IsSelectOnly() const override { return false; }
    bool CanUndo() const override { return true; }
    bool CanMerge(const QCCmd*) const override { return false; }
    bool CanClone() const override { return false; }
    QCCmd* Clone() const override { return nullptr; }
    void Undo() override;
    void Redo() override;

    // A layer to merge; the target itself and layers of other spreads are
    // ignored.
    void AddLayer(CLayer* pLayer);
    void MergeLayers();

    CLayer* GetTarget() const { return m_target.Get(); }

private:
    struct Move {
        CBaseDoPtr object;
        Kernel::CPtr<CLayer> from;
        bool above;
        int index;  // where it went in the target when from lay below
    };
    struct Removal {
        Kernel::CPtr<CLayer> layer;
        int index;
    };
    void Perform(bool record);
    void Finish();

    CVectrineDoc* m_pDoc;
    CSpread* m_pSpread;
    Kernel::CPtr<CLayer> m_target;
    std::vector<Kernel::CPtr<CLayer>> m_layers;
    std::vector<Move> m_moves;
    std::vector<Removal> m_removals;  // newest first
};
