/*
 * Keeps an animation's preview frames as a bitmap list that the object owns, and moves them
 * between a rendered document, an archive and a storage stream. Capture renders and flattens the
 * frames, Serialize writes each as a PNG with its delay, and ReadFromStorage loads a second object
 * from the stream and copies its contents over once the archive has closed without error. Every
 * change of the list goes through SetFrames, which is where the previous list is destroyed.
 */
#include "model/animation/AnimationInfo.h"

#include "model/animation/FlattenBitmapListAlpha.h"
#include "model/document/Spread.h"
#include "model/document/VectrineDoc.h"
#include "model/file/KStorage.h"

#include <Common/FF.h>

#include <memory>
#include <vector>

IMPLEMENT_SERIAL(CAnimationInfo, CObject, VERSIONABLE_SCHEMA | 12)

namespace {

constexpr int kAnimationSchema = 12;
constexpr int kPreviewDpi = 96;

// Marked noreturn so that callers need no return after it; the frame loops rely on it to leave at
// once.
[[noreturn]] void ThrowGeneric(CArchive& ar) { AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName); }

// Lets a unique_ptr own a toolkit list, so that a list still being filled is destroyed when an
// exception passes through Serialize.
struct ListDeleter {
    void operator()(_IMGBITMAPLIST* hList) const { ImgDestroyBitmapList(hList); }
};
using ListHolder = std::unique_ptr<_IMGBITMAPLIST, ListDeleter>;

// The frame as a 24-bit PNG picture's file bytes.
bool EncodeFrame(const IMGBITMAPHANDLE& frame, std::vector<BYTE>& bytes)
{
    HGLOBAL hMemory = nullptr;
    size_t size = 0;
    if (ImgSaveMemory(&frame, &hMemory, &size, IMG_FILE_PNG, 24, 0) != IMG_SUCCESS)
        return false;
    // The save hands back a global memory block that has to be freed here on every path after
    // success. The bytes are copied out while it is locked, and a failed lock or a size of zero
    // counts as failure.
    const auto* data = static_cast<const BYTE*>(GlobalLock(hMemory));
    const bool ok = data != nullptr && size > 0;
    if (ok)
        bytes.assign(data, data + size);
    if (data)
        GlobalUnlock(hMemory);
    GlobalFree(hMemory);
    return ok;
}

// A stored picture, recognised by its signature, as a 24-bit frame. Its
// stated size is checked before any pixels are made.
bool DecodeFrame(const std::vector<BYTE>& bytes, IMGBITMAPHANDLE& frame)
{
    IMGFILEINFO info {};
    info.uStructSize = sizeof(info);
    if (ImgFileInfoMemory(bytes.data(), bytes.size(), &info, nullptr) != IMG_SUCCESS || info.Width <= 0
        || info.Height <= 0 || info.Width > CAnimationInfo::kMaxFrameSide
        || info.Height > CAnimationInfo::kMaxFrameSide)
        return false;
    if (ImgLoadMemory(bytes.data(), bytes.size(), &frame, 24, IMG_ORDER_BGR, nullptr, nullptr) != IMG_SUCCESS)
        return false;
    // The size is tested again on the decoded bitmap, because the first test saw only what the
    // file information stated. From here on the bitmap is allocated, so refusing it means freeing
    // it.
    if (frame.Width > CAnimationInfo::kMaxFrameSide || frame.Height > CAnimationInfo::kMaxFrameSide) {
        ImgFreeBitmap(&frame);
        return false;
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

void CAnimationInfo::SetFrames(HIMGBITMAPLIST hFrames)
{
    // Passing the handle already held changes nothing; without that comparison the list would be
    // destroyed and then kept.
    if (m_hFrames && m_hFrames != hFrames)
        ImgDestroyBitmapList(m_hFrames);
    m_hFrames = hFrames;
}

UINT CAnimationInfo::GetFrameCount() const
{
    UINT count = 0;
    if (!m_hFrames || ImgGetBitmapListCount(m_hFrames, &count) != IMG_SUCCESS)
        return 0;
    return count;
}

bool CAnimationInfo::Capture(CVectrineDoc& doc)
{
    // Without a first spread, or when rendering gives nothing, the list becomes null, so an
    // earlier preview does not survive a new capture.
    CSpread* pSpread = doc.GetSpread(0);
    const CRect maxRect(0, 0, 100, 100);
    HIMGBITMAPLIST hFrames = pSpread ? pSpread->RenderThumbnail(&maxRect, kPreviewDpi, false, false) : nullptr;
    if (hFrames)
        FlattenBitmapListAlpha(hFrames, RGB(255, 255, 255));
    SetFrames(hFrames);
    return true;
}

void CAnimationInfo::Serialize(CArchive& ar)
{
    int schema = kAnimationSchema;
    QCFF::SerializeSchema(ar, schema);
    // This test applies to loading only and comes before the other fields are read, since a newer
    // layout may not match what follows.
    if (ar.IsLoading() && schema > kAnimationSchema)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    QCFF::SerializeAsDWord(ar, m_nFirst);
    QCFF::SerializeAsDWord(ar, m_nSecond);

    if (ar.IsStoring()) {
        // The layout is the frame count as a DWORD, then for each frame its byte count, the PNG
        // bytes and the delay. The loading loop below has to read them in the same order.
        const UINT count = GetFrameCount();
        ar << static_cast<DWORD>(count);
        for (UINT i = 0; i < count; ++i) {
            IMGBITMAPHANDLE frame;
            ImgInitBitmapHandle(&frame);
            std::vector<BYTE> bytes;
            if (ImgGetBitmapListItem(m_hFrames, i, &frame) != IMG_SUCCESS || !EncodeFrame(frame, bytes))
                ThrowGeneric(ar);
            ar << static_cast<DWORD>(bytes.size());
            ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
            ar << static_cast<DWORD>(frame.Delay);
        }
        return;
    }

    // The old frames go before the schema is looked at, so a stream older than schema 12 leaves an
    // empty list. New frames are installed only after the last one has been read.
    SetFrames(nullptr);
    if (schema < kAnimationSchema)
        return;
    DWORD count = 0;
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
        // Checked before the vector is made, so that a damaged size cannot ask for more memory
        // than the archive has bytes left.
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
        // The delay is stored beside the picture and has to be set before the insert, which passes
        // the frame on to the list.
        frame.Delay = delay;
        if (ImgInsertBitmapListItem(frames.get(), IMG_APPEND, &frame) != IMG_SUCCESS) {
            // A frame that the list did not accept still belongs to this function and is freed
            // before the exception is raised.
            ImgFreeBitmap(&frame);
            ThrowGeneric(ar);
        }
    }
    SetFrames(frames.release());
}

bool CAnimationInfo::ReadFromStorage(CKStorage& storage)
{
    // Resetting first means that each failing return below leaves no frames and the default
    // values.
    Reset();
    CArchive* pArchive = storage.OpenArchive(L"Animation", nullptr, CKStorage::modeOpen, true);
    if (!pArchive)
        return false;
    std::unique_ptr<CAnimationInfo> read;
    try {
        CObject* pObject = pArchive->ReadObject(RUNTIME_CLASS(CAnimationInfo));
        // An object of another class, or null, gives a null result here; the object is then
        // deleted by its base pointer before the exception is raised.
        read.reset(dynamic_cast<CAnimationInfo*>(pObject));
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
    // The object read destroys its own list when it goes out of scope, so this object needs a copy
    // rather than the same handle. With no frames the copy stays null, which SetFrames accepts.
    HIMGBITMAPLIST hCopy = nullptr;
    const UINT count = read->GetFrameCount();
    if (count > 0 && ImgCopyBitmapListItems(&hCopy, read->GetFrames(), 0, count) != IMG_SUCCESS)
        return false;
    SetFrames(hCopy);
    SetValues(read->GetFirstValue(), read->GetSecondValue());
    return true;
}
