// Reads PCM sound of an AVI stream sample-accurately through the engine's own
// parser: a request's samples are copied from the chunks that hold them, as the
// file stores them. The reader keeps its place (a chunk and the number of its
// first sample) between requests, so that one request continues where the last
// ended, and an earlier start walks back or starts the count anew.
#pragma once

#include "readers/avi/AviMiner.h"

namespace QuarnAV {

class CAviAudioMiner : public CAviMiner
{
public:
    explicit CAviAudioMiner(CMineThread* owner) : CAviMiner(owner, nullptr) {}
    ~CAviAudioMiner() override { StopAndWait(); }

protected:
    void Serve(CMineRequest* request) override;

private:
    // Moves the place to the chunk that holds sample s; false when no chunk does.
    bool LocateSample(LONGLONG s, DWORD sampleSize);

    DWORD m_chunkNumber { 0 };
    LONGLONG m_chunkFirstSample { 0 };
};

} // namespace QuarnAV
