/*
 * Presents a reference-counted render bitmap as a toolkit bitmap without copying its pixels.
 * SetBitmap does the work for constructor, destructor and detach: it exchanges the reference and
 * rebuilds m_handle over the new pixels. m_handle.Data decides validity, so a bitmap can be held
 * while the picture counts as empty.
 */
#include "model/pictures/QGdiBitmapFile.h"

#include <QuarnGDI/bitmaps/LtBitmap.h>

IMPLEMENT_DYNCREATE(CQGdiBitmapFile, CObject)

CQGdiBitmapFile::CQGdiBitmapFile(QuarnGDI::CLtBitmap* bitmap)
{
    SetBitmap(bitmap);
}

CQGdiBitmapFile::~CQGdiBitmapFile()
{
    SetBitmap(nullptr);
}

void CQGdiBitmapFile::SetBitmap(QuarnGDI::CLtBitmap* bitmap)
{
    // The new reference is taken before the old is released, so setting the same bitmap again
    // cannot destroy it.
    if (bitmap)
        bitmap->AddRef();
    if (m_bitmap)
        m_bitmap->Release();
    m_bitmap = bitmap;
    // Cleared at once, because it still points at the old bitmap's pixels.
    ImgInitBitmapHandle(&m_handle);
    if (!m_bitmap || !m_bitmap->IsValid())
        return;
    // The bounds are the pixel rectangle at the screen's usual resolution.
    m_bounds.SetRect(0, 0, m_bitmap->Width(), m_bitmap->Height());
    m_unitsPerInch = 96;
    if (ImgInitBitmap(&m_handle, m_bitmap->Width(), m_bitmap->Height(), m_bitmap->GetBitsPerPixel()) != IMG_SUCCESS
        || ImgAttachBitmapMemory(&m_handle, m_bitmap->GetBits(), m_bitmap->GetBytesPerScanline()) != IMG_SUCCESS) {
        ImgInitBitmapHandle(&m_handle);
        return;
    }
    m_handle.Order = m_bitmap->GetColourOrder() == Kernel::ColourOrder_RGB ? IMG_ORDER_RGB : IMG_ORDER_BGR;
    m_handle.ViewPerspective = m_bitmap->GetBitmapOrigin() == Kernel::Origin_BottomUp ? IMG_BOTTOM_LEFT : IMG_TOP_LEFT;
    if (m_bitmap->GetBitsPerPixel() == 8 && m_bitmap->GetPalette()) {
        m_handle.PaletteCount = 256;
        for (int i = 0; i < 256; ++i) {
            const DWORD entry = m_bitmap->GetPalette()[i];
            // The low byte is blue: 0x00112233 gives blue 33, green 22 and red 11.
            m_handle.Palette[i] = RGBQUAD { BYTE(entry), BYTE(entry >> 8), BYTE(entry >> 16), 0 };
        }
    }
}

bool CQGdiBitmapFile::IsValid() const
{
    return m_handle.Data != nullptr;
}

const IMGBITMAPHANDLE* CQGdiBitmapFile::GetBitmapHandle() const
{
    return m_handle.Data ? &m_handle : nullptr;
}

void CQGdiBitmapFile::DetachBitmapHandle(IMGBITMAPHANDLE& handle)
{
    ImgInitBitmapHandle(&handle);
    // The copy must come before SetBitmap lets the pixels go. If it fails, the caller gets an
    // empty handle and the picture is emptied all the same.
    if (m_handle.Data && ImgCopyBitmap(&handle, &m_handle) != IMG_SUCCESS)
        ImgInitBitmapHandle(&handle);
    SetBitmap(nullptr);
}
