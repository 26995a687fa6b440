// A record of a call of the interface U: replay finds U on the user it is given.
#pragma once

#include "records/Rec/Record.h"
#include "records/RenderBase.h"

namespace QuarnAV::Rec {

template <class U>
class TRecord : public CRecord
{
public:
    // A user that does not implement U plays as no user.
    void Play(CRenderBase* user, CRecMap& map) const final
    {
        Play(user ? dynamic_cast<U*>(user) : nullptr, map);
    }
    // Calls the recorded operation when the user is not null; records that open or
    // end a level keep the map in step also without a user.
    virtual void Play(U* user, CRecMap& map) const = 0;

protected:
    TRecord() = default;
    TRecord(const TRecord&) = default;
};

} // namespace QuarnAV::Rec
