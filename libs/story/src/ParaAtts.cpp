/*
 * Keeps paragraph attributes as integers, floats and tab stops, with a delta that overrides chosen
 * values and a range that records where several paragraphs differ. Add fills a range, MakeDelta
 * turns what its paragraphs share into a delta, and Apply builds new attributes from a base and
 * that delta. Bit i of a mask stands for index i of the matching array: set in the delta, mixed in
 * the range. Each archive form begins with a schema number, and writers pick the lowest one that
 * holds the data.
 */
#include "Story/ParaAtts.h"
#include "Story/Story.h"

#include <Common/FF.h>

#include <algorithm>
#include <cmath>

namespace Story {

IMPLEMENT_SERIAL(CParaAtts, CObject, 10)

CParaAtts::CParaAtts()
{
    m_floats[ParaFloatLeading] = 1.0;
}

// The bases are default-constructed, so a copy starts its own reference count instead of taking
// over the one in other.
CParaAtts::CParaAtts(const CParaAtts& other)
    : CObject(), Kernel::CRefCount(), m_ints(other.m_ints), m_floats(other.m_floats), m_tabs(other.m_tabs)
{
}

namespace {

// The integers the first form holds.
constexpr int kFirstFormInts = 8;

} // namespace

void CParaAtts::Serialize(CArchive& ar)
{
    int schema = 10;
    if (ar.IsStoring()) {
        // Alignment 3 needs schema 11, because loading schema 10 turns an alignment above 2 into 0
        // and clears the integers from ParaIntFirstIndent on. Tab stops force 12, which also
        // writes every integer.
        const bool later = m_ints[ParaIntAlign] > 2 || std::any_of(m_ints.begin() + ParaIntFirstIndent, m_ints.end(),
                                                                     [](int v) { return v != 0; });
        schema = !m_tabs.IsEmpty() ? 12 : later ? 11 : 10;
    }
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && (schema < 10 || schema > 12))
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    const int ints = schema > 10 ? ParaIntCount : kFirstFormInts;
    // Schema 10 fills only the first eight places, so the others must not keep values from before
    // the load.
    if (ar.IsLoading())
        m_ints.fill(0);
    for (int i = 0; i < ints; ++i)
        QCFF::Serialize(ar, m_ints[static_cast<size_t>(i)]);
    for (double& v : m_floats)
        QCFF::Serialize(ar, v);
    if (ar.IsLoading() && schema == 10) {
        // What the first form meant: its unused places were never read, and
        // alignments past right were laid out left.
        std::fill(m_ints.begin() + ParaIntFirstIndent, m_ints.end(), 0);
        if (m_ints[ParaIntAlign] < 0 || m_ints[ParaIntAlign] > 2)
            m_ints[ParaIntAlign] = 0;
    }
    // 1000 loads, while 1000.5 throws. NaN needs the isfinite test because comparing it with 1000
    // gives false.
    if (ar.IsLoading())
        for (double v : m_floats)
            if (!std::isfinite(v) || std::fabs(v) > 1000)
                AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    if (schema > 11)
        m_tabs.Serialize(ar);
    else if (ar.IsLoading())
        m_tabs.RemoveAll();
}

// An index out of range is ignored, which also keeps the shift inside the array's bits. The bit is
// what marks a value as set, so an override of 0 differs from no override.
void CParaAttsDelta::SetInt(int i, int v)
{
    if (i < 0 || i >= ParaIntCount)
        return;
    m_ints[static_cast<size_t>(i)] = v;
    m_intMask |= 1u << i;
}

void CParaAttsDelta::SetFloat(int i, double v)
{
    if (i < 0 || i >= ParaFloatCount)
        return;
    m_floats[static_cast<size_t>(i)] = v;
    m_floatMask |= 1u << i;
}

// Leaves base unchanged and returns a new object; places whose bit is clear keep the base's
// values.
CParaAtts* CParaAttsDelta::Apply(const CParaAtts& base) const
{
    auto* p = new CParaAtts(base);
    for (int i = 0; i < ParaIntCount; ++i)
        if ((m_intMask >> i) & 1u)
            p->SetInt(i, m_ints[static_cast<size_t>(i)]);
    for (int i = 0; i < ParaFloatCount; ++i)
        if ((m_floatMask >> i) & 1u)
            p->SetFloat(i, m_floats[static_cast<size_t>(i)]);
    if (m_tabs) {
        CTabStops tabs = base.GetTabStops();
        m_tabs->Apply(tabs);
        p->SetTabStops(tabs);
    }
    return p;
}

void CParaAttsRange::Add(const CParaAtts& atts)
{
    if (!m_values) {
        m_values = new CParaAtts(atts);
        return;
    }
    for (int i = 0; i < ParaIntCount; ++i)
        if (m_values->GetInt(i) != atts.GetInt(i))
            m_intMixed |= 1u << i;
    for (int i = 0; i < ParaFloatCount; ++i)
        if (m_values->GetFloat(i) != atts.GetFloat(i))
            m_floatMixed |= 1u << i;
    m_tabsMixed = m_tabsMixed || m_values->GetTabStops() != atts.GetTabStops();
}

// lastPara is exclusive. Asking for -2 to 99 in a story of 3 paragraphs adds 0, 1 and 2.
void CParaAttsRange::AddStory(const CStory& story, int firstPara, int lastPara)
{
    firstPara = std::max(firstPara, 0);
    lastPara = std::min(lastPara, story.GetParagraphCount());
    for (int i = firstPara; i < lastPara; ++i)
        Add(story.GetParaAtts(i));
}

bool CParaAttsRange::operator==(const CParaAttsRange& other) const
{
    // Two empty ranges are equal; returning here also keeps the null m_values from being
    // dereferenced below.
    if (IsEmpty() || other.IsEmpty())
        return IsEmpty() == other.IsEmpty();
    return m_intMixed == other.m_intMixed && m_floatMixed == other.m_floatMixed && m_tabsMixed == other.m_tabsMixed &&
           *m_values == *other.m_values;
}

// Mixed places stay unset, so applying the delta keeps each target's own value there. An empty
// range gives a delta that sets nothing.
CParaAttsDelta* CParaAttsRange::MakeDelta() const
{
    auto* pDelta = new CParaAttsDelta;
    if (!m_values)
        return pDelta;
    for (int i = 0; i < ParaIntCount; ++i)
        if (!IsIntMixed(i))
            pDelta->SetInt(i, m_values->GetInt(i));
    for (int i = 0; i < ParaFloatCount; ++i)
        if (!IsFloatMixed(i))
            pDelta->SetFloat(i, m_values->GetFloat(i));
    if (!m_tabsMixed) {
        Kernel::CPtr<CTabStopsDelta> tabs(new CTabStopsDelta);
        // Clearing comes first so that the delta stands for the whole list of stops, not for
        // additions to the target's list.
        tabs->DeleteAllStops();
        const CTabStops& stops = m_values->GetTabStops();
        for (int i = 0; i < stops.GetCount(); ++i)
            tabs->SetStop(stops.Get(i));
        pDelta->SetTabStopsDelta(tabs);
    }
    return pDelta;
}

void CParaAttsRange::Serialize(CArchive& ar)
{
    int schema = ar.IsStoring() && m_tabsMixed ? 11 : 10;
    QCFF::SerializeSchema(ar, schema);
    if (ar.IsLoading() && (schema < 10 || schema > 11))
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    bool empty = IsEmpty();
    QCFF::Serialize(ar, empty);
    unsigned long intMixed = m_intMixed, floatMixed = m_floatMixed;
    QCFF::Serialize(ar, intMixed);
    QCFF::Serialize(ar, floatMixed);
    bool tabsMixed = m_tabsMixed;
    if (schema > 10)
        QCFF::Serialize(ar, tabsMixed);
    if (ar.IsStoring()) {
        if (!empty)
            m_values->Serialize(ar);
        return;
    }
    // A bit at or above the count names no attribute, so such a mask is refused.
    if (intMixed >> ParaIntCount != 0 || floatMixed >> ParaFloatCount != 0)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Read into a local and assign the members last, so an exception while loading the values
    // leaves this range as it was.
    Kernel::CPtr<CParaAtts> values;
    if (!empty) {
        values = new CParaAtts;
        values->Serialize(ar);
    }
    m_values = values;
    m_intMixed = static_cast<unsigned>(intMixed);
    m_floatMixed = static_cast<unsigned>(floatMixed);
    m_tabsMixed = tabsMixed;
}

} // namespace Story
