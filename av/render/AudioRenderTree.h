// The user a recorded audio timeline is replayed onto for one block of samples.
// It computes no samples: every call either changes its state (gain, polarity,
// pan mode, envelopes) or adds audio commands to the context's composite. Each
// composed clip becomes a file source mixed onto the running mix through a 2 x 2
// channel gain matrix; volume and pan envelopes become a mask of per-sample
// gains; nested composites are child trees whose mix is merged into the parent
// at their EndComposite, metered when a key is given.
//
// Every stack starts with one entry that is never popped, so a damaged list that
// pops too often still renders.
#pragma once

#include "records/AudioRenderUser.h"
#include "records/Envelope.h"
#include "render/RenderTree.h"

#include "engine/audio/Gain.h"

#include <Kernel/Matrix.h>
#include <Kernel/Ptr.h>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace QuarnAV {

class CAudioRenderContext;
class CAudioStreamInfo;

namespace Cmd {
class CDuplicateCmd;
namespace Audio {
class CMask;
}
} // namespace Cmd

class CAudioRenderTree : public CRenderTree, public CAudioRenderUser
{
public:
    // frameRange: the tree's block in absolute output samples.
    CAudioRenderTree(CAudioRenderContext* context, const CTRange& frameRange);
    ~CAudioRenderTree() override;

    CAudioRenderUser* BeginComposite(const CTRange* range) override;
    // The levels cache given here is not used: levels go to the engine's cache
    // under a meter key (EndMeteredComposite).
    void EndComposite(CAudioLevelsCache* levels) override;
    // Merges this composite's mix into the parent (metered under the key when it
    // is not 0) and deletes this tree. The root, and a tree that still has open
    // children (a damaged list), ignore it.
    void EndMeteredComposite(DWORD meter) override;
    void Compose(LPCWSTR path, LONG stream, CTPos start, CTPos end, bool loop, const CAudioStreamInfo* format,
                 DWORD readerKey) override;
    void PushGain(const CGain& gain) override;
    void PopGain() override;
    void PushInvert(bool invert) override;
    void PopInvert() override;
    void PushVolumeEnvelope(const CEnvelope<double>* envelope) override;
    void PopVolumeEnvelope() override;
    void PushStereoPan(double pan) override;
    void PopStereoPan() override;
    void PushStereoPanEnvelope(const CEnvelope<double>* envelope) override;
    void PopStereoPanEnvelope() override;
    void PushPanMode(LONG mode) override;
    void PopPanMode() override;

    // BeginComposite's work, answering the child tree itself; null when the
    // block lies outside the current clip range.
    CAudioRenderTree* BeginCompositeTree(const CTRange* range);

    CAudioRenderContext* GetAudioContext() const { return m_audioContext; }
    const CGain& GetGain() const { return m_gains.back(); }
    bool GetInvert() const { return m_inverts.back(); }
    LONG GetPanMode() const { return m_panModes.back(); }
    size_t GetVolumeEnvelopeCount() const { return m_volumes.size(); }
    size_t GetPanEnvelopeCount() const { return m_pans.size(); }
    Cmd::Audio::CMask* GetMask() const { return m_mask.mask.Get(); }
    // The block mapped to timeline ticks (ends rounded to the nearest tick).
    CTRange GetBlockTimelineRange() const;

private:
    struct PanEntry
    {
        LONG mode;
        std::unique_ptr<CEnvelope<double>> envelope;
    };
    // A mask with the pin that hands its data to the additions (a duplicate
    // command that grows one output per addition).
    struct MaskUse
    {
        Kernel::CPtr<Cmd::Audio::CMask> mask;
        Cmd::CDuplicateCmd* fanOut { nullptr };
    };
    enum Stage { WholeMix, BeforeMeter, AfterMeter };

    CAudioRenderTree* GetAudioParent() const;
    bool IsOutsideClip() const;
    // The parent's side of EndComposite.
    void Merge(Cmd::CPin* pin, DWORD meter);
    // Adds other onto base (silence when null) through the gain matrix; false,
    // and nothing added, when the matrix is zero.
    bool Mix(Cmd::CPin* base, Cmd::CPin* other, bool volumeAndGain, bool pan, Stage stage);
    Kernel::CPtr<Cmd::Audio::CMask> MakeMask(bool volumes, bool pans) const;
    Cmd::CPin* MaskPin(MaskUse& use);
    void ReleaseMask();
    Cmd::CPin* AddSilence();
    Cmd::CPin* AddMeter(Cmd::CPin* input, DWORD meter);
    // The envelope's copy re-timed to sample offsets from the block start.
    std::unique_ptr<CEnvelope<double>> Retime(const CEnvelope<double>& envelope) const;
    LONG GetBlockLength() const;

    CAudioRenderContext* m_audioContext;
    std::deque<CGain> m_gains;
    std::vector<std::unique_ptr<CEnvelope<double>>> m_volumes;
    std::vector<PanEntry> m_pans;
    std::deque<bool> m_inverts;
    std::deque<LONG> m_panModes;
    MaskUse m_mask;
};

} // namespace QuarnAV
