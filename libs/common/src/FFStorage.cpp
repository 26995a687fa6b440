/*
 * Keeps a document's preview in a stream of its own inside a compound storage. The stream holds an
 * MFC archive in which WriteObject records the class, so loading recreates the right kind of
 * preview. Both directions go through a memory buffer, which keeps archive errors apart from the
 * storage.
 */
#include <Common/FFStorage.h>

#include <Common/FF.h>

#include <afxfile.h>
#include <objbase.h>
#include <objidl.h>

#include <vector>

IMPLEMENT_SERIAL(QCFFPreview, CObject, 1)
IMPLEMENT_SERIAL(QCFFBitmapPreview, QCFFPreview, 1)

const wchar_t QCFFStorage::kPreviewStream[] = L"Preview";

void QCFFPreview::Serialize(CArchive& ar)
{
    // This value is what gets stored; on loading it is overwritten, and anything above 1 is
    // refused.
    int schema = 1;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && schema > 1)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
}

void QCFFBitmapPreview::Serialize(CArchive& ar)
{
    // The base part comes first in both directions, since its schema precedes the bitmap in the
    // archive.
    QCFFPreview::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_bitmap.Get());
        return;
    }
    // ReadObject throws when the stored class does not derive from the one given, which makes the
    // cast below valid.
    CObject* pObject = ar.ReadObject(Kernel::CBaseBitmap::GetThisClass());
    m_bitmap = static_cast<Kernel::CBaseBitmap*>(pObject);
}

namespace {

// Compound storage requires exclusive sharing for the streams opened or created in it.
constexpr DWORD kStreamMode = STGM_SHARE_EXCLUSIVE;

void ReleaseStream(IStream* pStream)
{
    if (pStream != nullptr)
        pStream->Release();
}

} // namespace

BOOL QCFFStorage::StoragePreview(IStorage* pStorage, QCFFPreview*& pPreview, CDocument* pDoc, BOOL bLoad)
{
    if (pStorage == nullptr)
        return FALSE;
    if (bLoad) {
        // The caller sees null after any later failure. An object it pointed to before is not
        // deleted here.
        pPreview = nullptr;
        IStream* pStream = nullptr;
        if (FAILED(pStorage->OpenStream(kPreviewStream, nullptr, STGM_READ | kStreamMode, 0, &pStream)) || !pStream)
            return FALSE;
        STATSTG stat {};
        // The size is checked before the buffer is allocated, so a damaged length cannot ask for
        // more than kMaxPreviewBytes. An empty stream counts as no preview.
        const bool sized = SUCCEEDED(pStream->Stat(&stat, STATFLAG_NONAME)) && stat.cbSize.QuadPart > 0
            && stat.cbSize.QuadPart <= kMaxPreviewBytes;
        std::vector<BYTE> bytes(sized ? size_t(stat.cbSize.QuadPart) : 0);
        ULONG read = 0;
        const bool whole = sized && SUCCEEDED(pStream->Read(bytes.data(), ULONG(bytes.size()), &read))
            && read == bytes.size();
        // Released before the bytes are parsed, so the exits below have no stream to care for.
        ReleaseStream(pStream);
        if (!whole)
            return FALSE;
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = pDoc;
        CObject* pObject = nullptr;
        try {
            pObject = ar.ReadObject(RUNTIME_CLASS(QCFFPreview));
            ar.Close();
        } catch (CException* e) {
            // A damaged preview is no preview; the document is not affected.
            e->Delete();
            // Abort drops the archive without throwing again. The object is non-null here only if
            // it was read and Close then failed.
            ar.Abort();
            delete pObject;
            return FALSE;
        }
        pPreview = static_cast<QCFFPreview*>(pObject);
        return pPreview != nullptr;
    }

    if (pPreview == nullptr)
        return FALSE;
    // Serialized completely before the storage is touched, so an exception here leaves an earlier
    // preview stream as it was.
    CMemFile file;
    try {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = pDoc;
        ar.WriteObject(pPreview);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    const ULONGLONG length = file.GetLength();
    std::vector<BYTE> bytes(static_cast<size_t>(length));
    file.SeekToBegin();
    if (length > 0)
        file.Read(bytes.data(), UINT(length));
    IStream* pStream = nullptr;
    // STGM_CREATE replaces a preview stream that already exists.
    if (FAILED(pStorage->CreateStream(kPreviewStream, STGM_CREATE | STGM_WRITE | kStreamMode, 0, 0, &pStream))
        || pStream == nullptr)
        return FALSE;
    ULONG written = 0;
    const bool ok = SUCCEEDED(pStream->Write(bytes.data(), ULONG(bytes.size()), &written)) && written == bytes.size();
    ReleaseStream(pStream);
    return ok;
}
