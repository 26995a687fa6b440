// The object interfaces: memory, streams, storages, byte arrays,
// persistence and data transfer.
#pragma once
#include "unknwn.h"
#include "wtypes.h"

// Storage status codes that the base error header does not carry.
#ifndef STG_E_DISKISWRITEPROTECTED
#define STG_E_DISKISWRITEPROTECTED _HRESULT_TYPEDEF_(0x80030013L)
#endif
#ifndef STG_E_SEEKERROR
// Bit 31 marks failure and the 3 in 0x8003 is the storage facility. The guards let a definition
// from an earlier header stand, which avoids redefining the macro.
#define STG_E_SEEKERROR _HRESULT_TYPEDEF_(0x80030019L)
#endif
#ifndef STG_E_ABNORMALAPIEXIT
#define STG_E_ABNORMALAPIEXIT _HRESULT_TYPEDEF_(0x800300FAL)
#endif
#ifndef STG_E_DOCFILETOOLARGE
#define STG_E_DOCFILETOOLARGE _HRESULT_TYPEDEF_(0x80030111L)
#endif
#ifndef STG_E_NOTSIMPLEFORMAT
#define STG_E_NOTSIMPLEFORMAT _HRESULT_TYPEDEF_(0x80030112L)
#endif
#ifndef STG_E_INCOMPLETE
#define STG_E_INCOMPLETE _HRESULT_TYPEDEF_(0x80030201L)
#endif
#ifndef STG_E_TERMINATED
#define STG_E_TERMINATED _HRESULT_TYPEDEF_(0x80030202L)
#endif

// These are the published COM identifiers. QueryInterface compares all 16 bytes, so one changed
// digit hides the interface from its callers.
DEFINE_GUID(IID_IMalloc, 0x00000002, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_ILockBytes, 0x0000000a, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IStorage, 0x0000000b, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IStream, 0x0000000c, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IEnumSTATSTG, 0x0000000d, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IRootStorage, 0x00000012, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IEnumUnknown, 0x00000100, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IEnumString, 0x00000101, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IEnumFORMATETC, 0x00000103, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IEnumSTATDATA, 0x00000105, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IPersistStream, 0x00000109, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IPersistStorage, 0x0000010a, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IPersistFile, 0x0000010b, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IPersist, 0x0000010c, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IDataObject, 0x0000010e, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IAdviseSink, 0x0000010f, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_ISequentialStream, 0x0c733a30, 0x2a1c, 0x11ce, 0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d);

// --- memory ---------------------------------------------------------------

struct DECLSPEC_NOVTABLE IMalloc : public IUnknown {
    virtual void *STDMETHODCALLTYPE Alloc(SIZE_T cb) = 0;
    // A null pv acts as Alloc, and a zero cb with a real block frees it and returns null. When
    // growing fails the result is also null but the old block stays valid, so keep the old pointer
    // until the result is checked.
    virtual void *STDMETHODCALLTYPE Realloc(void *pv, SIZE_T cb) = 0;
    virtual void STDMETHODCALLTYPE Free(void *pv) = 0;
    virtual SIZE_T STDMETHODCALLTYPE GetSize(void *pv) = 0;
    // Three answers: 1 for a block of this allocator, 0 for a foreign one, -1 when it cannot tell.
    // A plain truth test would take -1 for yes.
    virtual int STDMETHODCALLTYPE DidAlloc(void *pv) = 0;
    virtual void STDMETHODCALLTYPE HeapMinimize() = 0;
};
typedef IMalloc *LPMALLOC;
VN_DEFINE_UUIDOF(IMalloc, IID_IMalloc)

// --- streams and storages ---------------------------------------------------

enum STGTY { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_LOCKBYTES = 3, STGTY_PROPERTY = 4 };
enum STREAM_SEEK { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum LOCKTYPE { LOCK_WRITE = 1, LOCK_EXCLUSIVE = 2, LOCK_ONLYONCE = 4 };

// What Stat tells of an element. pwcsName comes from CoTaskMemAlloc and is
// the caller's to free; the times of a stream are zero.
typedef struct tagSTATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    // A mask of LOCKTYPE bits; zero means that region locking is not supported.
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
} STATSTG, *LPSTATSTG;

struct DECLSPEC_NOVTABLE ISequentialStream : public IUnknown {
    // Starts at the current seek position and advances it by the bytes read. Near the end the
    // count is short without a failure code, so compare *pcbRead with cb instead of trusting
    // SUCCEEDED.
    virtual HRESULT STDMETHODCALLTYPE Read(void *pv, ULONG cb, ULONG *pcbRead) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(const void *pv, ULONG cb, ULONG *pcbWritten) = 0;
};
VN_DEFINE_UUIDOF(ISequentialStream, IID_ISequentialStream)

struct DECLSPEC_NOVTABLE IStream : public ISequentialStream {
    // The move is signed for STREAM_SEEK_CUR and STREAM_SEEK_END: in a stream of 100 bytes, -10
    // from the end gives position 90. A zero move from STREAM_SEEK_CUR just reports the position.
    // Going before the start is an error, going past the end is not.
    virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER *plibNewPosition) = 0;
    // Changes the length only; the seek position stays where it was, even if that is now past the
    // end.
    virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) = 0;
    // Copies from this stream's position to pstm's position and advances both. A cb larger than
    // what remains copies up to the end, so rewind the source first when the whole stream is
    // wanted.
    virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream *pstm, ULARGE_INTEGER cb, ULARGE_INTEGER *pcbRead, ULARGE_INTEGER *pcbWritten) = 0;
    virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
    virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG *pstatstg, DWORD grfStatFlag) = 0;
    // The clone shares the bytes but has its own seek position, which starts where this one
    // stands; writes through either are seen by both.
    virtual HRESULT STDMETHODCALLTYPE Clone(IStream **ppstm) = 0;
};
typedef IStream *LPSTREAM;
VN_DEFINE_UUIDOF(IStream, IID_IStream)

struct DECLSPEC_NOVTABLE IEnumSTATSTG : public IUnknown {
    // S_OK means that all celt entries were filled, S_FALSE that the elements ran out first. Each
    // entry returned carries its own pwcsName to free.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, STATSTG *rgelt, ULONG *pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumSTATSTG **ppenum) = 0;
};
typedef IEnumSTATSTG *LPENUMSTATSTG;
VN_DEFINE_UUIDOF(IEnumSTATSTG, IID_IEnumSTATSTG)

typedef struct tagRemSNB {
    // The strings lie end to end in rgString, each with its terminator, and ulCntChar counts those
    // too: "A" and "BC" give ulCntStr 2 and ulCntChar 2 + 3 = 5.
    ULONG ulCntStr;
    ULONG ulCntChar;
    OLECHAR rgString[1];
} RemSNB;

struct DECLSPEC_NOVTABLE IStorage : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR *pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2, IStream **ppstm) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR *pwcsName, void *reserved1, DWORD grfMode, DWORD reserved2, IStream **ppstm) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR *pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2, IStorage **ppstg) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR *pwcsName, IStorage *pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved, IStorage **ppstg) = 0;
    // Adds to what pstgDest already holds: a stream of the same name is replaced, a substorage of
    // the same name is merged. Listing IID_IStream or IID_IStorage in rgiidExclude leaves out that
    // kind of element.
    virtual HRESULT STDMETHODCALLTYPE CopyTo(DWORD ciidExclude, const IID *rgiidExclude, SNB snbExclude, IStorage *pstgDest) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR *pwcsName, IStorage *pstgDest, const OLECHAR *pwcsNewName, DWORD grfFlags) = 0;
    // In a nested transacted storage this passes the changes only to the parent. They reach the
    // file once each transacted level above, up to the root, has committed as well.
    virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
    // Drops the changes made since the last Commit. Elements opened from a transacted storage
    // become unusable and must be opened again.
    virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumElements(DWORD reserved1, void *reserved2, DWORD reserved3, IEnumSTATSTG **ppenum) = 0;
    virtual HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR *pwcsName) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR *pwcsOldName, const OLECHAR *pwcsNewName) = 0;
    // A null time pointer leaves that time as it is, and a null name addresses this storage
    // itself.
    virtual HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR *pwcsName, const FILETIME *pctime, const FILETIME *patime, const FILETIME *pmtime) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetClass(REFCLSID clsid) = 0;
    // Only bits in grfMask change: the result is (old & ~mask) | (bits & mask). Old 0x5 with bits
    // 0x2 and mask 0x3 gives 0x4 | 0x2 = 0x6.
    virtual HRESULT STDMETHODCALLTYPE SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG *pstatstg, DWORD grfStatFlag) = 0;
};
typedef IStorage *LPSTORAGE;
VN_DEFINE_UUIDOF(IStorage, IID_IStorage)

struct DECLSPEC_NOVTABLE ILockBytes : public IUnknown {
    // The offset comes with each call and there is no seek position, so users of one byte array do
    // not disturb each other's place.
    virtual HRESULT STDMETHODCALLTYPE ReadAt(ULARGE_INTEGER ulOffset, void *pv, ULONG cb, ULONG *pcbRead) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteAt(ULARGE_INTEGER ulOffset, const void *pv, ULONG cb, ULONG *pcbWritten) = 0;
    virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER cb) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG *pstatstg, DWORD grfStatFlag) = 0;
};
typedef ILockBytes *LPLOCKBYTES;
VN_DEFINE_UUIDOF(ILockBytes, IID_ILockBytes)

struct DECLSPEC_NOVTABLE IRootStorage : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SwitchToFile(LPOLESTR pszFile) = 0;
};
VN_DEFINE_UUIDOF(IRootStorage, IID_IRootStorage)

struct DECLSPEC_NOVTABLE IEnumUnknown : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, IUnknown **rgelt, ULONG *pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumUnknown **ppenum) = 0;
};
typedef IEnumUnknown *LPENUMUNKNOWN;
VN_DEFINE_UUIDOF(IEnumUnknown, IID_IEnumUnknown)

struct DECLSPEC_NOVTABLE IEnumString : public IUnknown {
    // The strings come from the task allocator and are the caller's to free with CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, LPOLESTR *rgelt, ULONG *pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumString **ppenum) = 0;
};
typedef IEnumString *LPENUMSTRING;
VN_DEFINE_UUIDOF(IEnumString, IID_IEnumString)

// --- persistence ------------------------------------------------------------

struct DECLSPEC_NOVTABLE IPersist : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID *pClassID) = 0;
};
typedef IPersist *LPPERSIST;
VN_DEFINE_UUIDOF(IPersist, IID_IPersist)

struct DECLSPEC_NOVTABLE IPersistStream : public IPersist {
    // S_OK means changed and S_FALSE unchanged. Both pass SUCCEEDED, so compare with S_OK.
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    // The class identifier is not part of what this reads: the caller takes it off the stream
    // first, as with ReadClassStm, to know which object to create.
    virtual HRESULT STDMETHODCALLTYPE Load(IStream *pStm) = 0;
    // Pass FALSE for fClearDirty when writing a copy, so that the object still counts as changed
    // against its real home.
    virtual HRESULT STDMETHODCALLTYPE Save(IStream *pStm, BOOL fClearDirty) = 0;
    // An upper bound on what Save will write, used to size a buffer beforehand; too small a value
    // makes Save fail in a fixed buffer.
    virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER *pcbSize) = 0;
};
typedef IPersistStream *LPPERSISTSTREAM;
VN_DEFINE_UUIDOF(IPersistStream, IID_IPersistStream)

struct DECLSPEC_NOVTABLE IPersistStorage : public IPersist {
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    // An object gets either InitNew or Load, once, before its other storage methods are used.
    virtual HRESULT STDMETHODCALLTYPE InitNew(IStorage *pStg) = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(IStorage *pStg) = 0;
    // After Save the object must not write to its storage until SaveCompleted arrives. fSameAsLoad
    // tells whether pStgSave is the storage it was loaded from, in which case unchanged parts need
    // no rewriting.
    virtual HRESULT STDMETHODCALLTYPE Save(IStorage *pStgSave, BOOL fSameAsLoad) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage *pStgNew) = 0;
    // The object releases each storage and stream pointer it holds, so that the container can
    // replace the file. It gets a storage back through SaveCompleted.
    virtual HRESULT STDMETHODCALLTYPE HandsOffStorage() = 0;
};
typedef IPersistStorage *LPPERSISTSTORAGE;
VN_DEFINE_UUIDOF(IPersistStorage, IID_IPersistStorage)

struct DECLSPEC_NOVTABLE IPersistFile : public IPersist {
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
    // A null name saves to the current file. With a name, fRemember TRUE makes that file the
    // current one, while FALSE writes a copy and keeps the old association.
    virtual HRESULT STDMETHODCALLTYPE Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR pszFileName) = 0;
    // S_OK gives the path of the current file; S_FALSE means there is none and gives a default
    // file name prompt instead. The caller frees either string with CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR *ppszFileName) = 0;
};
typedef IPersistFile *LPPERSISTFILE;
VN_DEFINE_UUIDOF(IPersistFile, IID_IPersistFile)

// --- data transfer ----------------------------------------------------------

enum TYMED {
    // Values are single bits so that a FORMATETC can offer several: TYMED_HGLOBAL | TYMED_ISTREAM
    // is 5. A filled STGMEDIUM names just one.
    TYMED_HGLOBAL = 1,
    TYMED_FILE = 2,
    TYMED_ISTREAM = 4,
    TYMED_ISTORAGE = 8,
    TYMED_GDI = 16,
    TYMED_MFPICT = 32,
    TYMED_ENHMF = 64,
    TYMED_NULL = 0
};

enum DATADIR { DATADIR_GET = 1, DATADIR_SET = 2 };
enum ADVF {
    ADVF_NODATA = 1,
    ADVF_PRIMEFIRST = 2,
    // Flags combine: ADVF_PRIMEFIRST | ADVF_ONLYONCE, 2 | 4 = 6, sends the present data once and
    // then ends the connection.
    ADVF_ONLYONCE = 4,
    ADVF_DATAONSTOP = 64,
    ADVFCACHE_NOHANDLER = 8,
    ADVFCACHE_FORCEBUILTIN = 16,
    ADVFCACHE_ONSAVE = 32
};

typedef struct tagDVTARGETDEVICE {
    DWORD tdSize;
    // This and the next three offsets count bytes from the start of the structure, not from
    // tdData; zero means that the item is absent. tdSize covers the variable part too, so copy
    // tdSize bytes rather than sizeof.
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    BYTE tdData[1];
} DVTARGETDEVICE;

typedef struct tagFORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE *ptd;
    DWORD dwAspect;
    // -1 stands for the whole of the data; other values pick a piece of it for the aspects that
    // can be split, such as pages.
    LONG lindex;
    DWORD tymed;
} FORMATETC, *LPFORMATETC;

// The medium that carries data of one format; pUnkForRelease, when set, is
// released instead of the medium being freed (ReleaseStgMedium).
typedef struct tagSTGMEDIUM {
    // Selects the live union member. TYMED_NULL means that there is no data, and no member may
    // then be read.
    DWORD tymed;
    union {
        HBITMAP hBitmap;
        HMETAFILEPICT hMetaFilePict;
        HENHMETAFILE hEnhMetaFile;
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IStream *pstm;
        IStorage *pstg;
    };
    IUnknown *pUnkForRelease;
} STGMEDIUM, uSTGMEDIUM, *LPSTGMEDIUM;

struct DECLSPEC_NOVTABLE IEnumFORMATETC : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC *rgelt, ULONG *pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC **ppenum) = 0;
};
typedef IEnumFORMATETC *LPENUMFORMATETC;
VN_DEFINE_UUIDOF(IEnumFORMATETC, IID_IEnumFORMATETC)

struct DECLSPEC_NOVTABLE IAdviseSink : public IUnknown {
    // The medium belongs to the caller and is valid only during the call, so a sink copies what it
    // wants to keep. Like the other notifications it returns nothing, which leaves no way to
    // report failure.
    virtual void STDMETHODCALLTYPE OnDataChange(FORMATETC *pFormatetc, STGMEDIUM *pStgmed) = 0;
    virtual void STDMETHODCALLTYPE OnViewChange(DWORD dwAspect, LONG lindex) = 0;
    virtual void STDMETHODCALLTYPE OnRename(struct IMoniker *pmk) = 0;
    virtual void STDMETHODCALLTYPE OnSave() = 0;
    virtual void STDMETHODCALLTYPE OnClose() = 0;
};
typedef IAdviseSink *LPADVISESINK;
VN_DEFINE_UUIDOF(IAdviseSink, IID_IAdviseSink)

typedef struct tagSTATDATA {
    FORMATETC formatetc;
    DWORD advf;
    IAdviseSink *pAdvSink;
    // The token that DAdvise handed out, needed to end the connection with DUnadvise.
    DWORD dwConnection;
} STATDATA, *LPSTATDATA;

struct DECLSPEC_NOVTABLE IEnumSTATDATA : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, STATDATA *rgelt, ULONG *pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumSTATDATA **ppenum) = 0;
};
typedef IEnumSTATDATA *LPENUMSTATDATA;
VN_DEFINE_UUIDOF(IEnumSTATDATA, IID_IEnumSTATDATA)

struct DECLSPEC_NOVTABLE IDataObject : public IUnknown {
    // The source allocates the medium and the caller frees it with ReleaseStgMedium.
    virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium) = 0;
    // Here the caller supplies the medium with its tymed and storage already set and stays its
    // owner; the source only fills it.
    virtual HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *pformatetc, STGMEDIUM *pmedium) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *pformatetc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *pformatectIn, FORMATETC *pformatetcOut) = 0;
    // With fRelease TRUE a successful call hands the medium to the object, which frees it later.
    // With FALSE, or on failure, the caller still owns it.
    virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC *pformatetc, STGMEDIUM *pmedium, BOOL fRelease) = 0;
    // dwDirection is a DATADIR value: DATADIR_GET lists what GetData can give, DATADIR_SET what
    // SetData accepts.
    virtual HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenumFormatEtc) = 0;
    virtual HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *pformatetc, DWORD advf, IAdviseSink *pAdvSink, DWORD *pdwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **ppenumAdvise) = 0;
};
typedef IDataObject *LPDATAOBJECT;
VN_DEFINE_UUIDOF(IDataObject, IID_IDataObject)
