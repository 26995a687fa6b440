// COleDropSource and COleDropTarget: the framework's two sides of a drag,
// and COleDataSource::DoDragDrop.
#include <afxole.h>

// Implements the framework classes behind IDropSource and IDropTarget. On the source side,
// COleDataSource::DoDragDrop lets OnBeginDrag choose the buttons, then passes the nested
// XDropSource to the global DoDragDrop, which asks back through it. On the target side, Register
// ties one window to the nested XDropTarget, whose calls convert the point to client coordinates
// and go on to the overridable handlers, with enter and over trying to scroll first. DragEnter
// stores the data object that DragOver needs, and DragLeave or Drop lets it go.
IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

int COleDropTarget::nScrollInset = 11;
// Milliseconds, compared with GetTickCount differences in OnDragScroll: the delay comes before the
// first scroll step, the interval between later ones.
UINT COleDropTarget::nScrollDelay = 50;
UINT COleDropTarget::nScrollInterval = 50;

namespace {

// Equals MAKEWORD(0xFF, 0xFF), the code for no scrolling on either axis, so it cannot clash with a
// real scroll code.
constexpr WORD kNoScroll = 0xFFFF;

// The effect the target chose if the source allows it, else one close to
// it that the source allows (a move becomes a copy and back), else none.
DROPEFFECT FilterDropEffect(DROPEFFECT dropEffect, DROPEFFECT dwEffects)
{
    // The scroll bit is set aside so that it neither takes part in the match nor gets lost: a
    // target that is scrolling keeps it even when no effect fits.
    DROPEFFECT scroll = dropEffect & DROPEFFECT_SCROLL;
    DROPEFFECT wanted = dropEffect & ~DROPEFFECT_SCROLL;
    // Tries link, then move, then copy. If the target wants move (2) and the source allows copy
    // and link (1 | 4 = 5), nothing matches here and the move falls back to copy below. A wanted
    // link has no such fallback.
    for (DROPEFFECT one : { DROPEFFECT_LINK, DROPEFFECT_MOVE, DROPEFFECT_COPY })
        if ((wanted & one) && (dwEffects & one)) return one | scroll;
    if ((wanted & DROPEFFECT_MOVE) && (dwEffects & DROPEFFECT_COPY)) return DROPEFFECT_COPY | scroll;
    if ((wanted & DROPEFFECT_COPY) && (dwEffects & DROPEFFECT_MOVE)) return DROPEFFECT_MOVE | scroll;
    return scroll;
}

} // namespace

// --- the source -----------------------------------------------------------------

COleDropSource::COleDropSource() { m_xDropSource.m_pOwner = this; }

COleDropSource::~COleDropSource() = default;

// A negative GetKeyState means that the button is down. With neither button held there is nothing
// whose release could end the drag, so FALSE makes DoDragDrop return without starting one.
BOOL COleDropSource::OnBeginDrag(CWnd *)
{
    // The button that drops and the one that cancels follow the one held.
    if (GetKeyState(VK_LBUTTON) < 0) {
        m_dwButtonDrop = MK_LBUTTON;
        m_dwButtonCancel = MK_RBUTTON;
    } else if (GetKeyState(VK_RBUTTON) < 0) {
        m_dwButtonDrop = MK_RBUTTON;
        m_dwButtonCancel = MK_LBUTTON;
    } else {
        return FALSE;
    }
    // Qt's drag starts where the mouse is now; the platform's own threshold
    // stands in for the start rectangle.
    m_bDragStarted = TRUE;
    return TRUE;
}

// Cancelling is tested first and wins over a release. For a drag with the left button, MK_LBUTTON
// alone continues, no button drops, and MK_LBUTTON | MK_RBUTTON cancels.
SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    if (bEscapePressed || (dwKeyState & m_dwButtonCancel) != 0) {
        // Cleared so that a later question with the button released still answers cancel and not
        // drop.
        m_bDragStarted = FALSE;
        return DRAGDROP_S_CANCEL;
    }
    if ((dwKeyState & m_dwButtonDrop) == 0) return m_bDragStarted ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return m_bDragStarted ? DRAGDROP_S_USEDEFAULTCURSORS : S_OK; }

STDMETHODIMP COleDropSource::XDropSource::QueryInterface(REFIID riid, void **ppv)
{
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
        *ppv = static_cast<IDropSource *>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The owner's lifetime is its creator's: the counts only keep the calls honest.
STDMETHODIMP_(ULONG) COleDropSource::XDropSource::AddRef() { return static_cast<ULONG>(++m_pOwner->m_dwRef); }
// Reaching zero deletes nothing, which is what allows a source on the stack, such as the default
// one in COleDataSource::DoDragDrop.
STDMETHODIMP_(ULONG) COleDropSource::XDropSource::Release() { return static_cast<ULONG>(--m_pOwner->m_dwRef); }

STDMETHODIMP COleDropSource::XDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState)
{
    return m_pOwner->QueryContinueDrag(fEscapePressed, grfKeyState);
}

STDMETHODIMP COleDropSource::XDropSource::GiveFeedback(DWORD dwEffect) { return m_pOwner->GiveFeedback(dwEffect); }

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT lpRectStartDrag, COleDropSource *pDropSource)
{
    COleDropSource defaultSource;
    if (pDropSource == nullptr) pDropSource = &defaultSource;
    if (lpRectStartDrag) pDropSource->m_rectStartDrag = *lpRectStartDrag;
    else pDropSource->m_rectStartDrag.SetRectEmpty();
    HWND hwnd = ::GetCapture() ? ::GetCapture() : ::GetFocus();
    // Must come before the global DoDragDrop, since it sets the button masks that
    // QueryContinueDrag tests.
    if (!pDropSource->OnBeginDrag(hwnd ? CWnd::FromHandle(hwnd) : nullptr)) return DROPEFFECT_NONE;
    DWORD effect = DROPEFFECT_NONE;
    SCODE sc = ::DoDragDrop(&m_xDataObject, &pDropSource->m_xDropSource, dwEffects, &effect);
    // Resets the source so that a caller's object can serve another drag.
    pDropSource->m_bDragStarted = FALSE;
    return sc == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

// --- the target -----------------------------------------------------------------

COleDropTarget::COleDropTarget() { m_xDropTarget.m_pOwner = this; }

// Revoking first makes the registration drop its references while m_xDropTarget still exists. A
// data object can remain if the drag was cut short with neither DragLeave nor Drop.
COleDropTarget::~COleDropTarget()
{
    Revoke();
    if (m_lpDataObject) m_lpDataObject->Release();
}

BOOL COleDropTarget::Register(CWnd *pWnd)
{
    // A non-null m_hWnd marks the target as registered, so one target serves one window at a time.
    // It is set only after registration succeeds.
    if (pWnd == nullptr || pWnd->m_hWnd == nullptr || m_hWnd != nullptr) return FALSE;
    if (FAILED(RegisterDragDrop(pWnd->m_hWnd, &m_xDropTarget))) return FALSE;
    m_hWnd = pWnd->m_hWnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (m_hWnd == nullptr) return;
    RevokeDragDrop(m_hWnd);
    m_hWnd = nullptr;
}

CWnd *COleDropTarget::Window() const
{
    // Prefers the program's own window object, so that overrides and DYNAMIC_DOWNCAST see its real
    // class; FromHandle may supply a temporary plain CWnd.
    CWnd *pWnd = CWnd::FromHandlePermanent(m_hWnd);
    return pWnd ? pWnd : CWnd::FromHandle(m_hWnd);
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd *, COleDataObject *, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd *, COleDataObject *, DWORD, CPoint) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd *, COleDataObject *, DROPEFFECT, CPoint) { return FALSE; }
// The value -1 means not handled and sends Drop on to OnDrop. DROPEFFECT_NONE would instead count
// as a final answer.
DROPEFFECT COleDropTarget::OnDropEx(CWnd *, COleDataObject *, DROPEFFECT, DROPEFFECT, CPoint) { return static_cast<DROPEFFECT>(-1); }
void COleDropTarget::OnDragLeave(CWnd *) {}

// Scrolls a CScrollView while the mouse rests in the border strip of its client area. A result
// with DROPEFFECT_SCROLL tells DragEnter and DragOver to skip their own handlers; DROPEFFECT_NONE
// lets them run. It relies on repeated calls, as each one makes at most one scroll step.
DROPEFFECT COleDropTarget::OnDragScroll(CWnd *pWnd, DWORD dwKeyState, CPoint point)
{
    auto *pView = DYNAMIC_DOWNCAST(CScrollView, pWnd);
    if (pView == nullptr) return DROPEFFECT_NONE;
    CRect rectClient;
    pView->GetClientRect(&rectClient);
    CRect rect = rectClient;
    rect.InflateRect(-nScrollInset, -nScrollInset);
    WORD code = kNoScroll;
    // In a client area of 200 by 100 with an inset of 11, the inner rectangle spans 11 to 189 and
    // 11 to 89. The point (195, 50) gives SB_LINEDOWN across and 0xFF down, so the code is 0xFF01.
    if (rectClient.PtInRect(point) && !rect.PtInRect(point)) {
        BYTE horz = 0xFF, vert = 0xFF;
        if (point.x < rect.left) horz = SB_LINEUP;
        else if (point.x >= rect.right) horz = SB_LINEDOWN;
        if (point.y < rect.top) vert = SB_LINEUP;
        else if (point.y >= rect.bottom) vert = SB_LINEDOWN;
        code = MAKEWORD(horz, vert);
        // With FALSE the view only reports whether it could scroll. If it cannot, the point is
        // treated like any other and the usual drag feedback goes on.
        if (!pView->OnScroll(code, 0, FALSE)) code = kNoScroll;
    }
    if (code == kNoScroll) {
        m_nScrollCode = kNoScroll;
        return DROPEFFECT_NONE;
    }
    DWORD dwTick = GetTickCount();
    // Entering the strip or changing direction starts the delay again, so merely crossing the edge
    // does not scroll.
    if (code != m_nScrollCode) {
        m_dwLastTick = dwTick;
        m_nWait = nScrollDelay;
    }
    // The unsigned difference stays right when the tick count wraps round. A step needs strictly
    // more than m_nWait: after exactly 50 ms nothing moves yet.
    if (dwTick - m_dwLastTick > m_nWait) {
        pView->OnScroll(code, 0, TRUE);
        m_dwLastTick = dwTick;
        m_nWait = nScrollInterval;
    }
    // The drop feedback goes while the view scrolls.
    if (m_nScrollCode == kNoScroll) OnDragLeave(pWnd);
    // Stored only after the test above, which needs the previous code to recognise the first call
    // of a scroll.
    m_nScrollCode = code;
    if ((dwKeyState & MK_CONTROL) == MK_CONTROL)
        return DROPEFFECT_SCROLL | ((dwKeyState & MK_SHIFT) == MK_SHIFT ? DROPEFFECT_LINK : DROPEFFECT_COPY);
    return DROPEFFECT_SCROLL | DROPEFFECT_MOVE;
}

STDMETHODIMP COleDropTarget::XDropTarget::QueryInterface(REFIID riid, void **ppv)
{
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
        *ppv = static_cast<IDropTarget *>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) COleDropTarget::XDropTarget::AddRef() { return static_cast<ULONG>(++m_pOwner->m_dwRef); }
STDMETHODIMP_(ULONG) COleDropTarget::XDropTarget::Release() { return static_cast<ULONG>(--m_pOwner->m_dwRef); }

STDMETHODIMP COleDropTarget::XDropTarget::DragEnter(IDataObject *pDataObj, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect)
{
    if (pdwEffect == nullptr) return E_INVALIDARG;
    COleDropTarget *pThis = m_pOwner;
    if (pThis->m_hWnd == nullptr || pDataObj == nullptr) {
        *pdwEffect = DROPEFFECT_NONE;
        return S_OK;
    }
    // A drag that ended without leave or drop may have left its data object here.
    if (pThis->m_lpDataObject) pThis->m_lpDataObject->Release();
    pDataObj->AddRef();
    pThis->m_lpDataObject = pDataObj;
    pThis->m_nScrollCode = kNoScroll;
    CWnd *pWnd = pThis->Window();
    CPoint point(pt.x, pt.y);
    ::ScreenToClient(pThis->m_hWnd, &point);
    COleDataObject dataObject;
    // FALSE leaves the reference with m_lpDataObject; the wrapper on the stack must not release it
    // when it goes.
    dataObject.Attach(pDataObj, FALSE);
    DROPEFFECT effect = DROPEFFECT_NONE;
    try {
        effect = pThis->OnDragScroll(pWnd, grfKeyState, point);
        if (!(effect & DROPEFFECT_SCROLL)) effect = pThis->OnDragEnter(pWnd, &dataObject, grfKeyState, point);
    } catch (CException *e) {
        e->Delete();
        effect = DROPEFFECT_NONE;
    }
    *pdwEffect = FilterDropEffect(effect, *pdwEffect);
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragOver(DWORD grfKeyState, POINTL pt, DWORD *pdwEffect)
{
    if (pdwEffect == nullptr) return E_INVALIDARG;
    COleDropTarget *pThis = m_pOwner;
    // DragOver is not given the data object, so it depends on the one DragEnter stored. After a
    // leave or a drop there is none, and the answer is no effect.
    if (pThis->m_lpDataObject == nullptr || pThis->m_hWnd == nullptr) {
        *pdwEffect = DROPEFFECT_NONE;
        return S_OK;
    }
    CWnd *pWnd = pThis->Window();
    CPoint point(pt.x, pt.y);
    ::ScreenToClient(pThis->m_hWnd, &point);
    COleDataObject dataObject;
    dataObject.Attach(pThis->m_lpDataObject, FALSE);
    DROPEFFECT effect = DROPEFFECT_NONE;
    try {
        effect = pThis->OnDragScroll(pWnd, grfKeyState, point);
        if (!(effect & DROPEFFECT_SCROLL)) effect = pThis->OnDragOver(pWnd, &dataObject, grfKeyState, point);
    } catch (CException *e) {
        e->Delete();
        effect = DROPEFFECT_NONE;
    }
    *pdwEffect = FilterDropEffect(effect, *pdwEffect);
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::DragLeave()
{
    COleDropTarget *pThis = m_pOwner;
    pThis->m_nScrollCode = kNoScroll;
    // Without a stored data object no drag is in progress, so OnDragLeave is not called.
    if (pThis->m_lpDataObject == nullptr) return S_OK;
    if (pThis->m_hWnd) {
        try {
            pThis->OnDragLeave(pThis->Window());
        } catch (CException *e) {
            e->Delete();
        }
    }
    pThis->m_lpDataObject->Release();
    pThis->m_lpDataObject = nullptr;
    return S_OK;
}

STDMETHODIMP COleDropTarget::XDropTarget::Drop(IDataObject *pDataObj, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect)
{
    if (pdwEffect == nullptr) return E_INVALIDARG;
    COleDropTarget *pThis = m_pOwner;
    pThis->m_nScrollCode = kNoScroll;
    // Saved at the start because pdwEffect carries the allowed effects in and the result out, and
    // OnDropEx needs the allowed set as well.
    DROPEFFECT allowed = *pdwEffect;
    DROPEFFECT dropEffect = DROPEFFECT_NONE;
    if (pThis->m_hWnd != nullptr && pDataObj != nullptr) {
        CWnd *pWnd = pThis->Window();
        CPoint point(pt.x, pt.y);
        ::ScreenToClient(pThis->m_hWnd, &point);
        COleDataObject dataObject;
        dataObject.Attach(pDataObj, FALSE);
        try {
            // The drop goes where the last move said it may.
            dropEffect = FilterDropEffect(pThis->OnDragOver(pWnd, &dataObject, grfKeyState, point), allowed) & ~DROPEFFECT_SCROLL;
            // OnDropEx is asked even when dropEffect is none. Only its -1 leads on to OnDrop, or,
            // with no effect to perform, to OnDragLeave so that the window can remove its
            // feedback.
            DROPEFFECT chosen = pThis->OnDropEx(pWnd, &dataObject, dropEffect, allowed, point);
            if (chosen != static_cast<DROPEFFECT>(-1)) {
                dropEffect = chosen;
            } else if (dropEffect != DROPEFFECT_NONE) {
                if (!pThis->OnDrop(pWnd, &dataObject, dropEffect, point)) dropEffect = DROPEFFECT_NONE;
            } else {
                pThis->OnDragLeave(pWnd);
            }
        } catch (CException *e) {
            e->Delete();
            dropEffect = DROPEFFECT_NONE;
        }
    }
    // A drop ends the drag with no DragLeave to follow, so the reference taken in DragEnter is
    // given up here.
    if (pThis->m_lpDataObject) {
        pThis->m_lpDataObject->Release();
        pThis->m_lpDataObject = nullptr;
    }
    *pdwEffect = dropEffect;
    return S_OK;
}
