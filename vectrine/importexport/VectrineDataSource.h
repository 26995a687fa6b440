// The program's data source: a selection (or an area of a spread) offered to
// the clipboard and to drags in the program's own selection formats, as a
// metafile picture and as bitmaps, rendered when a reader asks; and the
// renderer that turns the selection or the spread into a picture.
#pragma once

#include <QuarnGDI/QuarnGDIForward.h>
#include <QuarnGDI/contexts/Renderer.h>
#include <afxole.h>

class COleServerItem;
class CSelection;
class CVectrineDoc;
class CDIBitmap;
class CEnhMetafile;
class CExportOptions;
class CGdiFile;
class CMetafile;
class CQGdiBitmapFile;

// Where the offered objects stood when they were offered: their outline
// bounds in document units. Stored as schema 10 and the four values.
class CSelectionInfo
{
public:
    CSelectionInfo() = default;
    explicit CSelectionInfo(const CRect& bounds) : m_bounds(bounds) {}
    const CRect& GetBounds() const { return m_bounds; }
    void Serialize(CArchive& ar);

private:
    CRect m_bounds { 0, 0, 0, 0 };
};

class CVectrineDataSource : public COleDataSource, public QuarnGDI::CRenderer
{
public:
    // The program's own formats, registered by name.
    static CLIPFORMAT GetSelectionFormat();
    static CLIPFORMAT GetPositionalSelectionFormat();
    static CLIPFORMAT GetTransparentDibFormat();

    // A selection alone (the server item's clipboard data): no document,
    // no spread. The source keeps a copy of the selection, which holds its
    // objects, so that data left on the clipboard never refers to a
    // selection or object that is gone.
    explicit CVectrineDataSource(CSelection* pSelection);
    // The selection on the document, or (without one) the spread at the
    // index; an empty rectangle takes the selection's display bounds or the
    // spread's bounds.
    CVectrineDataSource(CVectrineDoc* pDoc, int spreadIndex, CSelection* pSelection, const CRect& rect = CRect(0, 0, 0, 0));
    // What an export writes, by the options' area: the whole spread, the
    // selection's visible area of its spread with everything in it (the
    // whole spread without a selection), or the selected objects alone.
    CVectrineDataSource(CVectrineDoc* pDoc, int spreadIndex, const CExportOptions& options);
    ~CVectrineDataSource() override;

    CSelection* GetSelection() const { return m_pSelection; }
    CVectrineDoc* GetDocument() const { return m_pDoc; }
    bool IsDetached() const { return m_bPrivateCopy; }
    bool IsTextEditing() const { return m_bTextEditing; }
    const CSelectionInfo* GetSelectionInfo() const { return m_pInfo; }
    const CRect& GetRect() const { return m_rect; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    void SetThumbnail() { m_bThumbnail = true; }

    // Declares what the source offers, rendered when asked for. One selected
    // OLE object offers its own item's data instead of pictures.
    void OfferFormats(COleServerItem* pItem, BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize);

    // Copy calls it once the source is on the clipboard: the selected
    // objects go into a private document of the source's own, so that later
    // edits of the drawing do not change what the clipboard delivers. The
    // selection information keeps where they were copied from. Nothing
    // happens while text is edited or once detached.
    void DetachFromDocument();

    // Draws the selection in stacking order, or the spread.
    void Render(QuarnGDI::CRenderContextStack* pStack) override;
    // The render rectangle at the resolution: a 32-bit bitmap with the
    // coverage as alpha, or laid over white at 24 bits. A width or height
    // under 1 takes both from the rectangle (rounded up). Null on failure;
    // the caller takes the reference.
    QuarnGDI::CLtBitmap* RenderBitmap(int width, int height, int resolution, bool antialias, bool keepAlpha);
    // A packed DIB of the rectangle (rows bottom-up); null on failure.
    CDIBitmap* RenderDib(int resolution, bool keepAlpha);
    // The rectangle recorded as a Windows metafile picture at the resolution
    // (negative: the "OleResolution" preference); null on failure.
    CMetafile* RenderWindowsMetafile(int resolution, int bands);
    // The same as an enhanced metafile.
    CEnhMetafile* RenderEnhMetafile(int resolution, int bands);
    // What an export writes: the bitmap at the options' size, resolution
    // and smoothing; that bitmap (alpha kept) as a picture; and the picture
    // the chosen export filter takes (a metafile for the metafile filters,
    // else the bitmap). Null on failure; the caller owns the result.
    QuarnGDI::CLtBitmap* RenderBitmapForOptions(const CExportOptions& options, bool keepAlpha);
    CQGdiBitmapFile* RenderBitmapFile(const CExportOptions& options);
    CGdiFile* RenderExportPicture(const CExportOptions& options);
    // Draws onto a metafile's recording DC over its device rectangle.
    bool RenderMetafileOnDC(HDC hdc, int resolution, int bands, bool enhanced);

    BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium) override;
    BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile) override;

    // When the program closes with its own data on the clipboard: the
    // clipboard is emptied ("Clear Clipboard On Exit", on by default), or
    // every format is rendered now so that the data outlives the program.
    static void ClearClipboardOnExit();

    // The selection stream of the two selection formats; the positional one
    // carries the selection information after it.
    void WriteSelection(CFile& file, bool positional);

private:
    void Init(CVectrineDoc* pDoc, int spreadIndex, CSelection* pSelection, const CRect& rect);
    void DelayRender(CLIPFORMAT format, DWORD tymed);
    void OfferTextFormats();
    static int OleResolution();

    CSelection* m_pSelection { nullptr };
    bool m_bOwnsSelection { false };
    CSelectionInfo* m_pInfo { nullptr };
    CVectrineDoc* m_pDoc { nullptr };
    int m_nSpread { -1 };
    bool m_bThumbnail { false };
    bool m_bPrivateCopy { false };
    bool m_bTextEditing { false };
    CRect m_rect { 0, 0, 0, 0 };
};
