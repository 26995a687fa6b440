/*
 * Sets one transparency on the filled objects of a selection and remembers what each had. Do fills
 * m_saved with an entry per selection index, and UndoOn walks the same indices, so both rely on
 * the selection keeping its order. The command owns clones of the new and the former fills.
 */
#include "model/commands/CmdTransparency.h"

#include "model/objects/FilledDo.h"
#include "model/selection/Selection.h"

#include <QuarnGDI/fills/Fill.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CCmdTransparency, CCmdSelection)

CCmdTransparency::CCmdTransparency(const QuarnGDI::CFill& transparency, const CString& description)
    : m_pTransparency(transparency.Clone()), m_description(description)
{
}

CCmdTransparency::~CCmdTransparency() = default;

void CCmdTransparency::Merge(QCCmd* newer)
{
    // m_saved is left alone, so undo returns to the state before the first of the merged commands.
    if (auto* pNewer = dynamic_cast<CCmdTransparency*>(newer))
        m_pTransparency.reset(pNewer->m_pTransparency->Clone());
}

void CCmdTransparency::Do(CSelection& selection)
{
    m_saved.clear();
    for (int i = 0; i < selection.GetCount(); ++i) {
        auto* pFilled = dynamic_cast<CFilledDo*>(selection.GetItem(i));
        // The clone must be taken before SetTransparency below replaces the value.
        m_saved.emplace_back(pFilled != nullptr ? pFilled->GetTransparency().Clone() : nullptr);
        if (pFilled != nullptr)
            pFilled->SetTransparency(*m_pTransparency);
    }
}

void CCmdTransparency::UndoOn(CSelection& selection)
{
    const int count = std::min(selection.GetCount(), static_cast<int>(m_saved.size()));
    for (int i = 0; i < count; ++i)
        if (m_saved[static_cast<size_t>(i)])
            if (CBaseDo* pObject = selection.GetItem(i))
                pObject->SetTransparency(*m_saved[static_cast<size_t>(i)]);
}
