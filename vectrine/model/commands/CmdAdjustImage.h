// Picture adjustments as commands. CCmdAdjustImage gives every picture of
// the selection (groups included) one list of adjustments and puts each
// picture's own list back on undo. CCmdReplaceFilter merges one adjustment
// into the single selected picture's list: it replaces an entry of its kind
// or is added after the others.
#pragma once

#include "model/commands/CmdSelection.h"

#include <Kernel/Ptr.h>

#include <functional>
#include <memory>
#include <vector>

class CFilterParams;
class CNewBitmapDo;

class CCmdAdjustImage : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdAdjustImage)
public:
    // A copy of the list is kept; null clears the pictures' adjustments.
    explicit CCmdAdjustImage(const CFilterParams* pParams);
    ~CCmdAdjustImage() override;

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override { return new CCmdAdjustImage(m_pParams.get()); }
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    const CFilterParams* GetParams() const { return m_pParams.get(); }
    // The selected objects from the last to the first, each container's
    // objects likewise after it; the pictures met on the way, in order.
    static void WalkPictures(CSelection& selection, const std::function<void(CNewBitmapDo&)>& visit);

private:
    std::unique_ptr<CFilterParams> m_pParams;
    // Each picture's former list (null: none), in walk order.
    std::vector<std::unique_ptr<CFilterParams>> m_records;
};

class CCmdReplaceFilter : public CCmdSelection
{
    DECLARE_DYNAMIC(CCmdReplaceFilter)
public:
    // A copy of the parameters is kept.
    explicit CCmdReplaceFilter(const CFilterParams& params);
    ~CCmdReplaceFilter() override;

    CString GetDescription(int maxLength) const override;
    QCCmd* Clone() const override { return new CCmdReplaceFilter(*m_pParams); }
    void Do(CSelection& selection) override;
    void UndoOn(CSelection& selection) override;

    // The list the picture's adjustments become with the filter merged in;
    // the caller owns it.
    static CFilterParams* MergeFilter(const CFilterParams* pList, const CFilterParams& filter);

private:
    std::unique_ptr<CFilterParams> m_pParams;
    // Made on the first run, replayed after.
    Kernel::CPtr<CCmdAdjustImage> m_inner;
};
