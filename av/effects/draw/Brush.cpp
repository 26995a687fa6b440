/*
 * Keeps a fill and a transparency as two separately owned heap objects and dereferences both
 * without testing for null, so each path that replaces one has to leave another in its place.
 * Constructors and setters clone what they are given, the attach calls take over the pointer
 * itself, and the destructor frees both. Serialisation writes them as polymorphic objects and, on
 * reading, puts a default object wherever the archive held none.
 */
#include "effects/draw/Brush.h"

#include "engine/archive/PersistRef.h"
#include "engine/archive/SerialNamed.h"

#include <QuarnGDI/fills/FillNone.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/transparency/TransparencyFlat.h>
#include <QuarnGDI/transparency/TransparencyNone.h>

namespace QuarnAV {

VN_IMPLEMENT_SERIAL_NAMED(CBrush, CObject, 1, "QuarnAV::CBrush")

namespace {

constexpr LONG kBrushSchema = 10;

QuarnGDI::CFill* NoFill() { return new QuarnGDI::CFillNone(0); }
QuarnGDI::CFill* NoTransparency() { return new QuarnGDI::CTransparencyNone; }

} // namespace

QuarnGDI::CFill* ReadFillObject(CArchive& ar)
{
    QuarnGDI::CFill* read = nullptr;
    ar >> read;
    if (!read)
        return nullptr;
    // The caller gets an object of its own in both cases: the one read when it agrees to be
    // adopted, otherwise a clone of it.
    return read->AdoptFromArchive() ? read : read->Clone();
}

CBrush::CBrush() : m_fill(NoFill()), m_transparency(NoTransparency()) {}

CBrush::CBrush(const QuarnGDI::CFill& fill, const QuarnGDI::CFill& transparency)
    : m_fill(fill.Clone()), m_transparency(transparency.Clone())
{
}

CBrush::CBrush(const QuarnGDI::CFill& fill) : m_fill(fill.Clone()), m_transparency(NoTransparency()) {}

CBrush::CBrush(COLORREF colour) : m_fill(new QuarnGDI::CFillSolid(colour)), m_transparency(NoTransparency()) {}

CBrush::CBrush(const CBrush& other)
    : CObject(), m_fill(other.m_fill->Clone()), m_transparency(other.m_transparency->Clone())
{
}

CBrush::~CBrush()
{
    delete m_fill;
    delete m_transparency;
}

void CBrush::SetFill(const QuarnGDI::CFill& fill)
{
    // Cloning comes before the delete because the argument may be this brush's own fill, obtained
    // through GetFill.
    QuarnGDI::CFill* copy = fill.Clone();
    delete m_fill;
    m_fill = copy;
}

void CBrush::SetTransparency(const QuarnGDI::CFill& transparency)
{
    QuarnGDI::CFill* copy = transparency.Clone();
    delete m_transparency;
    m_transparency = copy;
}

void CBrush::AttachFill(QuarnGDI::CFill* fill)
{
    // Attaching the pointer already held must not delete it.
    if (!fill || fill == m_fill)
        return;
    delete m_fill;
    m_fill = fill;
}

void CBrush::AttachTransparency(QuarnGDI::CFill* transparency)
{
    if (!transparency || transparency == m_transparency)
        return;
    delete m_transparency;
    m_transparency = transparency;
}

void CBrush::Transform(const CRect& from, const CRect& to)
{
    m_fill->Transform(from, to);
    m_transparency->Transform(from, to);
}

bool CBrush::operator==(const CBrush& other) const
{
    return *m_fill == *other.m_fill && *m_transparency == *other.m_transparency;
}

bool CBrush::IsNull() const
{
    if (const auto* flat = dynamic_cast<const QuarnGDI::CTransparencyFlat*>(m_transparency))
        if (flat->GetLevel() == 0)
            return true;
    return m_fill->IsNone();
}

// The sum ignores which part gave which hash, so equal hashes do not prove equal brushes.
UINT CBrush::GetHash() const { return m_fill->GetHash() + m_transparency->GetHash(); }

void CBrush::Serialize(CArchive& ar)
{
    SerializeSchema(ar, kBrushSchema);
    if (ar.IsStoring()) {
        ar << static_cast<CObject*>(m_fill) << static_cast<CObject*>(m_transparency);
        return;
    }
    delete m_fill;
    // Cleared before the read, so that an archive exception does not leave the destructor a freed
    // pointer.
    m_fill = nullptr;
    m_fill = ReadFillObject(ar);
    if (!m_fill)
        m_fill = NoFill();
    delete m_transparency;
    m_transparency = nullptr;
    m_transparency = ReadFillObject(ar);
    if (!m_transparency)
        m_transparency = NoTransparency();
}

} // namespace QuarnAV
