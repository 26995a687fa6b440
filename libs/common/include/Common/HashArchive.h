// The common library's hashing archive: a storing archive whose bytes go into a
// 32-bit hash instead of a file. Equal byte streams give equal hashes, so the
// archive form of an object serves as its cache key.
#pragma once

#include <windef.h>

class CArchive;

// A new storing archive; null when none can be made.
CArchive* QCHashArchiveOpen();
// Flushes and frees an archive that QCHashArchiveOpen made and returns the hash of
// everything written to it; 0, and nothing freed, for any other archive.
DWORD QCHashArchiveClose(CArchive* archive);
