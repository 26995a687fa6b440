/*
 * Sends the bitmap of a picture object to an OLE server and puts the edited result back, with one
 * BMP file as the channel both ways. EditPicture creates the item and opens the server; after that
 * OnChange drives the work, writing the file and sending its name on opening, reading it back on a
 * change or a save, and ending the item on closing. These steps share m_file: WriteExchangeFile
 * must have set it before SendFileName or ReadExchangeFile can do anything, and the destructor
 * deletes the file it names.
 */
#include "model/objects/ole/LumaryCntrItem.h"

#include "Vectrine/PicturesRes.h"
#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/FillSharedBitmap.h"
#include "model/document/DocHint.h"
#include "model/document/VectrineDoc.h"
#include "model/objects/FilledDo.h"
#include "model/pictures/DIBitmap.h"
#include "model/undo/UndoDoc.h"
#include "model/undo/UndoEdit.h"

#include <Common/ResString.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>

#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CLumaryCntrItem, CVectrineCntrItem, 1)

namespace {

// Lowest byte first: 1064 in 4 bytes goes in as 28 04 00 00. The vector must already be at least
// at + count bytes long, as nothing here grows it.
void PutLe(std::vector<BYTE>& bytes, size_t at, DWORD value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// The picture as a packed device-independent bitmap of the depth given (8
// with the picture's colour table, or 24), rows bottom-up.
std::vector<BYTE> PackedDib(const QuarnGDI::CLtBitmap& bitmap, int bits)
{
    const LONG width = bitmap.Width(), height = bitmap.Height();
    // Rows are padded to a multiple of 4 bytes, as the format demands: 5 pixels of 24 bits are 120
    // bits, which gives 16 bytes, not 15.
    const size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t colours = bits == 8 ? 256 : 0;
    const size_t header = 40 + colours * 4;
    // The zero fill also sets the header fields not written below, among them the compression
    // field at 16, where 0 means uncompressed.
    std::vector<BYTE> dib(header + rowBytes * static_cast<size_t>(height), 0);
    PutLe(dib, 0, 40, 4);
    PutLe(dib, 4, static_cast<DWORD>(width), 4);
    // A positive height declares the rows bottom-up, which the row placement below must match.
    PutLe(dib, 8, static_cast<DWORD>(height), 4);
    PutLe(dib, 12, 1, 2);
    PutLe(dib, 14, static_cast<DWORD>(bits), 2);
    PutLe(dib, 20, static_cast<DWORD>(rowBytes * height), 4);
    PutLe(dib, 24, 2835, 4);  // 72 dots an inch
    PutLe(dib, 28, 2835, 4);
    PutLe(dib, 32, static_cast<DWORD>(colours), 4);
    const DWORD* palette = bitmap.GetPalette();
    // The mask clears the fourth byte of an entry, which is reserved. Without a palette the
    // entries form a grey ramp, so entry 128 becomes 0x808080.
    for (size_t i = 0; i < colours; ++i)
        PutLe(dib, 40 + i * 4, palette ? palette[i] & 0xFFFFFF : static_cast<DWORD>(i * 0x010101), 4);
    for (LONG y = 0; y < height; ++y) {
        BYTE* row = dib.data() + header + rowBytes * static_cast<size_t>(height - 1 - y);
        if (bits == 8) {
            const BYTE* source = bitmap.GetBits(CPoint(0, y));
            if (source != nullptr)
                std::memcpy(row, source, static_cast<size_t>(width));
            continue;
        }
        for (LONG x = 0; x < width; ++x) {
            const DWORD argb = bitmap.GetPixel(x, y);
            row[x * 3] = static_cast<BYTE>(argb);
            row[x * 3 + 1] = static_cast<BYTE>(argb >> 8);
            row[x * 3 + 2] = static_cast<BYTE>(argb >> 16);
        }
    }
    return dib;
}

}  // namespace

CLumaryCntrItem::CLumaryCntrItem(COleDocument* pContainer, int spread, CFilledDo* pObject)
    : CVectrineCntrItem(pContainer, spread, pObject)
{
    SetFlags(true, RunsCommandOnClose(), HasPosition());
}

CLumaryCntrItem::~CLumaryCntrItem()
{
    if (!m_file.IsEmpty())
        ::DeleteFileW(m_file);
}

const CLSID& CLumaryCntrItem::GetEditorClassId()
{
    // {6F3B1C42-8D27-4E5A-B913-2C7D40E85A16}
    static const CLSID s_clsid = { 0x6F3B1C42, 0x8D27, 0x4E5A, { 0xB9, 0x13, 0x2C, 0x7D, 0x40, 0xE8, 0x5A, 0x16 } };
    return s_clsid;
}

CLumaryCntrItem* CLumaryCntrItem::EditPicture(COleDocument* pContainer, int spread, CFilledDo* pObject)
{
    if (pObject == nullptr || dynamic_cast<const CFillSharedBitmap*>(&pObject->GetFill(false, false)) == nullptr)
        return nullptr;
    auto* pItem = new CLumaryCntrItem(pContainer, spread, pObject);
    if (!pItem->CreateNewItem(GetEditorClassId()) || !pItem->DoVerb(OLEIVERB_OPEN, nullptr)) {
        // Delete(TRUE) also takes the half-made item out of the container; pItem must not be used
        // after it.
        pItem->Delete(TRUE);
        return nullptr;
    }
    return pItem;
}

int CLumaryCntrItem::FileBitsPerPixel(int bitsPerPixel)
{
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 24 ? bitsPerPixel : 24;
}

CFilledDo* CLumaryCntrItem::GetPictureObject() const { return dynamic_cast<CFilledDo*>(GetDrawingObject()); }

CSharedBitmap* CLumaryCntrItem::GetSharedBitmap() const
{
    CFilledDo* pObject = GetPictureObject();
    const auto* pFill = pObject ? dynamic_cast<const CFillSharedBitmap*>(&pObject->GetFill(false, false)) : nullptr;
    return pFill ? pFill->GetSharedBitmap() : nullptr;
}

bool CLumaryCntrItem::WriteExchangeFile()
{
    CSharedBitmap* pShared = GetSharedBitmap();
    const QuarnGDI::CLtBitmap* pBitmap = pShared ? pShared->GetBitmap() : nullptr;
    if (pBitmap == nullptr || !pBitmap->IsValid())
        return false;
    // The name is made once and used again for later writes, so the name the server was told stays
    // right. GetTempFileNameW with 0 also creates the file, which reserves the name.
    if (m_file.IsEmpty()) {
        wchar_t folder[MAX_PATH] = {}, name[MAX_PATH] = {};
        // When the buffer is too small GetTempPathW returns the size it needs, so a length of
        // MAX_PATH or more is a failure too.
        const DWORD length = ::GetTempPathW(MAX_PATH, folder);
        if (length == 0 || length >= MAX_PATH || ::GetTempFileNameW(folder, L"vnb", 0, name) == 0)
            return false;
        m_file = name;
    }
    // The bitmaps held here are 8, 24 or 32 bits a pixel.
    const int bits = FileBitsPerPixel(pBitmap->GetBitsPerPixel()) == 8 ? 8 : 24;
    const std::vector<BYTE> dib = PackedDib(*pBitmap, bits);
    CDIBitmap picture;
    return picture.LoadFromPacked(dib.data(), dib.size()) && picture.SaveBmp(m_file);
}

bool CLumaryCntrItem::SendFileName()
{
    if (m_file.IsEmpty() || m_lpObject == nullptr)
        return false;
    // The editor reads the name as 8-bit text.
    const CStringA text = CStringA("File=") + CStringA(m_file);
    HGLOBAL hText = ::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(text.GetLength()) + 1);
    if (hText == nullptr)
        return false;
    std::memcpy(::GlobalLock(hText), static_cast<const char*>(text), static_cast<size_t>(text.GetLength()) + 1);
    ::GlobalUnlock(hText);
    IDataObject* pData = nullptr;
    if (FAILED(m_lpObject->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&pData))) || pData == nullptr) {
        ::GlobalFree(hText);
        return false;
    }
    FORMATETC format = { CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = hText;
    // TRUE gives the memory to the server, but only when the call succeeds; after a failure it
    // still belongs to this method, hence the GlobalFree below.
    const HRESULT hr = pData->SetData(&format, &medium, TRUE);
    pData->Release();
    if (FAILED(hr))
        ::GlobalFree(hText);
    return SUCCEEDED(hr);
}

bool CLumaryCntrItem::ReadExchangeFile()
{
    CFilledDo* pObject = GetPictureObject();
    CSharedBitmap* pOld = GetSharedBitmap();
    if (pObject == nullptr || pOld == nullptr || m_file.IsEmpty())
        return false;
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap(new QuarnGDI::CLtBitmap);
    if (!bitmap->Load(m_file) || !bitmap->IsValid())
        return false;
    const QuarnGDI::CLtBitmap* pOldBitmap = pOld->GetBitmap();
    // The factors are taken while the fill still holds the old bitmap: 200 pixels wide before and
    // 400 now gives sx 2. Without a usable old size the factor is 1 and the tile keeps its size.
    const double sx = pOldBitmap && pOldBitmap->Width() > 0 ? double(bitmap->Width()) / pOldBitmap->Width() : 1.0;
    const double sy = pOldBitmap && pOldBitmap->Height() > 0 ? double(bitmap->Height()) / pOldBitmap->Height() : 1.0;
    // One shared bitmap for each content.
    CString name;
    // Hash and size make the name, so the same content read twice gives the same name.
    name.Format(L"Edited bitmap %08X %dx%d", bitmap->GetHash(), static_cast<int>(bitmap->Width()),
                static_cast<int>(bitmap->Height()));
    auto* pNew = new CSharedBitmap(name, bitmap.Get());
    pNew->AddRef();
    CSharedBitmap* pShared = CBitmapTableVn::Instance().Add(pNew);
    // Working on a clone keeps the fill's other settings and leaves the object untouched until
    // SetFill.
    std::unique_ptr<CFillSharedBitmap> fill(
        static_cast<CFillSharedBitmap*>(static_cast<const CFillSharedBitmap&>(pObject->GetFill(false, false)).Clone()));
    fill->SetSharedBitmap(pShared);
    // The picture keeps its size on the page per pixel: the tile grows with
    // the pixel count, about the object's origin.
    const CRect bounds = pObject->GetBoundsRect(0);
    const Q2DDblPoint origin(bounds.left, bounds.top);
    QuarnGDI::CDblPoints controls;
    fill->GetControls(controls);
    // With the left edge at 100 and sx 2, a control point at x 150 moves to 200, while one on the
    // edge stays.
    for (Q2DDblPoint& point : controls)
        point = Q2DDblPoint(origin.x + (point.x - origin.x) * sx, origin.y + (point.y - origin.y) * sy);
    fill->SetControls(controls);

    auto* pDoc = dynamic_cast<CVectrineDoc*>(GetDocument());
    if (pDoc == nullptr) {
        pObject->SetFill(*fill, false, false);
        return true;
    }
    pDoc->OpenCmdGroup();
    pDoc->BroadcastHint(DocHint::BeginEdit);
    auto* pUndo = new CUndoEdit(pDoc, GetSpreadIndex());
    // The object joins the undo edit while it still has its old fill, so this must stay ahead of
    // SetFill. The whole change runs inside one command group and one BeginEdit and EndEdit pair.
    pUndo->Add(pObject);
    const CString description = QCResString(IDS_EDIT_BITMAP);
    UndoDoc::AddUndoEvent(pDoc, pUndo, &description);
    pObject->SetFill(*fill, false, false);
    pDoc->BroadcastHint(DocHint::EndEdit);
    pDoc->CloseCmdGroup();
    pDoc->SetModifiedFlag(TRUE);
    return true;
}

void CLumaryCntrItem::OnChange(OLE_NOTIFICATION nCode, DWORD dwParam)
{
    CVectrineCntrItem::OnChange(nCode, dwParam);
    switch (nCode) {
    case OLE_CHANGED_STATE:
        // For this notice dwParam is the new state. The name is sent only once the file has been
        // written.
        if (dwParam == static_cast<DWORD>(openState) && WriteExchangeFile())
            SendFileName();
        break;
    case OLE_CHANGED:
    case OLE_SAVED:
    case OLE_CHANGED_ASPECT:
        ReadExchangeFile();
        break;
    case OLE_CLOSED:
        // The editor is gone: the item lets its object go and ends.
        SetDrawingObject(nullptr);
        UpdateSpread();
        // This can destroy the item, so it comes last and no member may be used after it.
        Delete(TRUE);
        break;
    default:
        break;
    }
}
