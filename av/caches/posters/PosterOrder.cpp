/*
 * Makes a poster in steps: Process is called repeatedly, and each call starts or polls a video
 * pipeline until a draft pass and then a second pass are done. An order for a file has two stages
 * in front of this, asking the mine for the file's formats and composing a record list from the
 * answer, after which it runs the same base code. IsReady, IsStarted and GetLastActivity report on
 * whichever stage is current. Orders are matched by position, size and hash, and the outcome goes
 * to the listeners as window messages.
 */
#include "caches/posters/PosterOrder.h"

#include "caches/posters/PosterServer.h"
#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/frames/VideoFrame.h"
#include "engine/state/EngineServices.h"
#include "pipeline/AVQuality.h"
#include "pipeline/VideoPipeline.h"
#include "readers/mine/Mine.h"
#include "readers/mine/requests/FormatRequest.h"
#include "records/Rec/AV/Video/RecTree.h"
#include "records/Rec/RecList.h"

#include <Common/HashArchive.h>

#include <Q2DLtScale.h>
#include <zlib.h>

#include <cmath>
#include <limits>

namespace QuarnAV {

namespace {

// The running CRC-32 of the bytes after value, without the final inversion.
DWORD ContinueCrc32(DWORD value, const BYTE* bytes, size_t count)
{
    // zlib's crc32 inverts the value on entry and again on return; the two complements here cancel
    // that. A start of 0xFFFFFFFF thus reaches zlib as 0, its usual beginning, and the result is
    // the complement of the ordinary CRC-32.
    return ~static_cast<DWORD>(crc32(~value & 0xFFFFFFFFu, bytes, static_cast<uInt>(count)));
}

} // namespace

// A null stream leaves m_stream as constructed; a file order passes none and fills it in once the
// formats are known.
CPosterOrder::CPosterOrder(CPosterServer* server, const CSize& size, const CTPos& position, Rec::CRecList* records,
                           const CVideoStreamInfo* stream)
    : m_server(server), m_records(records), m_position(position), m_size(size)
{
    if (stream)
        m_stream = *stream;
}

CPosterOrder::~CPosterOrder()
{
    DropPipeline();
}

IEngineServices* CPosterOrder::GetEngine() const
{
    return m_server ? m_server->GetEngine() : nullptr;
}

CMine* CPosterOrder::GetMine() const
{
    IEngineServices* engine = GetEngine();
    return engine ? engine->GetMine() : nullptr;
}

// The order's own event comes first, then the server's work event; without either the result is
// null.
HANDLE CPosterOrder::GetSignalEvent() const
{
    return m_event ? m_event : (m_server ? m_server->GetWorkEvent() : nullptr);
}

// Fits the picture as displayed into the box, keeping its shape. For 1920 by 1080 with square
// pixels and a 160 by 120 box, the scale is the smaller of 0.0833 and 0.1111, giving 160 by 90. A
// smaller picture is enlarged. The negated test also turns away a NaN aspect, and a very long,
// thin picture can round to a zero side, which Process treats as failure.
CSize CPosterOrder::FitSize(LONG width, LONG height, double pixelAspect, const CSize& box)
{
    if (width <= 0 || height <= 0 || !(pixelAspect > 0))
        return CSize(0, 0);
    const double shown = width * pixelAspect;
    const double s = std::min(box.cx / shown, static_cast<double>(box.cy) / height);
    return CSize(static_cast<LONG>(std::floor(shown * s + 0.5)), static_cast<LONG>(std::floor(height * s + 0.5)));
}

int CPosterOrder::Process(CVideoFrame** frame)
{
    *frame = nullptr;
    if (m_cancelled)
        return Process_Failed;
    // True once for each pass, as the pipeline is dropped between them; other calls only poll.
    if (!m_pipeline) {
        CAVQuality quality;
        InitQuality(quality, m_pass == 0 ? ManufactureQuality_Draft : ManufactureQuality(5));
        const CDIBFormat& format = m_stream.GetDIBFormat();
        const LONG width = format.GetWidth(), height = format.GetHeight();
        const CSize out = FitSize(width, height, format.GetPixelAspectRatio(), m_size);
        if (out.cx <= 0 || out.cy <= 0)
            return Process_Failed;
        // The scales run from stored pixels to the output, so they differ when pixels aren't
        // square. 720 by 576 shown as 768 by 576 in a 160 by 120 box gives 160/720 across and
        // 120/576 down.
        const Q2DLtScale transform(double(out.cx) / width, double(out.cy) / height);
        const LONG pixel = format.GetPixelFormat();
        const unsigned flags = pixel == 3 || pixel == 6 || pixel == 7 ? VideoOutput_Alpha | VideoOutput_Plain
                                                                         : VideoOutput_Plain;
        // The poster's own options, whatever the engine's current ones are.
        CVideoRenderOptions options;
        options.fieldPass = 2;
        options.flag = FALSE;
        options.resolution = 96;
        options.useCache = FALSE;
        options.threeDImpl = 0;
        m_pipeline = new CVideoPipeline(GetEngine(), nullptr);
        m_holdsPipeline = true;
        m_pipeline->Prepare(m_position, m_records.Get(), m_stream.GetScaleMedia2Std(), m_stream, options,
                            quality.video, flags, transform, CRect(0, 0, out.cx, out.cy));
        m_pipeline->Build(true, false);
        m_pipeline->Start(GetSignalEvent(), true, 0, -1);
    }
    const int polled = m_pipeline->Poll();
    if (polled != Process_Done)
        return polled == Process_Failed ? Process_Failed : Process_Pending;
    *frame = m_pipeline->GetOutputFrame();
    // The draft frame is handed out although the result is still pending, so a caller must look at
    // the frame on that result too. It has to be fetched before DropPipeline clears the pointer;
    // the next call then builds the second pass.
    if (m_pass == 0) {
        m_pass = 1;
        DropPipeline();
        return Process_Pending;
    }
    return Process_Done;
}

// Covers the records and the stream but not position or size, which IsSameAs compares separately.
// Zero stands for not yet computed, so a failure to open the archive is tried again on the next
// call.
DWORD CPosterOrder::GetHash()
{
    if (m_hash != 0)
        return m_hash;
    CArchive* ar = QCHashArchiveOpen();
    if (!ar)
        return 0;
    DWORD records = m_records ? m_records->GetHash() : 0;
    *ar << records;
    m_stream.Serialize(*ar);
    m_hash = QCHashArchiveClose(ar);
    return m_hash;
}

void CPosterOrder::PutNotice(POSTERNOTIFY& notice, bool hasFrame)
{
    notice.m_hasFrame = hasFrame;
    notice.m_hash = GetHash();
    notice.m_position = m_position;
    notice.m_size = m_size;
}

void CPosterOrder::Notify(const std::vector<CPosterListener>& listeners, bool hasFrame)
{
    POSTERNOTIFY notice;
    PutNotice(notice, hasFrame);
    // One notice on the stack serves all listeners with only the id changed, so its address is
    // good only until this function returns.
    for (const CPosterListener& listener : listeners) {
        notice.m_id = listener.id;
        m_server->SendNotice(listener.window, WM_POSTER_NOTIFY, reinterpret_cast<WPARAM>(&notice), listener.value);
    }
}

bool CPosterOrder::IsReady() const
{
    // With no pipeline there is work to do at once: Process has to build one.
    return !m_pipeline || m_pipeline->HasSignal();
}

bool CPosterOrder::IsStarted() const
{
    return m_pipeline != nullptr;
}

DWORD CPosterOrder::GetLastActivity() const
{
    return m_pipeline ? m_pipeline->GetLastPollTime() : 0;
}

bool CPosterOrder::IsSameAs(CPosterOrder& other)
{
    // The cheap comparisons come first, so the hashes are computed only for orders with the same
    // position and size.
    return m_position.Ticks() == other.m_position.Ticks() && m_size == other.m_size && GetHash() == other.GetHash();
}

bool CPosterOrder::IsBig() const
{
    return m_holdsPipeline.load();
}

void CPosterOrder::DropPipeline()
{
    if (!m_pipeline)
        return;
    // The flag follows the pipeline's presence, so IsBig can answer without touching the pipeline
    // itself.
    m_holdsPipeline = false;
    m_pipeline->Finish();
    m_pipeline = nullptr;
}

bool CPosterOrder::RemoveListener(LONG id)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (it->id == id) {
            m_listeners.erase(it);
            return true;
        }
    return false;
}

void CPosterOrder::AppendListeners(const CPosterOrder& other)
{
    // The listeners are copied; the other order keeps its own list.
    m_listeners.insert(m_listeners.end(), other.m_listeners.begin(), other.m_listeners.end());
}

// ---------------------------------------------------------------- files

CFilePosterOrder::CFilePosterOrder(CPosterServer* server, const CSize& size, const CTPos& position,
                                   const CString& path)
    : CPosterOrder(server, size, position, nullptr, nullptr), m_path(path)
{
}

CFilePosterOrder::~CFilePosterOrder()
{
    if (m_formatState.load() == Format_Requested)
        if (CMine* mine = GetMine())
            mine->RevokeFormatRequest(m_requestId);
}

// Answers the format request. The state is stored before the signal is counted, so a Process that
// sees the signal also sees the result. Only the step from 0 to 1 sets the event. Release gives
// back the reference taken for this callback and must come last, as the order may be gone
// afterwards.
void CFilePosterOrder::OnFormats(LONG, const CMineRequestTarget&, LONG result, ULONG_PTR user)
{
    auto* order = reinterpret_cast<CFilePosterOrder*>(user);
    order->m_formatState = result < 0 ? Format_Failed : Format_Answered;
    if (order->m_signals.fetch_add(1) + 1 == 1)
        if (HANDLE event = order->GetSignalEvent())
            ::SetEvent(event);
    order->Release();
}

int CFilePosterOrder::Process(CVideoFrame** frame)
{
    *frame = nullptr;
    if (m_cancelled)
        return Process_Failed;
    CMine* mine = GetMine();
    if (!mine)
        return Process_Failed;
    if (m_formatState.load() == Format_NotRequested) {
        // The state, the signal count and the extra reference are all in place before the request
        // goes out. An answer arriving at once would otherwise have its signal wiped or find the
        // order without its reference.
        m_formatState = Format_Requested;
        m_lastPoll = ::GetTickCount();
        m_signals = 0;
        AddRef();  // the callback's
        mine->RequestFormats(CFormatRequest(m_path, m_streamIndex, &OnFormats, reinterpret_cast<ULONG_PTR>(this), 0, 0),
                             m_requestId);
    }
    m_lastPoll = ::GetTickCount();
    // The exchange consumes the signal, so the answer is handled by one call only; later calls go
    // by m_formatsKnown.
    if (m_signals.exchange(0) > 0 && !m_formatsKnown) {
        if (m_formatState.load() == Format_Failed)
            return Process_Failed;
        const Kernel::CPtr<CMediaFileStreamsInfo> streams = mine->FetchFormats(m_requestId);
        const CVideoStreamInfo* video = streams ? streams->GetPrimaryVideo(&m_streamIndex) : nullptr;
        if (!video)
            return Process_Failed;
        m_stream = *video;
        // File posters are drawn with square pixels.
        m_stream.GetDIBFormat().SetPixelAspectRatio(1.0);
        m_formatsKnown = true;
    }
    if (!m_formatsKnown)
        return Process_Pending;
    // Built once and kept for both passes. The range from 0 to the largest position covers the
    // whole file, and the pushed settings are popped in reverse order.
    if (!m_records) {
        Rec::AV::Video::CRecTree recorder;
        recorder.PushTimelineTransform(m_stream.GetScaleMedia2Std());
        recorder.PushSizeMode(SizeMode(1));
        recorder.PushSpatialResampling(4);
        recorder.Compose(m_path, m_streamIndex, CTPos(0), CTPos(std::numeric_limits<LONGLONG>::max()), true, nullptr);
        recorder.PopSpatialResampling();
        recorder.PopSizeMode();
        recorder.PopTimelineTransform();
        m_records = recorder.GetRecList();
    }
    return CPosterOrder::Process(frame);
}

DWORD CFilePosterOrder::GetHash()
{
    if (m_hash != 0)
        return m_hash;
    // The file (its full path in lower case, as UTF-16 code units) and the box
    // asked for; the position is not part of it.
    WCHAR full[MAX_PATH * 4];
    // GetFullPathNameW returns 0 on failure and the needed length when the buffer is too small;
    // both cases fall back to the path as given.
    const DWORD length = ::GetFullPathNameW(m_path, MAX_PATH * 4, full, nullptr);
    CString name = length > 0 && length < MAX_PATH * 4 ? CString(full) : m_path;
    name.MakeLower();
    std::vector<BYTE> bytes;
    for (int i = 0; i < name.GetLength(); ++i) {
        const unsigned unit = static_cast<unsigned>(name[i]) & 0xFFFF;
        // Low byte first, so the letter a becomes 61 00 in hexadecimal. The box sides below follow
        // the same order: 160 becomes A0 00 00 00.
        bytes.push_back(BYTE(unit));
        bytes.push_back(BYTE(unit >> 8));
    }
    for (LONG v : { m_size.cx, m_size.cy })
        for (int i = 0; i < 4; ++i)
            bytes.push_back(BYTE(static_cast<DWORD>(v) >> (8 * i)));
    m_hash = ContinueCrc32(0xFFFFFFFFu, bytes.data(), bytes.size());
    return m_hash;
}

void CFilePosterOrder::Notify(const std::vector<CPosterListener>& listeners, bool hasFrame)
{
    FILEPOSTERNOTIFY notice;
    PutNotice(notice, hasFrame);
    notice.m_path = m_path;
    for (const CPosterListener& listener : listeners) {
        notice.m_id = listener.id;
        m_server->SendNotice(listener.window, WM_FILEPOSTER_NOTIFY, reinterpret_cast<WPARAM>(&notice),
                             listener.value);
    }
}

bool CFilePosterOrder::IsReady() const
{
    // Until the formats are known, only the callback's signal counts. That makes this false before
    // the first Process, so a caller can't wait for it to begin; IsStarted tells such an order
    // apart.
    if (!m_formatsKnown)
        return m_signals.load() > 0;
    return CPosterOrder::IsReady();
}

bool CFilePosterOrder::IsStarted() const
{
    return m_formatState.load() != Format_NotRequested;
}

DWORD CFilePosterOrder::GetLastActivity() const
{
    // While the formats are awaited there is no pipeline to ask, so the time of the last Process
    // call is used.
    return m_formatsKnown ? CPosterOrder::GetLastActivity() : m_lastPoll.load();
}

} // namespace QuarnAV
