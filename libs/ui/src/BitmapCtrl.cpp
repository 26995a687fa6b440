/*
 * Shows one picture, cut from a horizontal strip of equally wide images, in a static control.
 * SetImage drops the old picture, copies the wanted cell into a bitmap of its own and hands that
 * to the control. The object owns this bitmap until Release, which detaches it from the control
 * before deleting it so that the control is not left with a dead handle.
 */
#include "QUI/BitmapCtrl.h"

IMPLEMENT_DYNAMIC(QUIBitmapCtrl, CStatic)

QUIBitmapCtrl::~QUIBitmapCtrl() { Release(); }

void QUIBitmapCtrl::Release()
{
    if (m_hWnd)
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, 0);
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_rcImage.SetRectEmpty();
}

BOOL QUIBitmapCtrl::SetImage(UINT bitmapId, int index, int count)
{
    Release();
    HBITMAP hStrip = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId));
    BITMAP info {};
    if (hStrip)
        ::GetObjectW(hStrip, sizeof(info), &info);
    // Checking count first keeps the divisions below from dividing by zero, and a width of at
    // least count gives each image a pixel or more.
    const bool usable = hStrip && count > 0 && index >= 0 && index < count && info.bmWidth >= count && info.bmHeight > 0;
    if (usable) {
        // The division drops the remainder: a strip 50 wide with 3 images has cells of 16, so
        // index 2 covers 32 to 48.
        const CRect image(index * (info.bmWidth / count), 0, (index + 1) * (info.bmWidth / count), info.bmHeight);
        HDC hScreen = ::GetDC(nullptr);
        HDC hSource = ::CreateCompatibleDC(hScreen);
        HDC hTarget = ::CreateCompatibleDC(hScreen);
        // Made from the screen DC, since a new memory DC holds a monochrome bitmap and would give
        // a monochrome copy.
        HBITMAP hImage = ::CreateCompatibleBitmap(hScreen, image.Width(), image.Height());
        ::ReleaseDC(nullptr, hScreen);
        if (hSource && hTarget && hImage) {
            HGDIOBJ hOldSource = ::SelectObject(hSource, hStrip);
            HGDIOBJ hOldTarget = ::SelectObject(hTarget, hImage);
            ::BitBlt(hTarget, 0, 0, image.Width(), image.Height(), hSource, image.left, image.top, SRCCOPY);
            ::SelectObject(hSource, hOldSource);
            ::SelectObject(hTarget, hOldTarget);
            // The member takes ownership here; m_rcImage keeps the cell's place in the strip, not
            // in the copy.
            m_hBitmap = hImage;
            m_rcImage = image;
        } else if (hImage) {
            ::DeleteObject(hImage);
        }
        if (hSource)
            ::DeleteDC(hSource);
        if (hTarget)
            ::DeleteDC(hTarget);
    }
    if (hStrip)
        ::DeleteObject(hStrip);
    if (m_hWnd && m_hBitmap)
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hBitmap));
    return m_hBitmap != nullptr;
}

void AFXAPI DDX_BitmapControl(CDataExchange* pDX, int nIDC, QUIBitmapCtrl& control, UINT bitmapId, int index,
                              int count)
{
    DDX_Control(pDX, nIDC, control);
    if (!pDX->m_bSaveAndValidate && control.GetSafeHwnd())
        control.SetImage(bitmapId, index, count);
}
