// The stroke brush: its settings, archive form and brush files.
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/lines/Stroke_Brush.h>
#include <afxarchive.h>
#include <afxfile.h>
#include <windows.h>
#include "GDIInternal.h"

namespace QuarnGDI {

using namespace Detail;

namespace {

// Adds a separator only when the folder is non-empty and ends in neither slash, so "a" and "b"
// give "a\b", "a/" and "b" give "a/b", and an empty folder gives the bare name.
CString JoinPath(LPCTSTR folder, LPCTSTR name)
{
    CString path(folder);
    if (!path.IsEmpty() && path.Right(1) != _T("\\") && path.Right(1) != _T("/")) path += _T("\\");
    return path + name;
}

// A name that stays in the folder it is joined to.
bool IsPlainFileName(LPCTSTR name)
{
    const CString n(name ? name : _T(""));
    // A null name has become empty by now and is refused. The colon is refused along with the
    // slashes, since "c:x" would carry a drive of its own.
    return !n.IsEmpty() && n != _T(".") && n != _T("..") && n.FindOneOf(_T("\\/:")) < 0;
}

// Writes through a temporary file beside the target, which replaces the
// target only once it is complete.
template <class Write> bool ReplaceFileWith(const CString &target, Write &&write)
{
    // The temporary file sits in the target's own folder, which lets the final move be a rename
    // within one volume.
    const CString temp = target + _T(".tmp");
    try {
        // Declared inside the try block, so unwinding closes the file before the handler deletes
        // it; Windows would refuse to delete it while this handle was open.
        CFile file;
        if (!file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
        write(file);
        // Closed before the move, which needs the handle released. A failure to close throws here
        // and leaves the target untouched.
        file.Close();
    } catch (CException *e) {
        e->Delete();
        ::DeleteFile(temp);
        return false;
    }
    if (!::MoveFileEx(temp, target, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFile(temp);
        return false;
    }
    return true;
}

}  // namespace

QGDI_IMPLEMENT_SERIAL(CStroke_Brush, QCCryptoObject)

CStroke_Brush::CStroke_Brush() = default;

// Members start from their defaults and the assignment then fills them, so a new field has to be
// added to operator= alone.
CStroke_Brush::CStroke_Brush(const CStroke_Brush &other) : QCCryptoObject(other)
{
    *this = other;
}

CStroke_Brush &CStroke_Brush::operator=(const CStroke_Brush &other)
{
    if (this == &other) return *this;
    QCCryptoObject::operator=(other);
    m_texture = other.m_texture;
    m_clip = other.m_clip;
    m_areas = other.m_areas;
    // Both brushes now point at one description. That works because it is held as const:
    // SetVectorDesc swaps the pointer instead of editing what it points at.
    m_vector = other.m_vector;
    m_maxOpacityBlend = other.m_maxOpacityBlend;
    m_fileName = other.m_fileName;
    m_secondFileName = other.m_secondFileName;
    return *this;
}

CStroke_Brush::~CStroke_Brush() = default;

void CStroke_Brush::SetTexture(CLtBitmap *pTexture, const CRect *pClip)
{
    m_texture = pTexture;
    m_clip = pClip ? *pClip : CRect();
    // A rectangle given backwards, such as (10,10,2,2), becomes (2,2,10,10). Without this it would
    // count as empty and select the whole texture.
    m_clip.NormalizeRect();
}

bool CStroke_Brush::HasTexture() const
{
    return m_texture && m_texture->IsValid();
}

// The clip is stored as given and fitted to the bitmap here. On a 100 by 50 texture,
// (80,10,140,40) gives (80,10,100,40); an empty clip, or one wholly outside, gives the full
// bitmap.
CRect CStroke_Brush::GetTextureClip() const
{
    if (!HasTexture()) return CRect();
    const CRect whole(0, 0, m_texture->Width(), m_texture->Height());
    CRect r;
    if (m_clip.IsRectEmpty() || !r.IntersectRect(&m_clip, &whole)) return whole;
    return r;
}

void CStroke_Brush::SetVectorDesc(const CStrokeVectorDesc *pDesc)
{
    // Takes a private copy, so later changes to the caller's object don't reach the brush. An
    // empty description is kept as null, as it is on loading.
    m_vector = pDesc && !pDesc->IsEmpty() ? std::make_shared<const CStrokeVectorDesc>(*pDesc) : nullptr;
}

void CStroke_Brush::SetRepeatAreas(const std::vector<CStrokeRepeatArea> &areas)
{
    m_areas.clear();
    for (const CStrokeRepeatArea &a : areas) {
        // The same bound is used when Serialize reads the count, so a list kept here can be loaded
        // again. Entries past the 64th are dropped.
        if (m_areas.size() >= 64) break;
        CStrokeRepeatArea kept = a;
        kept.start = ClampDbl(a.start, 0, 1);
        kept.method = ClampInt(a.method, 0, 10);
        m_areas.push_back(kept);
    }
}

void CStroke_Brush::SetFileName(LPCTSTR name, bool second)
{
    (second ? m_secondFileName : m_fileName) = name ? name : _T("");
}

// Compares the effective clip, not the stored one: no clip and a clip covering the whole texture
// are equal. The file names take no part.
bool CStroke_Brush::operator==(const CStroke_Brush &o) const
{
    if (GetLabel() != o.GetLabel() || m_areas != o.m_areas || m_maxOpacityBlend != o.m_maxOpacityBlend ||
        GetTextureClip() != o.GetTextureClip() || HasTexture() != o.HasTexture() ||
        HasVectorDesc() != o.HasVectorDesc())
        return false;
    // Copied brushes share one description, so the pointer test spares them the deep comparison.
    if (HasVectorDesc() && m_vector != o.m_vector && *m_vector != *o.m_vector) return false;
    return !HasTexture() || m_texture.Get() == o.m_texture.Get() || *m_texture == *o.m_texture;
}

// The clip is left out, so brushes that differ only there share a hash and operator== has to tell
// them apart.
UINT CStroke_Brush::GetHash() const
{
    CHash h;
    h.Add(static_cast<LPCTSTR>(GetLabel()), size_t(GetLabel().GetLength()) * sizeof(TCHAR));
    h.Add(int(m_maxOpacityBlend)).Add(int(m_areas.size()));
    for (const CStrokeRepeatArea &a : m_areas) h.Add(a.start).Add(a.method).Add(int(a.repeat));
    if (HasTexture()) h.Add(m_texture->GetHash());
    if (HasVectorDesc()) h.Add(m_vector->GetHash());
    return h.Get();
}

// Loading must read the fields in exactly the order they are stored. It reads into locals and sets
// the brush after the last read, so an exception midway leaves the brush unchanged.
void CStroke_Brush::Serialize(CArchive &ar)
{
    // A texture brush keeps the form it always had; only a vector brush needs
    // the newer one, which older readers refuse rather than misread.
    const UINT schema = SerializeSchema(ar, ar.IsStoring() && !HasVectorDesc() ? 1 : 2);
    if (ar.IsStoring()) {
        QCCryptoID id = GetID();
        id.Serialize(ar);
        // A texture that is not valid is stored as null and loads as no texture.
        ar << GetLabel() << static_cast<const CObject *>(HasTexture() ? m_texture.Get() : nullptr);
        ar << m_clip.left << m_clip.top << m_clip.right << m_clip.bottom << static_cast<BYTE>(m_maxOpacityBlend);
        ar << static_cast<DWORD>(m_areas.size());
        for (const CStrokeRepeatArea &a : m_areas) ar << a.start << a.method << static_cast<BYTE>(a.repeat);
        // Storing changes nothing of the shared description.
        if (HasVectorDesc()) const_cast<CStrokeVectorDesc &>(*m_vector).Serialize(ar);
        return;
    }
    QCCryptoID id;
    id.Serialize(ar);
    CString label;
    ar >> label;
    // Shared by reference count, as the archive may name it again.
    Kernel::CPtr<CLtBitmap> texture(static_cast<CLtBitmap *>(ar.ReadObject(RUNTIME_CLASS(CLtBitmap))));
    CRect clip;
    BYTE blend = 0;
    ar >> clip.left >> clip.top >> clip.right >> clip.bottom >> blend;
    const UINT n = ReadBoundedCount(ar, 64);
    std::vector<CStrokeRepeatArea> areas(n);
    for (CStrokeRepeatArea &a : areas) {
        BYTE repeat = 0;
        ar >> a.start >> a.method >> repeat;
        a.repeat = repeat != 0;
    }
    std::shared_ptr<CStrokeVectorDesc> vector;
    // Schema 1 holds no description, so nothing more is read and the null pointer clears whatever
    // description the brush had.
    if (schema >= 2) {
        vector = std::make_shared<CStrokeVectorDesc>();
        vector->Serialize(ar);
        if (vector->IsEmpty()) vector.reset();
    }
    SetID(id);
    SetLabel(label);
    // Going through the setters applies their rules to archived values too: the clip is
    // normalised, and a repeat start of 1.5 becomes 1.
    SetTexture(texture, &clip);
    m_maxOpacityBlend = blend != 0;
    SetRepeatAreas(areas);
    m_vector = std::move(vector);
}

bool CStroke_Brush::SerializeFile(BOOL load)
{
    if (m_fileName.IsEmpty()) return false;
    if (!load) {
        return ReplaceFileWith(m_fileName, [this](CFile &file) {
            CArchive ar(&file, CArchive::store);
            Serialize(ar);
            // Flushes the archive's buffer while the file is still open; ReplaceFileWith closes
            // the file afterwards.
            ar.Close();
        });
    }
    // Read into a copy, so that a damaged file leaves this brush as it was.
    CStroke_Brush read;
    try {
        CFile file;
        if (!file.Open(m_fileName, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
        CArchive ar(&file, CArchive::load);
        read.Serialize(ar);
        ar.Close();
    } catch (CException *e) {
        e->Delete();
        return false;
    }
    // The archive holds no file names, so the assignment below would replace both with the empty
    // ones of the freshly read brush.
    const CString name = m_fileName, second = m_secondFileName;
    *this = read;
    SetID(read.GetID());
    m_fileName = name;
    m_secondFileName = second;
    return true;
}

// Loads the brush and writes it out anew instead of copying bytes. If the source can't be read,
// the destination is not touched.
bool CStroke_Brush::StoreProxy(LPCTSTR sourceFolder, LPCTSTR destFolder, LPCTSTR fileName)
{
    if (!IsPlainFileName(fileName) || !sourceFolder || !destFolder) return false;
    const CString source = JoinPath(sourceFolder, fileName);
    // Only what reads as a brush is stored.
    CStroke_Brush brush;
    brush.SetFileName(source);
    if (!brush.SerializeFile(TRUE)) return false;
    brush.SetFileName(JoinPath(destFolder, fileName));
    return brush.SerializeFile(FALSE);
}

}  // namespace QuarnGDI
