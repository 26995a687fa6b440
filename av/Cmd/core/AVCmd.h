// The base of the audio and video commands: it carries the media-request
// service, which the file sources put their requests to.
#pragma once

#include "Cmd/core/Cmd.h"
#include "Cmd/core/RequestContext.h"

#include <Kernel/Ptr.h>

namespace QuarnAV {
class CMine;
}

namespace QuarnAV::Cmd {

class CAVCmd : public CCmd
{
    DECLARE_DYNAMIC(CAVCmd)

public:
    CAVCmd(int inputCount, int outputCount) : CCmd(inputCount, outputCount) {}
    ~CAVCmd() override;

    // The CCmd part and a further reference on the other's service.
    void CopyFrom(const CCmd& other) override;

    // Puts this command's media requests; outstanding counts those in flight.
    virtual void IssueRequests(const CRequestContext& context, LONG& outstanding) {}
    // Withdraws the requests not yet fetched.
    virtual void RevokeRequests() {}

    CMine* GetMine() const { return m_mine; }
    void SetMine(CMine* mine);

private:
    CMine* m_mine { nullptr };
};

} // namespace QuarnAV::Cmd
