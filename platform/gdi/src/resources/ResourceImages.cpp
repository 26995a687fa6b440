// Bitmaps from a module's resources, through the module layer's
// FindResource/LoadResource/LockResource/SizeofResource and the framework's
// resource handle. A bitmap resource is a packed DIB.
#include "../GdiInternal.h"

#include <afxgdi.h>
#include <libloaderapi.h>
#include <vnresmodule.h>
#include <winbase.h>

namespace VnGdi {
// Turns bitmap resources into GDI bitmap handles by two routes. LoadBitmapW, and callers that come
// through this hook pointer, end in LoadResourceImage, which decodes the pixels here;
// CreateMappedBitmap passes the undecoded bytes and a colour map to VnCreateMappedBitmapFromDIB.
// Both take the bytes from ResourceBytes, and the CBitmap methods attach the handle they get.
extern HANDLE (*g_loadResourceImage)(HINSTANCE, LPCWSTR, UINT, int, int, UINT);

// The resource's bytes, or null when the module has no such resource.
static const BYTE *ResourceBytes(HINSTANCE inst, LPCWSTR name, LPCWSTR type, DWORD &size)
{
    // When nothing is found, size keeps the caller's value, so callers start it at 0 and test the
    // pointer.
    HRSRC res = FindResourceW(inst, name, type);
    if (!res) return nullptr;
    HGLOBAL mem = LoadResource(inst, res);
    size = SizeofResource(inst, res);
    return mem ? static_cast<const BYTE *>(LockResource(mem)) : nullptr;
}

static HANDLE LoadResourceImage(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (type != IMAGE_BITMAP) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    DWORD size = 0;
    const BYTE *p = ResourceBytes(inst, name, RT_BITMAP, size);
    if (!p) return nullptr;
    DibInfo info;
    if (!ParseDibHeader(p, size, DIB_RGB_COLORS, info)) return nullptr;
    // The pixels follow the header and colour data: a headerSize of 40 and colorBytes of 1024 put
    // them at byte 1064.
    size_t off = info.headerSize + info.colorBytes;
    PixelBuffer native;
    if (!DecodeDibBits(info, p + off, size - off, native)) return nullptr;
    auto bm = std::make_shared<Bitmap>();
    // A DIB section keeps the decoded pixel format; otherwise the pixels are converted by ToRgb32.
    if (flags & LR_CREATEDIBSECTION) {
        bm->px = native;
        bm->dibSection = true;
    } else if (!ToRgb32(native, bm->px)) {
        return nullptr;
    }
    HBITMAP h = NewBitmap(bm);
    // A zero cx or cy keeps that dimension. A 16 x 16 bitmap asked for at 32 x 0 is copied, and
    // LR_COPYDELETEORG deletes the original, leaving the caller one handle to own.
    if (h && ((cx && cx != native.width) || (cy && cy != native.height)))
        return CopyImage(h, IMAGE_BITMAP, cx, cy, LR_COPYDELETEORG);
    return h;
}

// Initialising this constant runs the lambda, which installs the hook without an explicit call.
static const bool s_registered = [] {
    g_loadResourceImage = LoadResourceImage;
    return true;
}();
}  // namespace VnGdi

using namespace VnGdi;

HBITMAP LoadBitmapW(HINSTANCE inst, LPCWSTR name)
{
    return (HBITMAP)LoadResourceImage(inst, name, IMAGE_BITMAP, 0, 0, 0);
}

HBITMAP CreateMappedBitmap(HINSTANCE inst, INT_PTR id, UINT, LPCOLORMAP maps, int n)
{
    DWORD size = 0;
    const BYTE *p = ResourceBytes(inst, MAKEINTRESOURCEW(id), RT_BITMAP, size);
    if (!p) return nullptr;
    // Without a map, the classic greys and black become the system's button colours.
    COLORMAP standard[] = {{RGB(0, 0, 0), GetSysColor(COLOR_BTNTEXT)},
                           {RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW)},
                           {RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE)},
                           {RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT)}};
    // The caller's n is ignored without a map; 4 is the length of the standard table.
    if (!maps) {
        maps = standard;
        n = 4;
    }
    return VnCreateMappedBitmapFromDIB(reinterpret_cast<const BITMAPINFO *>(p), size, maps, n);
}

BOOL CBitmap::LoadBitmap(LPCTSTR name) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), name)); }
BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))); }
BOOL CBitmap::LoadMappedBitmap(UINT id, UINT flags, LPCOLORMAP maps, int n)
{
    return Attach(::CreateMappedBitmap(AfxGetResourceHandle(), id, flags, maps, n));
}
