// The stream descriptions of a file: the path alone.
#pragma once

#include "readers/mine/requests/MineRequestTarget.h"

namespace QuarnAV {

class CFormatRequestTarget : public CMineRequestTarget
{
public:
    explicit CFormatRequestTarget(LPCTSTR path) : CMineRequestTarget(path) {}
    CFormatRequestTarget(const CFormatRequestTarget&) = default;
    CFormatRequestTarget& operator=(const CFormatRequestTarget&) = default;

    MINE_REQUEST_TYPE GetType() const override { return MINE_REQUEST_FORMATS; }
    bool operator<(const CMineRequestTarget& other) const override;
    bool operator==(const CMineRequestTarget& other) const override;
    CMineRequestTarget* BaseClone() const override { return new CFormatRequestTarget(*this); }
    bool IsEqualStream(const CMineRequestTarget& other) const override;
    bool IsEqualFormat(const CMineRequestTarget& other) const override;
    UINT GetHash() const override { return PathHash(); }
    // A description is made when the file is probed; nothing to compare against.
    bool HasFileChanged() const override { return false; }
};

} // namespace QuarnAV
