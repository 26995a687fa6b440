/*
 * Sets the adjustment list of the selected pictures and restores the former lists on undo.
 * Recording, setting and undoing share one walk over the selection, and a record is matched to its
 * picture by its position in that walk alone. The filter command works out a merged list for a
 * single picture and leaves the change itself to an inner adjust command, which it then undoes and
 * replays.
 */
#include "model/commands/CmdAdjustImage.h"

#include "Vectrine/CommandsRes.h"
#include "model/objects/BaseDo.h"
#include "model/objects/DoContainer.h"
#include "model/objects/pictures/FilterParamsLists.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/selection/Selection.h"
#include "model/selection/SelectionQueries.h"

#include <Common/ResString.h>
#include <Raster/CompositeFilterParams.h>

namespace {

// Visits the object itself before its children and recurses, so pictures nested at any depth are
// met. Changing this order between a run and its undo would hand lists to the wrong pictures.
void WalkObject(CBaseDo& object, const std::function<void(CNewBitmapDo&)>& visit)
{
    if (auto* pPicture = dynamic_cast<CNewBitmapDo*>(&object))
        visit(*pPicture);
    if (CDoContainer* pChildren = object.GetContainer())
        for (int i = pChildren->GetCount() - 1; i >= 0; --i)
            if (CBaseDo* pChild = pChildren->GetItem(i))
                WalkObject(*pChild, visit);
}

}  // namespace

IMPLEMENT_DYNAMIC(CCmdAdjustImage, CCmdSelection)
IMPLEMENT_DYNAMIC(CCmdReplaceFilter, CCmdSelection)

CCmdAdjustImage::CCmdAdjustImage(const CFilterParams* pParams)
    : m_pParams(pParams != nullptr ? pParams->Clone() : nullptr)
{
}

CCmdAdjustImage::~CCmdAdjustImage() = default;

CString CCmdAdjustImage::GetDescription(int maxLength) const
{
    return Shorten(QCResString(IDS_CMD_ADJUST_IMAGE), maxLength);
}

void CCmdAdjustImage::WalkPictures(CSelection& selection, const std::function<void(CNewBitmapDo&)>& visit)
{
    for (int i = selection.GetCount() - 1; i >= 0; --i)
        if (CBaseDo* pObject = selection.GetItem(i))
            WalkObject(*pObject, visit);
}

void CCmdAdjustImage::Do(CSelection& selection)
{
    // A repeated run records afresh; leftover records would shift the matching by position in
    // UndoOn.
    m_records.clear();
    WalkPictures(selection, [this](CNewBitmapDo& picture) {
        const CFilterParams* pFormer = picture.GetAdjustments();
        // A picture without adjustments still gets a null record, which keeps the count in step
        // with the walk.
        m_records.emplace_back(pFormer != nullptr ? pFormer->Clone() : nullptr);
    });
    WalkPictures(selection, [this](CNewBitmapDo& picture) { picture.SetAdjustments(m_pParams.get()); });
}

void CCmdAdjustImage::UndoOn(CSelection& selection)
{
    size_t next = 0;
    WalkPictures(selection, [&](CNewBitmapDo& picture) {
        // A picture the walk did not meet when the command ran is left.
        if (next < m_records.size())
            picture.SetAdjustments(m_records[next++].get());
    });
}

CCmdReplaceFilter::CCmdReplaceFilter(const CFilterParams& params) : m_pParams(params.Clone()) {}

CCmdReplaceFilter::~CCmdReplaceFilter() = default;

CString CCmdReplaceFilter::GetDescription(int maxLength) const
{
    return Shorten(QCResString(IDS_CMD_ADJUST_IMAGE), maxLength);
}

CFilterParams* CCmdReplaceFilter::MergeFilter(const CFilterParams* pList, const CFilterParams& filter)
{
    if (pList == nullptr)
        return filter.Clone();
    if (FindFilterParams(const_cast<CFilterParams*>(pList), filter.GetType()) != nullptr)
        return ReplaceFilterParams(filter.Clone(), pList);
    if (const auto* pComposite = dynamic_cast<const CCompositeFilterParams*>(pList)) {
        auto* pResult = pComposite->Clone();
        pResult->Add(filter.Clone());
        return pResult;
    }
    // A single filter of another kind is wrapped: list A merged with B becomes a composite of A,
    // then B.
    auto* pResult = new CCompositeFilterParams;
    pResult->Add(pList->Clone());
    pResult->Add(filter.Clone());
    return pResult;
}

void CCmdReplaceFilter::Do(CSelection& selection)
{
    // A redo replays the list merged on the first run and does not merge again. Without a single
    // picture m_inner stays null, and undo then does nothing.
    if (m_inner) {
        m_inner->Redo();
        return;
    }
    CNewBitmapDo* pPicture = GetSingleNewBitmapDo(&selection);
    if (pPicture == nullptr)
        return;
    const std::unique_ptr<CFilterParams> list(MergeFilter(pPicture->GetAdjustments(), *m_pParams));
    m_inner = new CCmdAdjustImage(list.get());
    m_inner->DoOnSelection(selection);
}

void CCmdReplaceFilter::UndoOn(CSelection&)
{
    if (m_inner)
        m_inner->Undo();
}
