// What a mine request reads: a media file and, in the subclasses, a stream, its format
// and a place in it. Equal targets are merged into one read.
#pragma once

#include "readers/mine/MineForward.h"

#include <afx.h>

namespace QuarnAV {

class CMineRequestTarget
{
public:
    virtual ~CMineRequestTarget() = default;

    virtual MINE_REQUEST_TYPE GetType() const = 0;
    // Targets of different kinds order by kind; equal ones by their fields, the path
    // with case counting.
    virtual bool operator<(const CMineRequestTarget& other) const = 0;
    // Paths compare without case here.
    virtual bool operator==(const CMineRequestTarget& other) const = 0;
    // A new heap copy of the same class; the caller owns it.
    virtual CMineRequestTarget* BaseClone() const = 0;
    // The same stream of the same file: a reader of one can read the other.
    virtual bool IsEqualStream(const CMineRequestTarget& other) const = 0;
    virtual bool IsEqualFormat(const CMineRequestTarget& other) const = 0;
    virtual UINT GetHash() const = 0;
    // The file's last-write time differs from the one its description recorded.
    virtual bool HasFileChanged() const = 0;

    const CString& GetPath() const { return m_path; }

protected:
    explicit CMineRequestTarget(LPCTSTR path) : m_path(path) {}
    CMineRequestTarget(const CMineRequestTarget&) = default;
    CMineRequestTarget& operator=(const CMineRequestTarget&) = default;

    // The hash of the path; the same string gives the same value in every process.
    UINT PathHash() const;
    // A file that cannot be queried counts as changed.
    static bool FileChangedSince(const CString& path, const FILETIME& recorded);

    CString m_path;
};

} // namespace QuarnAV
