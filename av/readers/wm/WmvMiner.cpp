/*
 * Serves single video frames from a short, time-ordered list of decoded ones. A request becomes an
 * interval [t0, t1) in 100 ns units, one frame duration long. The list is searched first; on a
 * miss, samples are read and turned into frames until one lies at or past t1 or no more come, and
 * the list is searched again. Selecting another stream or opening another file empties the list,
 * since its frames belong to the old one.
 */
#include "readers/wm/WmvMiner.h"

#include "readers/MinerFactory.h"
#include "readers/MinerTypes.h"
#include "readers/ReaderFrames.h"
#include "readers/mine/MineThread.h"
#include "readers/mine/requests/MineRequest.h"
#include "readers/mine/requests/VideoRequestTarget.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/frames/VideoFrame.h"

#include <amvideo.h>
#include <dvdmedia.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QuarnAV {

namespace {

CMiner* CreateWmvMiner(CMineThread* owner, CBitmapAllocator* allocator)
{
    return new CWmvMiner(owner, allocator);
}

const bool wmvMinerRegistered =
    (CMinerFactory::Register(MINE_REQUEST_VIDEO, Miner_WindowsMedia, &CreateWmvMiner), true);

} // namespace

CWmvMiner::~CWmvMiner()
{
    StopAndWait();
    m_cache.clear();
}

// Finds the cached frame that best suits [t0, t1). With final false it answers null whenever
// reading on could still change the choice; with final true it settles for the nearest end of the
// list. The pointer returned is borrowed from the cache entry.
CVideoFrame* CWmvMiner::Pick(const std::list<Cached>& cache, LONGLONG t0, LONGLONG t1, bool final)
{
    if (cache.empty())
        return nullptr;
    // Until a frame at or past t1 is cached, the last candidate has no known end.
    if (!final && cache.back().time < t1)
        return nullptr;
    if (final && cache.front().time > t0)
        return cache.front().frame.Get();
    const Cached* best = nullptr;
    LONGLONG bestScore = 0;
    for (auto e = cache.begin(); e != cache.end(); ++e) {
        auto n = std::next(e);
        if (n == cache.end())
            break;
        // A frame lasts until the next one's time. For t0 400000, t1 800000 and frames at 300000,
        // 700000 and 1100000, the first scores 300000 and the second 100000, so the first wins. On
        // equal scores the earlier frame stays.
        LONGLONG score = 0;
        if (e->time <= t0) {
            if (n->time <= t0)
                continue;
            score = n->time < t1 ? n->time - t0 : n->time - e->time;
        } else {
            if (e->time >= t1)
                continue;
            score = n->time < t1 ? n->time - t0 : t1 - e->time;
        }
        if (score > bestScore) {
            bestScore = score;
            best = &*e;
        }
    }
    if (best)
        return best->frame.Get();
    if (!final)
        return nullptr;
    // Reached when no frame with a successor scored, as for a time past the end of the stream: the
    // last frame then stands in.
    return cache.back().time < t1 ? cache.back().frame.Get() : nullptr;
}

Kernel::CPtr<CVideoFrame> CWmvMiner::MakeFrame(const CVideoRequestTarget& target)
{
    const CDIBFormat& format = target.GetStreamInfo().GetDIBFormat();
    const LONG width = format.GetWidth(), height = format.GetHeight();
    const CBitmapAllocator global;
    const CBitmapAllocator& maker = GetAllocator() ? *GetAllocator() : global;
    CBitmapPtr bitmap;
    // The bitmap takes the row order of the accepted format, so the sample can be copied in one
    // piece without flipping rows.
    if (!maker.CreateBitmap(bitmap, width, height, format.GetPixelFormat(), false,
                            m_topDown ? OriginType_TopDown : OriginType_BottomUp))
        return {};
    BYTE* data = nullptr;
    DWORD length = 0;
    CMemBlock* block = bitmap->GetPixelBlock();
    if (!m_sample || FAILED(m_sample->GetBufferAndLength(&data, &length)) || !block || length > block->GetSize())
        return {};
    std::memcpy(block->GetData(), data, length);
    // The fourth byte of RGB32 carries no defined alpha, so it is set to opaque.
    if (bitmap->GetBitsPerPixel() == 32)
        for (LONG y = 0; y < height; ++y) {
            BYTE* row = bitmap->GetBits(CPoint(0, y));
            for (LONG x = 0; x < width; ++x)
                row[4 * x + 3] = 255;
        }
    Kernel::CPtr<CVideoFrame> frame(new CVideoFrame);
    frame->SetBitmap(bitmap.Get());
    frame->SetLogicalRect(CRect(0, 0, width, height));
    frame->SetValidRect(CRect(0, 0, width, height));
    frame->SetFieldInfo(ReaderFieldInfo(target.GetStreamInfo().GetInterlacingType()));
    return frame;
}

bool CWmvMiner::Fill(const CVideoRequestTarget& target, LONGLONG t0, LONGLONG t1)
{
    // Reading on pays only if t0 is not before the oldest cached frame and at most m_window past
    // the newest; otherwise the list is dropped and the reader seeks.
    if (!m_cache.empty() && !(m_cache.front().time <= t0 && t0 <= m_cache.back().time + m_window))
        m_cache.clear();
    const bool seek = m_cache.empty();
    if (seek) {
        if (GetOwner())
            GetOwner()->ReleaseTarget(target);
        // Starts one frame duration early so that the frame already showing at t0 is likely to be
        // read too.
        if (FAILED(m_reader->SetRange(QWORD(std::max<LONGLONG>(t0 - m_frameDuration, 0)), 0)))
            return false;
    }
    for (;;) {
        m_sample.Release();
        QWORD time = 0, duration = 0;
        DWORD flags = 0, output = 0;
        WORD number = 0;
        if (FAILED(m_reader->GetNextSample(m_streamNumber, &m_sample, &time, &duration, &flags, &output, &number))
            || !m_sample)
            return true;
        m_sampleTime = LONGLONG(time);
        Kernel::CPtr<CVideoFrame> frame = MakeFrame(target);
        if (!frame)
            return false;
        m_cache.push_back({ frame, m_sampleTime });
        // Keeps the last frame before t0, which may still be showing then. With t0 800000 and
        // frames at 0, 400000 and 800000, only the first is dropped.
        if (!seek)
            while (m_cache.size() > 1 && std::next(m_cache.begin())->time < t0)
                m_cache.pop_front();
        if (m_sampleTime >= t1)
            return true;
    }
}

void CWmvMiner::Serve(CMineRequest* request)
{
    const CTRange none;
    const auto* target = dynamic_cast<const CVideoRequestTarget*>(&request->GetTarget());
    if (!target)
        return Deliver(request, E_FAIL, nullptr, none);
    const HRESULT opened = OpenTarget(*target, true);
    if (FAILED(opened))
        return Deliver(request, opened, nullptr, none);
    const CVideoStreamInfo& info = target->GetStreamInfo();
    const CDIBFormat& format = info.GetDIBFormat();
    if (target->GetStream() != m_stream) {
        const LONG bits = Kernel::BitsPerPixelOf(format.GetPixelFormat());
        auto accept = [&](const WM_MEDIA_TYPE& t) {
            if (t.majortype != WMMEDIATYPE_Video || t.subtype != WMMEDIASUBTYPE_RGB32 || !t.pbFormat
                || info.GetInterlacingType() != InterlaceType(0))
                return false;
            const BITMAPINFOHEADER* h = nullptr;
            double aspect = 1.0;
            // The size is checked before each cast, so the bitmap header lies inside the format
            // block.
            if (t.formattype == WMFORMAT_VideoInfo && t.cbFormat >= 88) {
                h = &reinterpret_cast<const VIDEOINFOHEADER*>(t.pbFormat)->bmiHeader;
            } else if (t.formattype == WMFORMAT_VideoInfo2 && t.cbFormat >= 112) {
                const auto* vih2 = reinterpret_cast<const VIDEOINFOHEADER2*>(t.pbFormat);
                h = &vih2->bmiHeader;
                if (h->biWidth <= 0 || vih2->dwPictAspectRatioY == 0)
                    return false;
                // Pixel aspect from picture aspect: 720 by 576 shown at 16:9 gives 576 * 16 / (720
                // * 9), about 1.422.
                aspect = double(std::abs(h->biHeight)) * vih2->dwPictAspectRatioX
                         / (double(h->biWidth) * vih2->dwPictAspectRatioY);
            }
            if (!h || h->biCompression != 0 || h->biWidth != format.GetWidth()
                || std::abs(h->biHeight) != format.GetHeight() || LONG(h->biBitCount) != bits
                || std::abs(format.GetPixelAspectRatio() - aspect) > 1e-6)
                return false;
            // A negative height means top-down rows; MakeFrame relies on this.
            m_topDown = h->biHeight < 0;
            return true;
        };
        if (target->GetStream() < 0 || FAILED(SelectOutput(DWORD(target->GetStream())))
            || !ChooseFormat(DWORD(target->GetStream()), accept))
            return Deliver(request, E_FAIL, nullptr, none);
        m_stream = target->GetStream();
        m_frameDuration = info.GetFrameRate() > 0 ? LONGLONG(std::floor(10000000.0 / info.GetFrameRate() + 0.5)) : 0;
        m_cache.clear();
    }
    const double rate = info.GetFrameRate();
    // Computed from the frame number and rate rather than from the rounded duration, so the error
    // does not grow: frame 3000 at 30 fps is 1000000000, while 3000 * 333333 falls 1000 short.
    const LONGLONG t0 = target->IsRequestByTime() || rate <= 0
                            ? LONGLONG(target->GetTime().GetSeconds() * 10000000.0)
                            : LONGLONG(std::floor(double(target->GetFrame()) / rate * 10000000.0));
    const LONGLONG t1 = t0 + m_frameDuration;
    CVideoFrame* picked = Pick(m_cache, t0, t1, false);
    if (!picked) {
        if (!Fill(*target, t0, t1))
            return Deliver(request, E_FAIL, nullptr, none);
        picked = Pick(m_cache, t0, t1, true);
    }
    if (!picked)
        return Deliver(request, E_FAIL, nullptr, none);
    Deliver(request, S_OK, picked, none);
}

} // namespace QuarnAV
