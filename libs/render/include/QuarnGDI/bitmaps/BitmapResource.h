// Resources a document refers to: a picture or other data named by its file,
// or held in the document itself (embedded). A bitmap resource holds the
// library's bitmap with the resolution it was made at, which gives its size
// on paper.
#pragma once
#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>
#include <afx.h>
#include "LtBitmap.h"

namespace QuarnGDI {

class DocResource : public CObject, public Kernel::CRefCount {
    DECLARE_DYNAMIC(DocResource)
public:
    const CString &GetFileName() const { return m_fileName; }
    void SetFileName(LPCTSTR fileName) { m_fileName = fileName; }
    // Held in the document, with no file of its own.
    bool IsEmbedded() const { return m_embedded; }
    void SetEmbedded(bool embedded) { m_embedded = embedded; }

protected:
    DocResource() = default;

private:
    CString m_fileName;
    bool m_embedded { false };
};

// In an archive: a schema, the file name, the embedded flag, the
// resolutions and the bitmap as an object (null when there is none).
class BitmapResource : public DocResource {
    DECLARE_SERIAL(BitmapResource)
public:
    // The resolution of pictures that do not tell theirs (the screen's).
    static constexpr int DefaultResolution = 96;

    explicit BitmapResource(CLtBitmap *pBitmap = nullptr, int xResolution = DefaultResolution,
                            int yResolution = DefaultResolution);

    // Null when the resource holds no bitmap.
    CLtBitmap *GetBitmap() const { return m_bitmap.Get(); }
    void SetBitmap(CLtBitmap *pBitmap) { m_bitmap = pBitmap; }

    // Dots per inch as the picture gives them; 0 or less when unknown.
    int GetXResolution() const { return m_xResolution; }
    int GetYResolution() const { return m_yResolution; }
    void SetResolution(int xResolution, int yResolution);
    // The horizontal resolution, the default when unknown; the vertical one,
    // else the horizontal one.
    int GetSafeXResolution() const;
    int GetSafeYResolution() const;

    // The picture's size on paper at its resolution, in inches (0 without a
    // bitmap).
    double GetPhysicalWidth() const;
    double GetPhysicalHeight() const;

    void Serialize(CArchive &ar) override;

private:
    Kernel::CPtr<CLtBitmap> m_bitmap;
    int m_xResolution;
    int m_yResolution;
};

}  // namespace QuarnGDI
