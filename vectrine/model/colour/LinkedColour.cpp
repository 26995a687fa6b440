#include "model/colour/LinkedColour.h"

#include "model/colour/ColourScheme.h"

#include <Common/FF.h>
#include <Kernel/ArchiveMaps.h>
#include <Kernel/Ptr.h>
#include <Kernel/PtrMap.h>
#include <QuarnGDI/colour/ColourVisitor.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "model/colour/ColourVisitors.h"

using QuarnGDI::CRefColour;
IMPLEMENT_SERIAL(CLinkedColour, CRefColour, VERSIONABLE_SCHEMA | 10)

namespace {

constexpr int kLinkedColourSchema = 1;

// The linked colours whose records are being read on this thread, outermost
// first: a base naming one of them would make a colour its own base.
thread_local std::vector<const CLinkedColour*> t_reading;

struct CReading {
    explicit CReading(const CLinkedColour* pColour) { t_reading.push_back(pColour); }
    ~CReading() { t_reading.pop_back(); }
    CReading(const CReading&) = delete;
    CReading& operator=(const CReading&) = delete;
};

bool IsBeingRead(const QuarnGDI::CColour* pColour)
{
    return std::find(t_reading.begin(), t_reading.end(), pColour) != t_reading.end();
}

} // namespace

CLinkedColour::CLinkedColour(const CLinkedColour& other) : QuarnGDI::CRefColour(other)
{
    SetBase(other.m_pBase.get());
}

CLinkedColour::CLinkedColour(const QuarnGDI::CColour* pBase)
{
    SetBase(pBase);
}

CLinkedColour::CLinkedColour(const QuarnGDI::CColour* pBase, LPCTSTR name, double tint)
    : QuarnGDI::CRefColour(name, tint)
{
    SetBase(pBase);
}

CLinkedColour::~CLinkedColour() = default;

UINT CLinkedColour::GetHash() const
{
    return m_pBase ? m_pBase->GetHash() : 0;
}

bool CLinkedColour::EqualColourValue(const QuarnGDI::CColour& other) const
{
    const auto* pOther = dynamic_cast<const CLinkedColour*>(&other);
    // A linked colour without a base matches nothing.
    if (pOther == nullptr || !m_pBase || !pOther->m_pBase)
        return false;
    return *m_pBase == *pOther->m_pBase;
}

void CLinkedColour::Accept(QuarnGDI::CColourVisitor& visitor)
{
    if (auto* pVisitor = dynamic_cast<CBaseColourVisitor*>(&visitor))
        pVisitor->VisitLinkedColour(this);
    else
        visitor.VisitRefColour(this);
}

CString CLinkedColour::GetDisplayName() const
{
    return m_pBase ? m_pBase->GetDisplayName() : GetName();
}

COLORREF CLinkedColour::GetBaseRGB() const
{
    return m_pBase ? m_pBase->GetRGB() : 0;
}

void CLinkedColour::SetBase(const QuarnGDI::CColour* pColour)
{
    // A copy first: the colour given may be the base itself.
    std::unique_ptr<QuarnGDI::CColour> base(pColour ? pColour->Clone() : nullptr);
    m_pBase = std::move(base);
}

void CLinkedColour::Serialize(CArchive& ar)
{
    std::optional<CReading> reading;
    if (ar.IsLoading())
        reading.emplace(this);
    const int schema = QCFF::SerializeSchema(ar, 0, kLinkedColourSchema);
    QuarnGDI::CRefColour::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_pBase.get());
        return;
    }
    if (schema >= 1) {
        auto* pBase = static_cast<QuarnGDI::CColour*>(ar.ReadObject(QuarnGDI::CColour::GetThisClass()));
        if (pBase == nullptr || IsBeingRead(pBase)) {
            // A base that is this colour, or a colour whose record holds
            // this one, would close a ring of bases: damage, read as no base.
            m_pBase.reset();
        } else if (pBase->AdoptFromArchive()) {
            m_pBase.reset(pBase);
        } else {
            // Named before by another owner: this colour keeps a copy.
            m_pBase.reset(pBase->Clone());
        }
        return;
    }
    // The older form follows a scheme colour by its place; the scheme is
    // usually the document's, named by reference.
    int index = -1;
    QCFF::Serialize(ar, index);
    auto* pScheme = static_cast<CColourScheme*>(ar.ReadObject(CColourScheme::GetThisClass()));
    // A scheme nobody holds was made by this read: it stays until the load
    // ends (the stream may name it again) and then goes.
    if (pScheme != nullptr && pScheme->GetRefCount() == 0 && Persist::CArchiveMaps::Instance().IsOpen(ar))
        Persist::CArchiveMaps::Instance().GetMap(ar).KeepUntilClosed(
            std::make_shared<Kernel::CPtr<CColourScheme>>(Kernel::CPtr<CColourScheme>(pScheme)));
    // An index outside the scheme leaves the colour without a base.
    const QuarnGDI::CColour* pBase = pScheme != nullptr ? pScheme->GetAt(index) : nullptr;
    SetBase(pBase);
}
