// The process-wide shared user-interface objects: brushes of the system
// colours, pens and brushes of a small colour table, the label and control
// fonts, the screen resolution, the standard palette and the clipboard
// formats the program registers. Each is made on first use; all are freed
// together when system colours, display or settings change, and at exit.
#pragma once

#include <afxwin.h>

struct ClipboardFormats
{
    UINT m_nNative;
    UINT m_nOwnerLink;
    UINT m_nObjectLink;
    UINT m_nEmbeddedObject;
    UINT m_nEmbedSource;
    UINT m_nLinkSource;
    UINT m_nObjectDescriptor;
    UINT m_nLinkSourceDescriptor;
    UINT m_nFileName;
    UINT m_nFileNameW;
};

// The colour table holds this many colours; one more is a broken invariant.
constexpr int kStockColourCount = 30;
constexpr int kSysColourCount = 30;

// The program's shared objects, apart from the platform's own stock objects
// of the same names.
namespace StdObj {

// Index 0 .. 29.
CBrush* GetSysColorBrush(int index);
CBrush* GetStockBrush(COLORREF colour);
CPen* GetStockPen(COLORREF colour);
CFont* GetLabelFont();
CFont* GetControlFont();
CSize GetScreenDpi();
CPalette* GetStandardPalette();
// The colour of an entry of the standard palette (0 .. 255).
PALETTEENTRY GetStandardPaletteEntry(int index);
const ClipboardFormats& GetClipboardFormats();
void FreeStandardObjects();

} // namespace StdObj
