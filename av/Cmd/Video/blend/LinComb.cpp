/*
 * Adds up its input pictures, each multiplied by its weight, into one new frame. Execute gathers
 * the frames, a common format and the united area, then accumulates them in the order that
 * AccumulationOrder picks from the weights. An identity passes input 0 on instead.
 */
#include "Cmd/Video/blend/LinComb.h"

#include "pixels/MixRoutines.h"
#include "Cmd/Video/VideoData.h"
#include "Cmd/Video/VideoSerial.h"
#include "Cmd/core/Pin.h"

#include "engine/frames/VideoFrame.h"

namespace QuarnAV::Cmd::Video {

VN_IMPLEMENT_SERIAL_NAMED(CLinComb, CVideoCmd, 1, "QuarnAV::Cmd::Video::CLinComb")

CLinComb::CLinComb(int inputCount) : CVideoCmd(inputCount, 1), m_weights(size_t(std::max(inputCount, 0)), 0.0) {}

void CLinComb::CopyFrom(const CCmd& other)
{
    CVideoCmd::CopyFrom(other);
    if (const auto* comb = dynamic_cast<const CLinComb*>(&other))
        m_weights = comb->m_weights;
    // Execute uses an index into the weights to pick a frame, so there must be exactly one weight
    // for each input; added ones are zero.
    m_weights.resize(size_t(GetInputCount()), 0.0);
}

void CLinComb::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoCmd::Serialize(ar);
    ar << LONG(m_weights.size());
    for (double weight : m_weights)
        ar << weight;
}

// Takes the first unused weight that keeps the running sum within 0 to 1, or else the last unused
// one. For -0.5, 1.0, 0.5 the order is 1, 0, 2 with sums 1.0, 0.5, 1.0; for 2, -1 nothing fits at
// first, so it is 1, 0.
std::vector<int> CLinComb::AccumulationOrder(const std::vector<double>& weights)
{
    const int n = int(weights.size());
    std::vector<bool> taken(size_t(n), false);
    std::vector<int> order;
    double sum = 0.0;
    for (int step = 0; step < n; ++step) {
        int next = -1;
        for (int i = 0; i < n && next < 0; ++i)
            if (!taken[size_t(i)] && sum + weights[size_t(i)] >= 0.0 && sum + weights[size_t(i)] <= 1.0)
                next = i;
        for (int i = n - 1; i >= 0 && next < 0; --i)
            if (!taken[size_t(i)])
                next = i;
        taken[size_t(next)] = true;
        sum += weights[size_t(next)];
        order.push_back(next);
    }
    return order;
}

CmdResult CLinComb::Execute()
{
    const int n = GetInputCount();
    if (IsIdentity()) {
        CVideoData* only = GetInputData(0);
        return only && GetOutput(0)->SetData(only) ? CmdResult::Done : CmdResult::Failed;
    }
    std::vector<CVideoFrame*> frames(size_t(n), nullptr);
    LONG format = Kernel::PixelFormat_Unknown;
    CRect united(0, 0, 0, 0);
    for (int i = 0; i < n; ++i) {
        CVideoFrame* frame = GetInputFrame(i);
        if (!frame || !frame->GetBitmap())
            return CmdResult::Failed;
        frames[size_t(i)] = frame;
        // The numerically largest format wins, so the choice depends on the order of the format
        // values.
        format = std::max<LONG>(format, frame->GetBitmap()->GetPixelFormat());
        united.UnionRect(united, frame->GetLogicalRect());
    }
    if (n == 0 || Kernel::BitsPerPixelOf(format) < 0)
        return CmdResult::Failed;
    const CRect o = ClipToOutput(0, united);
    // The frame must start zero-filled: pictures are added to it, and parts that no input covers
    // stay as they are.
    Kernel::CPtr<CVideoFrame> out(MakeFrame(o, PixelFormat(format)));
    if (!out)
        return CmdResult::Failed;
    CBitmap& result = *out->GetBitmap();
    for (int i : AccumulationOrder(m_weights)) {
        const CVideoFrame& frame = *frames[size_t(i)];
        CRect part;
        part.IntersectRect(frame.GetLogicalRect(), o);
        if (part.IsRectEmpty())
            continue;
        const CRect& logical = frame.GetLogicalRect();
        const CRect& valid = frame.GetValidRect();
        Accumulate(result, part.left - o.left, part.top - o.top, part.Width(), part.Height(), *frame.GetBitmap(),
                   m_weights[size_t(i)], valid.left + part.left - logical.left, valid.top + part.top - logical.top);
    }
    // Input 0 alone decides the field structure; the check on n above ensures that it exists.
    out->SetFieldInfo(frames[0]->GetFieldInfo());
    return PlaceOutput(0, out) ? CmdResult::Done : CmdResult::Failed;
}

} // namespace QuarnAV::Cmd::Video
