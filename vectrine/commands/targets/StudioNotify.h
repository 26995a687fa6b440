// The studio panes' requests to the drawing. A pane sends a notification
// with control id StudioNotifyId and a code through the main window's
// command routing (DispatchNotifyCommand); it travels like a menu command to
// the active view, its current tool and its command targets. The header is
// followed by the payload words, pointer-sized as LPARAM is; a handler may
// write back a result (a cursor during drag feedback).
#pragma once

#include <afxwin.h>

namespace QuarnGDI {
class CChain;
}

constexpr UINT StudioNotifyId = 153;

struct StudioNotifyRecord
{
    NMHDR hdr {};
    LPARAM payload { 0 };
    // The second word of the codes that carry two (a style and its mask).
    LPARAM second { 0 };
};

// A chain dropped or chosen in a pane: what its elements are and its name.
struct ChainNotifyRecord
{
    const QuarnGDI::CChain* pSource { nullptr };
    CString name;
};

// The payload words of a notification as its handler received it.
inline LPARAM StudioPayload(const NMHDR* pHeader)
{
    return reinterpret_cast<const StudioNotifyRecord*>(pHeader)->payload;
}

inline LPARAM StudioSecondPayload(const NMHDR* pHeader)
{
    return reinterpret_cast<const StudioNotifyRecord*>(pHeader)->second;
}
