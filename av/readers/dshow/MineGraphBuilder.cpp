/*
 * Walks a DirectShow graph from a filter towards the renderer and adds the filters still lacking
 * on the way. BuildFromFilter and FollowConnection call each other along existing connections
 * until the renderer's class is met. ConnectOutputPin completes an open output: it tries the
 * renderer directly, then the candidates of GetDmoCandidates and GetPreferredFilters, joining each
 * with ConnectToFilter and going on with ContinueFromFilter. A candidate that leads nowhere is
 * taken out of the graph again. The DV pin and decoder members describe the branch being walked.
 */
#include "readers/dshow/MineGraphBuilder.h"

#include "engine/module/MediaSwitches.h"
#include "engine/dshow/MinerRenderer.h"

#include <mmreg.h>

#include <cstring>

namespace QuarnAV {

namespace {

// The new value is referenced before the old one is released, so giving a slot the pointer it
// already holds cannot destroy the object in between.
template <class T> void Assign(T*& slot, T* value)
{
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

bool IsInterleavedDV(const AM_MEDIA_TYPE& mt)
{
    return mt.majortype == MEDIATYPE_Interleaved && mt.subtype == MEDIASUBTYPE_dvsd && mt.formattype == FORMAT_DvInfo;
}

bool FilterClassOf(IPin* pin, CLSID& clsid)
{
    PIN_INFO info {};
    if (FAILED(pin->QueryPinInfo(&info)) || !info.pFilter)
        return false;
    const bool ok = SUCCEEDED(info.pFilter->GetClassID(&clsid));
    info.pFilter->Release();
    return ok;
}

// The first character lands in the lowest byte, as in Data1 of a FourCC subtype: M, J, P, G (0x4D,
// 0x4A, 0x50, 0x47) gives 0x47504A4D. The cast to BYTE keeps a negative char from filling the
// upper bytes.
constexpr DWORD FourCC(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

// Data1 is compared only after the subtype has passed as a FourCC one. The comparison is exact, so
// spellings in upper and lower case are different codes.
bool IsFourCC(const GUID& subtype, std::initializer_list<DWORD> codes)
{
    if (!VnIsFourCCSubtype(subtype))
        return false;
    for (DWORD code : codes)
        if (subtype.Data1 == code)
            return true;
    return false;
}

// Next of an enumerator that starts again when what it lists has changed.
template <class E, class T> HRESULT NextOf(E* e, T** item)
{
    // After the reset the listing begins again at its first item, so a caller can meet an item
    // twice. There is one retry; a second failure is returned.
    HRESULT hr = e->Next(1, item, nullptr);
    if (hr == VFW_E_ENUM_OUT_OF_SYNC) {
        e->Reset();
        hr = e->Next(1, item, nullptr);
    }
    return hr;
}

} // namespace

CMineGraphBuilder::CMineGraphBuilder() = default;

CMineGraphBuilder::CMineGraphBuilder(const CMineGraphBuilder& other) { CopyFrom(other); }

CMineGraphBuilder& CMineGraphBuilder::operator=(const CMineGraphBuilder& other)
{
    if (this != &other) {
        ReleaseAll();
        CopyFrom(other);
    }
    return *this;
}

CMineGraphBuilder::~CMineGraphBuilder() { ReleaseAll(); }

// Takes its own reference on each object, so both builders share the graph, the decoder and the
// cached filters. Cache entries are written without releasing an older value, so the cache must be
// empty beforehand, as ReleaseAll leaves it.
void CMineGraphBuilder::CopyFrom(const CMineGraphBuilder& other)
{
    Assign(m_graph, other.m_graph);
    m_streamIndex = other.m_streamIndex;
    m_streamCounter = other.m_streamCounter;
    Assign(m_dvInputPin, other.m_dvInputPin);
    m_dvFound = other.m_dvFound;
    Assign(m_dvDecoder, other.m_dvDecoder);
    for (const auto& entry : other.m_filterCache) {
        entry.second->AddRef();
        m_filterCache[entry.first] = entry.second;
    }
}

void CMineGraphBuilder::ReleaseAll()
{
    for (auto& entry : m_filterCache)
        entry.second->Release();
    m_filterCache.clear();
    Assign<IIPDVDec>(m_dvDecoder, nullptr);
    Assign<IPin>(m_dvInputPin, nullptr);
    Assign<IFilterGraph>(m_graph, nullptr);
}

void CMineGraphBuilder::SetGraph(IFilterGraph* graph) { Assign(m_graph, graph); }

HRESULT CMineGraphBuilder::OnReachedRenderer(IPin*) { return S_OK; }

void CMineGraphBuilder::OnConnectedFilter(IBaseFilter*) {}

// Goes depth first: an output is followed downstream before the next pin is looked at. An output
// that cannot be connected is passed over, while a failure further downstream ends the walk and is
// returned.
HRESULT CMineGraphBuilder::BuildFromFilter(IBaseFilter* filter)
{
    if (!filter)
        return E_POINTER;
    IEnumPins* pins = nullptr;
    HRESULT hr = filter->EnumPins(&pins);
    if (FAILED(hr))
        return hr;
    if (!pins)
        return E_UNEXPECTED;

    // This filter or one below it may replace the DV pin and decoder. They are put back at the end
    // so that a sibling branch sees what lies upstream of it, and the extra references keep them
    // alive until then. m_dvFound is not put back: once set, it stays true for the whole walk.
    IPin* savedDVPin = m_dvInputPin;
    IIPDVDec* savedDecoder = m_dvDecoder;
    if (savedDVPin)
        savedDVPin->AddRef();
    if (savedDecoder)
        savedDecoder->AddRef();
    CLSID clsid {};
    if (SUCCEEDED(filter->GetClassID(&clsid)) && clsid == CLSID_DVVideoCodec) {
        IIPDVDec* decoder = nullptr;
        if (FAILED(filter->QueryInterface(IID_IIPDVDec, reinterpret_cast<void**>(&decoder))))
            decoder = nullptr;
        Assign(m_dvDecoder, decoder);
        if (decoder)
            decoder->Release();
    }

    HRESULT result = S_OK;
    IPin* pin = nullptr;
    while (NextOf(pins, &pin) == S_OK && pin) {
        PIN_INFO info {};
        hr = pin->QueryPinInfo(&info);
        if (FAILED(hr)) {
            pin->Release();
            result = hr;
            break;
        }
        if (info.pFilter)
            info.pFilter->Release();
        if (info.dir == PINDIR_INPUT) {
            NoteInputPin(pin);
        } else {
            IEnumMediaTypes* types = nullptr;
            if (SUCCEEDED(pin->EnumMediaTypes(&types)) && types) {
                AM_MEDIA_TYPE* mt = nullptr;
                while (types->Next(1, &mt, nullptr) == S_OK && mt)
                    DeleteMediaType(mt);
                types->Release();
            }
            IPin* connected = nullptr;
            // Only the result matters here: a connected pin is followed as it is,
            // VFW_E_NOT_CONNECTED has it built first, and another failure skips the pin.
            hr = pin->ConnectedTo(&connected);
            if (connected)
                connected->Release();
            bool follow = SUCCEEDED(hr);
            if (hr == VFW_E_NOT_CONNECTED)
                follow = SUCCEEDED(BuildUnconnectedOutputPin(pin));
            if (follow) {
                hr = FollowConnection(pin);
                if (FAILED(hr)) {
                    pin->Release();
                    result = hr;
                    break;
                }
            }
        }
        pin->Release();
        pin = nullptr;
    }
    pins->Release();

    Assign(m_dvInputPin, savedDVPin);
    Assign(m_dvDecoder, savedDecoder);
    if (savedDVPin)
        savedDVPin->Release();
    if (savedDecoder)
        savedDecoder->Release();
    return result;
}

HRESULT CMineGraphBuilder::FollowConnection(IPin* output)
{
    IPin* downstream = nullptr;
    HRESULT hr = output->ConnectedTo(&downstream);
    if (FAILED(hr))
        return hr;
    PIN_INFO info {};
    hr = downstream->QueryPinInfo(&info);
    downstream->Release();
    if (FAILED(hr))
        return hr;
    if (!info.pFilter)
        return E_UNEXPECTED;
    CLSID clsid {};
    hr = info.pFilter->GetClassID(&clsid);
    if (SUCCEEDED(hr))
        hr = clsid == CLSID_MinerRenderer ? OnReachedRenderer(output) : BuildFromFilter(info.pFilter);
    info.pFilter->Release();
    return FAILED(hr) ? hr : S_OK;
}

void CMineGraphBuilder::NoteInputPin(IPin* input)
{
    AM_MEDIA_TYPE mt {};
    // An input that is not connected has no connection type and is ignored. On success the format
    // block in mt belongs to the caller and is freed whether or not the type is DV.
    if (FAILED(input->ConnectionMediaType(&mt)))
        return;
    if (IsInterleavedDV(mt)) {
        m_dvFound = true;
        Assign(m_dvInputPin, input);
    }
    FreeMediaType(mt);
}

// Returns S_OK once a chain from the output is complete. ConnectDirect inserts no filters by
// itself, so the candidate lists alone decide what this method adds to the graph.
HRESULT CMineGraphBuilder::ConnectOutputPin(IPin* output, IPin* rendererInput)
{
    if (!output || !rendererInput || !m_graph)
        return E_POINTER;
    if (SUCCEEDED(m_graph->ConnectDirect(output, rendererInput, nullptr)))
        return S_OK;
    if (m_chainDepth >= kMaxChainDepth)
        return E_FAIL;
    // Counts how deeply calls of this method are nested and undoes the count on each return.
    // Without the limit, filters that accept one another's output could be chained without end.
    struct CDeeper
    {
        int& depth;
        explicit CDeeper(int& d) : depth(d) { ++depth; }
        ~CDeeper() { --depth; }
    } deeper(m_chainDepth);
    IEnumMediaTypes* types = nullptr;
    HRESULT hr = output->EnumMediaTypes(&types);
    if (FAILED(hr) || !types)
        return FAILED(hr) ? hr : E_FAIL;
    HRESULT result = E_FAIL;
    AM_MEDIA_TYPE* mt = nullptr;
    bool done = false;
    while (!done && NextOf(types, &mt) == S_OK && mt) {
        // An index of -1 takes any stream. With m_streamIndex 1 and the counter at 0, the first
        // video or audio output is counted and refused; at the next one the two are equal and it
        // is tried. The counter is not raised for the wanted stream, so outputs of decoders added
        // behind it pass this test as well.
        if ((mt->majortype == MEDIATYPE_Video || mt->majortype == MEDIATYPE_Audio) && m_streamIndex != -1
            && m_streamIndex != m_streamCounter) {
            // Not the wanted stream: counted and left alone.
            ++m_streamCounter;
            DeleteMediaType(mt);
            result = E_FAIL;
            break;
        }
        std::vector<std::pair<CLSID, GUID>> dmos;
        GetDmoCandidates(*mt, dmos);
        for (const auto& dmo : dmos) {
            IBaseFilter* wrapper = nullptr;
            if (FAILED(CoCreateInstance(CLSID_DMOWrapperFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                        reinterpret_cast<void**>(&wrapper))))
                continue;
            IDMOWrapperFilter* init = nullptr;
            bool added = false;
            if (SUCCEEDED(wrapper->QueryInterface(IID_IDMOWrapperFilter, reinterpret_cast<void**>(&init)))) {
                // The wrapper must be told which DMO it stands for before it is used as a filter,
                // since its pins come from that object.
                if (SUCCEEDED(init->Init(dmo.first, dmo.second)))
                    added = SUCCEEDED(m_graph->AddFilter(wrapper, nullptr));
                init->Release();
            }
            if (added) {
                // A connection alone is not enough: the candidate stays only if the chain can be
                // continued behind it. Otherwise removing it from the graph breaks the connection
                // and frees the output for the next candidate.
                if (SUCCEEDED(ConnectToFilter(output, wrapper)) && SUCCEEDED(ContinueFromFilter(wrapper))) {
                    wrapper->Release();
                    done = true;
                    break;
                }
                m_graph->RemoveFilter(wrapper);
            }
            wrapper->Release();
        }
        if (done) {
            DeleteMediaType(mt);
            result = S_OK;
            break;
        }
        FilterList preferred;
        GetPreferredFilters(output, *mt, preferred);
        DeleteMediaType(mt);
        mt = nullptr;
        for (const auto& entry : preferred) {
            IBaseFilter* instance = nullptr;
            auto cached = m_filterCache.find(entry.first);
            if (cached != m_filterCache.end()) {
                // The cache's reference passes to this call, and the entry is erased so that a
                // nested call cannot pick the filter now in use.
                instance = cached->second;
                m_filterCache.erase(cached);
            } else if (FAILED(CoCreateInstance(entry.first, nullptr, CLSCTX_ALL, IID_IBaseFilter,
                                               reinterpret_cast<void**>(&instance)))) {
                continue;  // not on this system
            }
            if (FAILED(m_graph->AddFilter(instance, entry.second))) {
                instance->Release();
                continue;
            }
            if (SUCCEEDED(ConnectToFilter(output, instance)) && SUCCEEDED(ContinueFromFilter(instance))) {
                // The graph has held a reference of its own since AddFilter.
                instance->Release();
                done = true;
                break;
            }
            m_graph->RemoveFilter(instance);
            // A nested call may have cached another instance of this class meanwhile, which is
            // released first. Keeping the instance spares creating it again when a later type
            // names the same class.
            auto& slot = m_filterCache[entry.first];
            if (slot)
                slot->Release();
            slot = instance;  // the cache keeps the reference
        }
        if (done) {
            result = S_OK;
            break;
        }
    }
    types->Release();
    return result;
}

// Stops at the first input pin that connects and leaves the media type for the two pins to agree
// on. OnConnectedFilter is told before the filter's outputs are dealt with.
HRESULT CMineGraphBuilder::ConnectToFilter(IPin* output, IBaseFilter* filter)
{
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins)
        return E_FAIL;
    HRESULT result = E_FAIL;
    IPin* pin = nullptr;
    while (NextOf(pins, &pin) == S_OK && pin) {
        PIN_DIRECTION dir;
        const bool input = SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_INPUT;
        const bool connected = input && SUCCEEDED(m_graph->ConnectDirect(output, pin, nullptr));
        pin->Release();
        if (connected) {
            OnConnectedFilter(filter);
            result = S_OK;
            break;
        }
    }
    pins->Release();
    return result;
}

// Needs the filter's input connected first, since a splitter usually makes its output pins only
// then. One output that can be built is enough; a filter without outputs gives E_FAIL.
HRESULT CMineGraphBuilder::ContinueFromFilter(IBaseFilter* filter)
{
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins)
        return E_FAIL;
    HRESULT result = E_FAIL;
    IPin* pin = nullptr;
    while (NextOf(pins, &pin) == S_OK && pin) {
        PIN_DIRECTION dir;
        const bool output = SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT;
        const bool built = output && SUCCEEDED(BuildUnconnectedOutputPin(pin));
        pin->Release();
        if (built) {
            result = S_OK;
            break;
        }
    }
    pins->Release();
    return result;
}

void CMineGraphBuilder::GetDmoCandidates(const AM_MEDIA_TYPE& type, std::vector<std::pair<CLSID, GUID>>& candidates)
{
    candidates.clear();
    // Audio subtypes made from a wave format tag share the FourCC form of GUID, with the tag in
    // Data1, so the same test serves for them.
    if (type.majortype == MEDIATYPE_Audio && IsFourCC(type.subtype, { 0x000A, 0x0130, 0x0161, 0x0162, 0x0163 }))
        candidates.emplace_back(CLSID_CWMADecMediaObject, DMOCATEGORY_AUDIO_DECODER);
}

// The order in a list is the order of trial: for MPEG-1 audio packets the MainConcept decoder
// comes first, and the MPEG Audio Decoder gets its turn when that one is not installed or leads to
// no chain. An empty list makes ConnectOutputPin go on to the pin's next media type.
void CMineGraphBuilder::GetPreferredFilters(IPin* output, const AM_MEDIA_TYPE& type, FilterList& filters)
{
    filters.clear();
    const GUID& major = type.majortype;
    const GUID& sub = type.subtype;
    auto add = [&](const CLSID& clsid, LPCWSTR name) { filters.emplace_back(clsid, name); };
    static const wchar_t mcVideo[] = L"MainConcept MPEG Video Decoder";
    static const wchar_t mcAudio[] = L"MainConcept Audio Decoder";
    static const wchar_t mpeg1Splitter[] = L"MPEG1 Splitter";

    if (major == MEDIATYPE_Stream) {
        // A raw DV file is split as DV in AVI is.
        if (sub == MEDIASUBTYPE_Avi || sub == MEDIASUBTYPE_dvsd) {
            add(CLSID_AviSplitter, L"AVI Splitter");
        } else if (sub == MEDIASUBTYPE_MPEG1Video) {
            add(CLSID_MCMpegVideoDecoder, mcVideo);
            add(CLSID_MPEG1Splitter, mpeg1Splitter);
        } else if (sub == MEDIASUBTYPE_MPEG2_VIDEO) {
            add(CLSID_MCMpegVideoDecoder, mcVideo);
        } else if (sub == MEDIASUBTYPE_MPEG1Audio) {
            add(CLSID_MCMpegAudioDecoder, L"MainConcept MPEG Audio Decoder");
            add(CLSID_MPEG1Splitter, mpeg1Splitter);
        } else if (sub == MEDIASUBTYPE_MPEG1System || sub == MEDIASUBTYPE_MPEG1VideoCD) {
            add(CLSID_MCMpegSplitter, L"MainConcept MPEG Splitter");
            add(CLSID_MPEG1Splitter, mpeg1Splitter);
        } else if (sub == MEDIASUBTYPE_MPEG2_PROGRAM) {
            add(CLSID_MCMpegSplitter, L"MainConcept MPEG Splitter");
        } else if (sub == MEDIASUBTYPE_QTMovie) {
            add(CLSID_QuickTimeParser, L"QuickTime Parser");
        } else if (sub == MEDIASUBTYPE_AIFF || sub == MEDIASUBTYPE_AU || sub == MEDIASUBTYPE_WAVE) {
            add(CLSID_WAVEParser, L"WAV Parser");
        }
    } else if (major == MEDIATYPE_Interleaved) {
        if (sub == MEDIASUBTYPE_dvsd)
            add(CLSID_DVSplitter, L"DV Splitter");
    } else if (major == MEDIATYPE_Audio) {
        if (sub == MEDIASUBTYPE_MPEG1Packet || sub == MEDIASUBTYPE_MPEG1AudioPayload) {
            add(CLSID_MCMpegAudioDecoder, mcAudio);
            add(CLSID_CMpegAudioCodec, L"MPEG Audio Decoder");
        } else if (sub == MEDIASUBTYPE_MPEG2_AUDIO || sub == MEDIASUBTYPE_DVD_LPCM_AUDIO) {
            add(CLSID_MCMpegAudioDecoder, mcAudio);
        } else if (sub == MEDIASUBTYPE_MPEG1Payload) {
            add(CLSID_CMpegAudioCodec, L"MPEG Audio Decoder");
        } else if (IsFourCC(sub, { 0x0055 })) {
            // With MP3 decoding switched off the list stays empty: this branch has been taken, so
            // the ACM wrapper further down is not offered in its place.
            if (IsMP3DecodeEnabled())
                add(CLSID_MP3Decoder, L"MP3 Decoder");
        } else if (sub == MEDIASUBTYPE_DOLBY_AC3) {
            add(CLSID_AC3Filter, L"AC3 Filter");
        } else if (sub == GUID_NULL) {
            add(CLSID_ACMWrapper, L"ACM Wrapper");
            add(CLSID_MCMpegAudioDecoder, mcAudio);
            add(CLSID_CMpegAudioCodec, L"MPEG Audio Decoder");
        } else if (type.formattype == FORMAT_WaveFormatEx && type.pbFormat && type.cbFormat >= sizeof(WORD)) {
            // The tag is the first member of WAVEFORMATEX, so two bytes are enough, and copying
            // them asks for no alignment. Tag 1 is plain PCM with nothing to decode; a tag of 2
            // brings in the ACM wrapper.
            WORD tag = 0;
            std::memcpy(&tag, type.pbFormat, sizeof tag);
            if (tag != 1)
                add(CLSID_ACMWrapper, L"ACM Wrapper");
        }
    } else if (major == MEDIATYPE_Video) {
        if (sub == MEDIASUBTYPE_RGB32 || sub == MEDIASUBTYPE_RGB24 || sub == MEDIASUBTYPE_RGB555
            || sub == MEDIASUBTYPE_RGB565 || sub == MEDIASUBTYPE_RGB8) {
            // These pictures are uncompressed already, so a conversion is offered instead of a
            // decoder.
            add(CLSID_Colour2, L"Colourspace Converter");
        } else if (sub == MEDIASUBTYPE_dvsd) {
            add(CLSID_DVVideoCodec, L"DV Decoder");
        } else if (sub == MEDIASUBTYPE_MPEG1Packet || sub == MEDIASUBTYPE_MPEG1Payload) {
            add(CLSID_MCMpegVideoDecoder, mcVideo);
            add(CLSID_CMpegVideoCodec, L"MPEG Video Decoder");
        } else if (sub == MEDIASUBTYPE_MPEG2_VIDEO) {
            add(CLSID_MCMpegVideoDecoder, mcVideo);
        } else if (IsFourCC(sub, { FourCC('r', 'p', 'z', 'a'), FourCC('s', 'm', 'c', ' '), FourCC('r', 'l', 'e', ' '),
                                   FourCC('j', 'p', 'e', 'g') })) {
            add(CLSID_QuickTimeDecoder, L"QuickTime Decoder");
        } else if (IsFourCC(sub, { FourCC('M', 'J', 'P', 'G') })) {
            add(CLSID_MjpegDec, L"MJPEG Decoder");
        } else if (IsFourCC(sub, { FourCC('D', 'X', '5', '0'), FourCC('D', 'I', 'V', '3'), FourCC('D', 'I', 'V', '4'),
                                   FourCC('D', 'I', 'V', '5'), FourCC('D', 'I', 'V', 'X'), FourCC('d', 'i', 'v', 'x') })) {
            add(CLSID_DivXDecoder, L"DivX Decoder");
            add(CLSID_FFDShow, L"ffdshow");
        } else if (IsFourCC(sub, { FourCC('a', 'v', 'c', '1'), FourCC('H', '2', '6', '4'), FourCC('h', '2', '6', '4'),
                                   FourCC('X', '2', '6', '4'), FourCC('x', '2', '6', '4'), FourCC('m', 'p', '4', 'v'),
                                   FourCC('M', 'P', '4', 'V'), FourCC('X', 'V', 'I', 'D'), FourCC('x', 'v', 'i', 'd'),
                                   FourCC('F', 'M', 'P', '4') })) {
            // H.264 and MPEG-4 part 2, as movies and MP4 files carry them.
            add(CLSID_FFDShow, L"ffdshow");
        } else {
            // A codec not named above gets the AVI Decompressor only when the pin belongs to the
            // AVI splitter. For another filter, or without a pin, the list stays empty.
            CLSID owner {};
            if (output && FilterClassOf(output, owner) && owner == CLSID_AviSplitter)
                add(CLSID_AVIDec, L"AVI Decompressor");
        }
    } else if (major == MEDIATYPE_MPEG2_PES) {
        if (sub == MEDIASUBTYPE_MPEG2_AUDIO || sub == MEDIASUBTYPE_DVD_LPCM_AUDIO)
            add(CLSID_MCMpegAudioDecoder, L"MainConcept MPEG Audio Decoder");
    }
}

} // namespace QuarnAV
