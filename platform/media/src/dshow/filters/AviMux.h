// The AVI Mux: streams in, one RIFF AVI byte stream out to a File Writer.
// It has one free input pin at any time (a connection adds the next one).
// Video (a VIDEOINFOHEADER format), audio (a WAVEFORMATEX format) and
// interleaved DV (a DVINFO format) become the file's streams in the order of
// their pins. The chunks go out with their byte positions as their times,
// behind room kept for the headers; when the last stream ends, the index and
// then the headers are written and the end of the stream passed on.
//
// A file keeps to the first RIFF (with the old index) only when the old index
// alone is asked for; otherwise every stream has a super index in its header
// list, each RIFF closes with a standard index per stream, and the movie goes
// on in RIFF 'AVIX' extensions once a RIFF reaches its limit (1 GiB), the
// first one ending with the old index of its own chunks.
#pragma once
#include <streams.h>
#include <writingif.h>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace vn::dshow {

class AviMux;

class AviMuxInput : public CBaseInputPin {
public:
    AviMuxInput(AviMux *pFilter, CCritSec *pLock, HRESULT *phr, int index);

    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT CompleteConnect(IPin *pReceivePin) override;
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *pSample) override;
    HRESULT STDMETHODCALLTYPE EndOfStream() override;

    int Index() const { return m_index; }

private:
    AviMux *m_pMux;
    int m_index;
};

class AviMuxOutput : public CBaseOutputPin {
public:
    AviMuxOutput(AviMux *pFilter, CCritSec *pLock, HRESULT *phr);
    HRESULT CheckMediaType(const CMediaType *pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType *pMediaType) override;
    HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *pProps) override;
};

class AviMux : public CBaseFilter, public IConfigAviMux, public IConfigInterleaving {
public:
    AviMux(LPUNKNOWN pUnk, HRESULT *phr);
    ~AviMux() override;
    DECLARE_IUNKNOWN
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void **ppv) override;

    int GetPinCount() override;
    CBasePin *GetPin(int n) override;
    HRESULT STDMETHODCALLTYPE Pause() override;

    HRESULT STDMETHODCALLTYPE SetMasterStream(LONG iStream) override;
    HRESULT STDMETHODCALLTYPE GetMasterStream(LONG *pStream) override;
    HRESULT STDMETHODCALLTYPE SetOutputCompatibilityIndex(BOOL fOldIndex) override;
    HRESULT STDMETHODCALLTYPE GetOutputCompatibilityIndex(BOOL *pfOldIndex) override;
    HRESULT STDMETHODCALLTYPE put_Mode(InterleavingMode mode) override;
    HRESULT STDMETHODCALLTYPE get_Mode(InterleavingMode *pMode) override;
    HRESULT STDMETHODCALLTYPE put_Interleaving(const REFERENCE_TIME *prtInterleave,
                                               const REFERENCE_TIME *prtPreroll) override;
    HRESULT STDMETHODCALLTYPE get_Interleaving(REFERENCE_TIME *prtInterleave, REFERENCE_TIME *prtPreroll) override;

private:
    friend class AviMuxInput;
    friend class AviMuxOutput;

    struct Chunk {
        REFERENCE_TIME start { 0 };
        bool key { true };
        std::vector<BYTE> data;
    };
    struct Stream {
        CMediaType type;
        std::deque<Chunk> pending;
        bool ended { false };
        DWORD chunks { 0 };
        ULONGLONG bytes { 0 };
        DWORD largest { 0 };
        // The first chunk's duration, for a video type that names no rate.
        REFERENCE_TIME firstDuration { 0 };
        // Chunks in the first RIFF, which the main header counts.
        DWORD firstRiffChunks { 0 };
        // The standard index of the open RIFF: offsets from its movie list,
        // sizes with bit 31 set for a chunk that is not a key frame.
        std::vector<std::pair<DWORD, DWORD>> segment;
        ULONGLONG segmentBytes { 0 };
        // The standard indexes written: position, size, duration.
        struct Super {
            ULONGLONG position;
            DWORD size;
            DWORD duration;
        };
        std::vector<Super> supers;
    };
    struct IndexEntry {
        DWORD id;
        DWORD flags;
        DWORD offset;
        DWORD size;
    };

    void OnInputConnected();
    HRESULT Take(int index, IMediaSample *sample);
    HRESULT EndOf(int index);
    // Writes what may go out now in the order of the mode; at the end all.
    HRESULT Flush(bool all);
    HRESULT WriteChunk(int index, const Chunk &chunk);
    // Sends bytes to their position downstream, in buffers' worth.
    HRESULT Send(ULONGLONG position, const BYTE *data, size_t length);
    HRESULT Finish();
    // Extended indexes: whether the chunk fits the open RIFF, the close of a
    // RIFF (its standard indexes, the old index in the first, the header of
    // an extension), and the start of the next.
    bool FitsSegment(ULONGLONG padded) const;
    HRESULT CloseSegment();
    void StartSegment();
    std::vector<BYTE> ExtensionHeader() const;
    std::vector<BYTE> OldIndex() const;
    // The header area up to the movie list: RIFF, header list, padding.
    // Without indexes the super indexes are left as padding of their size.
    std::vector<BYTE> HeaderArea(bool indexes) const;
    // After a failed write: the headers for the chunks written whole, so the
    // file reads as far as it got (a capture keeps it); no index.
    void CloseWritten();
    std::vector<BYTE> HeaderList(bool indexes = true) const;
    DWORD ChunkId(int index) const;
    HRESULT Fail(HRESULT hr);

    CCritSec m_filterLock;
    // Guards the streams' state and the output; taken by every stream thread.
    CCritSec m_muxLock;
    std::vector<std::unique_ptr<AviMuxInput>> m_inputs;
    AviMuxOutput m_output;

    LONG m_master { -1 };
    BOOL m_oldIndex { FALSE };
    InterleavingMode m_mode { INTERLEAVE_FULL };
    REFERENCE_TIME m_interleave { 10000000 };
    REFERENCE_TIME m_preroll { 0 };

    std::vector<Stream> m_streams;
    std::vector<IndexEntry> m_index;
    // The size of the header area in front of the movie list.
    ULONGLONG m_headerRoom { 0 };
    ULONGLONG m_position { 0 };
    // Extended indexes and RIFF extensions (fixed when the streaming starts).
    bool m_extended { false };
    int m_riffs { 1 };
    // The open RIFF's header and its movie list's header.
    ULONGLONG m_riffStart { 0 };
    ULONGLONG m_moviStart { 0 };
    // Where the first RIFF's movie list and the RIFF end once it closed.
    ULONGLONG m_firstMoviEnd { 0 };
    ULONGLONG m_firstRiffEnd { 0 };
    ULONGLONG m_riffLimit { 0 };
    bool m_finished { false };
    HRESULT m_failure { S_OK };
};

} // namespace vn::dshow
