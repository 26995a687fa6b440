#include "model/animation/SerializeUsedBitmapsVisitor.h"

#include "model/bitmaps/BitmapTableVn.h"
#include "model/bitmaps/SharedBitmap.h"
#include "model/document/Layer.h"

#include <Common/FF.h>

#include <algorithm>

namespace {

constexpr int kUsedBitmapsSchema = 10;
// The fewest bytes a shared-bitmap record takes (a class reference, two
// schemas, an empty name, the alpha flag and a size).
constexpr ULONGLONG kMinSharedBitmapBytes = 16;

} // namespace

CSerializeUsedBitmapsVisitor::CSerializeUsedBitmapsVisitor() = default;

CSerializeUsedBitmapsVisitor::~CSerializeUsedBitmapsVisitor() = default;

void CSerializeUsedBitmapsVisitor::VisitLayer(CLayer* pLayer)
{
    CBitmapVisitor::VisitLayer(pLayer);
    if (pLayer && pLayer->GetPaperTexture())
        AddTransparency(pLayer->GetPaperTexture());
}

void CSerializeUsedBitmapsVisitor::AddBitmap(CSharedBitmap* pBitmap)
{
    if (!pBitmap)
        return;
    const bool known = std::any_of(m_bitmaps.begin(), m_bitmaps.end(),
                                   [pBitmap](const Kernel::CPtr<CSharedBitmap>& b) { return b.Get() == pBitmap; });
    if (!known)
        m_bitmaps.emplace_back(pBitmap);
}

void CSerializeUsedBitmapsVisitor::Serialize(CArchive& ar)
{
    int schema = kUsedBitmapsSchema;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_bitmaps.size());
        for (const Kernel::CPtr<CSharedBitmap>& bitmap : m_bitmaps)
            ar.WriteObject(bitmap.Get());
        return;
    }
    if (schema > kUsedBitmapsSchema)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    DWORD count = 0;
    ar >> count;
    if (count > ar.GetAvailableBound() / kMinSharedBitmapBytes)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    // Every bitmap read is held until the stream is done: a later record may
    // refer back to one the table turned away.
    std::vector<Kernel::CPtr<CSharedBitmap>> read;
    for (DWORD i = 0; i < count; ++i)
        read.emplace_back(static_cast<CSharedBitmap*>(ar.ReadObject(RUNTIME_CLASS(CSharedBitmap))));
    CBitmapTableVn& table = CBitmapTableVn::Instance();
    m_bitmaps.clear();
    for (const Kernel::CPtr<CSharedBitmap>& bitmap : read) {
        if (!bitmap)
            continue;
        bitmap->AddRef();
        table.Add(bitmap.Get());
        AddBitmap(bitmap.Get());
    }
}
