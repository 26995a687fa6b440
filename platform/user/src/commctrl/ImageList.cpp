// Image lists: equal-sized images in one list, each with an optional mask,
// drawn onto device contexts through the drawing layer's bridge. A handle is
// checked against the live lists on every call, so a stale one fails
// instead of crashing.
#include "CommonControls.h"
#include "windows/WindowDC.h"
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <unordered_set>

// Keeps the live image lists, adds and edits their images, composes one image at a time for
// drawing and runs the picture that follows a drag. Bitmaps, icons and ready pictures are cut or
// scaled to the list's size and stored as an image beside a mask; Compose joins image, mask, blend
// colour, background and overlay, and Draw hands the result to the bridge. The set of handles and
// the lists behind them are shared under g_listsMutex. The drag calls share one DragState:
// BeginDrag fills it, DragEnter shows it, DragMove shifts it and EndDrag clears it.
struct _IMAGELIST {
    // Both sides lie between 1 and 4096, as ImageList_Create and ImageList_SetIconSize refuse
    // other values; Split divides by cx and the pixel loops run over both.
    int cx { 16 };
    int cy { 16 };
    UINT flags { 0 };
    // CLR_NONE means no background: the image is then composed with its transparent pixels left
    // transparent.
    COLORREF bk { CLR_NONE };
    std::vector<QImage> images; // Format_ARGB32, the colours as added
    // With ILC_MASK there is one mask for each image, at the same index, so whatever adds, swaps,
    // removes or resizes images has to do the same here.
    std::vector<QImage> masks;  // Format_Grayscale8, 255 where transparent; empty without ILC_MASK
    // The +1 keeps 0 free for an overlay that is not set: image 4 as overlay 1 is stored as
    // overlays[1] = 5.
    int overlays[16] {};        // overlay index (1-15) to image index + 1
};

namespace vn::user::imagelist {

// Guards the set and the contents of the lists in it. A std::mutex must not be locked twice by one
// thread, so code that holds it cannot call ImageList_Create, ImageList_Destroy or the
// ImageList... helpers, which lock it themselves.
std::mutex g_listsMutex;
std::unordered_set<HIMAGELIST> &Lists()
{
    // A static inside a function is built on first use, so the set exists even if the constructor
    // of some other static creates a list.
    static std::unordered_set<HIMAGELIST> lists;
    return lists;
}

// The live list, or null; the caller holds g_listsMutex.
_IMAGELIST *Live(HIMAGELIST himl) { return himl && Lists().count(himl) ? himl : nullptr; }

bool HasMask(const _IMAGELIST &list) { return (list.flags & ILC_MASK) != 0; }

// Brings the bridge's pixels to ARGB32, the layout the QRgb loops below read line by line. A null
// handle, a bridge without readBitmap and a failed read all give a null image, which the callers
// turn down by isNull or by its size of 0.
QImage ReadBitmap(HBITMAP hbm)
{
    QImage image;
    const auto read = GetWindowDCBridge().readBitmap;
    if (!hbm || !read || !read(hbm, image))
        return QImage();
    image = image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

// A 32-bit bitmap whose alpha bytes are all zero carries no alpha.
void OpaqueUnlessAlpha(QImage &image, bool keepAlpha)
{
    // One nonzero alpha byte anywhere keeps the alpha of the whole image. Otherwise each pixel is
    // made opaque, 0x00123456 becoming 0xFF123456, since Compose would take alpha 0 as invisible.
    // With keepAlpha false the scan is skipped and existing alpha is overwritten.
    bool anyAlpha = false;
    if (keepAlpha)
        for (int y = 0; y < image.height() && !anyAlpha; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x])) {
                    anyAlpha = true;
                    break;
                }
        }
    if (anyAlpha)
        return;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xFF000000u;
    }
}

// Gives a mask under which the whole image shows; callers then write 255 where it must not.
QImage EmptyMask(int cx, int cy)
{
    QImage mask(cx, cy, QImage::Format_Grayscale8);
    // A new QImage has undefined pixels, so the zeroes have to be written.
    mask.fill(0);
    return mask;
}

// Splits a strip into images (and masks) of the list's size.
void Split(const _IMAGELIST &list, const QImage &strip, const QImage *maskStrip, std::vector<QImage> &images,
           std::vector<QImage> &masks)
{
    // Only whole images count: a strip 40 pixels wide in a list of 16 gives 2, and the last 8
    // columns are dropped.
    const int count = list.cx > 0 ? strip.width() / list.cx : 0;
    for (int i = 0; i < count; ++i) {
        QImage image = strip.copy(i * list.cx, 0, list.cx, list.cy);
        // A mask is made even for a list without ILC_MASK, so that images and masks come out
        // equally long; AddImages leaves the unneeded ones out.
        QImage mask = EmptyMask(list.cx, list.cy);
        // Any mask pixel that is not black means transparent. A mask strip smaller than the
        // picture is read as far as it goes, and the image shows wherever it does not reach.
        if (maskStrip && !maskStrip->isNull())
            for (int y = 0; y < list.cy && y < maskStrip->height(); ++y)
                for (int x = 0; x < list.cx && i * list.cx + x < maskStrip->width(); ++x)
                    if ((maskStrip->pixel(i * list.cx + x, y) & 0xFFFFFF) != 0)
                        mask.scanLine(y)[x] = 255;
        images.push_back(image);
        masks.push_back(mask);
    }
}

// Appends the batch and returns the index of its first image, which the Add functions pass on:
// three images added to a list of five give 5. An empty batch gives -1 and changes nothing.
int AddImages(_IMAGELIST &list, std::vector<QImage> &images, std::vector<QImage> &masks)
{
    if (images.empty())
        return -1;
    const int first = static_cast<int>(list.images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        list.images.push_back(images[i]);
        if (HasMask(list))
            list.masks.push_back(masks[i]);
    }
    return first;
}

// The strip is taken by value because OpaqueUnlessAlpha writes to it; QImage copies its pixels on
// the first write, so the caller's picture stays as it was.
int AddStrip(_IMAGELIST &list, QImage strip, const QImage &maskStrip)
{
    // A taller strip is accepted and cut to cy by Split, a lower one is refused.
    if (strip.isNull() || strip.height() < list.cy)
        return -1;
    // 0xFE leaves out the ILC_MASK bit, so a 32-bit list keeps real alpha with or without a mask,
    // while other depths are always made opaque.
    OpaqueUnlessAlpha(strip, (list.flags & 0xFE) == ILC_COLOR32);
    std::vector<QImage> images, masks;
    Split(list, strip, &maskStrip, images, masks);
    return AddImages(list, images, masks);
}

// Builds a mask strip from one colour and then goes the same way as AddStrip, through Split and
// AddImages.
int AddStripMasked(_IMAGELIST &list, QImage strip, COLORREF crMask)
{
    if (strip.isNull() || strip.height() < list.cy)
        return -1;
    // The mask colour alone decides what is transparent here, so alpha in the bitmap is dropped
    // even in a 32-bit list.
    OpaqueUnlessAlpha(strip, false);
    // Pixels of the mask colour become transparent, and black in the image.
    QImage maskStrip(strip.width(), strip.height(), QImage::Format_RGB32);
    // COLORREF has red in its lowest byte and QRgb has blue there, so the channels are packed
    // anew: RGB(255, 0, 128) is 0x8000FF as a COLORREF and 0xFF0080 as the key. Alpha is masked
    // off on both sides of the comparison.
    const QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask)) & 0xFFFFFF;
    for (int y = 0; y < strip.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(strip.scanLine(y));
        auto *m = reinterpret_cast<QRgb *>(maskStrip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
            const bool hole = (line[x] & 0xFFFFFF) == key;
            m[x] = hole ? 0xFFFFFFFFu : 0xFF000000u;
            // Without a mask nothing would hide the hole, so there the pixel keeps its colour.
            if (hole && HasMask(list))
                line[x] = 0xFF000000u;
        }
    }
    std::vector<QImage> images, masks;
    Split(list, strip, &maskStrip, images, masks);
    return AddImages(list, images, masks);
}

// Weighs b against a in 256ths: red 200 and red 40 with weight 64 give (200 * 192 + 40 * 64) >> 8
// = 160. The result is opaque, so Compose carries the real alpha in a variable of its own.
QRgb Mix(QRgb a, QRgb b, int weightB)
{
    const int wa = 256 - weightB;
    return qRgb((qRed(a) * wa + qRed(b) * weightB) >> 8, (qGreen(a) * wa + qGreen(b) * weightB) >> 8,
                (qBlue(a) * wa + qBlue(b) * weightB) >> 8);
}

// One image as drawing styles ask: ARGB32 (not premultiplied).
QImage Compose(const _IMAGELIST &list, int index, COLORREF bk, COLORREF fg, UINT style)
{
    // The index must be in range and the lock held, since source and mask point into the list;
    // Draw and ImageListImage see to both.
    const QImage &source = list.images[static_cast<size_t>(index)];
    const QImage *mask = HasMask(list) ? &list.masks[static_cast<size_t>(index)] : nullptr;
    QImage out(list.cx, list.cy, QImage::Format_ARGB32);
    // ILD_MASK comes first and leaves colours, blending and overlay aside. In a list without masks
    // every pixel counts as showing, so the result is all black.
    if (style & ILD_MASK) {
        // The mask itself: black where the image shows, white where it does not.
        for (int y = 0; y < list.cy; ++y)
            for (int x = 0; x < list.cx; ++x)
                out.setPixel(x, y, mask && mask->constScanLine(y)[x] ? 0xFFFFFFFFu : 0xFF000000u);
        return out;
    }
    // A transparent result keeps its alpha; otherwise the image is laid over bk and comes out
    // opaque. CLR_NONE is no colour to lay it over, so it also means transparent.
    const bool transparent = (style & ILD_TRANSPARENT) || bk == CLR_NONE;
    // ILD_IMAGE shows the stored pixels without regard to the mask.
    const bool useMask = mask && !(style & ILD_IMAGE);
    // The weights are in 256ths, as Mix wants them: 128 is a half and 64 a quarter. If both bits
    // are set, the half wins.
    const int blend = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
    // CLR_DEFAULT stands for the highlight colour. CLR_NONE means no blending, which the pixel
    // loop tests before it uses blendRgb.
    const QRgb blendColour = fg == CLR_DEFAULT ? (GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF) : fg;
    const QRgb blendRgb = qRgb(GetRValue(blendColour), GetGValue(blendColour), GetBValue(blendColour));
    const QRgb bkRgb = qRgb(GetRValue(bk), GetGValue(bk), GetBValue(bk));
    for (int y = 0; y < list.cy; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *dest = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < list.cx; ++x) {
            QRgb c = line[x];
            int alpha = qAlpha(c);
            if (useMask && mask->constScanLine(y)[x])
                alpha = 0;
            // Invisible pixels are left out, so the blend tints the shape of the image and not
            // what surrounds it.
            if (blend && fg != CLR_NONE && alpha)
                c = Mix(c, blendRgb, blend);
            if (!transparent) {
                // Over the background colour: opaque.
                const int a = alpha;
                // Blends in 255ths: red 255 with alpha 51 over black gives 255 * 51 / 255 = 51,
                // and alpha 0 gives the background unchanged.
                c = qRgb((qRed(c) * a + qRed(bkRgb) * (255 - a)) / 255,
                         (qGreen(c) * a + qGreen(bkRgb) * (255 - a)) / 255,
                         (qBlue(c) * a + qBlue(bkRgb) * (255 - a)) / 255);
                alpha = 255;
            }
            dest[x] = qRgba(qRed(c), qGreen(c), qBlue(c), alpha);
        }
    }
    // An overlay lies over the image with its own mask.
    const int overlay = static_cast<int>((style & ILD_OVERLAYMASK) >> 8);
    // Index 0 means no overlay was asked for. The list may have become shorter since the overlay
    // was set, so the image index is checked against the present count.
    if (overlay > 0 && overlay < 16 && list.overlays[overlay] > 0
        && list.overlays[overlay] - 1 < static_cast<int>(list.images.size())) {
        // The style passed on carries no overlay bits, so this recursion is one level deep.
        const QImage over = Compose(list, list.overlays[overlay] - 1, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
        QPainter painter(&out);
        painter.drawImage(0, 0, over);
    }
    return out;
}

// Composes under the lock and paints after releasing it, so that the bridge's drawing code does
// not run while the lists are locked. False covers a bad handle, index or device context as well
// as a bridge that cannot draw.
bool Draw(HIMAGELIST himl, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg, UINT style)
{
    QImage composed;
    {
        std::lock_guard lock(g_listsMutex);
        _IMAGELIST *list = Live(himl);
        if (!list || i < 0 || i >= static_cast<int>(list->images.size()) || !hdc)
            return false;
        // For the background CLR_DEFAULT means the list's own colour, which may itself be
        // CLR_NONE.
        const COLORREF bk = rgbBk == CLR_DEFAULT ? list->bk : rgbBk;
        composed = Compose(*list, i, bk, rgbFg, style);
    }
    // dx and dy can cut the image on the right and below but not stretch it, and count only when
    // both are positive: 8 by 32 on a 16 by 16 image draws 8 by 16. ImageList_Draw passes zeroes
    // to get the full size.
    if (dx > 0 && dy > 0 && (dx < composed.width() || dy < composed.height()))
        composed = composed.copy(0, 0, std::min(dx, composed.width()), std::min(dy, composed.height()));
    const auto draw = GetWindowDCBridge().drawImage;
    return draw && draw(hdc, x, y, composed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace vn::user::imagelist

using namespace vn::user::imagelist;
using vn::user::GetWindowDCBridge;

namespace vn::user {

// The answer holds for the moment only, as another thread may destroy the list once the lock is
// released.
bool ImageListValid(HIMAGELIST himl)
{
    std::lock_guard lock(g_listsMutex);
    return Live(himl) != nullptr;
}

// An unknown handle gives QSize(), which is -1 by -1, so callers can tell it with isValid.
QSize ImageListSize(HIMAGELIST himl)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    return list ? QSize(list->cx, list->cy) : QSize();
}

int ImageListCount(HIMAGELIST himl)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    return list ? static_cast<int>(list->images.size()) : 0;
}

// Composes with the list's own background and the highlight as blend colour. A bad handle or index
// gives a null image, so callers can pass any index and test isNull.
QImage ImageListImage(HIMAGELIST himl, int index, UINT style)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list || index < 0 || index >= static_cast<int>(list->images.size()))
        return QImage();
    return Compose(*list, index, list->bk, CLR_DEFAULT, style).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The list is created first, because ImageList_Create takes the lock itself, and filled under a
// second lock. If the size is refused, result is null and Live makes that a null return.
HIMAGELIST ImageListFromImages(int cx, int cy, const std::vector<QImage> &images)
{
    HIMAGELIST result = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, static_cast<int>(images.size()), 4);
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(result);
    if (!list)
        return nullptr;
    for (const QImage &source : images) {
        // Pictures of another size are stretched to cx by cy without keeping their proportions.
        QImage image = source.convertToFormat(QImage::Format_ARGB32).scaled(cx, cy);
        QImage mask = EmptyMask(cx, cy);
        // Only fully transparent pixels go into the mask; partly transparent ones keep their alpha
        // in the image, where Compose uses it.
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x)
                if (qAlpha(image.pixel(x, y)) == 0)
                    mask.scanLine(y)[x] = 255;
        list->images.push_back(image);
        list->masks.push_back(mask);
    }
    return result;
}

// Draws icon and text side by side on a transparent picture and wraps it in a list of one image,
// which the receiver has to destroy.
HIMAGELIST MakeItemDragImage(const QImage &icon, const QString &text, const QFont &font, int height)
{
    const QFontMetrics metrics(font);
    // The icon is followed by a gap of 2 and the text has 3 pixels on each side: a 16 pixel icon
    // with 50 pixels of text gives 18 + 50 + 6 = 74. A null icon takes no room.
    const int iconWidth = icon.isNull() ? 0 : icon.width() + 2;
    const int width = std::max(1, iconWidth + metrics.horizontalAdvance(text) + 6);
    height = std::max({ height, icon.isNull() ? 0 : icon.height(), metrics.height(), 1 });
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    if (!icon.isNull())
        painter.drawImage(0, (height - icon.height()) / 2, icon);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(iconWidth + 3, 0, width - iconWidth - 3, height), Qt::AlignVCenter | Qt::AlignLeft, text);
    // Painting has to be over before the picture is handed on and copied.
    painter.end();
    // A text that makes the picture wider than 4096 pixels gives a null list, since
    // ImageList_Create refuses the size.
    return ImageListFromImages(width, height, { image });
}

// The images are indexed by state image number: 0 stays empty, as it stands for no state image, 1
// is the bare box and 2 the ticked one. The caller owns the list.
HIMAGELIST MakeCheckBoxImageList()
{
    std::vector<QImage> images;
    for (int i = 0; i < 3; ++i) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(0);
        if (i > 0) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.fillRect(QRect(2, 2, 12, 12), Qt::white);
            painter.setPen(QColor(64, 64, 64));
            painter.drawRect(QRect(2, 2, 12, 12));
            if (i == 2) {
                QPen pen(Qt::black, 2);
                painter.setPen(pen);
                painter.drawLine(QPoint(5, 8), QPoint(7, 11));
                painter.drawLine(QPoint(7, 11), QPoint(11, 5));
            }
        }
        images.push_back(image);
    }
    return ImageListFromImages(16, 16, images);
}

} // namespace vn::user

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int)
{
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto *list = new _IMAGELIST;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // This only reserves room; the list starts with no images. The clamp keeps a negative count
    // from becoming a huge size_t.
    list->images.reserve(static_cast<size_t>(std::clamp(cInitial, 0, 1024)));
    // The lock is needed from here on: until the list is in the set no other thread can reach it.
    std::lock_guard lock(g_listsMutex);
    Lists().insert(list);
    return list;
}

// The list leaves the set and is freed under one lock, so no other call can find it in between. A
// handle that is not in the set gives FALSE and frees nothing.
BOOL ImageList_Destroy(HIMAGELIST himl)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list)
        return FALSE;
    Lists().erase(list);
    delete list;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) { return vn::user::ImageListCount(himl); }

// Shrinking drops images from the end. Growing adds opaque black images with empty masks, which
// draw as black squares until ImageList_Replace or ImageList_ReplaceIcon fills them.
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list || uNewCount > 65536)
        return FALSE;
    QImage blank(list->cx, list->cy, QImage::Format_ARGB32);
    blank.fill(0xFF000000u);
    list->images.resize(uNewCount, blank);
    if (HasMask(*list))
        list->masks.resize(uNewCount, EmptyMask(list->cx, list->cy));
    return TRUE;
}

// The bitmaps are read before the lock is taken, which keeps bridge calls outside it. Without a
// mask bitmap the mask strip is null and the images show in full.
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask)
{
    const QImage strip = ReadBitmap(hbmImage);
    const QImage maskStrip = hbmMask ? ReadBitmap(hbmMask) : QImage();
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    return list ? AddStrip(*list, strip, maskStrip) : -1;
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    const QImage strip = ReadBitmap(hbmImage);
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    return list ? AddStripMasked(*list, strip, crMask) : -1;
}

// Index -1 appends and a valid index overwrites; both return the index that now holds the icon.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon)
{
    QImage icon;
    const auto read = GetWindowDCBridge().readIcon;
    if (!hicon || !read || !read(hicon, icon))
        return -1;
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list || i < -1 || i >= static_cast<int>(list->images.size()))
        return -1;
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    if (icon.size() != QSize(list->cx, list->cy))
        icon = icon.scaled(list->cx, list->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The mask is taken after scaling, so that it matches the pixels that are stored.
    QImage mask = EmptyMask(list->cx, list->cy);
    for (int y = 0; y < list->cy; ++y)
        for (int x = 0; x < list->cx; ++x)
            if (qAlpha(icon.pixel(x, y)) == 0)
                mask.scanLine(y)[x] = 255;
    if (!HasMask(*list)) {
        // Without a mask the icon's holes take the background colour.
        const COLORREF bk = list->bk == CLR_NONE ? 0 : list->bk;
        QImage opaque(icon.size(), QImage::Format_ARGB32);
        // With no background colour set the fill is black. The icon painted over an opaque fill
        // leaves an opaque image, which needs no mask.
        opaque.fill(qRgb(GetRValue(bk), GetGValue(bk), GetBValue(bk)));
        QPainter painter(&opaque);
        painter.drawImage(0, 0, icon);
        painter.end();
        icon = opaque;
    }
    if (i == -1) {
        list->images.push_back(icon);
        if (HasMask(*list))
            list->masks.push_back(mask);
        return static_cast<int>(list->images.size()) - 1;
    }
    list->images[static_cast<size_t>(i)] = icon;
    if (HasMask(*list))
        list->masks[static_cast<size_t>(i)] = mask;
    return i;
}

// Uses only the first image of the bitmap. A failed read gives a null image of width 0, which the
// size test refuses.
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask)
{
    QImage strip = ReadBitmap(hbmImage);
    const QImage maskStrip = hbmMask ? ReadBitmap(hbmMask) : QImage();
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list || i < 0 || i >= static_cast<int>(list->images.size()) || strip.width() < list->cx
        || strip.height() < list->cy)
        return FALSE;
    OpaqueUnlessAlpha(strip, (list->flags & 0xFE) == ILC_COLOR32);
    std::vector<QImage> images, masks;
    // The copy is exactly one image wide, so Split returns one entry and images[0] exists.
    Split(*list, strip.copy(0, 0, list->cx, list->cy), &maskStrip, images, masks);
    list->images[static_cast<size_t>(i)] = images[0];
    if (HasMask(*list))
        list->masks[static_cast<size_t>(i)] = masks[0];
    return TRUE;
}

// Index -1 empties the list but keeps its size, flags and colour. Removing one image moves the
// later ones down by one index.
BOOL ImageList_Remove(HIMAGELIST himl, int i)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list || i < -1 || i >= static_cast<int>(list->images.size()))
        return FALSE;
    if (i == -1) {
        list->images.clear();
        list->masks.clear();
        return TRUE;
    }
    list->images.erase(list->images.begin() + i);
    if (HasMask(*list))
        list->masks.erase(list->masks.begin() + i);
    return TRUE;
}

// CLR_NONE comes back both for an unknown handle and for a list that had no background colour.
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list)
        return CLR_NONE;
    const COLORREF old = list->bk;
    list->bk = clrBk;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    return list ? list->bk : CLR_NONE;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int *cx, int *cy)
{
    const QSize size = vn::user::ImageListSize(himl);
    if (!size.isValid() || !cx || !cy)
        return FALSE;
    *cx = size.width();
    *cy = size.height();
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list || cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return FALSE;
    // A new size empties the list, as the images no longer fit.
    list->cx = cx;
    list->cy = cy;
    list->images.clear();
    list->masks.clear();
    return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO *pImageInfo)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list || !pImageInfo || i < 0 || i >= static_cast<int>(list->images.size()))
        return FALSE;
    // The list keeps no strip bitmaps; only where the image lies is told.
    *pImageInfo = {};
    // The list is treated as one strip with the images side by side: image 2 of a 16 by 16 list
    // lies from 32 to 48.
    pImageInfo->rcImage = { i * list->cx, 0, (i + 1) * list->cx, list->cy };
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    return Draw(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle) ? TRUE : FALSE;
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT fStyle)
{
    return Draw(himl, i, hdcDst, x, y, dx, dy, rgbBk, rgbFg, fStyle) ? TRUE : FALSE;
}

BOOL ImageList_DrawIndirect(IMAGELISTDRAWPARAMS *p)
{
    if (!p)
        return FALSE;
    return Draw(p->himl, p->i, p->hdcDst, p->x, p->y, p->cx, p->cy, p->rgbBk, p->rgbFg, p->fStyle) ? TRUE : FALSE;
}

// The image is composed transparent whatever flags says, so the icon carries alpha and not the
// list's background colour.
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags)
{
    const QImage image = vn::user::ImageListImage(himl, i, (flags & ~ILD_TRANSPARENT) | ILD_TRANSPARENT);
    const auto make = GetWindowDCBridge().makeIcon;
    return image.isNull() || !make ? nullptr : make(image.convertToFormat(QImage::Format_ARGB32));
}

// An iImage of -1 is let through on purpose of the +1 below: it stores 0, which takes the overlay
// away.
BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list || iOverlay < 1 || iOverlay > 15 || iImage < -1 || iImage >= static_cast<int>(list->images.size()))
        return FALSE;
    list->overlays[iOverlay] = iImage + 1;
    return TRUE;
}

// Copies or swaps within one list only; two different lists give FALSE.
BOOL ImageList_Copy(HIMAGELIST himlDst, int iDst, HIMAGELIST himlSrc, int iSrc, UINT uFlags)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *dst = Live(himlDst);
    _IMAGELIST *src = Live(himlSrc);
    if (!dst || !src || dst != src || iDst < 0 || iSrc < 0 || iDst >= static_cast<int>(dst->images.size())
        || iSrc >= static_cast<int>(src->images.size()))
        return FALSE;
    const auto d = static_cast<size_t>(iDst), s = static_cast<size_t>(iSrc);
    if (uFlags & ILCF_SWAP) {
        std::swap(dst->images[d], dst->images[s]);
        if (HasMask(*dst))
            std::swap(dst->masks[d], dst->masks[s]);
    } else {
        // QImage shares its pixels until one copy is written to, so this is cheap and the two
        // entries still change independently.
        dst->images[d] = dst->images[s];
        if (HasMask(*dst))
            dst->masks[d] = dst->masks[s];
    }
    return TRUE;
}

// The copy takes over size, flags, colour, overlays and images, and has a handle of its own that
// must be destroyed separately.
HIMAGELIST ImageList_Duplicate(HIMAGELIST himl)
{
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(himl);
    if (!list)
        return nullptr;
    auto *copy = new _IMAGELIST(*list);
    Lists().insert(copy);
    return copy;
}

// Both pictures are fetched complete before anything is created, each call locking for itself, so
// the two handles may name the same list or lists of different sizes.
HIMAGELIST ImageList_Merge(HIMAGELIST himl1, int i1, HIMAGELIST himl2, int i2, int dx, int dy)
{
    const QImage first = vn::user::ImageListImage(himl1, i1, ILD_TRANSPARENT);
    const QImage second = vn::user::ImageListImage(himl2, i2, ILD_TRANSPARENT);
    if (first.isNull() || second.isNull())
        return nullptr;
    // Big enough for both, the first at the origin side of the offset.
    const int x1 = std::max(0, -dx), y1 = std::max(0, -dy), x2 = std::max(0, dx), y2 = std::max(0, dy);
    // A negative offset moves the first image instead of the second: with dx = -4 and two images
    // 16 wide, x1 is 4, x2 is 0 and the width is 20.
    const int w = std::max(x1 + first.width(), x2 + second.width());
    const int h = std::max(y1 + first.height(), y2 + second.height());
    QImage merged(w, h, QImage::Format_ARGB32_Premultiplied);
    merged.fill(0);
    QPainter painter(&merged);
    painter.drawImage(x1, y1, first);
    painter.drawImage(x2, y2, second);
    painter.end();
    HIMAGELIST result = ImageList_Create(w, h, ILC_COLOR32 | ILC_MASK, 1, 1);
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(result);
    if (!list)
        return nullptr;
    const QImage argb = merged.convertToFormat(QImage::Format_ARGB32);
    QImage mask = EmptyMask(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (qAlpha(argb.pixel(x, y)) == 0)
                mask.scanLine(y)[x] = 255;
    list->images.push_back(argb);
    list->masks.push_back(mask);
    return result;
}

// The bitmap's height becomes the image height and cx the width: 64 by 16 loaded with cx 16 makes
// four images. A crMask of CLR_NONE asks for no mask colour and gives a list without masks.
HIMAGELIST ImageList_LoadImageW(HINSTANCE hi, LPCWSTR lpbmp, int cx, int, COLORREF crMask, UINT uType, UINT)
{
    const auto load = GetWindowDCBridge().loadBitmap;
    QImage strip;
    if (uType != 0 /* IMAGE_BITMAP */ || !load || cx <= 0 || !load(hi, lpbmp, strip) || strip.width() < cx)
        return nullptr;
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    HIMAGELIST result = ImageList_Create(
        cx, strip.height(), crMask == CLR_NONE ? ILC_COLOR32 : (ILC_COLOR24 | ILC_MASK), strip.width() / cx, 4);
    std::lock_guard lock(g_listsMutex);
    _IMAGELIST *list = Live(result);
    if (!list)
        return nullptr;
    if ((crMask == CLR_NONE ? AddStrip(*list, strip, QImage()) : AddStripMasked(*list, strip, crMask)) < 0) {
        // Undone by hand, because ImageList_Destroy would lock the mutex that is already held
        // here.
        Lists().erase(list);
        delete list;
        return nullptr;
    }
    return result;
}

// --- The drag image ------------------------------------------------------------

namespace vn::user::imagelist {

// The picture that moves with the pointer. It lets input through, so the mouse still reaches the
// windows beneath it while it lies under the pointer.
class DragWidget final : public QWidget {
public:
    explicit DragWidget(const QImage &image)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput), m_image(image)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        // Showing the picture must not take the activation from the window the drag started in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(image.size());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(0.6);
        painter.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

// One drag at a time, on the user-interface thread, as on Windows.
struct DragState {
    // Null while no drag is under way; DragEnter, DragMove and SetDragCursorImage fail on that.
    QImage image;
    QPoint hotspot;
    // Owned by this state and destroyed in ResetDrag, so whoever gets it from
    // ImageList_GetDragImage must neither destroy it nor keep it beyond the drag.
    HIMAGELIST list { nullptr };
    HWND lock { nullptr };
    POINT pos {};
    // The picture is visible only when this and shown are both true. DragEnter sets both,
    // DragLeave clears this one and DragShowNolock sets or clears the other.
    bool entered { false };
    bool shown { false };
    QPointer<DragWidget> widget;
};

DragState &Drag()
{
    static DragState drag;
    return drag;
}

// Brings the widget in line with the state: hides it, or creates, moves and shows it. The calls
// below change DragState first and then come here. On another thread it does nothing, as Qt
// widgets may be used on the interface thread only.
void PlaceDrag()
{
    DragState &drag = Drag();
    if (!vn::user::OnGuiThread())
        return;
    if (!drag.entered || !drag.shown || drag.image.isNull()) {
        if (drag.widget)
            drag.widget->hide();
        return;
    }
    // The widget is made when first shown and keeps its own copy of the picture, so a changed
    // picture needs a new widget.
    if (!drag.widget)
        drag.widget = new DragWidget(drag.image);
    // Positions are relative to the locked window's top-left corner (the screen's without one).
    RECT origin {};
    if (drag.lock)
        GetWindowRect(drag.lock, &origin);
    // The hot spot is the point of the picture that sits at the given position: with the window at
    // 100, position 30 and hot spot 8, the picture starts at 122.
    drag.widget->move(origin.left + drag.pos.x - drag.hotspot.x(), origin.top + drag.pos.y - drag.hotspot.y());
    drag.widget->show();
}

// deleteLater leaves the deletion to the event loop, so a widget that is just handling an event is
// not deleted under it. It is harmless to call with no drag under way.
void ResetDrag()
{
    DragState &drag = Drag();
    if (drag.widget)
        drag.widget->deleteLater();
    if (drag.list)
        ImageList_Destroy(drag.list);
    drag = DragState();
}

} // namespace vn::user::imagelist

// Takes the picture before resetting the previous drag, since himlTrack may be that drag's own
// list, which ResetDrag destroys. Nothing shows until ImageList_DragEnter.
BOOL ImageList_BeginDrag(HIMAGELIST himlTrack, int iTrack, int dxHotspot, int dyHotspot)
{
    const QImage image = vn::user::ImageListImage(himlTrack, iTrack, ILD_TRANSPARENT);
    if (image.isNull())
        return FALSE;
    ResetDrag();
    DragState &drag = Drag();
    drag.image = image;
    drag.hotspot = QPoint(dxHotspot, dyHotspot);
    drag.list = vn::user::ImageListFromImages(image.width(), image.height(), { image });
    return TRUE;
}

void ImageList_EndDrag() { ResetDrag(); }

BOOL ImageList_DragEnter(HWND hwndLock, int x, int y)
{
    DragState &drag = Drag();
    if (drag.image.isNull())
        return FALSE;
    drag.lock = hwndLock;
    drag.pos = { x, y };
    drag.entered = drag.shown = true;
    PlaceDrag();
    return TRUE;
}

// Picture and position stay, so a later DragEnter can show the same drag again.
BOOL ImageList_DragLeave(HWND)
{
    DragState &drag = Drag();
    drag.entered = false;
    PlaceDrag();
    return TRUE;
}

// The position is kept even while the picture is hidden, so it appears in the right place when
// shown again.
BOOL ImageList_DragMove(int x, int y)
{
    DragState &drag = Drag();
    if (drag.image.isNull())
        return FALSE;
    drag.pos = { x, y };
    PlaceDrag();
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL fShow)
{
    DragState &drag = Drag();
    drag.shown = fShow != FALSE;
    PlaceDrag();
    return TRUE;
}

BOOL ImageList_SetDragCursorImage(HIMAGELIST himlDrag, int iDrag, int dxHotspot, int dyHotspot)
{
    DragState &drag = Drag();
    const QImage cursor = vn::user::ImageListImage(himlDrag, iDrag, ILD_TRANSPARENT);
    if (cursor.isNull() || drag.image.isNull())
        return FALSE;
    // The cursor's picture joins the drag image, their hot spots together.
    const QPoint at = drag.hotspot - QPoint(dxHotspot, dyHotspot);
    // The cursor may reach beyond the drag image to the left or above. With hot spots (8, 8) for
    // the drag and (10, 10) for the cursor, at is (-2, -2); the drag image is then drawn at (2,
    // 2), the cursor at (0, 0), and the hot spot becomes (10, 10).
    const QRect bounds = QRect(QPoint(0, 0), drag.image.size()).united(QRect(at, cursor.size()));
    QImage joined(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    joined.fill(0);
    QPainter painter(&joined);
    painter.drawImage(-bounds.topLeft(), drag.image);
    painter.drawImage(at - bounds.topLeft(), cursor);
    painter.end();
    drag.image = joined;
    drag.hotspot -= bounds.topLeft();
    if (drag.widget) {
        // The old widget still holds the old picture; with the pointer null, PlaceDrag makes a new
        // one.
        drag.widget->deleteLater();
        drag.widget = nullptr;
    }
    PlaceDrag();
    return TRUE;
}

// Either pointer may be null. Without a drag the result is null.
HIMAGELIST ImageList_GetDragImage(POINT *ppt, POINT *pptHotspot)
{
    DragState &drag = Drag();
    if (ppt)
        *ppt = drag.pos;
    if (pptHotspot)
        *pptHotspot = { drag.hotspot.x(), drag.hotspot.y() };
    return drag.list;
}
