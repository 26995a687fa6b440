/*
 * Keeps a list of preview frames and two integers, and moves them to and from an archive. Capture
 * fills the list from the first spread. Storing turns each frame into an opaque PNG, and loading
 * decodes the pictures into 24-bit frames. The object owns its list, and replacing or clearing it
 * goes through SetFrames. ReadFromStorage reads a separate object first and takes over its
 * contents only when the whole read has succeeded.
 */
#include "core/animation/AnimationInfo.h"

#include "core/VectrineDoc.h"
#include "core/document/Spread.h"
#include "core/file/KStorage.h"
#include "importexport/FlattenBitmapListAlpha.h"

#include <Common/FF.h>
#include <QuarnGDI/LtBitmap.h>

#include <cstring>
#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CAnimationInfo, CObject, VERSIONABLE_SCHEMA | 12)

namespace {

// Archives with a higher schema are refused; those with a lower one give only the two values and
// no frames.
constexpr int kAnimationSchema = 12;
constexpr int kPreviewDpi = 96;
const BYTE kPngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

[[noreturn]] void ThrowGeneric(CArchive& ar) { AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName); }

// Frees a partly filled list when an archive exception leaves the loading loop.
struct ListDeleter {
    void operator()(_IMGBITMAPLIST* hList) const { ImgDestroyBitmapList(hList); }
};
using ListHolder = std::unique_ptr<_IMGBITMAPLIST, ListDeleter>;

// PNG numbers have their high byte first: 00 00 01 00 is 256. DecodeFrame uses this for the width
// at offset 16 and the height at offset 20, after the signature, chunk length and chunk type.
DWORD ReadBigEndian(const BYTE* p) { return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3]; }

// The frame as an opaque picture.
bool ToBitmap(const IMGBITMAPHANDLE& frame, QuarnGDI::CLtBitmap& bitmap)
{
    const LONG bpp = frame.BitsPerPixel;
    if (!frame.Data || frame.Width <= 0 || frame.Height <= 0 || (bpp != 8 && bpp != 24 && bpp != 32))
        return false;
    // Every order other than IMG_ORDER_RGB is read as blue first.
    const bool bgr = frame.Order != IMG_ORDER_RGB;
    std::vector<DWORD> argb(size_t(frame.Width) * size_t(frame.Height));
    for (LONG y = 0; y < frame.Height; ++y) {
        const BYTE* row = ImgGetRow(&frame, y);
        for (LONG x = 0; x < frame.Width; ++x) {
            BYTE r, g, b;
            if (bpp == 8) {
                // An 8-bit value is used directly as a grey level; no palette is looked up.
                r = g = b = row[x];
            } else {
                const BYTE* p = row + x * (bpp / 8);
                b = bgr ? p[0] : p[2];
                g = p[1];
                r = bgr ? p[2] : p[0];
            }
            // Alpha is forced to 255, so the fourth byte of a 32-bit frame is dropped.
            argb[size_t(y) * size_t(frame.Width) + size_t(x)] = 0xFF000000u | (DWORD(r) << 16) | (DWORD(g) << 8) | b;
        }
    }
    return bitmap.SetARGB(frame.Width, frame.Height, argb.data(), false);
}

// The picture's file bytes (PNG): the bitmap's archive form with a PNG
// picture ends with the picture's length and the picture itself.
bool EncodeFrame(const IMGBITMAPHANDLE& frame, std::vector<BYTE>& bytes)
{
    QuarnGDI::CLtBitmap bitmap;
    if (!ToBitmap(frame, bitmap))
        return false;
    bitmap.SetSerializeFormat(QuarnGDI::CLtBitmap::FormatPNG);
    CMemFile memory;
    {
        // The archive must be closed before the length is taken, or bytes still in its buffer
        // would be missing from the memory file.
        CArchive ar(&memory, CArchive::store);
        bitmap.Serialize(ar);
        ar.Close();
    }
    // The length has to be read before Detach, which resets the file to empty.
    const auto length = static_cast<size_t>(memory.GetLength());
    BYTE* data = memory.Detach();
    bool found = false;
    // Looks for a signature whose preceding DWORD equals the number of bytes left. In 1000 bytes
    // with a 940-byte picture, the match is at offset 60 and the length stands at 56. Asking for
    // both keeps a chance match of the signature alone from being taken.
    for (size_t at = 4; at + sizeof(kPngSignature) <= length && !found; ++at) {
        DWORD stated = 0;
        std::memcpy(&stated, data + at - 4, 4);
        if (stated == length - at && std::memcmp(data + at, kPngSignature, sizeof(kPngSignature)) == 0) {
            bytes.assign(data + at, data + length);
            found = true;
        }
    }
    // CMemFile allocates with the C run-time heap, and after Detach the caller has to free the
    // block.
    std::free(data);
    return found;
}

// A stored picture, recognised by its signature, as a 24-bit frame.
bool DecodeFrame(const std::vector<BYTE>& bytes, IMGBITMAPHANDLE& frame)
{
    // A PNG states its size before anything is decoded.
    if (bytes.size() >= 24 && std::memcmp(bytes.data(), kPngSignature, sizeof(kPngSignature)) == 0
        && (ReadBigEndian(&bytes[16]) > DWORD(CAnimationInfo::kMaxFrameSide)
            || ReadBigEndian(&bytes[20]) > DWORD(CAnimationInfo::kMaxFrameSide)))
        return false;
    QuarnGDI::CLtBitmap bitmap;
    // This second size check also covers pictures that are not PNG, which the header test lets
    // through.
    if (!bitmap.LoadFromMemory(bytes.data(), bytes.size(), 24) || bitmap.Width() > CAnimationInfo::kMaxFrameSide
        || bitmap.Height() > CAnimationInfo::kMaxFrameSide)
        return false;
    std::vector<DWORD> argb;
    bitmap.GetARGB(argb);
    if (ImgCreateBitmap(&frame, bitmap.Width(), bitmap.Height(), 24) != IMG_SUCCESS)
        return false;
    for (LONG y = 0; y < frame.Height; ++y) {
        BYTE* row = ImgGetRow(&frame, y);
        for (LONG x = 0; x < frame.Width; ++x) {
            const DWORD pixel = argb[size_t(y) * size_t(frame.Width) + size_t(x)];
            // Bytes go in as blue, green, red: pixel 0xFF102030 is stored as 30 20 10 (hex).
            row[3 * x] = BYTE(pixel);
            row[3 * x + 1] = BYTE(pixel >> 8);
            row[3 * x + 2] = BYTE(pixel >> 16);
        }
    }
    return true;
}

} // namespace

CAnimationInfo::CAnimationInfo() = default;

CAnimationInfo::~CAnimationInfo() { SetFrames(nullptr); }

void CAnimationInfo::Reset()
{
    SetFrames(nullptr);
    m_nFirst = kDefaultFirst;
    m_nSecond = kDefaultSecond;
}

void CAnimationInfo::SetValues(int first, int second)
{
    m_nFirst = first;
    m_nSecond = second;
}

// Takes ownership of the list. Passing the handle already held keeps it, and null just frees the
// old one.
void CAnimationInfo::SetFrames(HIMGBITMAPLIST hFrames)
{
    if (m_hFrames && m_hFrames != hFrames)
        ImgDestroyBitmapList(m_hFrames);
    m_hFrames = hFrames;
}

// A list whose count cannot be read counts as empty, so Serialize then stores no frames.
UINT CAnimationInfo::GetFrameCount() const
{
    UINT count = 0;
    if (!m_hFrames || ImgGetBitmapListCount(m_hFrames, &count) != IMG_SUCCESS)
        return 0;
    return count;
}

bool CAnimationInfo::Capture(CVectrineDoc& doc)
{
    CSpread* pSpread = doc.GetSpread(0);
    const CRect maxRect(0, 0, 100, 100);
    HIMGBITMAPLIST hFrames = pSpread ? pSpread->RenderThumbnail(&maxRect, kPreviewDpi, false, false) : nullptr;
    // Transparency has to be resolved before storing, because ToBitmap ignores the alpha channel.
    if (hFrames)
        FlattenBitmapListAlpha(hFrames, RGB(255, 255, 255));
    // Without a spread or a thumbnail this clears the old frames, and the method still returns
    // true.
    SetFrames(hFrames);
    return true;
}

void CAnimationInfo::Serialize(CArchive& ar)
{
    int schema = kAnimationSchema;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && schema > kAnimationSchema)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    QCFF::SerializeAsDWord(ar, m_nFirst);
    QCFF::SerializeAsDWord(ar, m_nSecond);

    if (ar.IsStoring()) {
        const UINT count = GetFrameCount();
        ar << static_cast<DWORD>(count);
        for (UINT i = 0; i < count; ++i) {
            IMGBITMAPHANDLE frame;
            ImgInitBitmapHandle(&frame);
            std::vector<BYTE> bytes;
            // The count is already in the archive, so a frame that fails cannot be skipped and the
            // whole store is abandoned.
            if (ImgGetBitmapListItem(m_hFrames, i, &frame) != IMG_SUCCESS || !EncodeFrame(frame, bytes))
                ThrowGeneric(ar);
            ar << static_cast<DWORD>(bytes.size());
            ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            ar << static_cast<DWORD>(frame.Delay);
        }
        return;
    }

    // Old frames go before the schema test, so an older archive does not leave them beside its
    // newly read values.
    SetFrames(nullptr);
    if (schema < kAnimationSchema)
        return;
    DWORD count = 0;
    // The count is checked before the list is made: with 80 bytes left, at most 10 frames are
    // accepted.
    ar >> count;
    // Each frame holds at least its byte count and its delay.
    if (count > ar.GetAvailableBound() / 8)
        ThrowGeneric(ar);
    ListHolder frames;
    if (count > 0) {
        HIMGBITMAPLIST hList = nullptr;
        if (ImgCreateBitmapList(&hList) != IMG_SUCCESS)
            ThrowGeneric(ar);
        frames.reset(hList);
    }
    for (DWORD i = 0; i < count; ++i) {
        DWORD size = 0;
        ar >> size;
        // Tested before the vector is allocated, so a false size cannot ask for more memory than
        // the archive could fill.
        if (size > ar.GetAvailableBound())
            ThrowGeneric(ar);
        std::vector<BYTE> bytes(size);
        ar.EnsureRead(bytes.data(), size);
        DWORD delay = 0;
        ar >> delay;
        IMGBITMAPHANDLE frame;
        ImgInitBitmapHandle(&frame);
        if (!DecodeFrame(bytes, frame))
            ThrowGeneric(ar);
        // Set after decoding, because DecodeFrame creates the bitmap in this handle.
        frame.Delay = delay;
        if (ImgInsertBitmapListItem(frames.get(), IMG_APPEND, &frame) != IMG_SUCCESS) {
            ImgFreeBitmap(&frame);
            ThrowGeneric(ar);
        }
    }
    // The list is handed over only when every frame is in it; an exception before this leaves the
    // object without frames.
    SetFrames(frames.release());
}

bool CAnimationInfo::ReadFromStorage(CKStorage& storage)
{
    // Every failure below returns with the default values and no frames.
    Reset();
    CArchive* pArchive = storage.OpenArchive(L"Animation", nullptr, CKStorage::modeOpen, true);
    if (!pArchive)
        return false;
    std::unique_ptr<CAnimationInfo> read;
    try {
        CObject* pObject = pArchive->ReadObject(RUNTIME_CLASS(CAnimationInfo));
        read.reset(dynamic_cast<CAnimationInfo*>(pObject));
        // A null object in the archive also ends here and is treated as a wrong class.
        if (!read) {
            delete pObject;
            AfxThrowArchiveException(CArchiveException::badClass, pArchive->m_strFileName);
        }
    } catch (CException* e) {
        e->Delete();
        CKStorage::AbortArchive(pArchive);
        return false;
    }
    try {
        // Closing frees the archive, also when it fails.
        CKStorage::CloseArchive(pArchive);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    // The frames are copied because the list in the object just read is destroyed with it on
    // return.
    HIMGBITMAPLIST hCopy = nullptr;
    const UINT count = read->GetFrameCount();
    if (count > 0 && ImgCopyBitmapListItems(&hCopy, read->GetFrames(), 0, count) != IMG_SUCCESS)
        return false;
    SetFrames(hCopy);
    SetValues(read->GetFirstValue(), read->GetSecondValue());
    return true;
}
