// A compound file's stored preview: a picture programs and browsers show
// without loading the document. It sits in its own stream beside the
// document's parts, as an archive holding one preview object.
#pragma once

#include <afx.h>

#include <Kernel/BaseBitmap.h>
#include <Kernel/Ptr.h>

struct IStorage;
class CDocument;

// What a stored preview holds; the base holds nothing.
class QCFFPreview : public CObject
{
    DECLARE_SERIAL(QCFFPreview)
public:
    QCFFPreview() = default;
    void Serialize(CArchive& ar) override;
};

// A bitmap preview: any serial bitmap class of the bitmap base.
class QCFFBitmapPreview : public QCFFPreview
{
    DECLARE_SERIAL(QCFFBitmapPreview)
public:
    QCFFBitmapPreview() = default;
    explicit QCFFBitmapPreview(Kernel::CBaseBitmap* pBitmap) : m_bitmap(pBitmap) {}

    Kernel::CBaseBitmap* GetBitmap() const { return m_bitmap.Get(); }
    void Serialize(CArchive& ar) override;

private:
    Kernel::CPtr<Kernel::CBaseBitmap> m_bitmap;
};

class QCFFStorage
{
public:
    // The stream that holds the preview.
    static const wchar_t kPreviewStream[];
    // The largest preview stream read.
    static constexpr ULONG kMaxPreviewBytes = 32u << 20;

    // Loading: pPreview receives a new preview read from the storage (the
    // caller deletes it), or null when there is none or it is damaged.
    // Saving: writes pPreview (replacing any preview the storage held).
    // The document is the archives' document. False on failure.
    static BOOL StoragePreview(IStorage* pStorage, QCFFPreview*& pPreview, CDocument* pDoc, BOOL bLoad);
};
