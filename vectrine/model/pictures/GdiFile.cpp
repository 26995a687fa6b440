/*
 * Shares bounds scaling and whole-file reading and writing among the picture kinds. Reading fills
 * a vector up to a caller's limit and turns MFC exceptions into false. Writing wraps the bytes in
 * a CRawBytes object and passes it to QCFileName::Save, which calls back through Serialize.
 */
#include "model/pictures/GdiFile.h"

#include <Common/FileName.h>
#include <afxarchive.h>
#include <afxfile.h>

#include <algorithm>

namespace {

// The bytes as an archive object: the archive adds nothing around them, so
// the file's saver writes them whole beside the file and then renames.
class CRawBytes : public CObject
{
public:
    // Keeps the pointer without copying, so the bytes must outlive the save.
    CRawBytes(const BYTE* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    void Serialize(CArchive& ar) override
    {
        for (size_t done = 0; done < m_size;) {
            // CArchive::Write counts in UINT, so larger data goes out in parts of at most 1 GB.
            const UINT part = static_cast<UINT>(std::min<size_t>(m_size - done, 1u << 30));
            ar.Write(m_bytes + done, part);
            done += part;
        }
    }

private:
    const BYTE* m_bytes;
    size_t m_size;
};

} // namespace

CRect CGdiFile::GetBoundsInUnits(int units) const
{
    if (m_unitsPerInch <= 0)
        return m_bounds;
    const LONG left = ::MulDiv(m_bounds.left, units, m_unitsPerInch);
    const LONG top = ::MulDiv(m_bounds.top, units, m_unitsPerInch);
    // Width and height are scaled apart from the corner, so position does not change the size. At
    // half scale, edges 1 and 2 become 1 and 2; scaling the right edge itself would give 1 and no
    // width.
    return CRect(left, top, left + ::MulDiv(m_bounds.Width(), units, m_unitsPerInch),
                 top + ::MulDiv(m_bounds.Height(), units, m_unitsPerInch));
}

bool CGdiFile::ReadWholeFile(LPCTSTR name, ULONGLONG limit, std::vector<BYTE>& bytes)
{
    bytes.clear();
    if (!name || !*name)
        return false;
    try {
        CFile file(name, CFile::modeRead | CFile::shareDenyWrite);
        const ULONGLONG length = file.GetLength();
        // Tested before the vector grows, so an oversized file costs no memory.
        if (length > limit)
            return false;
        bytes.resize(static_cast<size_t>(length));
        size_t done = 0;
        while (done < bytes.size()) {
            const UINT part = static_cast<UINT>(std::min<size_t>(bytes.size() - done, 1u << 30));
            const UINT read = file.Read(bytes.data() + done, part);
            if (read == 0)
                break;
            done += read;
        }
        bytes.resize(done);
        // A file that ends early fails here, with the part that was read still in the vector.
        return done == length;
    } catch (CException* e) {
        e->Delete();
        bytes.clear();
        return false;
    }
}

bool CGdiFile::WriteWholeFile(LPCTSTR name, const BYTE* bytes, size_t size)
{
    if (!name || !*name || (!bytes && size))
        return false;
    CRawBytes raw(bytes, size);
    return QCFileName(name).Save(raw) != FALSE;
}
