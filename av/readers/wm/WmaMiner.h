// Reads the sound of Windows Media files decoded to PCM by the synchronous
// reader, sample-accurately: a request that continues the last one (not
// before the sample held, within 2 s of it) reads on without seeking.
#pragma once

#include "readers/wm/WMMiner.h"

namespace QuarnAV {

class CWmaMiner : public CWMMiner
{
public:
    static constexpr LONGLONG Window = 20000000;

    explicit CWmaMiner(CMineThread* owner) : CWMMiner(owner, nullptr, Window) {}
    ~CWmaMiner() override { StopAndWait(); }

protected:
    void Serve(CMineRequest* request) override;

private:
    LONGLONG m_samplePosition { -1 };
    LONG m_sampleLength { 0 };
};

} // namespace QuarnAV
