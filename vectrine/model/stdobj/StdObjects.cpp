/*
 * Caches shared drawing objects in one StandardObjects instance, filling each slot when it is
 * first asked for. The getters return plain pointers while the cache keeps ownership, so callers
 * must not delete them. FreeStandardObjects empties the slots, which ends the life of every
 * pointer handed out before; the next request makes a new object from the current system settings.
 * Pens and brushes of arbitrary colours share one table, searched by FindColour.
 */
#include "model/stdobj/StdObjects.h"

#include "model/base/KAssertException.h"
#include "model/pictures/StandardPalette.h"

#include "Vectrine/StdObjRes.h"

#include <winuserclip.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// One colour's pen and brush are made separately, so either may be null until it is asked for.
struct StockColour {
    COLORREF colour;
    std::unique_ptr<CPen> pen;
    std::unique_ptr<CBrush> brush;
};

struct StandardObjects {
    std::array<std::unique_ptr<CBrush>, kSysColourCount> sysBrushes;
    std::vector<StockColour> colours;
    std::unique_ptr<CFont> labelFont;
    std::unique_ptr<CFont> controlFont;
    CSize screenDpi { 0, 0 };
    std::unique_ptr<CPalette> palette;
    bool formatsRegistered { false };
    ClipboardFormats formats {};
};

StandardObjects& Objects()
{
    static StandardObjects objects;
    return objects;
}

// The reference holds only until another colour is added, since the vector may move its entries.
// The pens and brushes themselves stay where they are, so pointers to them outlast such a move.
StockColour& FindColour(COLORREF colour)
{
    std::vector<StockColour>& colours = Objects().colours;
    for (StockColour& entry : colours)
        if (entry.colour == colour)
            return entry;
    // The search comes first, so a full table still answers its 30 known colours; only a 31st new
    // one fails the check.
    if (static_cast<int>(colours.size()) >= kStockColourCount)
        KAssertFailed(".\\Stdobj", 223);
    colours.push_back(StockColour { colour, nullptr, nullptr });
    return colours.back();
}

std::unique_ptr<CFont> MakeFont(int height, BYTE charSet, UINT faceId)
{
    LOGFONTW font {};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = charSet;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    CString face;
    face.LoadString(faceId);
    // The face name is cut to 31 characters and a terminator, the size of the field.
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    auto object = std::make_unique<CFont>();
    // When the font cannot be created, the object wraps the system font instead.
    if (!object->CreateFontIndirect(&font))
        object->CreateStockObject(SYSTEM_FONT);
    return object;
}

} // namespace

namespace StdObj {

CBrush* GetSysColorBrush(int index)
{
    if (index < 0 || index >= kSysColourCount)
        KAssertFailed(".\\Stdobj", 0);
    std::unique_ptr<CBrush>& slot = Objects().sysBrushes[index];
    if (!slot) {
        slot = std::make_unique<CBrush>();
        // The brush keeps the colour of this moment; a later change of system colours shows only
        // after FreeStandardObjects.
        slot->CreateSolidBrush(::GetSysColor(index));
    }
    return slot.get();
}

CBrush* GetStockBrush(COLORREF colour)
{
    StockColour& entry = FindColour(colour);
    if (!entry.brush) {
        entry.brush = std::make_unique<CBrush>();
        entry.brush->CreateSolidBrush(colour);
    }
    return entry.brush.get();
}

CPen* GetStockPen(COLORREF colour)
{
    StockColour& entry = FindColour(colour);
    if (!entry.pen) {
        entry.pen = std::make_unique<CPen>();
        // Width 0 draws one pixel wide whatever the mapping mode.
        entry.pen->CreatePen(PS_SOLID, 0, colour);
    }
    return entry.pen.get();
}

CFont* GetLabelFont()
{
    std::unique_ptr<CFont>& font = Objects().labelFont;
    // A positive height is the cell height including internal leading; the negative one of the
    // control font is the character height without it.
    if (!font)
        font = MakeFont(14, DEFAULT_CHARSET, IDS_LABEL_FONT_FACE);
    return font.get();
}

CFont* GetControlFont()
{
    std::unique_ptr<CFont>& font = Objects().controlFont;
    if (!font)
        font = MakeFont(-12, ANSI_CHARSET, IDS_CONTROL_FONT_FACE);
    return font.get();
}

CSize GetScreenDpi()
{
    CSize& dpi = Objects().screenDpi;
    // A failed attempt leaves zeros, so the answer is 0 by 0 and the next call tries again.
    if (dpi.cx == 0 || dpi.cy == 0) {
        if (HDC screen = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr)) {
            dpi.cx = ::GetDeviceCaps(screen, LOGPIXELSX);
            dpi.cy = ::GetDeviceCaps(screen, LOGPIXELSY);
            ::DeleteDC(screen);
        }
    }
    return dpi;
}

PALETTEENTRY GetStandardPaletteEntry(int index)
{
    static constexpr BYTE kExtra[14][3] = { { 128, 0, 0 },   { 0, 128, 0 },   { 0, 0, 128 },     { 128, 128, 0 }, { 128, 0, 128 },
                                            { 0, 128, 128 }, { 128, 128, 128 }, { 192, 0, 0 },   { 0, 192, 0 },   { 0, 0, 192 },
                                            { 192, 192, 0 }, { 192, 0, 192 }, { 0, 192, 192 }, { 192, 192, 192 } };
    PALETTEENTRY entry {};
    // The first 216 entries form a 6 by 6 by 6 colour cube in steps of 51, with blue changing
    // fastest. Index 100 gives steps 2, 4 and 4, hence (102, 204, 204). Indexes from 230 on, and
    // those out of range, stay black.
    if (index >= 0 && index < 216) {
        entry.peRed = static_cast<BYTE>(51 * (index / 36));
        entry.peGreen = static_cast<BYTE>(51 * ((index / 6) % 6));
        entry.peBlue = static_cast<BYTE>(51 * (index % 6));
    } else if (index >= 216 && index < 230) {
        entry.peRed = kExtra[index - 216][0];
        entry.peGreen = kExtra[index - 216][1];
        entry.peBlue = kExtra[index - 216][2];
    }
    return entry;
}

CPalette* GetStandardPalette()
{
    std::unique_ptr<CPalette>& palette = Objects().palette;
    if (!palette) {
        // LOGPALETTE already contains one entry, so 255 more make room for 256.
        std::vector<BYTE> buffer(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
        auto* table = reinterpret_cast<LOGPALETTE*>(buffer.data());
        table->palVersion = 0x300;
        table->palNumEntries = 256;
        for (int i = 0; i < 256; ++i)
            table->palPalEntry[i] = GetStandardPaletteEntry(i);
        // Sorted by hue, with the imaging toolkit's palette beside it.
        auto standard = std::make_unique<CStandardPalette>();
        standard->Create(table);
        palette = std::move(standard);
    }
    return palette.get();
}

const ClipboardFormats& GetClipboardFormats()
{
    StandardObjects& objects = Objects();
    if (!objects.formatsRegistered) {
        ClipboardFormats& f = objects.formats;
        f.m_nNative = ::RegisterClipboardFormatW(L"Native");
        f.m_nOwnerLink = ::RegisterClipboardFormatW(L"OwnerLink");
        f.m_nObjectLink = ::RegisterClipboardFormatW(L"ObjectLink");
        f.m_nEmbeddedObject = ::RegisterClipboardFormatW(L"Embedded Object");
        f.m_nEmbedSource = ::RegisterClipboardFormatW(L"Embed Source");
        f.m_nLinkSource = ::RegisterClipboardFormatW(L"Link Source");
        f.m_nObjectDescriptor = ::RegisterClipboardFormatW(L"Object Descriptor");
        f.m_nLinkSourceDescriptor = ::RegisterClipboardFormatW(L"Link Source Descriptor");
        f.m_nFileName = ::RegisterClipboardFormatW(L"FileName");
        f.m_nFileNameW = ::RegisterClipboardFormatW(L"FileNameW");
        objects.formatsRegistered = true;
    }
    return objects.formats;
}

void FreeStandardObjects()
{
    // The clipboard formats and their flag are kept, since registered numbers stay valid. Zeroing
    // the resolution makes GetScreenDpi ask the display again.
    StandardObjects& objects = Objects();
    for (std::unique_ptr<CBrush>& brush : objects.sysBrushes)
        brush.reset();
    objects.colours.clear();
    objects.labelFont.reset();
    objects.controlFont.reset();
    objects.palette.reset();
    objects.screenDpi = CSize(0, 0);
}

} // namespace StdObj
