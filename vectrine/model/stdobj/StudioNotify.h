// The studio's notification channel. A pane, a swatch, a tool or a command
// target that wants the selection (or, with nothing selected, the object
// defaults) changed never changes objects itself: it sends a code with one
// payload word on the control id StudioNotifyId through the main window's
// command routing (NotifyMainWnd). The main window offers it as a WM_NOTIFY
// command to the active view, which offers it to its current tool first and
// then to its command targets, the last registered first; the first handler
// that takes the code answers it. A handler may write a result, which the
// sender reads back: a cursor handle while something is dragged over the
// drawing.
//
// Handlers take the codes with ON_NOTIFY(code, StudioNotifyId, handler) (a
// tool that answers a code only sometimes uses ON_NOTIFY_EX and returns FALSE
// to pass it on) and read the payload with StudioPayload or StudioRecord.
//
// The payload word is pointer-sized, as LPARAM is: it carries either a
// pointer or a number. Anything it points to belongs to the sender and lives
// only for the call; a handler that keeps a fill or colour clones it.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

constexpr UINT StudioNotifyId = 153;

// The codes and their payloads, by receiver.
enum StudioNotifyCode : UINT {
    // Fills and colours (the fill command target; while current, the fill
    // and mesh tools and the drop-shadow tool answer 43 first).
    StudioFillDragCursor = 0,   // none: cursor for a fill dragged over the drawing (view hit test only)
    StudioFillDrop = 1,         // const CFill*: select the object under the cursor, then apply the fill
    StudioColourDragCursor = 2, // none: as 0, asking the current tool's hit test too
    StudioColourDrop = 3,       // ColourApplyRecord*: select under the cursor, then as 43
    StudioTintBegin = 7,        // none: records the selection before tint changes
    StudioTint = 8,             // TintApplyRecord*: tint of the selected objects' fills and lines
    StudioApplyFill = 10,       // const CFill*: the fill of the selection (text addressed too)
    StudioApplyFillChecked = 11, // FillApplyRecord*: as 44 when its fill is not null
    StudioApplyColour = 43,     // ColourApplyRecord*: a solid colour to fill and/or line
    StudioApplyFillTo = 44,     // FillApplyRecord*: a fill to fill and/or line
    StudioAddFillToGallery = 35, // none: the selected object's fill to a gallery
    StudioEditFill = 46,        // FillApplyRecord*: edits the record's fill, applies the result

    // Lines, chains and dimension styles (the line command target).
    StudioLineDragCursor = 4,   // none: cursor for a line style dragged over the drawing
    StudioLineDrop = 5,         // const CLineStyle*: select under the cursor, then as 14
    StudioChainDrop = 6,        // chain record: select under the cursor, then as 16
    StudioApplyLineStyle = 14,  // const CLineStyle*: applied with the part mask 0x10135
    StudioApplyMaskedLineStyle = 15, // const CLineStyle*, and the mask in the second word
    StudioApplyChain = 16,      // chain record
    StudioAddCategory = 24,     // none (to the swatch's parent pane)
    StudioDeleteCategory = 25,  // none (to the swatch's parent pane)
    StudioToggleBehindFill = 26, // none
    StudioToggleScaleLine = 27, // none
    StudioLineWeight = 28,      // the width as a number, in document units
    StudioApplyDimensionStyle = 29, // the dimension style, and the mask in the second word

    // Transparency (the transparency command target).
    StudioAddTransToGallery = 33, // the insertion index as a number, -1 at the end
    StudioApplyTrans = 34,      // const CFill* (a transparency)
    StudioTransDragCursor = 36, // none: cursor for a transparency dragged over the drawing
    StudioTransDrop = 37,       // const CFill*: select under the cursor, then as 34
    StudioLevelBegin = 38,      // none: records the selection before level changes
    StudioLevel = 39,           // the level (0..255, 255 opaque) in the low byte

    // Layer effects (the effect command target).
    StudioApplyEffects = 40,    // the layer effects, or null to remove them
    StudioEffectsDragCursor = 41, // none
    StudioEffectsDrop = 42,     // the layer effects: select under the cursor, then as 40

    // Stroke brushes (the line command target).
    StudioApplyBrush = 45,      // the stroke brush

    // Fonts dragged from a font list (the text command target).
    StudioApplyFont = 30,       // const LOGFONTW*: the face of the selected text
    StudioFontDragCursor = 31,  // none: cursor for a font dragged over the drawing
    StudioFontDrop = 32,        // const LOGFONTW*: select under the cursor, then as 30
};

// What a handler receives: the notification header, then the payload word;
// the second word is read only by the masked codes 15 and 29.
struct StudioNotifyRecord {
    NMHDR header {};
    LPARAM payload { 0 };
    LPARAM second { 0 };
};

// Where a fill or colour goes: bits of the record's target word. The view's
// colour target (1, 2 or 3) fills it.
enum StudioTarget : DWORD {
    StudioTargetFill = 1,
    StudioTargetLine = 2,
    // A fill that addresses text even outside text editing; as the fill bit
    // otherwise (the apply mode of the fill command target).
    StudioTargetFillAndText = 4,
};

// Codes 11, 44 and 46: a reserved word (0), the targets, the fill.
struct FillApplyRecord {
    DWORD reserved { 0 };
    DWORD target { 0 };
    const QuarnGDI::CFill* fill { nullptr };
};

// Codes 3 and 43: a reserved word (0), the targets, the colour.
struct ColourApplyRecord {
    DWORD reserved { 0 };
    DWORD target { 0 };
    const QuarnGDI::CColour* colour { nullptr };
};

// Code 8: the tint (-100..100), then the targets (fill 1 or 4, line 2).
struct TintApplyRecord {
    int tint { 0 };
    DWORD target { 0 };
};

// Codes 6 and 16: a chain dropped or chosen in a pane: the display list its
// elements come from (the sender's) and its name.
struct ChainNotifyRecord {
    const QuarnGDI::CChain* pSource { nullptr };
    CString name;
};

// The payload word of a notification a handler received.
inline LPARAM StudioPayload(const NMHDR* pNotify)
{
    return pNotify != nullptr ? reinterpret_cast<const StudioNotifyRecord*>(pNotify)->payload : 0;
}

inline LPARAM StudioSecondWord(const NMHDR* pNotify)
{
    return pNotify != nullptr ? reinterpret_cast<const StudioNotifyRecord*>(pNotify)->second : 0;
}

// The payload word read as a pointer to T (null for a null word).
template <class T>
const T* StudioRecord(const NMHDR* pNotify)
{
    return reinterpret_cast<const T*>(StudioPayload(pNotify));
}

// A pointer as a payload word.
inline LPARAM StudioWord(const void* pointer) { return reinterpret_cast<LPARAM>(pointer); }

// Sends the code with its payload through the main window's command routing
// and answers the handler's result; 0 when no handler wrote one (no main
// window, no active view, nobody took the code, or the handler left the
// result alone).
LRESULT NotifyMainWnd(UINT controlId, UINT code, LPARAM payload, LPARAM second = 0);
