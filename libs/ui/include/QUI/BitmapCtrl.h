// A small picture in a dialog: one image of a bitmap resource that holds a
// strip of equally wide images, cut out and shown by the template's static.
// DDX_BitmapControl binds the static to the image.
#pragma once

#include <afxdialog.h>
#include <afxwin.h>

class QUIBitmapCtrl : public CStatic
{
    DECLARE_DYNAMIC(QUIBitmapCtrl)
public:
    QUIBitmapCtrl() = default;
    ~QUIBitmapCtrl() override;

    // Image index of a strip of count images of the bitmap resource. False,
    // showing nothing, when the resource is missing or has no such image.
    BOOL SetImage(UINT bitmapId, int index, int count);
    // The image shown (owned by the control).
    HBITMAP GetBitmap() const { return m_hBitmap; }
    // The image's rectangle in the bitmap (empty when there is none).
    CRect GetImageRect() const { return m_rcImage; }

private:
    void Release();

    HBITMAP m_hBitmap { nullptr };
    CRect m_rcImage;
};

void AFXAPI DDX_BitmapControl(CDataExchange* pDX, int nIDC, QUIBitmapCtrl& control, UINT bitmapId, int index,
                              int count);
