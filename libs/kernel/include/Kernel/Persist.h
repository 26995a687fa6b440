// The base of the persistent classes that are written by reference through the
// per-archive pointer maps and recreated by class name through the factory map.
#pragma once

#include "KernelForward.h"

class CPersist
{
public:
    CPersist() = default;
    CPersist(const CPersist&) = default;
    CPersist& operator=(const CPersist&) = default;
    virtual ~CPersist() = default;
    // Writes or reads the object's own fields.
    virtual void Serialize(CArchive& ar) = 0;
};

// The object in place, through its Serialize. Writing to a loading archive, or
// reading from a storing one, raises the archive's read-only or write-only
// exception instead of running Serialize the wrong way.
CArchive& operator<<(CArchive& ar, const CPersist& object);
CArchive& operator>>(CArchive& ar, CPersist& object);
