/*
 * Keeps a bitmap with its resolutions, derives its physical size from them, and stores or loads
 * the whole resource through an archive.
 */
#include "QuarnGDI/bitmaps/BitmapResource.h"
#include "GDIInternal.h"

namespace QuarnGDI {

QGDI_IMPLEMENT_DYNAMIC(DocResource, CObject)
QGDI_IMPLEMENT_SERIAL(BitmapResource, DocResource)

BitmapResource::BitmapResource(CLtBitmap *pBitmap, int xResolution, int yResolution)
    : m_bitmap(pBitmap), m_xResolution(xResolution), m_yResolution(yResolution)
{
}

void BitmapResource::SetResolution(int xResolution, int yResolution)
{
    m_xResolution = xResolution;
    m_yResolution = yResolution;
}

int BitmapResource::GetSafeXResolution() const
{
    return m_xResolution > 0 ? m_xResolution : DefaultResolution;
}

// With x = 300 and y = 0 both directions use 300; with neither set, both use DefaultResolution.
int BitmapResource::GetSafeYResolution() const
{
    return m_yResolution > 0 ? m_yResolution : GetSafeXResolution();
}

double BitmapResource::GetPhysicalWidth() const
{
    // Without a bitmap the size is 0; the cast makes this a fractional division.
    return m_bitmap ? static_cast<double>(m_bitmap->Width()) / GetSafeXResolution() : 0.0;
}

double BitmapResource::GetPhysicalHeight() const
{
    return m_bitmap ? static_cast<double>(m_bitmap->Height()) / GetSafeYResolution() : 0.0;
}

void BitmapResource::Serialize(CArchive &ar)
{
    if (ar.IsStoring()) {
        // The loading branch must read the same fields in this order and with these types; the
        // leading 1 is the schema.
        ar << static_cast<int>(1) << GetFileName() << static_cast<int>(IsEmbedded()) << m_xResolution << m_yResolution;
        ar << static_cast<CObject *>(m_bitmap.Get());
        return;
    }
    int schema = 0, embedded = 0;
    CString fileName;
    ar >> schema;
    // Any other schema throws before a member has been changed.
    if (schema != 1)
        AfxThrowArchiveException(CArchiveException::badSchema);
    ar >> fileName >> embedded >> m_xResolution >> m_yResolution;
    SetFileName(fileName);
    SetEmbedded(embedded != 0);
    // ReadObject checks the stored class against CLtBitmap and throws on a mismatch. A resource
    // stored without a bitmap comes back as null.
    auto *pBitmap = static_cast<CLtBitmap *>(ar.ReadObject(RUNTIME_CLASS(CLtBitmap)));
    m_bitmap = pBitmap;
}

}  // namespace QuarnGDI
