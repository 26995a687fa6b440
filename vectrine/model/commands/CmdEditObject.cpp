/*
 * Exchanges the contents of a target object with a held state; since each run is the same swap, do
 * and undo share one method.
 */
#include "model/commands/CmdEditObject.h"

#include "model/objects/BaseDo.h"
#include "model/selection/Selection.h"

IMPLEMENT_DYNAMIC(CCmdEditObject, CCmdSelection)

CCmdEditObject::CCmdEditObject(CBaseDo* pState, CBaseDo* pTarget, const CString& description)
    : m_state(pState), m_target(pTarget), m_strDescription(description)
{
}

CCmdEditObject::~CCmdEditObject() = default;

CString CCmdEditObject::GetDescription(int maxLength) const { return Shorten(m_strDescription, maxLength); }

QCCmd* CCmdEditObject::Clone() const { return new CCmdEditObject(m_state.Get(), m_target.Get(), m_strDescription); }

void CCmdEditObject::Swap()
{
    if (!m_state || !m_target)
        return;
    // The present state is cloned before CopyFrom overwrites it. The target stays the same object,
    // so pointers to it hold; its caches are dropped last, once the new contents are in.
    CBaseDoPtr previous(m_target->Clone());
    m_target->CopyFrom(*m_state);
    m_state = previous;
    m_target->InvalidateCaches();
}

void CCmdEditObject::Do(CSelection&) { Swap(); }

void CCmdEditObject::UndoOn(CSelection&) { Swap(); }
