/*
 * Archives, copies and compares the samples and handles of a transfer curve. The curve owns its
 * samples as heap objects held in m_samples, so assignment, loading and destruction go through
 * RemoveSamples before the array is refilled or dropped. Each Serialize serves both directions, so
 * the order of its calls is the file layout.
 */
#include "model/fills/ColourCurve.h"

#include "model/objects/ObjectWa.h"

#include <afxarchive.h>

IMPLEMENT_SERIAL(PPt, CObject, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(Grabba, CObject, VERSIONABLE_SCHEMA | 10)
IMPLEMENT_SERIAL(CColourCurve, CObject, VERSIONABLE_SCHEMA | 10)

namespace {
constexpr int kCurveVersion = 10;
// Samples cover at most the percent range of a ramp, 0..100.
constexpr INT_PTR kMaxSamples = 101;
} // namespace

void PPt::Serialize(CArchive& ar)
{
    int version = kCurveVersion;
    SerializeObjectWa(ar, version, kCurveVersion);
    SerializeLong(ar, x);
    SerializeLong(ar, y);
}

void Grabba::Serialize(CArchive& ar)
{
    int version = kCurveVersion;
    SerializeObjectWa(ar, version, kCurveVersion);
    SerializeByte(ar, x);
    SerializeByte(ar, y);
}

CColourCurve::CColourCurve(const CColourCurve& other) : CObject()
{
    *this = other;
}

CColourCurve& CColourCurve::operator=(const CColourCurve& other)
{
    // Without this test, self-assignment would delete the samples before copying them.
    if (&other == this)
        return *this;
    RemoveSamples();
    for (int i = 0; i < other.GetSampleCount(); ++i)
        m_samples.Add(new PPt(other.GetSample(i).x, other.GetSample(i).y));
    m_first = other.m_first;
    m_second = other.m_second;
    return *this;
}

CColourCurve::~CColourCurve()
{
    RemoveSamples();
}

void CColourCurve::RemoveSamples()
{
    // CObArray does not delete the objects it points to, so they go first.
    for (INT_PTR i = 0; i < m_samples.GetSize(); ++i)
        delete m_samples[i];
    m_samples.RemoveAll();
}

bool CColourCurve::operator==(const CColourCurve& other) const
{
    if (GetSampleCount() != other.GetSampleCount() || !(m_first == other.m_first) || !(m_second == other.m_second))
        return false;
    for (int i = 0; i < GetSampleCount(); ++i)
        if (GetSample(i).x != other.GetSample(i).x || GetSample(i).y != other.GetSample(i).y)
            return false;
    return true;
}

void CColourCurve::Serialize(CArchive& ar)
{
    int version = kCurveVersion;
    SerializeObjectWa(ar, version, kCurveVersion);
    if (ar.IsStoring()) {
        ar.WriteCount(m_samples.GetSize());
        for (INT_PTR i = 0; i < m_samples.GetSize(); ++i)
            ar.WriteObject(m_samples[i]);
    } else {
        RemoveSamples();
        const DWORD_PTR count = ar.ReadCount();
        // Consecutive x within 0..100 allow at most 101 samples, so a larger count is refused
        // before reading any.
        if (count > DWORD_PTR(kMaxSamples))
            AfxThrowArchiveException(CArchiveException::badIndex);
        for (DWORD_PTR i = 0; i < count; ++i) {
            PPt* sample = static_cast<PPt*>(ar.ReadObject(RUNTIME_CLASS(PPt)));
            if (!sample)
                AfxThrowArchiveException(CArchiveException::badClass);
            // The archive returns the same pointer for an object named twice; the copy keeps
            // RemoveSamples from deleting it twice.
            m_samples.Add(sample->AdoptFromArchive() ? sample : new PPt(sample->x, sample->y));
            const PPt& added = GetSample(int(i));
            // Checked after adding, so the array already owns the sample when the exception
            // leaves. The x values 10, 11, 13 fail at 13.
            if (added.x < 0 || added.x > 100 || (i > 0 && added.x != GetSample(int(i) - 1).x + 1))
                AfxThrowArchiveException(CArchiveException::badIndex);
        }
    }
    m_first.Serialize(ar);
    m_second.Serialize(ar);
}
