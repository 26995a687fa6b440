// The streaming interfaces: pins, filters, media types, samples and
// allocators, reference clocks, the filter graph, device enumeration, and
// the few property interfaces the engine reads. Times are reference times in
// 100-nanosecond units.
#pragma once
#include <objbase.h>
#include <oaidl.h>

// A signed 64-bit count, so differences may go negative. One millisecond is 10,000 units and one
// frame at 25 frames a second is 400,000. Keep sums in this type: a 32-bit LONG would overflow
// after about 214 seconds.
typedef LONGLONG REFERENCE_TIME;
// Seconds as a floating-point number, not 100-nanosecond units: 400,000 units of REFERENCE_TIME
// are 0.04 here. Mixing the two compiles silently, because both are arithmetic types.
typedef double REFTIME;
// Pointer-sized, as HEVENT is, so that a Win32 handle can be cast to it and back without losing
// bits in a 64-bit build.
typedef DWORD_PTR HSEMAPHORE;
typedef DWORD_PTR HEVENT;
typedef LONG_PTR OAEVENT;
// Carries the FILTER_STATE values as a plain LONG for IMediaControl::GetState, so 0, 1 and 2 mean
// stopped, paused and running there too.
typedef LONG OAFilterState;

// What a pin carries: major type, subtype, and a format block described by
// formattype with cbFormat bytes at pbFormat (task memory).
typedef struct _AMMediaType {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    // Bytes in one sample, meaningful when bFixedSizeSamples is set. For a compressed type whose
    // samples vary, readers must take the length from the sample itself.
    ULONG lSampleSize;
    // Tells which structure pbFormat points at. Check it, and check that cbFormat is at least the
    // size of that structure, before casting pbFormat.
    GUID formattype;
    // A counted reference when it is not null, so a copy of the structure needs its own AddRef.
    IUnknown *pUnk;
    ULONG cbFormat;
    // Owned by this media type. A plain structure assignment copies the pointer and leaves two
    // owners of one block, which ends in a double free; use CopyMediaType or CreateMediaType for a
    // copy that stands alone.
    BYTE *pbFormat;
} AM_MEDIA_TYPE;

// The direction is seen from the filter that owns the pin: an output pin sends samples out of its
// filter. Input is 0, so a zeroed PIN_INFO reads as an input pin.
typedef enum _PinDirection { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 } PIN_DIRECTION;
// The values follow the order a filter moves through: paused lies between stopped and running in
// both directions.
typedef enum _FilterState { State_Stopped = 0, State_Paused = 1, State_Running = 2 } FILTER_STATE;

// Counts characters with the terminating null, so a pin name has room for 127. Longer names must
// be cut before they are copied into achName.
#define MAX_PIN_NAME 128
#define MAX_FILTER_NAME 128

// PIN_INFO and FILTER_INFO hold pointers to these interfaces before their definitions appear,
// which a forward declaration is enough for.
struct IBaseFilter;
struct IFilterGraph;
struct IPin;

typedef struct _PinInfo {
    IBaseFilter *pFilter;  // with a reference the caller releases
    PIN_DIRECTION dir;
    WCHAR achName[MAX_PIN_NAME];
} PIN_INFO;

typedef struct _FilterInfo {
    WCHAR achName[MAX_FILTER_NAME];
    IFilterGraph *pGraph;  // with a reference the caller releases; null outside a graph
} FILTER_INFO;

// Used in two roles by IMemAllocator::SetProperties: what the caller asks for and what the
// allocator settled on. The two may differ, so buffer sizes should be taken from the second.
typedef struct _AllocatorProperties {
    LONG cBuffers;
    // Usable bytes in one buffer, without the cbPrefix bytes that lie in front of it. With
    // cbBuffer 1000 and cbPrefix 24, a buffer takes 1024 bytes of memory before any rounding for
    // alignment.
    LONG cbBuffer;
    // The alignment in bytes; 1 asks for none. Zero is not a valid alignment, so a zeroed
    // structure has to have this field filled in before it is used as a request.
    LONG cbAlign;
    LONG cbPrefix;
} ALLOCATOR_PROPERTIES;

// A report on how well a renderer keeps up, sent through IQualityControl::Notify so that whoever
// produces the samples can adapt.
typedef struct tagQuality {
    int Type;
    // The rate asked for, in thousandths of the present one: 1000 means carry on as now, 800 asks
    // for 80 per cent of the data.
    LONG Proportion;
    // How late the sample at TimeStamp was, in 100-nanosecond units; a negative value means it
    // came early.
    REFERENCE_TIME Late;
    REFERENCE_TIME TimeStamp;
} Quality;

// --- error and status codes ----------------------------------------------------
#define VFW_S_NO_MORE_ITEMS _HRESULT_TYPEDEF_(0x00040103L)
// The VFW_S_ codes have the top bit clear, so SUCCEEDED is true for them. Code that cares about
// the difference from S_OK has to compare with the code itself.
#define VFW_S_DUPLICATE_NAME _HRESULT_TYPEDEF_(0x0004022DL)
// The start time of a sample is valid but it has no end time, so the end must not be used to work
// out a duration.
#define VFW_S_NO_STOP_TIME _HRESULT_TYPEDEF_(0x00040270L)
// A state change is still under way: the state reported with it is the one being moved to, and it
// has not been reached yet.
#define VFW_S_STATE_INTERMEDIATE _HRESULT_TYPEDEF_(0x00040237L)
// The VFW_E_ codes have the top bit set, so FAILED catches them. The 0x8004 in front is the
// facility for codes an interface defines itself, so the same number may mean something else when
// another interface returns it.
#define VFW_E_INVALIDMEDIATYPE _HRESULT_TYPEDEF_(0x80040200L)
#define VFW_E_INVALIDSUBTYPE _HRESULT_TYPEDEF_(0x80040201L)
// The enumerator has gone stale. Call Reset, drop whatever was gathered so far and begin again, or
// items may be seen twice or missed.
#define VFW_E_ENUM_OUT_OF_SYNC _HRESULT_TYPEDEF_(0x80040203L)
#define VFW_E_ALREADY_CONNECTED _HRESULT_TYPEDEF_(0x80040204L)
#define VFW_E_FILTER_ACTIVE _HRESULT_TYPEDEF_(0x80040205L)
#define VFW_E_NO_TYPES _HRESULT_TYPEDEF_(0x80040206L)
#define VFW_E_NO_ACCEPTABLE_TYPES _HRESULT_TYPEDEF_(0x80040207L)
#define VFW_E_INVALID_DIRECTION _HRESULT_TYPEDEF_(0x80040208L)
#define VFW_E_NOT_CONNECTED _HRESULT_TYPEDEF_(0x80040209L)
#define VFW_E_NO_ALLOCATOR _HRESULT_TYPEDEF_(0x8004020AL)
#define VFW_E_RUNTIME_ERROR _HRESULT_TYPEDEF_(0x8004020BL)
#define VFW_E_BUFFER_NOTSET _HRESULT_TYPEDEF_(0x8004020CL)
#define VFW_E_BUFFER_OVERFLOW _HRESULT_TYPEDEF_(0x8004020DL)
#define VFW_E_BADALIGN _HRESULT_TYPEDEF_(0x8004020EL)
#define VFW_E_ALREADY_COMMITTED _HRESULT_TYPEDEF_(0x8004020FL)
// The allocator cannot change its properties while samples are still held by someone; they have to
// be released first.
#define VFW_E_BUFFERS_OUTSTANDING _HRESULT_TYPEDEF_(0x80040210L)
#define VFW_E_NOT_COMMITTED _HRESULT_TYPEDEF_(0x80040211L)
#define VFW_E_SIZENOTSET _HRESULT_TYPEDEF_(0x80040212L)
#define VFW_E_NO_TRANSPORT _HRESULT_TYPEDEF_(0x8004022FL)
#define VFW_E_NO_CLOCK _HRESULT_TYPEDEF_(0x80040213L)
#define VFW_E_NO_SINK _HRESULT_TYPEDEF_(0x80040214L)
#define VFW_E_TYPE_NOT_ACCEPTED _HRESULT_TYPEDEF_(0x8004022AL)
#define VFW_E_WRONG_STATE _HRESULT_TYPEDEF_(0x80040227L)
#define VFW_E_START_TIME_AFTER_END _HRESULT_TYPEDEF_(0x80040228L)
// The sample carries no time stamps at all, unlike VFW_S_NO_STOP_TIME, where the start can still
// be used.
#define VFW_E_SAMPLE_TIME_NOT_SET _HRESULT_TYPEDEF_(0x80040249L)
#define VFW_E_TIMEOUT _HRESULT_TYPEDEF_(0x8004022EL)
#define VFW_E_MEDIA_TIME_NOT_SET _HRESULT_TYPEDEF_(0x80040251L)
#define VFW_E_NOT_IN_GRAPH _HRESULT_TYPEDEF_(0x8004025FL)
#define VFW_E_CANNOT_CONNECT _HRESULT_TYPEDEF_(0x80040217L)
#define VFW_E_NOT_STOPPED _HRESULT_TYPEDEF_(0x80040224L)
#define VFW_E_NOT_FOUND _HRESULT_TYPEDEF_(0x80040216L)
#define VFW_E_NO_AUDIO_HARDWARE _HRESULT_TYPEDEF_(0x80040256L)
#define VFW_E_DUPLICATE_NAME _HRESULT_TYPEDEF_(0x80040237L)

// QueryInterface tells interfaces apart by these values alone, so the code that asks and the
// object that answers must be built with the same ones. Changing a method list without changing
// the value lets an old caller call through the wrong vtable slot.
DEFINE_GUID(IID_IPin, 0xD7863D53, 0xC8B4, 0x4A8F, 0x8F, 0xEF, 0xDA, 0xC2, 0x8B, 0xEB, 0x0E, 0x28);
DEFINE_GUID(IID_IEnumPins, 0x727F9835, 0x8DE6, 0x4BF6, 0x8C, 0x60, 0xB4, 0x41, 0xDD, 0xB7, 0xB1, 0x7F);
DEFINE_GUID(IID_IEnumMediaTypes, 0xAB88B524, 0x30A8, 0x4EA0, 0xA8, 0x92, 0xFF, 0xB3, 0x4C, 0x8E, 0xF7, 0x7E);
DEFINE_GUID(IID_IMediaFilter, 0x12A1FF1A, 0x9B7F, 0x41D1, 0x95, 0x10, 0xD6, 0x0C, 0x76, 0xB4, 0x27, 0x42);
DEFINE_GUID(IID_IBaseFilter, 0x4FA1E2CA, 0x0187, 0x4DED, 0x8E, 0xB6, 0xEB, 0x99, 0x0E, 0xC0, 0xB8, 0xD6);
DEFINE_GUID(IID_IEnumFilters, 0xBBC7D592, 0x0A89, 0x4FE1, 0xAF, 0x7F, 0x96, 0xA1, 0x29, 0x4B, 0x92, 0x2A);
DEFINE_GUID(IID_IFilterGraph, 0x9550D619, 0x2FFF, 0x4E4A, 0x9D, 0xBC, 0x79, 0x3C, 0xED, 0xAB, 0xFC, 0x89);
DEFINE_GUID(IID_IGraphBuilder, 0xE0A67110, 0x6579, 0x44FE, 0xAF, 0x49, 0xDB, 0x30, 0x2A, 0x67, 0xFE, 0x5B);
DEFINE_GUID(IID_IFilterGraph2, 0xB87226E6, 0x499C, 0x4253, 0x88, 0x9A, 0xDE, 0xEE, 0xA0, 0xCF, 0xB5, 0xF5);
DEFINE_GUID(IID_IMediaSample, 0x896D960E, 0xB366, 0x462C, 0xAE, 0x12, 0xE2, 0x9C, 0xC6, 0xC1, 0xFD, 0xA5);
DEFINE_GUID(IID_IMemAllocator, 0x690B5782, 0xEC5A, 0x4700, 0xA3, 0x40, 0xAE, 0xF6, 0x3C, 0x2A, 0x66, 0xE8);
DEFINE_GUID(IID_IMemInputPin, 0x10239F38, 0x5A1B, 0x486B, 0xB9, 0xF5, 0x94, 0x3E, 0xE3, 0x6B, 0xAD, 0x05);
DEFINE_GUID(IID_IReferenceClock, 0x670E658B, 0x351B, 0x4420, 0x84, 0xC8, 0x98, 0xC2, 0x59, 0x5F, 0x69, 0xF7);
DEFINE_GUID(IID_IMediaControl, 0x1A34C24A, 0xA038, 0x4C81, 0xB1, 0xB9, 0x19, 0xFC, 0x55, 0x63, 0x38, 0x81);
DEFINE_GUID(IID_IGraphConfig, 0xB9EDCD44, 0x98F4, 0x40EF, 0x8D, 0x02, 0x69, 0x4D, 0xAD, 0x0B, 0x95, 0xCE);
DEFINE_GUID(IID_ICreateDevEnum, 0x5242765B, 0x8BCE, 0x40F1, 0xBF, 0x06, 0xDE, 0x61, 0x13, 0x20, 0x4D, 0x51);
DEFINE_GUID(IID_IEnumMoniker, 0xD001BC83, 0xFAF2, 0x4D96, 0xB0, 0x40, 0xFB, 0x57, 0xA9, 0x0F, 0xC8, 0x1D);
DEFINE_GUID(IID_IMoniker, 0xE8ABD752, 0xDE44, 0x444E, 0xAD, 0xA8, 0x6F, 0x7B, 0x82, 0x0A, 0xAF, 0x27);
DEFINE_GUID(IID_IPropertyBag, 0x661470CE, 0xA500, 0x4D30, 0xBA, 0x6B, 0x55, 0x3F, 0x09, 0x4D, 0x40, 0xB8);
DEFINE_GUID(IID_IKsPropertySet, 0x40AF19D6, 0xF6FC, 0x4FA1, 0x82, 0xB9, 0xDC, 0xAB, 0xC0, 0x68, 0xBE, 0xD2);
DEFINE_GUID(IID_IQualProp, 0x4542275F, 0x6DB3, 0x43B3, 0x91, 0xB1, 0x79, 0xBA, 0xB1, 0x5B, 0xDF, 0x41);
DEFINE_GUID(IID_IQualityControl, 0x46D1D1CA, 0x62B9, 0x49A9, 0xB9, 0x60, 0x9C, 0x7E, 0xD8, 0x2A, 0x38, 0xFB);

// Named early because IPin::EnumMediaTypes and IMediaFilter::SetSyncSource take pointers to them
// ahead of their definitions.
struct IEnumMediaTypes;
struct IReferenceClock;

struct DECLSPEC_NOVTABLE IPin : public IUnknown {
    // Called on the output pin, which settles a media type and then calls ReceiveConnection on
    // pReceivePin. A null pmt leaves the choice of type to the pins.
    virtual HRESULT STDMETHODCALLTYPE Connect(IPin *pReceivePin, const AM_MEDIA_TYPE *pmt) = 0;
    // The input pin's half of Connect, called by the connecting output pin and not by
    // applications. By now pmt is a complete type, which this pin accepts or refuses.
    virtual HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin *pConnector, const AM_MEDIA_TYPE *pmt) = 0;
    // Breaks this end only. The peer still believes it is connected until its own Disconnect is
    // called, so both pins need the call.
    virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;
    // The peer comes back with a reference for the caller to release.
    virtual HRESULT STDMETHODCALLTYPE ConnectedTo(IPin **pPin) = 0;
    // Fills a structure the caller owns, so clean it up with FreeMediaType. DeleteMediaType would
    // also try to free the structure itself, which may well be on the stack.
    virtual HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO *pInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION *pPinDir) = 0;
    // The string is task memory that the caller frees with CoTaskMemFree. Passing it to
    // IBaseFilter::FindPin on the same filter finds the pin again.
    virtual HRESULT STDMETHODCALLTYPE QueryId(LPWSTR *Id) = 0;
    // A refusal is S_FALSE, which passes SUCCEEDED, so compare the answer with S_OK.
    virtual HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes **ppEnum) = 0;
    // nPin works both ways: it gives the room in apPin on entry and the number of pins on return.
    // E_NOTIMPL is a meaningful answer, saying that each input pin feeds each output pin.
    virtual HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin **apPin, ULONG *nPin) = 0;
    // Called on the input pin after the last sample, in order with Receive, so that it cannot
    // overtake data still on its way.
    virtual HRESULT STDMETHODCALLTYPE EndOfStream() = 0;
    // Travels downstream outside the order of the samples. It has to be callable while another
    // thread is blocked in Receive, because its work is to release that thread and have queued
    // data thrown away.
    virtual HRESULT STDMETHODCALLTYPE BeginFlush() = 0;
    // Ends what BeginFlush started, after which samples are accepted again. The sender must have
    // stopped pushing old data before this call, or stale samples slip in after the flush.
    virtual HRESULT STDMETHODCALLTYPE EndFlush() = 0;
    // Announces the part of the stream the following samples belong to; their time stamps count
    // from tStart. After a seek to 10 seconds at rate 1.0, tStart is 100,000,000 and a sample
    // stamped 0 is the one at 10 seconds.
    virtual HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) = 0;
};
VN_DEFINE_UUIDOF(IPin, IID_IPin)

// Enumerators: Next answers S_FALSE when fewer than asked were left, and
// VFW_E_ENUM_OUT_OF_SYNC when what it enumerates changed since Reset.
struct DECLSPEC_NOVTABLE IEnumPins : public IUnknown {
    // The pins come with references the caller releases. Since a short answer is S_FALSE, a loop
    // asking for one pin at a time should run while the result equals S_OK, not while it succeeds.
    // pcFetched may be null only when cPins is 1.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG cPins, IPin **ppPins, ULONG *pcFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG cPins) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    // The copy starts at the current position, not at the beginning, and moves independently from
    // then on.
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumPins **ppEnum) = 0;
};
VN_DEFINE_UUIDOF(IEnumPins, IID_IEnumPins)

// Each media type handed out is task memory with its format block; free it
// with DeleteMediaType.
struct DECLSPEC_NOVTABLE IEnumMediaTypes : public IUnknown {
    // ppMediaTypes is an array of cMediaTypes pointers that the call fills in; when fewer were
    // left, only the first *pcFetched of them may be read and freed.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG cMediaTypes, AM_MEDIA_TYPE **ppMediaTypes, ULONG *pcFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG cMediaTypes) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes **ppEnum) = 0;
};
VN_DEFINE_UUIDOF(IEnumMediaTypes, IID_IEnumMediaTypes)

struct DECLSPEC_NOVTABLE IMediaFilter : public IPersist {
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    // From stopped, this gets data moving so that renderers can hold their first sample ready. It
    // may return S_FALSE before that has happened; GetState waits for the end of the change.
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    // tStart is the clock time at which stream time 0 falls, so a sample is due at tStart plus its
    // own start time. With tStart 500,000,000 and a sample stamped 400,000, that is 500,400,000 on
    // the clock.
    virtual HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME tStart) = 0;
    // Waits up to the given number of milliseconds for a pending change. VFW_S_STATE_INTERMEDIATE
    // passes SUCCEEDED, so test for it before relying on State.
    virtual HRESULT STDMETHODCALLTYPE GetState(DWORD dwMilliSecsTimeout, FILTER_STATE *State) = 0;
    // A null clock is valid and means that samples are not held back to a schedule but handled as
    // fast as they come.
    virtual HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock *pClock) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock **pClock) = 0;
};
VN_DEFINE_UUIDOF(IMediaFilter, IID_IMediaFilter)

struct DECLSPEC_NOVTABLE IBaseFilter : public IMediaFilter {
    virtual HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins **ppEnum) = 0;
    // Takes the identifier from IPin::QueryId, which need not be the name shown in PIN_INFO.
    virtual HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR Id, IPin **ppPin) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO *pInfo) = 0;
    // Called by the graph when the filter is added, and with a null pGraph when it leaves. The
    // filter keeps the pointer without a reference: the graph already holds the filter, and a
    // reference back would keep both alive for good.
    virtual HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph *pGraph, LPCWSTR pName) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR *pVendorInfo) = 0;
};
VN_DEFINE_UUIDOF(IBaseFilter, IID_IBaseFilter)

struct DECLSPEC_NOVTABLE IEnumFilters : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG cFilters, IBaseFilter **ppFilter, ULONG *pcFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG cFilters) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumFilters **ppEnum) = 0;
};
VN_DEFINE_UUIDOF(IEnumFilters, IID_IEnumFilters)

struct DECLSPEC_NOVTABLE IFilterGraph : public IUnknown {
    // On a name clash the filter can still be added under an altered name, reported as
    // VFW_S_DUPLICATE_NAME. That is a success, so do not add it again.
    virtual HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter *pFilter, LPCWSTR pName) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter *pFilter) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters **ppEnum) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR pName, IBaseFilter **ppFilter) = 0;
    // Joins the two pins as they are, with no converter put between them, unlike
    // IGraphBuilder::Connect. The output pin comes first.
    virtual HRESULT STDMETHODCALLTYPE ConnectDirect(IPin *ppinOut, IPin *ppinIn, const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reconnect(IPin *ppin) = 0;
    // Like IPin::Disconnect, this undoes one end, so a connection takes two calls, one for each
    // pin.
    virtual HRESULT STDMETHODCALLTYPE Disconnect(IPin *ppin) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() = 0;
};
VN_DEFINE_UUIDOF(IFilterGraph, IID_IFilterGraph)

// Connect tries the two pins directly, then through the colour space
// converter. Render and RenderFile are not offered (E_NOTIMPL).
struct DECLSPEC_NOVTABLE IGraphBuilder : public IFilterGraph {
    virtual HRESULT STDMETHODCALLTYPE Connect(IPin *ppinOut, IPin *ppinIn) = 0;
    virtual HRESULT STDMETHODCALLTYPE Render(IPin *ppinOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName,
                                                      IBaseFilter **ppFilter) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLogFile(DWORD_PTR hFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE Abort() = 0;
    virtual HRESULT STDMETHODCALLTYPE ShouldOperationContinue() = 0;
};
VN_DEFINE_UUIDOF(IGraphBuilder, IID_IGraphBuilder)

struct IMoniker;
struct DECLSPEC_NOVTABLE IFilterGraph2 : public IGraphBuilder {
    // Makes the filter from a device moniker, adds it to the graph and returns it with a reference
    // for the caller to release.
    virtual HRESULT STDMETHODCALLTYPE AddSourceFilterForMoniker(IMoniker *pMoniker, IUnknown *pCtx, LPCWSTR lpcwstrFilterName,
                                                                IBaseFilter **ppFilter) = 0;
    // Reconnects the pin to the same peer, with pmt as the type to use.
    virtual HRESULT STDMETHODCALLTYPE ReconnectEx(IPin *ppin, const AM_MEDIA_TYPE *pmt) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderEx(IPin *pPinOut, DWORD dwFlags, DWORD *pvContext) = 0;
};
VN_DEFINE_UUIDOF(IFilterGraph2, IID_IFilterGraph2)

struct DECLSPEC_NOVTABLE IMediaSample : public IUnknown {
    // The memory belongs to the sample and must not be freed. The pointer is good while the caller
    // holds a reference to the sample; after the last Release the buffer may be filled again with
    // other data.
    virtual HRESULT STDMETHODCALLTYPE GetPointer(BYTE **ppBuffer) = 0;
    // The capacity of the buffer, returned directly as a LONG and not as an HRESULT. The bytes
    // that hold data are counted by GetActualDataLength.
    virtual LONG STDMETHODCALLTYPE GetSize() = 0;
    // VFW_E_SAMPLE_TIME_NOT_SET means there are no times, and VFW_S_NO_STOP_TIME that only the
    // start is real. The times are stream times, counted from the tStart given to
    // IMediaFilter::Run.
    virtual HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd) = 0;
    // Pointers, so that null can mean "no time": null for both clears the time stamps. Buffers are
    // reused, so a source without times should clear them or those of an earlier use may remain.
    virtual HRESULT STDMETHODCALLTYPE SetTime(REFERENCE_TIME *pTimeStart, REFERENCE_TIME *pTimeEnd) = 0;
    // Answers yes with S_OK and no with S_FALSE, as IsPreroll and IsDiscontinuity do. SUCCEEDED is
    // true for both answers, so compare with S_OK.
    virtual HRESULT STDMETHODCALLTYPE IsSyncPoint() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSyncPoint(BOOL bIsSyncPoint) = 0;
    // A preroll sample is decoded to reach a later position but not shown.
    virtual HRESULT STDMETHODCALLTYPE IsPreroll() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPreroll(BOOL bIsPreroll) = 0;
    virtual LONG STDMETHODCALLTYPE GetActualDataLength() = 0;
    // E_INVALIDARG for a length outside 0 .. GetSize().
    virtual HRESULT STDMETHODCALLTYPE SetActualDataLength(LONG lLen) = 0;
    // S_FALSE with a null pointer means the type has not changed since the sample before.
    // Otherwise the caller gets a copy to free with DeleteMediaType, and must take up the new type
    // before reading the data.
    virtual HRESULT STDMETHODCALLTYPE GetMediaType(AM_MEDIA_TYPE **ppMediaType) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMediaType(AM_MEDIA_TYPE *pMediaType) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsDiscontinuity() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDiscontinuity(BOOL bDiscontinuity) = 0;
    // Positions in the source, such as frame numbers, in units the source chooses. Do not compare
    // them with the stream times from GetTime.
    virtual HRESULT STDMETHODCALLTYPE GetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMediaTime(LONGLONG *pTimeStart, LONGLONG *pTimeEnd) = 0;
};
VN_DEFINE_UUIDOF(IMediaSample, IID_IMediaSample)

#define AM_GBF_PREVFRAMESKIPPED 1
#define AM_GBF_NOTASYNCPOINT 2
#define AM_GBF_NOWAIT 4

struct DECLSPEC_NOVTABLE IMemAllocator : public IUnknown {
    // Has to come before Commit and while no buffer is out, since the sizes cannot change under
    // memory in use. Read pActual afterwards: success does not promise exactly what pRequest asked
    // for.
    virtual HRESULT STDMETHODCALLTYPE SetProperties(ALLOCATOR_PROPERTIES *pRequest, ALLOCATOR_PROPERTIES *pActual) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProperties(ALLOCATOR_PROPERTIES *pProps) = 0;
    // Makes the buffers available; until then GetBuffer fails with VFW_E_NOT_COMMITTED.
    virtual HRESULT STDMETHODCALLTYPE Commit() = 0;
    // Buffers still out are freed when they come back.
    virtual HRESULT STDMETHODCALLTYPE Decommit() = 0;
    // Waits for a free buffer; VFW_E_NOT_COMMITTED once decommitted.
    virtual HRESULT STDMETHODCALLTYPE GetBuffer(IMediaSample **ppBuffer, REFERENCE_TIME *pStartTime, REFERENCE_TIME *pEndTime,
                                                DWORD dwFlags) = 0;
    // Called by the sample when its last reference goes, to put it back on the free list. Users of
    // a sample call Release on it and leave this alone.
    virtual HRESULT STDMETHODCALLTYPE ReleaseBuffer(IMediaSample *pBuffer) = 0;
};
VN_DEFINE_UUIDOF(IMemAllocator, IID_IMemAllocator)

struct DECLSPEC_NOVTABLE IMemInputPin : public IUnknown {
    // Offers the input pin's own allocator, with a reference. The output pin decides whether to
    // use it and reports its choice through NotifyAllocator.
    virtual HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator **ppAllocator) = 0;
    // With bReadOnly set, the receiver must not alter samples in place, because the sender or
    // another receiver still needs their contents.
    virtual HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator *pAllocator, BOOL bReadOnly) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES *pProps) = 0;
    // Delivers one sample and may block, which is how a slow receiver holds the sender back. A
    // receiver that needs the sample after returning must AddRef it. S_FALSE tells the sender to
    // stop, though SUCCEEDED is true for it.
    virtual HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) = 0;
    // nSamplesProcessed tells how many samples were taken before an error or refusal, and may be
    // less than nSamples.
    virtual HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample **pSamples, LONG nSamples, LONG *nSamplesProcessed) = 0;
    // S_OK means Receive may block and S_FALSE that it will not. A sender that must not wait uses
    // the answer to decide whether to deliver from a thread of its own.
    virtual HRESULT STDMETHODCALLTYPE ReceiveCanBlock() = 0;
};
VN_DEFINE_UUIDOF(IMemInputPin, IID_IMemInputPin)

// Advise calls signal a Win32 event (an event handle passed as HEVENT) at a
// time of the clock, once, or from a time on at every period.
struct DECLSPEC_NOVTABLE IReferenceClock : public IUnknown {
    // The clock does not run backwards, but two calls in a row may give the same time, so a
    // difference of zero must not be used as a divisor.
    virtual HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME *pTime) = 0;
    // Fires once, at baseTime plus streamTime: with 500,000,000 and 20,000,000 that is
    // 520,000,000, or 52 seconds on the clock. Passing the graph's start time as the base lets a
    // renderer hand over the sample's stamp unchanged.
    virtual HRESULT STDMETHODCALLTYPE AdviseTime(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                                                 DWORD_PTR *pdwAdviseCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE AdvisePeriodic(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                                                     DWORD_PTR *pdwAdviseCookie) = 0;
    // Needed to end a periodic advise, which otherwise goes on. Cancel before closing the handle,
    // or the clock may signal a handle that is no longer valid.
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD_PTR dwAdviseCookie) = 0;
};
VN_DEFINE_UUIDOF(IReferenceClock, IID_IReferenceClock)

// The graph's state control. The automation half (IDispatch) answers E_NOTIMPL.
struct DECLSPEC_NOVTABLE IMediaControl : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Run() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    // msTimeout is in milliseconds, and pfs receives a FILTER_STATE value. Run and Pause can
    // return before the graph has got there, so this is the way to wait.
    virtual HRESULT STDMETHODCALLTYPE GetState(LONG msTimeout, OAFilterState *pfs) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderFile(BSTR strFilename) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddSourceFilter(BSTR strFilename, IDispatch **ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FilterCollection(IDispatch **ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RegFilterCollection(IDispatch **ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE StopWhenReady() = 0;
};
VN_DEFINE_UUIDOF(IMediaControl, IID_IMediaControl)

// Of the graph's configuration, what its users read: the reference time at
// which the running graph's stream time 0 lies (VFW_E_WRONG_STATE unless
// running).
struct DECLSPEC_NOVTABLE IGraphConfig : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddFilterToCache(IBaseFilter *pFilter) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveFilterFromCache(IBaseFilter *pFilter) = 0;
    // Subtract this from the clock's time to get the stream time: with the clock at 500,000,000
    // and a start of 480,000,000, the graph is 20,000,000 units, or 2 seconds, into its run.
    virtual HRESULT STDMETHODCALLTYPE GetStartTime(REFERENCE_TIME *prtStart) = 0;
};
VN_DEFINE_UUIDOF(IGraphConfig, IID_IGraphConfig)

// Device monikers: what the system device enumerator hands out.
struct DECLSPEC_NOVTABLE IPropertyBag : public IUnknown {
    // Initialise pVar before the call, since its type on entry can ask for a conversion, and clear
    // it with VariantClear afterwards, because a string value is a BSTR the caller owns.
    virtual HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT *pVar, IErrorInfo *pErrorLog) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(LPCOLESTR pszPropName, VARIANT *pVar) = 0;
};
VN_DEFINE_UUIDOF(IPropertyBag, IID_IPropertyBag)

typedef struct IBindCtx IBindCtx;
struct DECLSPEC_NOVTABLE IMoniker : public IPersist {
    // Creates the device's filter when asked for IID_IBaseFilter. This can open the device, so use
    // BindToStorage when only its properties are wanted.
    virtual HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx *pbc, IMoniker *pmkToLeft, REFIID riidResult, void **ppvResult) = 0;
    // Gives the device's IPropertyBag, for names and the like, without creating the filter.
    virtual HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx *pbc, IMoniker *pmkToLeft, REFIID riid, void **ppvObj) = 0;
    // The name is task memory for the caller to free. It identifies the device, where the friendly
    // name in the property bag may be shared by two alike.
    virtual HRESULT STDMETHODCALLTYPE GetDisplayName(IBindCtx *pbc, IMoniker *pmkToLeft, LPOLESTR *ppszDisplayName) = 0;
};
VN_DEFINE_UUIDOF(IMoniker, IID_IMoniker)

struct DECLSPEC_NOVTABLE IEnumMoniker : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, IMoniker **rgelt, ULONG *pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumMoniker **ppenum) = 0;
};
VN_DEFINE_UUIDOF(IEnumMoniker, IID_IEnumMoniker)

// S_FALSE with no enumerator when the category has no device.
struct DECLSPEC_NOVTABLE ICreateDevEnum : public IUnknown {
    // Compare the result with S_OK: the S_FALSE for an empty category passes SUCCEEDED, and
    // calling Next then would go through a null pointer.
    virtual HRESULT STDMETHODCALLTYPE CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker **ppEnumMoniker,
                                                            DWORD dwFlags) = 0;
};
VN_DEFINE_UUIDOF(ICreateDevEnum, IID_ICreateDevEnum)

#define KSPROPERTY_SUPPORT_GET 1
#define KSPROPERTY_SUPPORT_SET 2
#define AMPROPERTY_PIN_CATEGORY 0
DEFINE_GUID(IID_IVideoWindow, 0xF741030B, 0xCB59, 0x4524, 0x81, 0x24, 0x00, 0xC7, 0x31, 0xA1, 0x34, 0xEB);
DEFINE_GUID(IID_IBasicVideo, 0xD1FC33AD, 0x6267, 0x4FE6, 0xAA, 0xD6, 0x88, 0xB1, 0x68, 0x25, 0xF7, 0x14);
DEFINE_GUID(IID_IAMAudioInputMixer, 0x8B989FF2, 0x8C9F, 0x495B, 0xB2, 0x06, 0x78, 0x20, 0x86, 0x50, 0x88, 0x4A);

// Window handles and truth values as the video interfaces pass them.
typedef LONG_PTR OAHWND;
// Automation truth is -1, with all bits set, and not the 1 of TRUE. Test for a difference from
// OAFALSE instead of comparing with TRUE, which would not match.
#define OATRUE (-1)
#define OAFALSE (0)

// The window a video renderer shows its pictures in, as its users place,
// own and show it: its style, its owner (the window it is a child of) and
// message drain (where its mouse and key messages go), its place in the
// owner's client area, whether it shows, and messages the owner passes on to
// it. VFW_E_NOT_CONNECTED while the renderer has no input.
struct DECLSPEC_NOVTABLE IVideoWindow : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE put_WindowStyle(LONG style) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowStyle(LONG *style) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Visible(LONG visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Visible(LONG *visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Left(LONG left) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Left(LONG *left) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Width(LONG width) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Width(LONG *width) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Top(LONG top) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Top(LONG *top) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Height(LONG height) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Height(LONG *height) = 0;
    // The handle travels as an integer as wide as a pointer, so cast through OAHWND and not LONG,
    // which would cut it in a 64-bit build. Give up ownership with 0 before the owner is
    // destroyed, as Windows destroys child windows with their parent.
    virtual HRESULT STDMETHODCALLTYPE put_Owner(OAHWND owner) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Owner(OAHWND *owner) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MessageDrain(OAHWND drain) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MessageDrain(OAHWND *drain) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWindowForeground(LONG focus) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyOwnerMessage(OAHWND window, LONG message, LONG_PTR wParam,
                                                         LONG_PTR lParam) = 0;
};
VN_DEFINE_UUIDOF(IVideoWindow, IID_IVideoWindow)

// The size of the pictures a video renderer receives.
struct DECLSPEC_NOVTABLE IBasicVideo : public IUnknown {
    // The width of the picture itself, which does not change when put_Width resizes the window.
    virtual HRESULT STDMETHODCALLTYPE get_VideoWidth(LONG *width) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_VideoHeight(LONG *height) = 0;
};
VN_DEFINE_UUIDOF(IBasicVideo, IID_IBasicVideo)

// One input of a capture card's sound mixer, on its input pin (or on the
// filter for the mix as a whole): whether it is recorded, mono, loudness,
// its level (0 to 1), pan (-1 to 1), and treble and bass in decibels within
// plus or minus their ranges.
struct DECLSPEC_NOVTABLE IAMAudioInputMixer : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE put_Enable(BOOL enable) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Enable(BOOL *enable) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Mono(BOOL mono) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Mono(BOOL *mono) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MixLevel(double level) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MixLevel(double *level) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Pan(double pan) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Pan(double *pan) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Loudness(BOOL loudness) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Loudness(BOOL *loudness) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Treble(double treble) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Treble(double *treble) = 0;
    // One positive figure that bounds put_Treble on both sides: a range of 6 allows -6 to 6
    // decibels.
    virtual HRESULT STDMETHODCALLTYPE get_TrebleRange(double *range) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Bass(double bass) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bass(double *bass) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BassRange(double *range) = 0;
};
VN_DEFINE_UUIDOF(IAMAudioInputMixer, IID_IAMAudioInputMixer)

struct DECLSPEC_NOVTABLE IKsPropertySet : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Set(REFGUID guidPropSet, DWORD dwPropID, LPVOID pInstanceData, DWORD cbInstanceData,
                                          LPVOID pPropData, DWORD cbPropData) = 0;
    virtual HRESULT STDMETHODCALLTYPE Get(REFGUID guidPropSet, DWORD dwPropID, LPVOID pInstanceData, DWORD cbInstanceData,
                                          LPVOID pPropData, DWORD cbPropData, DWORD *pcbReturned) = 0;
    // Fills a mask to be tested bit by bit: KSPROPERTY_SUPPORT_GET is 1 and KSPROPERTY_SUPPORT_SET
    // is 2, so 3 means the property can be both read and set.
    virtual HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID guidPropSet, DWORD dwPropID, DWORD *pTypeSupport) = 0;
};
VN_DEFINE_UUIDOF(IKsPropertySet, IID_IKsPropertySet)

struct DECLSPEC_NOVTABLE IQualityControl : public IUnknown {
    // pSelf is the filter that reports. The message goes upstream, against the flow of samples,
    // until a filter that can change its output acts on it.
    virtual HRESULT STDMETHODCALLTYPE Notify(IBaseFilter *pSelf, Quality q) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSink(IQualityControl *piqc) = 0;
};
VN_DEFINE_UUIDOF(IQualityControl, IID_IQualityControl)

// A renderer's playback figures.
struct DECLSPEC_NOVTABLE IQualProp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_FramesDroppedInRenderer(int *pcFrames) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FramesDrawn(int *pcFramesDrawn) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AvgFrameRate(int *piAvgFrameRate) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Jitter(int *iJitter) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AvgSyncOffset(int *piAvg) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DevSyncOffset(int *piDev) = 0;
};
VN_DEFINE_UUIDOF(IQualProp, IID_IQualProp)

// Media types handed out by enumerators and samples.
void WINAPI FreeMediaType(AM_MEDIA_TYPE &mt);
// Does the work of FreeMediaType and then frees the structure too. Use it for pointers from
// CreateMediaType, IEnumMediaTypes::Next and IMediaSample::GetMediaType.
void WINAPI DeleteMediaType(AM_MEDIA_TYPE *pmt);
// Makes a separate copy with its own format block, to be freed with DeleteMediaType. It allocates,
// so the result can be null.
AM_MEDIA_TYPE *WINAPI CreateMediaType(const AM_MEDIA_TYPE *pSrc);
// Copies into a structure the caller provides. If the target already holds a format block, call
// FreeMediaType on it first, or that block may leak.
HRESULT WINAPI CopyMediaType(AM_MEDIA_TYPE *pmtTarget, const AM_MEDIA_TYPE *pmtSource);

// A filter that writes what it receives to a file: the File Writer.
DEFINE_GUID(IID_IFileSinkFilter, 0xA2104830, 0x7C70, 0x11CF, 0x8B, 0xCE, 0x00, 0xAA, 0x00, 0xA3, 0xF1, 0xA6);
DEFINE_GUID(IID_IFileSinkFilter2, 0x00855B90, 0xCE1B, 0x11D0, 0xBD, 0x4F, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);
DEFINE_GUID(CLSID_FileWriter, 0x8596E5F0, 0x0DA5, 0x11D0, 0xBD, 0x21, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);

// Asks for an existing file to be replaced instead of written into as it stands; passed to
// IFileSinkFilter2::SetMode.
#define AM_FILE_OVERWRITE 0x00000001

struct DECLSPEC_NOVTABLE IFileSinkFilter : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE *pmt) = 0;
    // The name comes back as task memory for the caller to free, and pmt is filled in place, so it
    // is cleaned up with FreeMediaType.
    virtual HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR *ppszFileName, AM_MEDIA_TYPE *pmt) = 0;
};
VN_DEFINE_UUIDOF(IFileSinkFilter, IID_IFileSinkFilter)

struct DECLSPEC_NOVTABLE IFileSinkFilter2 : public IFileSinkFilter {
    virtual HRESULT STDMETHODCALLTYPE SetMode(DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMode(DWORD *pdwFlags) = 0;
};
VN_DEFINE_UUIDOF(IFileSinkFilter2, IID_IFileSinkFilter2)
