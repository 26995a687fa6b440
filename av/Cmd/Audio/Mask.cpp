/*
 * Splits a block's gains into a constant matrix and per-sample data. Analyse walks the pan and
 * volume envelopes once and keeps the constant part and the kind until the length or the lists
 * change. Produce starts from that result and walks the same lists again to build the frame. The
 * two walks must fold constants by the same rules: a scale that one leaves out of the frame has to
 * be in the matrix of the other, or it is lost or applied twice.
 */
#include "Cmd/Audio/Mask.h"

#include "Cmd/Audio/AudioUtils.h"
#include "Cmd/Video/VideoSerial.h"

#include "engine/frames/AudioFrame.h"

#include <algorithm>
#include <new>

namespace QuarnAV::Cmd::Audio {

VN_IMPLEMENT_DYNCREATE_NAMED(CMask, CSourceCmd, "QuarnAV::Cmd::Audio::CMask")

namespace {

using CMatrix = Kernel::CMatrix<double>;

bool IsAllZero(const CMatrix& m)
{
    return m.IsZero(0.0);
}

CMatrix AllOnes(double s)
{
    CMatrix m(2, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            m(r, c) = s;
    return m;
}

Kernel::CPtr<CAudioBuffer> NewMaskBuffer(int channels, int length)
{
    Kernel::CPtr<CAudioBuffer> buffer(new (std::nothrow) CAudioBuffer);
    if (!buffer || !buffer->Create(DWORD(length), channels, AudioSample_Float32, AudioLayout_Planar, true))
        return nullptr;
    return buffer;
}

} // namespace

CMask::~CMask() = default;

void CMask::Serialize(CArchive& ar)
{
    RefuseArchive(ar, _T("Cmd\\Audio\\Mask"), __LINE__, true);
}

void CMask::CopyFrom(const CCmd& other)
{
    CSourceCmd::CopyFrom(other);
    const auto* mask = dynamic_cast<const CMask*>(&other);
    if (!mask)
        return;
    // Going through the Add methods clones each envelope, so the two masks share none.
    m_length = mask->m_length;
    m_pans.clear();
    m_volumes.clear();
    for (const PanEntry& entry : mask->m_pans)
        AddPanEntry(entry.mode, *entry.envelope);
    for (const auto& envelope : mask->m_volumes)
        AddVolumeEntry(*envelope);
    m_analysed = false;
}

void CMask::SetLength(int length)
{
    m_length = length;
    m_analysed = false;
}

void CMask::AddPanEntry(int mode, const CEnvelope<double>& envelope)
{
    m_pans.push_back({ mode, std::unique_ptr<CEnvelope<double>>(envelope.Clone()) });
    m_analysed = false;
}

void CMask::AddVolumeEntry(const CEnvelope<double>& envelope)
{
    m_volumes.emplace_back(envelope.Clone());
    m_analysed = false;
}

Kernel::CMatrix<double> CMask::GetConstantMatrix()
{
    Analyse();
    return m_constant;
}

bool CMask::IsConstant()
{
    Analyse();
    return m_constantMask;
}

int CMask::GetKind()
{
    Analyse();
    return m_kind;
}

CTRange CMask::TestRange() const
{
    // Envelope positions are sample offsets from the block start, so a block of 1024 samples is
    // tested from 0 to 1024.
    return CTRange(CTPos(0), CTPos(m_length), true, false);
}

void CMask::Analyse()
{
    if (m_analysed)
        return;
    m_constantMask = true;
    m_volumeVaries = false;
    m_kind = NoData;
    m_constant = CMatrix::Identity(2);
    // Set before the early returns below, so that an empty block or a zero matrix counts as
    // analysed too. An empty block keeps the identity and needs no frame.
    m_analysed = true;
    if (m_length < 1)
        return;
    const CTRange range = TestRange();
    double s = 1.0;
    double k = 1.0;
    for (const PanEntry& entry : m_pans) {
        if (!entry.envelope)
            continue;
        double value = 0.0;
        if (entry.envelope->IsConstant(range, value)) {
            // Each pan multiplies from the left, so it acts on the result of the pans before it. A
            // zero matrix stays zero whatever follows, which ends the scan. If an earlier pan
            // varied, the kind stays Matrix and Produce still makes a frame.
            m_constant = AudioUtils::PanMatrix(value, entry.mode) * m_constant;
            if (IsAllZero(m_constant))
                return;
            continue;
        }
        // What came before goes into the per-sample matrices, or into the
        // factor when it is a uniform scale.
        if (AudioUtils::IsUniformScale(m_constant, k))
            s *= k;
        // Constants after a varying pan are collected afresh, because matrices cannot be moved
        // across it. Only a uniform scale can, which is why it went into s.
        m_constant = CMatrix::Identity(2);
        m_constantMask = false;
        m_kind = Matrix;
    }
    for (const auto& envelope : m_volumes) {
        if (!envelope)
            continue;
        double value = 0.0;
        if (envelope->IsConstant(range, value)) {
            s *= AudioUtils::VolumeFactor(*envelope, value);
            if (s == 0.0)
                break;
            continue;
        }
        m_constantMask = false;
        m_volumeVaries = true;
        // Matrix (4) outranks Factor (1): when a pan varies as well, Produce multiplies the volume
        // into the matrix channels.
        m_kind = std::max(m_kind, int(Factor));
    }
    if (m_kind == Matrix) {
        // The frame carries the whole per-sample matrix (constant pans after
        // the last varying one folded in when they are not a uniform scale),
        // and the addition multiplies element by element: every element gets
        // the factor alone, so the matrix's cross terms reach the output.
        if (AudioUtils::IsUniformScale(m_constant, k))
            s *= k;
        m_constant = AllOnes(s);
        return;
    }
    // No pan varies here, so all of them are in the matrix. Constant volume factors of 0.5 and 0.8
    // make s 0.4 and scale every element by it.
    m_constant *= s;
}

CmdResult CMask::Produce(Kernel::CPtr<CAudioFrame>& out)
{
    Analyse();
    // Leaves out null, so the output item carries no frame and the constant matrix is the whole
    // gain.
    if (m_constantMask)
        return CmdResult::Done;
    CMatrix m = CMatrix::Identity(2);
    double s = 1.0;
    double k = 1.0;
    Kernel::CPtr<CAudioBuffer> q;
    // Takes in the constants met since the last varying pan. A uniform scale is kept off the
    // buffer because Analyse has already put it into m_constant.
    auto foldIntoQ = [&] {
        if (AudioUtils::IsUniformScale(m, k))
            s *= k;
        else
            AudioUtils::MultiplyByMatrix(*q, m);
        m = CMatrix::Identity(2);
    };
    for (const PanEntry& entry : m_pans) {
        if (!entry.envelope)
            continue;
        double value = 0.0;
        if (entry.envelope->IsConstant(TestRange(), value)) {
            m = AudioUtils::PanMatrix(value, entry.mode) * m;
            if (IsAllZero(m))
                break;
            continue;
        }
        if (q) {
            foldIntoQ();
            AudioUtils::MultiplyByPanEnvelope(*q, *entry.envelope, entry.mode);
            continue;
        }
        // The first varying pan creates the buffer, with one channel for each element of the 2 x 2
        // matrix.
        q = NewMaskBuffer(4, m_length);
        if (!q)
            return CmdResult::Failed;
        if (AudioUtils::IsUniformScale(m, k)) {
            s *= k;
            AudioUtils::SetFromPanEnvelope(*q, *entry.envelope, entry.mode);
        } else {
            // Constants that are not a uniform scale have to be in the buffer first, so that the
            // envelope is applied after them.
            AudioUtils::FillWithMatrix(*q, m);
            AudioUtils::MultiplyByPanEnvelope(*q, *entry.envelope, entry.mode);
        }
        m = CMatrix::Identity(2);
    }
    Kernel::CPtr<CAudioBuffer> v;
    if (m_volumeVaries) {
        for (const auto& envelope : m_volumes) {
            if (!envelope)
                continue;
            double value = 0.0;
            if (envelope->IsConstant(TestRange(), value)) {
                s *= AudioUtils::VolumeFactor(*envelope, value);
                // The constant matrix is zero as well by then, so the remaining envelopes cannot
                // matter.
                if (s == 0.0)
                    break;
                continue;
            }
            if (v) {
                AudioUtils::MultiplyByVolumeEnvelope(*v, *envelope);
                continue;
            }
            v = NewMaskBuffer(1, m_length);
            if (!v)
                return CmdResult::Failed;
            AudioUtils::SetFromVolumeEnvelope(*v, *envelope);
        }
    }
    Kernel::CPtr<CAudioBuffer> result = q ? q : v;
    if (q) {
        // Picks up the constant pans after the last varying one; the volume curve then goes into
        // the same buffer, as only one is handed out.
        foldIntoQ();
        if (v)
            AudioUtils::MultiplyByFactors(*q, *v);
    }
    // The constant part (m and s) reaches the addition through the constant
    // matrix, not through the frame.
    if (!result)
        result = NewMaskBuffer(1, m_length);
    if (!result)
        return CmdResult::Failed;
    out = new (std::nothrow) CAudioFrame;
    if (!out)
        return CmdResult::Failed;
    out->SetBuffer(result);
    out->SetValidRange(Kernel::CInterval<LONG>(0, m_length));
    out->SetDevicePos(0);
    return CmdResult::Done;
}

} // namespace QuarnAV::Cmd::Audio
