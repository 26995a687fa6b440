#include "render/AudioRenderTree.h"

#include "records/ConstEnvelope.h"
#include "render/AudioRenderContext.h"

#include "Cmd/Audio/Add.h"
#include "Cmd/Audio/FileSource.h"
#include "Cmd/Audio/Mask.h"
#include "Cmd/Audio/Meter.h"
#include "Cmd/Audio/NullSource.h"
#include "Cmd/core/Composite.h"
#include "Cmd/core/DuplicateCmd.h"
#include "Cmd/core/Pin.h"

#include "engine/state/EngineServices.h"
#include "engine/formats/AudioStreamInfoArray.h"
#include "engine/formats/MediaFileStreamsInfo.h"

#include <algorithm>

namespace QuarnAV {

namespace {

constexpr DWORD kFormatTimeout = 5000;
constexpr double kZeroGain = 1e-24;

// Start before end; the end flags go with their positions.
CTRange Ordered(const CTRange& range)
{
    if (!(range.GetRight() < range.GetLeft()))
        return range;
    CTRange swapped = range;
    swapped.SetRange(range.GetRight(), range.GetLeft());
    swapped.SetBoundary(range.IsClosedOnRight(), range.IsClosedOnLeft());
    return swapped;
}

CTRange Samples(LONGLONG start, LONGLONG end)
{
    return CTRange(CTPos(start), CTPos(end), true, false);
}

// Pops the latest entry; the bottom one stays.
template <class Stack>
void PopKeepingBottom(Stack& stack)
{
    if (stack.size() > 1)
        stack.pop_back();
}

} // namespace

CAudioRenderTree::CAudioRenderTree(CAudioRenderContext* context, const CTRange& frameRange)
    : CRenderTree(context, frameRange), m_audioContext(context), m_gains(1, CGain()), m_inverts(1, false),
      m_panModes(1, 0)
{
}

CAudioRenderTree::~CAudioRenderTree() = default;

CAudioRenderTree* CAudioRenderTree::GetAudioParent() const
{
    return dynamic_cast<CAudioRenderTree*>(GetParent());
}

LONG CAudioRenderTree::GetBlockLength() const
{
    const LONGLONG length = GetFrameRange().GetRight().Ticks() - GetFrameRange().GetLeft().Ticks();
    return LONG(std::clamp<LONGLONG>(length, 0, 0x7FFFFFFF));
}

CTRange CAudioRenderTree::GetBlockTimelineRange() const
{
    const CTRange& block = GetFrameRange();
    const CTimeXForm& x = m_audioContext->GetOutputToTimeline();
    CTRange mapped(x.ApplyTo(block.GetLeft(), Round_NearestTiesUp), x.ApplyTo(block.GetRight(), Round_NearestTiesUp),
                   block.IsClosedOnLeft(), block.IsClosedOnRight());
    return Ordered(mapped);
}

bool CAudioRenderTree::IsOutsideClip() const
{
    return !GetBlockTimelineRange().Overlaps(GetTopClipRange());
}

// Composites

CAudioRenderTree* CAudioRenderTree::BeginCompositeTree(const CTRange* range)
{
    if (IsOutsideClip())
        return nullptr;
    // A child shares its parent's block, so that its frames stand at the same
    // block positions as the parent's and its mix adds into the parent's in
    // place. A given range only narrows what the child may render: it joins the
    // child's clip range, which cuts every clip of the child to the range and
    // to the block.
    auto* child = new CAudioRenderTree(m_audioContext, GetFrameRange());
    AppendChild(child);
    child->Initialise();
    if (range)
        child->NarrowClipRanges(*range);
    return child;
}

CAudioRenderUser* CAudioRenderTree::BeginComposite(const CTRange* range)
{
    return BeginCompositeTree(range);
}

void CAudioRenderTree::EndComposite(CAudioLevelsCache*)
{
    EndMeteredComposite(0);
}

void CAudioRenderTree::EndMeteredComposite(DWORD meter)
{
    CAudioRenderTree* parent = GetAudioParent();
    // Only a tree that BeginComposite made ends this way, and only once its own
    // children have ended: deleting it would delete them while the replay still
    // knows them.
    if (!parent || HasChildren())
        return;
    if (Cmd::CPin* pin = GetPendingPin()) {
        SetPendingPin(nullptr);
        parent->Merge(pin, meter);
    }
    Detach();
    delete this;
}

Cmd::CPin* CAudioRenderTree::AddMeter(Cmd::CPin* input, DWORD meter)
{
    Kernel::CPtr<Cmd::Audio::CMeter> command(new Cmd::Audio::CMeter);
    if (IEngineServices* engine = m_audioContext->GetEngine())
        command->m_levels = engine->GetAudioLevelsCache();
    command->m_key = meter;
    command->m_blockRange = GetFrameRange();
    // The meter hands its input on unchanged: placed in line, it measures the
    // mix and what comes out of it is the mix itself.
    return m_audioContext->AddFilter(input, command.Get());
}

void CAudioRenderTree::Merge(Cmd::CPin* pin, DWORD meter)
{
    if (GetGain().IsMinusInf())
        return;
    const bool plain =
        !m_mask.mask && m_volumes.empty() && m_pans.empty() && GetGain().IsUnity() && !GetInvert();
    if (plain) {
        if (meter != 0)
            pin = AddMeter(pin, meter);
        if (!GetPendingPin()) {
            SetPendingPin(pin);
            return;
        }
        Kernel::CPtr<Cmd::Audio::CAdd> add(new Cmd::Audio::CAdd);
        ApplyTwoInput(pin, add.Get());
        return;
    }
    if (meter == 0) {
        Mix(GetPendingPin(), pin, true, true, WholeMix);
        return;
    }
    // Metered: the meter sees the composite after its volume, gain and polarity
    // and before its pan.
    Cmd::CPin* aside = GetPendingPin();
    SetPendingPin(nullptr);
    if (!Mix(nullptr, pin, true, false, BeforeMeter)) {
        SetPendingPin(aside);
        return;
    }
    Cmd::CPin* metered = AddMeter(GetPendingPin(), meter);
    SetPendingPin(nullptr);
    if (!Mix(aside, metered, false, true, AfterMeter))
        SetPendingPin(aside);
}

// Mixing

Kernel::CPtr<Cmd::Audio::CMask> CAudioRenderTree::MakeMask(bool volumes, bool pans) const
{
    Kernel::CPtr<Cmd::Audio::CMask> mask(new Cmd::Audio::CMask);
    mask->SetLength(GetBlockLength());
    if (pans)
        for (const PanEntry& entry : m_pans)
            if (entry.envelope)
                mask->AddPanEntry(int(entry.mode), *entry.envelope);
    if (volumes)
        for (const auto& envelope : m_volumes)
            if (envelope)
                mask->AddVolumeEntry(*envelope);
    return mask;
}

Cmd::CPin* CAudioRenderTree::MaskPin(MaskUse& use)
{
    if (!use.mask || use.mask->IsConstant())
        return nullptr;
    if (!use.fanOut) {
        Cmd::CPin* data = m_audioContext->AddSource(use.mask.Get());
        Kernel::CPtr<Cmd::CDuplicateCmd> fanOut(new Cmd::CDuplicateCmd(1));
        m_audioContext->AddFilter(data, fanOut.Get());
        use.fanOut = fanOut.Get();
        return use.fanOut->GetOutput(0);
    }
    use.fanOut->AddOutputPin();
    return use.fanOut->GetOutput(use.fanOut->GetOutputCount() - 1);
}

void CAudioRenderTree::ReleaseMask()
{
    m_mask = MaskUse();
}

Cmd::CPin* CAudioRenderTree::AddSilence()
{
    Kernel::CPtr<Cmd::Audio::CNullSource> silence(m_audioContext->CreateSilence(true));
    return m_audioContext->AddSource(silence.Get());
}

bool CAudioRenderTree::Mix(Cmd::CPin* base, Cmd::CPin* other, bool volumeAndGain, bool pan, Stage stage)
{
    Kernel::CMatrix<double> m = Kernel::CMatrix<double>::Identity(2);
    const bool envelopes = !m_volumes.empty() || !m_pans.empty();
    // A stage of a metered merge has a mask of its own kind of envelopes, made
    // for it alone.
    MaskUse stageMask;
    MaskUse& use = stage == WholeMix ? m_mask : stageMask;
    if (envelopes && !use.mask)
        use.mask = MakeMask(volumeAndGain, pan);
    if (use.mask)
        m = use.mask->GetConstantMatrix();
    if (volumeAndGain) {
        const double sign = GetInvert() ? -1.0 : 1.0;
        m *= sign * GetGain().GetLinear();
    }
    if (m.IsZero(kZeroGain))
        return false;
    Cmd::CPin* maskPin = MaskPin(use);
    SetPendingPin(base ? base : AddSilence());
    Kernel::CPtr<Cmd::Audio::CAdd> add(new Cmd::Audio::CAdd);
    add->m_matrix = m;
    ApplyThreeInput(other, maskPin, add.Get());
    return true;
}

// Clips

void CAudioRenderTree::Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop,
                               const CAudioStreamInfo*, DWORD readerKey)
{
    if (GetGain().IsMinusInf() || !path)
        return;
    IEngineServices* engine = m_audioContext->GetEngine();
    if (!engine)
        return;
    // The file's own format: the source asks the mine for it, whatever the
    // client gave.
    CAudioStreamInfo format;
    {
        CMediaFileStreamsInfo* info = nullptr;
        if (!engine->GetFileFormats(&info, path, kFormatTimeout) || !info)
            return;
        bool found = false;
        if (CAudioStreamInfoArray* formats = info->GetAudioStream(int(stream)))
            for (int i = 0; i < formats->GetFormatCount() && !found; ++i)
                if (CAudioStreamInfo* audio = formats->GetAudioFormat(i)) {
                    format = *audio;
                    found = true;
                }
        info->Release();
        if (!found)
            return;
    }
    const LONGLONG length = format.GetSampleCount();
    LONGLONG e = std::max(end.Ticks(), start.Ticks() + 1);
    if (e >= length)
        e = length;
    const CTRange fileRange = Samples(start.Ticks(), e);

    // The local times that are inside both the block and the clip range. The
    // block is mapped first, so that the unbounded clip range of a tree without
    // one is only ever intersected, never mapped.
    CTRange localBlock = GetFrameRange();
    if (IsInverseValid())
        GetOutputToLocal().ApplyMax(localBlock);
    localBlock = Ordered(localBlock);
    CTRange timelineBlock = localBlock;
    GetTopTimelineTransform().ApplyMax(timelineBlock);
    const CTRange clipped = Ordered(timelineBlock) & GetTopClipRange();
    if (clipped.IsEmpty())
        return;
    CTRange localClip = clipped;
    GetTopTimelineTransform().GetInverse().ApplyTo(localClip, Round_NearestEven);
    const CTRange local = Ordered(localClip) & localBlock;
    if (local.IsEmpty())
        return;

    Kernel::CPtr<Cmd::Audio::CFileSource> source(new Cmd::Audio::CFileSource);
    source->GetSourceMap().Build(local, GetFrameRange(), GetLocalToOutput(), fileRange, loop,
                                 m_audioContext->GetResampleKernel(), m_audioContext->GetResampleParameter());
    if (source->GetSourceMap().GetBlockCovered().IsEmpty())
        return;
    source->m_path = path;
    source->m_stream = stream;
    source->m_requestFormat = format;
    source->m_blockRange = GetFrameRange();
    source->m_readerKey = readerKey;

    if (!GetPendingPin())
        SetPendingPin(AddSilence());
    Cmd::CPin* base = GetPendingPin();
    Cmd::CPin* clip = m_audioContext->AddSource(source.Get());
    if (!Mix(base, clip, true, true, WholeMix)) {
        // Nothing reads the source: it must not ask the mine for samples either.
        m_audioContext->GetComposite()->RemoveCommand(source.Get());
        SetPendingPin(base);
    }
}

// State

void CAudioRenderTree::PushGain(const CGain& gain)
{
    m_gains.push_back(GetGain() + gain);
}

void CAudioRenderTree::PopGain()
{
    PopKeepingBottom(m_gains);
}

void CAudioRenderTree::PushInvert(bool invert)
{
    m_inverts.push_back(GetInvert() != invert);
}

void CAudioRenderTree::PopInvert()
{
    PopKeepingBottom(m_inverts);
}

void CAudioRenderTree::PushPanMode(LONG mode)
{
    m_panModes.push_back(mode);
}

void CAudioRenderTree::PopPanMode()
{
    PopKeepingBottom(m_panModes);
}

std::unique_ptr<CEnvelope<double>> CAudioRenderTree::Retime(const CEnvelope<double>& envelope) const
{
    const LONGLONG blockStart = GetFrameRange().GetLeft().Ticks();
    CTimeXForm forward = GetLocalToOutput();
    forward += CTimeXForm(1.0, CDouble128(-blockStart));
    CTRange covered = Samples(blockStart, blockStart + GetBlockLength());
    if (IsInverseValid())
        GetOutputToLocal().ApplyMax(covered);
    return std::unique_ptr<CEnvelope<double>>(envelope.Extract(forward, Ordered(covered)));
}

void CAudioRenderTree::PushVolumeEnvelope(const CEnvelope<double>* envelope)
{
    if (!envelope) {
        m_volumes.push_back(nullptr);
        return;
    }
    m_volumes.push_back(Retime(*envelope));
    ReleaseMask();
}

// Envelope lists lose their latest entry, as every other stack of the tree
// does: a client pops in the reverse order of its pushes.
void CAudioRenderTree::PopVolumeEnvelope()
{
    if (m_volumes.empty())
        return;
    const bool held = m_volumes.back() != nullptr;
    m_volumes.pop_back();
    if (held)
        ReleaseMask();
}

void CAudioRenderTree::PushStereoPanEnvelope(const CEnvelope<double>* envelope)
{
    PanEntry entry { GetPanMode(), nullptr };
    if (envelope) {
        entry.envelope = Retime(*envelope);
        ReleaseMask();
    }
    m_pans.push_back(std::move(entry));
}

void CAudioRenderTree::PopStereoPanEnvelope()
{
    if (m_pans.empty())
        return;
    const bool held = m_pans.back().envelope != nullptr;
    m_pans.pop_back();
    if (held)
        ReleaseMask();
}

void CAudioRenderTree::PushStereoPan(double pan)
{
    const CConstEnvelope<double> constant(pan);
    PushStereoPanEnvelope(&constant);
}

void CAudioRenderTree::PopStereoPan()
{
    PopStereoPanEnvelope();
}

} // namespace QuarnAV
