#include "model/commands/CmdSetLineStyle.h"

#include "Vectrine/AttributesRes.h"
#include "model/objects/DoContainer.h"
#include "model/objects/FilledDo.h"
#include "model/objects/containers/RoughenDo.h"
#include "model/selection/Selection.h"

#include <Common/ResString.h>

IMPLEMENT_DYNAMIC(CCmdSetLineStyle, CCmdSelection)

namespace {

// The selected objects from the last to the first, each before what it
// holds, whose lists are walked from the last child to the first: the one
// order in which styles are saved and given back.
template <typename Visit>
void WalkObject(CBaseDo* pObject, Visit& visit)
{
    if (pObject == nullptr)
        return;
    visit(pObject);
    if (CDoContainer* pList = pObject->GetDoContainer())
        for (int i = pList->GetCount() - 1; i >= 0; --i)
            WalkObject(pList->GetAt(i), visit);
}

template <typename Visit>
void WalkSelection(CSelection& selection, Visit& visit)
{
    for (int i = selection.GetCount() - 1; i >= 0; --i)
        WalkObject(selection.GetItem(i), visit);
}

} // namespace

// Keeps a copy of each filled object's style.
class CCmdSetLineStyle::CVSaveState
{
public:
    explicit CVSaveState(std::vector<std::unique_ptr<QuarnGDI::CLineStyle>>& saved) : m_saved(saved) {}
    void operator()(CBaseDo* pObject)
    {
        if (auto* pFilled = dynamic_cast<CFilledDo*>(pObject)) {
            const QuarnGDI::CLineStyle* pStyle = pFilled->GetLineStyle();
            m_saved.emplace_back(pStyle != nullptr ? pStyle->Clone() : nullptr);
        }
    }

private:
    std::vector<std::unique_ptr<QuarnGDI::CLineStyle>>& m_saved;
};

// Gives each filled object its saved style back. A roughened object takes
// the entry its first descendant takes next, without using it up.
class CCmdSetLineStyle::CVRestoreState
{
public:
    explicit CVRestoreState(const std::vector<std::unique_ptr<QuarnGDI::CLineStyle>>& saved) : m_saved(saved) {}
    void operator()(CBaseDo* pObject)
    {
        if (m_next >= m_saved.size())
            return;
        const QuarnGDI::CLineStyle* pStyle = m_saved[m_next].get();
        if (dynamic_cast<CRoughenDo*>(pObject) != nullptr) {
            if (pStyle != nullptr)
                pObject->SetLineStyle(*pStyle, QuarnGDI::CLineStyle::MaskAll);
        } else if (dynamic_cast<CFilledDo*>(pObject) != nullptr) {
            if (pStyle != nullptr)
                pObject->SetLineStyle(*pStyle, QuarnGDI::CLineStyle::MaskAll);
            ++m_next;
        }
    }

private:
    const std::vector<std::unique_ptr<QuarnGDI::CLineStyle>>& m_saved;
    size_t m_next { 0 };
};

CCmdSetLineStyle::CCmdSetLineStyle(const QuarnGDI::CLineStyle& style, DWORD mask)
    : m_pStyle(style.Clone()), m_mask(mask)
{
}

CCmdSetLineStyle::~CCmdSetLineStyle() = default;

CString CCmdSetLineStyle::GetDescription(int maxLength) const
{
    UINT id = IDS_CMD_LINE_STYLE;
    if (m_mask == QuarnGDI::CLineStyle::MaskWidth)
        id = IDS_CMD_LINE_WEIGHT;
    else if (m_mask == QuarnGDI::CLineStyle::MaskBehind)
        id = IDS_CMD_LINE_BEHIND_FILL;
    else if (m_mask == QuarnGDI::CLineStyle::MaskScale)
        id = IDS_CMD_LINE_SCALE_WITH_OBJECT;
    return Shorten(QCResString(id), maxLength);
}

bool CCmdSetLineStyle::CanMerge(const QCCmd* newer) const
{
    if (!IsSameKindAndSelection(newer))
        return false;
    const auto* pNewer = static_cast<const CCmdSetLineStyle*>(newer);
    if (pNewer->m_mask != m_mask)
        return false;
    return m_mask == QuarnGDI::CLineStyle::MaskWidth || m_pStyle->IsEqualMasked(*pNewer->m_pStyle, m_mask);
}

void CCmdSetLineStyle::Merge(QCCmd* newer)
{
    // The first command's saved styles stay: undo goes back before both.
    if (auto* pNewer = dynamic_cast<CCmdSetLineStyle*>(newer))
        m_pStyle.reset(pNewer->m_pStyle->Clone());
}

void CCmdSetLineStyle::Do(CSelection& selection)
{
    m_saved.clear();
    CVSaveState save(m_saved);
    WalkSelection(selection, save);
    for (int i = 0; i < selection.GetCount(); ++i)
        if (CBaseDo* pObject = selection.GetItem(i))
            pObject->SetLineStyle(*m_pStyle, m_mask);
}

void CCmdSetLineStyle::UndoOn(CSelection& selection)
{
    CVRestoreState restore(m_saved);
    WalkSelection(selection, restore);
}
