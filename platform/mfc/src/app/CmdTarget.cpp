/*
 * Finds and calls the handler for a command by searching message maps, static tables chained from
 * a class to its base. OnCmdMsg walks the chain until FindMessageEntry returns an entry, then
 * either reports that entry to the caller or has AfxDispatchCmdMsg call it. Update requests take
 * the same path but carry a CCmdUI, whose routing flag decides the result.
 */
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP *PASCAL CCmdTarget::GetThisMessageMap()
{
    // A search has no length to go by: it runs until an entry with a null handler, so a table must
    // end with one.
    static const AFX_MSGMAP_ENTRY _messageEntries[] = { { 0, 0, 0, 0, AfxSig_end, nullptr } };
    static const AFX_MSGMAP messageMap = { nullptr, &_messageEntries[0] };
    return &messageMap;
}

const AFX_MSGMAP *CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP_ENTRY *PASCAL CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY *lpEntry, UINT nMsg, UINT nCode,
                                                             UINT nID)
{
    for (; lpEntry->pfn; ++lpEntry) {
        // Here nSig holds the address of the variable with the id, not a signature.
        if (lpEntry->nMessage == 0xC000) {
            // A registered message: its id is known only at run time.
            if (nCode == 0 && nID == 0 && *reinterpret_cast<const UINT *>(lpEntry->nSig) == nMsg)
                return lpEntry;
            continue;
        }
        if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
            return lpEntry;
    }
    return nullptr;
}

BOOL AFXAPI AfxDispatchCmdMsg(CCmdTarget *pTarget, const AFX_MSGMAP_ENTRY *pEntry, UINT nID, int nCode, void *pExtra)
{
    AFX_MSGCALL call { 0, 0, 0, nID, nCode, pExtra, 0 };
    if (pEntry->nSig == AfxSig_cmdUI) {
        CCmdUI *pCmdUI = static_cast<CCmdUI *>(pExtra);
        pCmdUI->m_bContinueRouting = FALSE;
        pEntry->pfn(pTarget, call);
        // The update counts as handled unless the handler called ContinueRouting, which makes the
        // result FALSE.
        const BOOL bResult = !pCmdUI->m_bContinueRouting;
        pCmdUI->m_bContinueRouting = FALSE;
        return bResult;
    }
    return pEntry->pfn(pTarget, call);
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    UINT nMsg = 0;
    // Other codes pack a message in the high word and a notification code in the low one.
    // CN_COMMAND is 0, so nMsg stays 0 and becomes WM_COMMAND below. An update code must stay
    // whole to match its entries.
    if (static_cast<UINT>(nCode) != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(nCode);
        nCode = LOWORD(nCode);
    }
    if (nMsg == 0)
        nMsg = WM_COMMAND;
    // An update handler answers for the state of its command only.
    for (const AFX_MSGMAP *pMessageMap = GetMessageMap(); pMessageMap;
         pMessageMap = pMessageMap->pfnGetBaseMap ? pMessageMap->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY *lpEntry = FindMessageEntry(pMessageMap->lpEntries, nMsg, static_cast<UINT>(nCode), nID);
        if (!lpEntry)
            continue;
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            pHandlerInfo->pEntry = lpEntry;
            return TRUE;
        }
        // The first match decides: if its handler returns FALSE, the base maps are not tried.
        return AfxDispatchCmdMsg(this, lpEntry, nID, nCode, pExtra);
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : (void)0; }
void CCmdTarget::EndWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(-1) : (void)0; }
void CCmdTarget::RestoreWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(0) : (void)0; }
