/*
 * Turns a picture's bitmap resource into lines of text and shows them in a tree, together with a
 * preview of the whole bitmap. Describe and InfoText are static and work from the picture alone,
 * without a window; OnControlsReady creates the preview, sets the name and info texts and inserts
 * Describe's lines. The facts come from the bitmap (pixels, depth), the file on disk (format,
 * size, dates) and the placed bounds (size on the page). A picture without a bitmap gives no lines
 * and an empty info text, and leaves the controls unfilled.
 */
#include "dialogs/objects/ImagePropertiesDlg.h"

#include "Vectrine/PictureDialogsRes.h"
#include "Vectrine/TextPictureCmdsRes.h"
#include "dialogs/controls/Placeholder.h"
#include "importexport/export/LeadToolsImage.h"
#include "model/objects/pictures/NewBitmapDo.h"

#include <Common/ResString.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <afxcmn.h>
#include <afxfile.h>
#include <vnimaging.h>

#include <algorithm>
#include <cmath>

namespace {

// Brings the resource's physical size to the units of GetBoundsRect, so that Describe can divide
// one by the other: 2 inches are 144000 units.
constexpr double kUnitsPerInch = 72000.0;

// The string resource is the format and must hold one string placeholder, as Format does not check
// its arguments. The value is copied into the result, so a temporary's GetString() will do.
CString Text(UINT id, LPCTSTR value)
{
    CString text;
    text.Format(QCResString(id), value);
    return text;
}

CString Text(UINT id, int value)
{
    CString text;
    text.Format(QCResString(id), value);
    return text;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// A time of zero or less counts as no date and gives an empty text.
CString DateText(const CTime& time)
{
    return time.GetTime() > 0 ? time.Format(L"%x %X") : CString();
}

CString FileName(const CString& path)
{
    // ReverseFind gives -1 for a separator that is absent, so the larger index is the last
    // separator of either kind: "C:\a/b.png" gives "b.png", and a bare name comes back whole.
    const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

// What the picture's file is, when it has one that can be read.
IMGFORMATTEXTS FormatTexts(const QuarnGDI::BitmapResource& resource)
{
    // Zeroed, so an embedded, pathless or unreadable picture yields empty texts; the callers test
    // the first character and leave those out.
    IMGFORMATTEXTS texts {};
    const CString path = resource.GetFileName();
    if (resource.IsEmbedded() || path.IsEmpty())
        return texts;
    IMGFILEINFO info {};
    info.uStructSize = sizeof(info);
    if (ImgFileInfo(path, &info, nullptr) == IMG_SUCCESS)
        ImgDescribeFormat(&info, &texts);
    return texts;
}

} // namespace

BEGIN_MESSAGE_MAP(CPicturePreviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

bool CPicturePreviewWnd::Create(CWnd* pDialog, UINT placeholder)
{
    return CreateInPlaceOf(*this, pDialog, placeholder, WS_EX_STATICEDGE, WS_CHILD | WS_VISIBLE);
}

CRect CPicturePreviewWnd::FitRect(const CRect& image, const CRect& client)
{
    // Also keeps the divisions below from dividing by zero.
    if (image.IsRectEmpty() || client.IsRectEmpty())
        return CRect(0, 0, 0, 0);
    // The smaller ratio lets both sides fit in proportion: a 400x200 image in a 100x100 client
    // gets 0.25, so 100x50 placed at (0, 25). Small images are enlarged.
    const double scale = std::min(double(client.Width()) / image.Width(), double(client.Height()) / image.Height());
    // A very thin image keeps at least one pixel: 1000x1 at a scale of 0.1 would otherwise have
    // height 0.
    const int width = std::max(1, static_cast<int>(image.Width() * scale));
    const int height = std::max(1, static_cast<int>(image.Height() * scale));
    const CPoint corner(client.left + (client.Width() - width) / 2, client.top + (client.Height() - height) / 2);
    return CRect(corner, CSize(width, height));
}

void CPicturePreviewWnd::OnPaint()
{
    // Needed even without an image: CPaintDC validates the update region, and WM_PAINT would keep
    // coming without it.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
    if (m_pImage != nullptr) {
        const CRect bounds = m_pImage->GetBounds();
        const CRect fit = FitRect(bounds, client);
        if (!fit.IsRectEmpty())
            m_pImage->Draw(dc, bounds, fit);
    }
}

// OnPaint fills the whole client itself; erasing first would only add flicker.
BOOL CPicturePreviewWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// Only a reference is kept, so the picture must outlive the dialog.
CImagePropertiesDlg::CImagePropertiesDlg(const CNewBitmapDo& picture, CWnd* pParent)
    : CAnsweredDialog(IDD_IMAGE_PROPERTIES, pParent), m_picture(picture)
{
}

// Defined here because the header only forward-declares CPreviewImage, which unique_ptr must know
// in full to delete.
CImagePropertiesDlg::~CImagePropertiesDlg() = default;

// KB are cut, not rounded: 2047 bytes give "1 KB", while 1572864 bytes give "1.50 MB".
CString CImagePropertiesDlg::SizeText(ULONGLONG bytes)
{
    CString text;
    if (bytes < 1024)
        text.Format(L"%d bytes", static_cast<int>(bytes));
    else if (bytes < 1024 * 1024)
        text.Format(L"%d KB", static_cast<int>(bytes / 1024));
    else
        text.Format(L"%.2f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

CString CImagePropertiesDlg::InfoText(const CNewBitmapDo& picture)
{
    const QuarnGDI::BitmapResource* pResource = picture.GetBitmapResource();
    const QuarnGDI::CLtBitmap* pBitmap = pResource != nullptr ? pResource->GetBitmap() : nullptr;
    if (pBitmap == nullptr)
        return CString();
    const IMGFORMATTEXTS format = FormatTexts(*pResource);
    CString text;
    // Empty parts are skipped before the comma is added, so no stray separator appears.
    for (const wchar_t* part : { format.Format, format.Colour, format.Compression }) {
        if (part[0] == 0)
            continue;
        if (!text.IsEmpty())
            text += L", ";
        text += part;
    }
    CString size;
    size.Format(L"%dx%dpx", static_cast<int>(pBitmap->Width()), static_cast<int>(pBitmap->Height()));
    return text.IsEmpty() ? size : text + L", " + size;
}

std::vector<CImagePropertiesDlg::Line> CImagePropertiesDlg::Describe(const CNewBitmapDo& picture)
{
    std::vector<Line> lines;
    const QuarnGDI::BitmapResource* pResource = picture.GetBitmapResource();
    const QuarnGDI::CLtBitmap* pBitmap = pResource != nullptr ? pResource->GetBitmap() : nullptr;
    if (pBitmap == nullptr)
        return lines;
    const int width = pBitmap->Width(), height = pBitmap->Height(), bpp = pBitmap->GetBitsPerPixel();
    // Rows are padded to 4 bytes: 101 pixels at 24 bpp are 2424 bits, so 76 groups of 32 bits or
    // 304 bytes, and 50 rows take 15200. The 64-bit casts keep large bitmaps from overflowing.
    const ULONGLONG bytes = static_cast<ULONGLONG>((static_cast<ULONGLONG>(width) * bpp + 31) / 32 * 4) * height;
    const int xRes = pResource->GetSafeXResolution(), yRes = pResource->GetSafeYResolution();

    const CString path = pResource->GetFileName();
    // The same test as in FormatTexts: such a picture gets its size from the bitmap, any other
    // from the file on disk.
    const bool inMemory = pResource->IsEmbedded() || path.IsEmpty();
    lines.push_back({ 0, QCResString(IDS_PROPS_FILE_DETAILS) });
    lines.push_back({ 1, Text(IDS_PROPS_NAME, FileName(path).GetString()) });
    if (inMemory) {
        lines.push_back({ 1, Text(IDS_PROPS_SIZE_MEMORY, SizeText(bytes).GetString()) });
    } else {
        lines.push_back({ 1, Text(IDS_PROPS_PATH, path.GetString()) });
        CFileStatus status;
        // For a file that is gone the path stays, the size is left blank and the dates are
        // dropped.
        const bool exists = CFile::GetStatus(path, status) != FALSE;
        lines.push_back({ 1, Text(IDS_PROPS_SIZE, exists ? SizeText(status.m_size).GetString() : L"") });
        if (exists) {
            lines.push_back({ 1, QCResString(IDS_PROPS_DATES) });
            lines.push_back({ 2, Text(IDS_PROPS_CREATED, DateText(status.m_ctime).GetString()) });
            lines.push_back({ 2, Text(IDS_PROPS_ACCESSED, DateText(status.m_atime).GetString()) });
            lines.push_back({ 2, Text(IDS_PROPS_MODIFIED, DateText(status.m_mtime).GetString()) });
        }
    }

    lines.push_back({ 0, QCResString(IDS_PROPS_ATTRIBUTES) });
    const IMGFORMATTEXTS format = FormatTexts(*pResource);
    for (const auto& [id, text] : { std::pair<UINT, const wchar_t*> { IDS_PROPS_FORMAT, format.Format },
                                    std::pair<UINT, const wchar_t*> { IDS_PROPS_COLOUR, format.Colour },
                                    std::pair<UINT, const wchar_t*> { IDS_PROPS_COMPRESSION, format.Compression } })
        if (text[0] != 0)
            lines.push_back({ 1, Text(id, text) });
    lines.push_back({ 1, Text(IDS_PROPS_DEPTH, bpp) });
    // One group: its title at depth 1 and four values at depth 2, as OnControlsReady needs to nest
    // them.
    auto dimensions = [&](UINT title, int w, int h, int x, int y) {
        lines.push_back({ 1, QCResString(title) });
        lines.push_back({ 2, Text(IDS_PROPS_WIDTH, w) });
        lines.push_back({ 2, Text(IDS_PROPS_HEIGHT, h) });
        lines.push_back({ 2, Text(IDS_PROPS_XRES, x) });
        lines.push_back({ 2, Text(IDS_PROPS_YRES, y) });
    };
    dimensions(IDS_PROPS_NATIVE, width, height, xRes, yRes);
    // As placed: the pixels the picture's size on the page holds at the
    // picture's own resolution, and the resolution it then has.
    const CRect placed = picture.GetBoundsRect(0);
    const double nativeWidth = pResource->GetPhysicalWidth() * kUnitsPerInch;
    const double nativeHeight = pResource->GetPhysicalHeight() * kUnitsPerInch;
    // A resource without a physical size counts as placed at its native size, which avoids
    // dividing by zero.
    const double fx = nativeWidth > 0 ? placed.Width() / nativeWidth : 1.0;
    const double fy = nativeHeight > 0 ? placed.Height() / nativeHeight : 1.0;
    // Pixels scale with the factor and resolution against it: 600 pixels at 300 dpi are 144000
    // units wide, so placed at 72000 the factor is 0.5, giving 300 pixels and 600 dpi. A zero
    // factor keeps the native resolution.
    dimensions(IDS_PROPS_PLACED, RoundHalfUp(width * fx), RoundHalfUp(height * fy),
               fx > 0 ? RoundHalfUp(xRes / fx) : xRes, fy > 0 ? RoundHalfUp(yRes / fy) : yRes);
    return lines;
}

void CImagePropertiesDlg::OnControlsReady()
{
    const QuarnGDI::BitmapResource* pResource = m_picture.GetBitmapResource();
    const QuarnGDI::CLtBitmap* pBitmap = pResource != nullptr ? pResource->GetBitmap() : nullptr;
    if (pBitmap == nullptr)
        return;
    if (m_preview.Create(this, IDC_IMAGE_PROPERTIES_PREVIEW)) {
        // The preview gets its own copy of the bitmap. m_preview holds only a pointer to the
        // image, so m_previewImage must not be replaced without another SetImage.
        m_previewImage.reset(new CLeadToolsImage(new QuarnGDI::CLtBitmap(*pBitmap)));
        m_preview.SetImage(m_previewImage.get());
    }
    SetDlgItemText(IDC_IMAGE_PROPERTIES_NAME, FileName(pResource->GetFileName()));
    SetDlgItemText(IDC_IMAGE_PROPERTIES_INFO, InfoText(m_picture));
    // The tree is talked to by messages: the window the dialog hands out is a
    // plain window object.
    auto send = [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return SendDlgItemMessage(IDC_IMAGE_PROPERTIES_TREE, message, wParam, lParam);
    };
    // parents[d] is the parent for a line of depth d. After lines of depth 0, 1 and 2 it holds the
    // root and three items; a next line of depth 1 cuts it to two, leaving the depth 0 item last.
    // A line may be at most one level deeper than the one before, or resize would add null
    // handles.
    std::vector<HTREEITEM> parents { TVI_ROOT };
    std::vector<HTREEITEM> roots;
    for (const Line& line : Describe(m_picture)) {
        parents.resize(static_cast<size_t>(line.depth) + 1);
        TVINSERTSTRUCTW insert {};
        insert.hParent = parents.back();
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        // The tree copies the text on insertion, so the cast and the loop's temporary line do no
        // harm.
        insert.item.pszText = const_cast<LPWSTR>(line.text.GetString());
        const auto item = reinterpret_cast<HTREEITEM>(send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
        if (line.depth == 0)
            roots.push_back(item);
        parents.push_back(item);
    }
    // Done after all insertions, since an item without children cannot expand. Deeper groups stay
    // closed.
    for (HTREEITEM root : roots)
        send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    // Expanding can scroll the tree; this brings its top back into view.
    if (!roots.empty())
        send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(roots.front()));
}
