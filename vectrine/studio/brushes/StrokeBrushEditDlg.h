// The "Brush Edit" dialog: a copy of one stroke brush with its name, its
// category (for a new brush), its texture and the head, body and tail
// sections in which the texture is laid along a stroke, with the body's
// repeat method. A pan-and-zoom preview shows the texture with the head and
// tail shaded; their boundaries can be dragged. The caller stores the
// result: the dialog writes nothing to disk or to the document.
//
// "Brush Category" asks for the name of a brush category; a name that could
// not be one folder of the library is refused with a message and the dialog
// stays open.
#pragma once

#include "dialogs/AnsweredDialog.h"
#include "studio/brushes/BrushCategories.h"

#include <Kernel/Ptr.h>
#include <QUI/TreeComboBox.h>
#include <QuarnGDI/QuarnGDIForward.h>
#include <QuarnUiGdi/PreviewWnd.h>

#include <afxwin.h>

class CStrokeBrushEditDlg;

// The texture with the zoom rectangle, the shaded head and tail and their
// boundaries; panning while zoomed in.
class PanZoomPreviewWnd : public QuarnUiGdi::CPreviewWnd
{
public:
    explicit PanZoomPreviewWnd(CStrokeBrushEditDlg& dialog) : m_dialog(dialog) {}

    // The texture (shared; null for none), its part used and its size.
    void SetTexture(QuarnGDI::CLtBitmap* pTexture, const CRect& clip);
    void SetTextureSize(int width, int height);
    CSize GetTextureSize() const { return m_textureSize; }
    // Zoom 1, boundaries 0 and 1, no pan or drag.
    void Reset();

    double GetZoom() const { return m_zoom; }
    // Up to 10; 1 or less shows the border and forgets the pan.
    void SetZoom(double zoom);
    double GetHead() const { return m_head; }
    double GetTail() const { return m_tail; }
    void SetBoundaries(double head, double tail);
    // The texture part shown: the texture size over the zoom, about the
    // centre, moved by the pan (and a pan being dragged).
    CRect ComputeZoomRect() const;
    void UpdateZoomRect();
    const CRect& GetZoomRect() const { return m_zoomRect; }
    // Texture pixels to window pixels: x = offset + scale * texture x.
    double GetViewScale() const;
    CPoint GetViewOffset() const;

protected:
    void Draw(QuarnGDI::CScreenRC& context) override;
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CRect DrawingArea() const;
    void DragBoundaryTo(CPoint point);

    CStrokeBrushEditDlg& m_dialog;
    Kernel::CPtr<QuarnGDI::CLtBitmap> m_texture;
    CRect m_clip;
    CSize m_textureSize;
    CRect m_zoomRect;
    CSize m_border { 5, 5 };
    CPoint m_pan;
    CPoint m_dragStart;
    CPoint m_dragPoint;
    double m_zoom { 1.0 };
    double m_head { 0.0 };
    double m_tail { 1.0 };
    bool m_panning { false };
    bool m_draggingHead { false };
    bool m_draggingTail { false };
    bool m_overHead { false };
    bool m_overTail { false };
};

class CStrokeBrushEditDlg : public CAnsweredDialog
{
public:
    // existing: the brush exists already (its category cannot change).
    explicit CStrokeBrushEditDlg(bool existing, CWnd* pParent = nullptr);
    ~CStrokeBrushEditDlg() override;

    // The dialog edits a copy (a new brush of its own identity when none is
    // given).
    void SetBrush(const QuarnGDI::CStroke_Brush* pBrush);
    void SetCategory(const CString& path) { m_category = path; }

    // After OK.
    const CString& GetName() const { return m_name; }
    CString GetCategoryPath() const;
    QuarnGDI::CStroke_Brush& GetBrush() const { return *m_brush; }

    // The picture file as the brush's texture (8-bit pictures become grey);
    // false, and nothing changed, when it cannot be read.
    bool LoadTexture(const CString& path);

    PanZoomPreviewWnd& GetPreview() { return m_preview; }
    QUITreeComboBox& GetCategoryCombo() { return m_categoryCombo; }

    // What the preview's boundary drags change.
    void OnBoundariesDragged();

    // The repeat methods' items: method value 0..10.
    static int MethodCount() { return 11; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnControlsReady() override;
    void OnOK() override;
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnBrowse();
    afx_msg void OnHelp();
    afx_msg void OnHeadChanged();
    afx_msg void OnBodyChanged();
    afx_msg void OnTailChanged();
    afx_msg void OnRepeatChanged();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateFromBrush(bool newTexture);
    // Without a texture the preview's own size stands for the brush's.
    void SizeVectorPreview();
    void ShowInfo();
    void FillCategories();
    void EnableControls();
    void WriteRepeatAreas();
    void ShowSections(double head, double body, double tail);
    double ReadNumber(UINT id) const;
    int TextureWidth() const;

    PanZoomPreviewWnd m_preview;
    Kernel::CPtr<QuarnGDI::CStroke_Brush> m_brush;
    CComboBox m_repeat;
    CString m_name;
    CString m_headText;
    CString m_bodyText;
    CString m_tailText;
    CString m_infoText;
    CString m_category;
    CString m_categoryPath;
    bool m_existing;
    QUITreeComboBox m_categoryCombo;
    CImageList m_treeImages;
    BrushCategoryList m_categories;
    int m_maxOpacity { 0 };
};

class CStrokeBrushTreeEditDlg : public CAnsweredDialog
{
public:
    CStrokeBrushTreeEditDlg(const CString& name, CWnd* pParent = nullptr);

    const CString& GetName() const { return m_name; }

protected:
    void OnControlsReady() override;
    void OnOK() override;

private:
    CString m_name;
};
