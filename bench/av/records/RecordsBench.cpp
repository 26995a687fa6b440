// A recorded timeline of 10,000 records: 909 clips, each a composite with its
// own placement, clip range, keyed opacity and keyed motion, and one base format
// on the root. Recording, archiving, hashing, loading and replaying it.
#include "engine/formats/DIBFormat.h"
#include "records/MotionParams.h"
#include "records/NodeEnvelope.h"
#include "records/ParamsEnvelope.h"
#include <Common/HashArchive.h>
#include "records/Rec/AV/Video/RecTree.h"
#include "records/Rec/RecList.h"
#include "engine/time/TimeXForm.h"
#include "engine/time/TRange.h"

#include <afx.h>

#include <benchmark/benchmark.h>

#include <vector>

using namespace QuarnAV;

namespace {

// Measures each stage in the life of a render record list over one fixed timeline. RecordTimeline
// drives a record tree and hands back its list; Archive and Hash each run that list's Serialize,
// one into memory and one into a hash archive. The benchmarks time these steps together or singly,
// building whatever a step needs as input before the timed loop. Each ends in SetRecords, which
// rejects a run whose list has the wrong number of records.
constexpr int kClips = 909;
// Each clip adds 11 records: the begin and end of its composite, four pushes, four pops and one
// Compose. With the base format that gives 1 + 909 * 11 = 10,000, so a call added to or taken from
// RecordTimeline's loop must change this figure too.
constexpr INT_PTR kRecords = 1 + kClips * 11;
constexpr LONGLONG kSecond = CTBase::TicksPerSecond;

// One set of envelopes serves all the clips, which take them by address. The benchmarks declare it
// before any list, so it is destroyed after them.
struct CClipEnvelopes
{
    CClipEnvelopes()
    {
        fade.AddKey(CTPos(0), 0.0, KeyInterpolation_EaseIn);
        fade.AddKey(CTPos(kSecond / 2), 1.0);
        Kernel::CPtr<CMotionParams> from(new CMotionParams), to(new CMotionParams);
        to->SetPosX(0.25);
        to->SetRotation(0.1);
        motion.AddKey(CTPos(0), Kernel::CPtr<CParams>(from.Get()));
        motion.AddKey(CTPos(4 * kSecond), Kernel::CPtr<CParams>(to.Get()), KeyInterpolation_EaseInOut);
    }
    CNodeEnvelope<double> fade { 1.0 };
    CParamsEnvelope<CParams, CParamsTarget> motion;
};

Kernel::CPtr<Rec::CRecList> RecordTimeline(const CClipEnvelopes& envelopes)
{
    Rec::AV::Video::CRecTree root;
    root.PushParamsBaseFormat(CDIBFormat(CSize(1280, 720)));
    for (int clip = 0; clip < kClips; ++clip) {
        CVideoRenderUser* composite = root.BeginComposite(nullptr);
        // Clips lie end to end at normal speed: clip 2 is offset by 2 * 4 = 8 seconds, and the
        // last, 908, by 3,632 seconds.
        composite->PushTimelineTransform(CTimeXForm(1.0, CDouble128(LONGLONG(clip) * 4 * kSecond)));
        composite->PushClipRange(CTRange(CTPos(0), CTPos(4 * kSecond)));
        composite->PushOpacityEnvelope(&envelopes.fade);
        composite->PushMotionEnvelope(&envelopes.motion);
        composite->Compose(L"clip.avi", 0, CTPos(0), CTPos(4 * kSecond), false, nullptr);
        // The pops mirror the pushes in reverse order, and each one is a record of its own.
        composite->PopMotionEnvelope();
        composite->PopOpacityEnvelope();
        composite->PopClipRange();
        composite->PopTimelineTransform();
        composite->EndComposite();
    }
    Kernel::CPtr<Rec::CRecList> list;
    root.GetRecList(list);
    return list;
}

std::vector<BYTE> Archive(const Rec::CRecList& list)
{
    // Grown in large steps, so that the copying of a growing buffer is not what
    // is measured.
    CMemFile file(1u << 20);
    {
        CArchive ar(&file, CArchive::store);
        // Serialize both stores and loads, so it is not const; with a storing archive it is used
        // here only to write.
        const_cast<Rec::CRecList&>(list).Serialize(ar);
        // The archive buffers its output, so it must be closed before the file's length is taken.
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// What GetHash does the first time, done every time.
DWORD Hash(const Rec::CRecList& list)
{
    CArchive* ar = QCHashArchiveOpen();
    const_cast<Rec::CRecList&>(list).Serialize(*ar);
    return QCHashArchiveClose(ar);
}

void SetRecords(benchmark::State& state, INT_PTR count)
{
    if (count != kRecords)
        state.SkipWithError("the timeline does not hold the records it should");
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RecordArchiveAndHashTimeline(benchmark::State& state)
{
    CClipEnvelopes envelopes;
    INT_PTR count = 0;
    for (auto _ : state) {
        Kernel::CPtr<Rec::CRecList> list = RecordTimeline(envelopes);
        std::vector<BYTE> bytes = Archive(*list);
        benchmark::DoNotOptimize(bytes.data());
        // The list is new in every iteration, so GetHash has no earlier result to return.
        benchmark::DoNotOptimize(list->GetHash());
        count = list->GetCount();
    }
    SetRecords(state, count);
}
BENCHMARK(BM_RecordArchiveAndHashTimeline)->Unit(benchmark::kMillisecond);

void BM_RecordTimeline(benchmark::State& state)
{
    CClipEnvelopes envelopes;
    INT_PTR count = 0;
    for (auto _ : state) {
        Kernel::CPtr<Rec::CRecList> list = RecordTimeline(envelopes);
        count = list->GetCount();
    }
    SetRecords(state, count);
}
BENCHMARK(BM_RecordTimeline)->Unit(benchmark::kMillisecond);

void BM_ArchiveTimeline(benchmark::State& state)
{
    CClipEnvelopes envelopes;
    Kernel::CPtr<Rec::CRecList> list = RecordTimeline(envelopes);
    size_t size = 0;
    for (auto _ : state) {
        std::vector<BYTE> bytes = Archive(*list);
        size = bytes.size();
    }
    SetRecords(state, list->GetCount());
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}
BENCHMARK(BM_ArchiveTimeline)->Unit(benchmark::kMillisecond);

void BM_HashTimeline(benchmark::State& state)
{
    CClipEnvelopes envelopes;
    Kernel::CPtr<Rec::CRecList> list = RecordTimeline(envelopes);
    for (auto _ : state)
        benchmark::DoNotOptimize(Hash(*list));
    SetRecords(state, list->GetCount());
}
BENCHMARK(BM_HashTimeline)->Unit(benchmark::kMillisecond);

void BM_LoadTimeline(benchmark::State& state)
{
    CClipEnvelopes envelopes;
    // The temporary list lives until the end of this statement, which is enough because Archive
    // returns its own copy of the bytes.
    const std::vector<BYTE> bytes = Archive(*RecordTimeline(envelopes));
    INT_PTR count = 0;
    for (auto _ : state) {
        // The file is attached to the existing bytes without copying or freeing them, so the
        // vector must outlive it.
        CMemFile file(const_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        Kernel::CPtr<Rec::CRecList> list(new Rec::CRecList);
        list->Serialize(ar);
        count = list->GetCount();
    }
    SetRecords(state, count);
}
BENCHMARK(BM_LoadTimeline)->Unit(benchmark::kMillisecond);

// Replay onto no user: one pass over the records and one map lookup each.
void BM_ReplayTimeline(benchmark::State& state)
{
    CClipEnvelopes envelopes;
    Kernel::CPtr<Rec::CRecList> list = RecordTimeline(envelopes);
    for (auto _ : state)
        list->Play(nullptr);
    SetRecords(state, list->GetCount());
}
BENCHMARK(BM_ReplayTimeline)->Unit(benchmark::kMillisecond);

} // namespace
