// Structured storage: compound files on disk or on a byte array, the
// in-memory byte arrays and streams, and the class identifier helpers.
//
// Compound files are read in both sector sizes (512 and 4096 bytes) and
// written with 512-byte sectors, unless StgCreateStorageEx asks for 4096.
// Element names are at most 31 UTF-16 characters, without '/', '\', ':' or
// '!', and compare without regard to case. A file opened transacted is left
// untouched until Commit; every save of a file (Commit, or the last Release
// of a changed direct-mode root) writes a complete new file beside it and
// renames it over the old one, so a crash or a full disk leaves the previous
// file whole.
#pragma once
#include "objidl.h"

#define STGM_DIRECT 0x00000000L
#define STGM_TRANSACTED 0x00010000L
#define STGM_SIMPLE 0x08000000L
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_PRIORITY 0x00040000L
#define STGM_DELETEONRELEASE 0x04000000L
#define STGM_NOSCRATCH 0x00100000L
#define STGM_CREATE 0x00001000L
#define STGM_CONVERT 0x00020000L
#define STGM_FAILIFTHERE 0x00000000L
#define STGM_NOSNAPSHOT 0x00200000L
#define STGM_DIRECT_SWMR 0x00400000L

enum STGFMT {
    STGFMT_STORAGE = 0,
    STGFMT_NATIVE = 1,
    STGFMT_FILE = 3,
    STGFMT_ANY = 4,
    STGFMT_DOCFILE = 5,
    STGFMT_DOCUMENT = 0
};

#define STGOPTIONS_VERSION 1
typedef struct tagSTGOPTIONS {
    USHORT usVersion;
    USHORT reserved;
    ULONG ulSectorSize;  // 512 or 4096
    const WCHAR *pwcsTemplateFile;
} STGOPTIONS;

// A null name makes a temporary file that goes away with the last Release.
STDAPI StgCreateDocfile(const OLECHAR *pwcsName, DWORD grfMode, DWORD reserved, IStorage **ppstgOpen);
STDAPI StgCreateDocfileOnILockBytes(ILockBytes *plkbyt, DWORD grfMode, DWORD reserved, IStorage **ppstgOpen);
STDAPI StgOpenStorage(const OLECHAR *pwcsName, IStorage *pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved, IStorage **ppstgOpen);
STDAPI StgOpenStorageOnILockBytes(ILockBytes *plkbyt, IStorage *pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved, IStorage **ppstgOpen);
// S_OK for a compound file, S_FALSE for another file, an error when it cannot be read.
STDAPI StgIsStorageFile(const WCHAR *pwcsName);
STDAPI StgIsStorageILockBytes(ILockBytes *plkbyt);
// Only STGFMT_STORAGE and STGFMT_DOCFILE, asking for IStorage.
STDAPI StgCreateStorageEx(const WCHAR *pwcsName, DWORD grfMode, DWORD stgfmt, DWORD grfAttrs, STGOPTIONS *pStgOptions, void *pSecurityDescriptor, REFIID riid, void **ppObjectOpen);
STDAPI StgOpenStorageEx(const WCHAR *pwcsName, DWORD grfMode, DWORD stgfmt, DWORD grfAttrs, STGOPTIONS *pStgOptions, void *pSecurityDescriptor, REFIID riid, void **ppObjectOpen);
STDAPI StgSetTimes(const OLECHAR *lpszName, const FILETIME *pctime, const FILETIME *patime, const FILETIME *pmtime);

// Byte arrays and streams in global memory. A null hGlobal allocates a new
// block; fDeleteOnRelease frees the block with the last Release.
STDAPI CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes **pplkbyt);
STDAPI GetHGlobalFromILockBytes(ILockBytes *plkbyt, HGLOBAL *phglobal);
STDAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream **ppstm);
STDAPI GetHGlobalFromStream(IStream *pstm, HGLOBAL *phglobal);

STDAPI WriteClassStg(IStorage *pStg, REFCLSID rclsid);
STDAPI ReadClassStg(IStorage *pStg, CLSID *pclsid);
// The class identifier as 16 bytes in a stream, little-endian fields.
STDAPI WriteClassStm(IStream *pStm, REFCLSID rclsid);
STDAPI ReadClassStm(IStream *pStm, CLSID *pclsid);
