// DV decks on the IEEE 1394 bus over a scripted bus: the AV/C commands the
// transport sends and the answers it decodes, decks listed and opened, a deck
// that stops answering, frames received whole into the deck's capture filter
// (broken ones dropped and counted) and a deck lost while it streams.
#include "DShowTestSupport.h"
#include "ScriptedDV1394Bus.h"
#include <gtest/gtest.h>
#include <oleauto.h>
#include <vnavc.h>
#include <vndv1394.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using vn::devices::AvcFrame;
using vn::devices::DV1394Calls;
using vn::dshow::DVRead;
using vn::dshow::DVTimecode;
using vn::dshow::DVTransport;

namespace dv1394test {

TEST(DV1394Deck, TransportCommandsAreTheDecksAvcCommands)
{
    FakeBus bus;
    auto deck = vn::devices::OpenDV1394Deck(0, 1, bus.Calls());
    ASSERT_TRUE(deck);
    EXPECT_TRUE(deck->Is625());
    EXPECT_TRUE(deck->CanRecord());
    // Commands() gives what was sent since it was last called, so each comparison covers just the
    // step before it, and a call whose result is dropped clears the record.
    EXPECT_EQ(bus.Commands(), std::vector<uint32_t> { 0x012078FF });  // the signal mode, asked once

    // Control, tape deck 0, opcode and operand; pausing asks first whether the deck records.
    const struct {
        // Read the words from the top byte down: in 0x0020C375, 00 is a control command, 20 tape
        // deck 0, C3 the play opcode and 75 its operand. A top byte of 01 makes it a status
        // inquiry, as in 0x0120D07F, which asks for the transport state.
        DVTransport to;
        std::vector<uint32_t> sent;
    } cases[] = {
        { DVTransport::Play, { 0x0020C375 } },
        { DVTransport::Pause, { 0x0120D07F, 0x0020C37D } },
        { DVTransport::Stop, { 0x0020C460 } },
        { DVTransport::Wind, { 0x0020C475 } },
        { DVTransport::Rewind, { 0x0020C465 } },
        { DVTransport::Record, { 0x0020C275 } },
        { DVTransport::Pause, { 0x0120D07F, 0x0020C27D } },  // the recording paused
    };
    // The order of the cases matters, as the deck keeps its state between them: the first Pause
    // follows Play and is sent as C3 7D, the last follows Record and becomes C2 7D.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.to));
        EXPECT_EQ(deck->SetTransport(c.to), S_OK);
        EXPECT_EQ(bus.Commands(), c.sent);
        DVTransport now = DVTransport::Play;
        EXPECT_EQ(deck->GetTransport(&now), S_OK);
        EXPECT_EQ(now, c.to);
        // The state is asked of the deck on every call and not remembered from the last command,
        // so a button pressed on the deck itself would show too.
        EXPECT_EQ(bus.Commands(), std::vector<uint32_t> { 0x0120D07F });
    }
    DVTimecode code;
    EXPECT_EQ(deck->GetTimecode(&code), S_OK);
    EXPECT_EQ(code, (DVTimecode { 2, 31, 15, 24 }));
    EXPECT_EQ(bus.Commands(), std::vector<uint32_t> { 0x01205171 });

    // A deck that stops answering fails every command as not ready; one
    // that refuses or cannot fails them as such.
    const struct {
        // The same answer is set for a control command and for the two inquiries after it, which
        // is why the expected results come in two columns. An interim answer is enough for a
        // command the deck will still carry out, but tells nothing about state or time code, so
        // the inquiries fail.
        bool answering;
        std::vector<uint32_t> answer;
        HRESULT control, status;
    } failures[] = {
        { false, {}, HRESULT_FROM_WIN32(ERROR_NOT_READY), HRESULT_FROM_WIN32(ERROR_NOT_READY) },
        { true, { 0x0A20C375 }, E_FAIL, E_FAIL },          // rejected
        { true, { 0x0820C375 }, E_NOTIMPL, E_FAIL },       // not implemented
        { true, { 0x0920C475 }, E_FAIL, E_FAIL },          // accepted, but another command
        { true, { 0x0F20C375 }, S_OK, E_FAIL },            // interim: the deck does it later
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.answer.empty() ? 0u : f.answer[0]);
        bus.answering = f.answering;
        bus.fixedAnswer = f.answer;
        EXPECT_EQ(deck->SetTransport(DVTransport::Play), f.control);
        // Left without a value, since every inquiry in this table fails and the result is not
        // read.
        DVTransport now;
        EXPECT_EQ(deck->GetTransport(&now), f.status);
        EXPECT_EQ(deck->GetTimecode(&code), f.status);
    }
}

TEST(DV1394Deck, AnswersDecodeIntoStatesTimecodesAndSystems)
{
    const struct {
        // Several operands fold into one state: 75, 38 and 65 after opcode C3 all count as Play,
        // 7D and 6D as Pause. The rows without a state have an unknown operand or opcode, or a
        // response or address byte that does not fit, and must not be taken for a neighbouring
        // state.
        uint32_t answer;
        std::optional<DVTransport> state;
    } states[] = {
        { 0x0C20C375, DVTransport::Play },   { 0x0C20C338, DVTransport::Play },   { 0x0C20C365, DVTransport::Play },
        { 0x0C20C37D, DVTransport::Pause },  { 0x0C20C36D, DVTransport::Pause },  { 0x0C20C27D, DVTransport::Pause },
        { 0x0C20C460, DVTransport::Stop },   { 0x0C20C160, DVTransport::Stop },   { 0x0C20C475, DVTransport::Wind },
        { 0x0C20C465, DVTransport::Rewind }, { 0x0C20C445, DVTransport::Rewind }, { 0x0C20C275, DVTransport::Record },
        { 0x0C20C399, std::nullopt },        { 0x0C20C4FF, std::nullopt },        { 0x0C20C575, std::nullopt },
        { 0x0A20C375, std::nullopt },        { 0x0C08C375, std::nullopt },        { 0x0D21C375, std::nullopt },
    };
    for (const auto &s : states) EXPECT_EQ(vn::devices::AvcTransportState({ s.answer }), s.state) << std::hex << s.answer;
    // An empty answer has no first word to read and has to be caught before decoding.
    EXPECT_EQ(vn::devices::AvcTransportState({}), std::nullopt);

    const struct {
        // The second word holds frames, seconds, minutes and hours from the top byte down, in
        // decimal digits of four bits: 24 15 31 02 is 02:31:15:24. The top bits of each byte can
        // carry flags: with them dropped, E4 D5 B1 C2 reads 24 55 31 02.
        std::vector<uint32_t> answer;
        std::optional<DVTimecode> code;
    } codes[] = {
        { { 0x0C205171, 0x24153102 }, DVTimecode { 2, 31, 15, 24 } },
        { { 0x0C205171, 0xE4D5B1C2 }, DVTimecode { 2, 31, 55, 24 } },  // flag bits set
        { { 0x0C205171, 0xFFFFFFFF }, std::nullopt },  // no time code on the tape
        { { 0x0C205171, 0x00600000 }, std::nullopt },  // 60 seconds
        { { 0x0C205171, 0x0000001A }, std::nullopt },  // not decimal
        { { 0x0C205171, 0x00000024 }, std::nullopt },  // 24 hours
        { { 0x0C205171 }, std::nullopt },
        { { 0x0C205170, 0x24153102 }, std::nullopt },
        { { 0x0A205171, 0x24153102 }, std::nullopt },
    };
    // back() is allowed for every row, as each answer has at least one word.
    for (const auto &c : codes) EXPECT_EQ(vn::devices::AvcTimecode(c.answer), c.code) << std::hex << c.answer.back();

    // The last byte tells the system: 80 and 84 are 625 lines, 00 and 04 are not. An unknown mode
    // or a rejected command gives no value, which callers must keep apart from false.
    EXPECT_EQ(vn::devices::AvcSignalModeIs625({ 0x0C207880 }), true);
    EXPECT_EQ(vn::devices::AvcSignalModeIs625({ 0x0C207884 }), true);
    EXPECT_EQ(vn::devices::AvcSignalModeIs625({ 0x0C207800 }), false);
    EXPECT_EQ(vn::devices::AvcSignalModeIs625({ 0x0C207804 }), false);
    EXPECT_EQ(vn::devices::AvcSignalModeIs625({ 0x0C207890 }), std::nullopt);
    EXPECT_EQ(vn::devices::AvcSignalModeIs625({ 0x0A207880 }), std::nullopt);

    // A deck of the other system says so before any frame comes.
    FakeBus ntsc;
    ntsc.signalMode = 0x00;
    EXPECT_FALSE(vn::devices::OpenDV1394Deck(0, 1, ntsc.Calls())->Is625());
    FakeBus silent;
    silent.answering = false;
    // A deck that does not answer still opens and is taken for a 625-line one.
    EXPECT_TRUE(vn::devices::OpenDV1394Deck(0, 1, silent.Calls())->Is625());
}

TEST(DV1394Deck, FramesHoldTogetherOnlyWhole)
{
    for (const size_t bytes : { kPal, kNtsc }) {
        const auto good = DVFrame(bytes, 1);
        EXPECT_TRUE(vn::devices::IsWholeDVFrame(good.data(), bytes));
        // One 80-byte block short, so the size fits neither system.
        EXPECT_FALSE(vn::devices::IsWholeDVFrame(good.data(), bytes - 80));
        auto system = good;
        // The top bit of this header byte names the system. Flipped, it contradicts the frame's
        // size, and the two have to agree.
        system[3] ^= 0x80;  // the other system's header
        EXPECT_FALSE(vn::devices::IsWholeDVFrame(system.data(), bytes));
        auto torn = good;
        // A DV sequence is 150 blocks of 80 bytes, 12000 in all, and the upper four bits of a
        // block's second byte carry its sequence number. Counting from zero, offset 5 * 12000
        // should hold a 5 there, and 0x37 puts a 3.
        torn[5 * 12000 + 1] = 0x37;  // the sixth sequence numbered third
        EXPECT_FALSE(vn::devices::IsWholeDVFrame(torn.data(), bytes));
        auto notHeader = good;
        notHeader[0] = 0x5F;  // a video block where the header should be
        EXPECT_FALSE(vn::devices::IsWholeDVFrame(notHeader.data(), bytes));
    }
    EXPECT_FALSE(vn::devices::IsWholeDVFrame(nullptr, kPal));
}

TEST(DV1394Deck, DecksAreListedWhereTheBusHasThem)
{
    FakeBus bus;
    bus.nodes = 4;
    bus.takesIn = { 1, 3 };  // node 3 takes a stream but has no tape
    const auto devices = vn::devices::ListDV1394Decks(bus.Calls());
    ASSERT_EQ(devices.size(), 2u);
    // Both nodes that take a stream are listed; having a tape or not just decides between the
    // names Camcorder and Device. The numbers in brackets are the bus and the node, as passed to
    // OpenDV1394Deck.
    EXPECT_EQ(devices[0].friendlyName, L"DV Camcorder (0:1)");
    EXPECT_EQ(devices[0].devicePath, L"ieee1394-dv:0:1");
    EXPECT_EQ(devices[1].friendlyName, L"DV Device (0:3)");
    // Listing has to close every handle it opened while looking at the nodes. The entries keep
    // none, and open() below makes its own.
    EXPECT_EQ(bus.opens, bus.closes);
    auto deck = devices[0].open();
    ASSERT_TRUE(deck);
    EXPECT_EQ(deck->SetTransport(DVTransport::Play), S_OK);
    // The deck holds its handle for as long as it lives, so the counts can be equal again only
    // after the reset.
    deck.reset();
    EXPECT_EQ(bus.opens, bus.closes);

    FakeBus none;
    none.present = false;
    // With no bus present, listing gives an empty list and opening a null deck; neither throws.
    EXPECT_TRUE(vn::devices::ListDV1394Decks(none.Calls()).empty());
    EXPECT_EQ(vn::devices::OpenDV1394Deck(0, 1, none.Calls()), nullptr);
}

// --- the capture filter over a deck on the bus --------------------------------

class FrameSinkPin : public CBaseInputPin {
public:
    FrameSinkPin(CBaseFilter *filter, CCritSec *lock, HRESULT *hr) : CBaseInputPin(L"sink", filter, lock, hr, L"in") {}
    // Checks the major type alone, so the sink takes the deck's interleaved stream whatever its
    // subtype or format block.
    HRESULT CheckMediaType(const CMediaType *pmt) override { return *pmt->Type() == MEDIATYPE_Interleaved ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample *sample) override
    {
        // The base class turns samples away while the pin is flushing or stopped. Such a result
        // goes back to the sender, and the sample is not counted.
        HRESULT hr = CBaseInputPin::Receive(sample);
        if (hr != S_OK) return hr;
        BYTE *data = nullptr;
        sample->GetPointer(&data);
        uint32_t number = 0;
        // The test frames carry their number in four bytes at offset 84, just inside the second
        // 80-byte block, so a frame is recognised by its content and not by its order of arrival.
        std::memcpy(&number, data + 84, sizeof(number));
        REFERENCE_TIME start = 0, stop = 0;
        sample->GetTime(&start, &stop);
        // Receive runs on the streaming thread while the test polls Count, so the lists change
        // under the lock. The tests read them directly once no more frames are coming.
        std::lock_guard<std::mutex> guard(lock);
        numbers.push_back(number);
        starts.push_back(start);
        // Adds one when the frame as delivered, with its actual length, still holds together.
        wholeFrames += vn::devices::IsWholeDVFrame(data, size_t(sample->GetActualDataLength()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return numbers.size();
    }

    std::mutex lock;
    std::vector<uint32_t> numbers;
    std::vector<REFERENCE_TIME> starts;
    int wholeFrames = 0;
};

class FrameSink : public CBaseFilter {
public:
    // The base class gets the address of m_lock before that member is constructed, which works
    // because it just stores the pointer. The pin uses the same lock, so m_lock has to stay
    // declared ahead of pin.
    explicit FrameSink(HRESULT *hr) : CBaseFilter(L"sink", nullptr, &m_lock, GUID_NULL, hr), pin(this, &m_lock, hr) {}
    int GetPinCount() override { return 1; }
    CBasePin *GetPin(int n) override { return n == 0 ? &pin : nullptr; }
    CCritSec m_lock;
    FrameSinkPin pin;
};

// Connects the deck's filter over the scripted bus to a FrameSink. The bus has to outlive it, so
// tests declare the bus first; the destructor stops the graph while the bus is still there.
struct DeckGraph {
    IGraphBuilder *graph = nullptr;
    IBaseFilter *deck = nullptr;
    FrameSink *sink = nullptr;
    IMediaControl *control = nullptr;

    explicit DeckGraph(FakeBus &bus)
    {
        dshowtest::EnsureCom();
        EXPECT_EQ(vn::dshow::CreateDVDeckFilter(vn::devices::OpenDV1394Deck(0, 1, bus.Calls()), L"DV Camcorder (0:1)",
                                               vn::dshow::CLSID_DVDeck, IID_IBaseFilter, reinterpret_cast<void **>(&deck)),
                  S_OK);
        HRESULT hr = S_OK;
        sink = new FrameSink(&hr);
        // The sink starts with a count of zero. This reference keeps it and its recorded frames
        // readable until the destructor's last line.
        sink->AddRef();
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void **>(&graph)),
                  S_OK);
        graph->AddFilter(deck, L"deck");
        graph->AddFilter(sink, L"sink");
        IEnumPins *pins = nullptr;
        IPin *out = nullptr;
        deck->EnumPins(&pins);
        // The deck's capture output is the first pin it lists.
        pins->Next(1, &out, nullptr);
        pins->Release();
        EXPECT_EQ(graph->ConnectDirect(out, &sink->pin, nullptr), S_OK);
        out->Release();
        control = dshowtest::Query<IMediaControl>(graph, IID_IMediaControl);
    }
    ~DeckGraph()
    {
        // Stopping comes first, so that no streaming thread still delivers into the sink while the
        // references go.
        control->Stop();
        control->Release();
        graph->Release();
        deck->Release();
        sink->Release();
    }
};

TEST(DV1394DeckFilter, FramesFromTheBusAreCapturedWholeAndBrokenOnesDroppedAndCounted)
{
    FakeBus bus;
    DeckGraph g(bus);
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    EXPECT_EQ(bus.connects, 1);
    // Frames 0 to 7: 2 comes short, 4 is of the other system, 5 is torn.
    for (uint32_t n = 0; n < 8; ++n) {
        // Three of the eight frames are spoiled in different ways: 2 is marked as not complete, 4
        // has the size of the other system, and 5 has the first byte of its fourth sequence
        // changed so that no header starts there.
        auto frame = DVFrame(n == 4 ? kNtsc : kPal, n);
        if (n == 5) frame[3 * 12000] = 0x9F;
        bus.Send({ frame, n != 2 });
    }
    // Delivery happens on another thread, so this polls for the five good frames, for about two
    // seconds at least before giving up.
    for (int i = 0; i < 1000 && g.sink->pin.Count() < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Once stopped, the sink gets no more frames, and its lists can be read without the lock.
    g.control->Stop();
    EXPECT_EQ(g.sink->pin.numbers, (std::vector<uint32_t> { 0, 1, 3, 6, 7 }));
    EXPECT_EQ(g.sink->pin.wholeFrames, 5);
    ASSERT_EQ(g.sink->pin.starts.size(), 5u);
    // The fifth frame delivered is number 7, yet its time is 4 * 400000, or 0.16 s, and not 7 *
    // 400000: dropped frames leave no gap in the time stamps.
    EXPECT_EQ(g.sink->pin.starts[4], 4 * 400000);  // stamped by the frames delivered
    // The one connection made by Run is undone once by Stop, and the receiver closed once.
    EXPECT_EQ(bus.disconnects, 1);
    EXPECT_EQ(bus.receiverCloses, 1);
    IEnumPins *pins = nullptr;
    IPin *out = nullptr;
    g.deck->EnumPins(&pins);
    pins->Next(1, &out, nullptr);
    pins->Release();
    // The counts are asked of the output pin, not of the filter. Together, 3 lost and 5 passed
    // account for all 8 frames sent.
    auto *dropped = dshowtest::Query<IAMDroppedFrames>(out, IID_IAMDroppedFrames);
    out->Release();
    ASSERT_TRUE(dropped);
    LONG lost = 0, passed = 0;
    EXPECT_EQ(dropped->GetNumDropped(&lost), S_OK);
    EXPECT_EQ(dropped->GetNumNotDropped(&passed), S_OK);
    EXPECT_EQ(lost, 3);
    EXPECT_EQ(passed, 5);
    dropped->Release();

    // The transport is the deck's, through the filter.
    auto *transport = dshowtest::Query<IAMExtTransport>(g.deck, IID_IAMExtTransport);
    ASSERT_TRUE(transport);
    // Throws away the commands sent so far, the inquiry at opening among them, so the list
    // compared below starts at the first put_Mode.
    bus.Commands();
    EXPECT_EQ(transport->put_Mode(ED_MODE_PLAY), S_OK);
    LONG mode = 0;
    EXPECT_EQ(transport->get_Mode(&mode), S_OK);
    EXPECT_EQ(mode, ED_MODE_PLAY);
    EXPECT_EQ(transport->put_Mode(ED_MODE_FF), S_OK);
    EXPECT_EQ(transport->get_Mode(&mode), S_OK);
    EXPECT_EQ(mode, ED_MODE_FF);
    // Each put_Mode sends one command and each get_Mode one inquiry, in the order of the calls.
    EXPECT_EQ(bus.Commands(), (std::vector<uint32_t> { 0x0020C375, 0x0120D07F, 0x0020C475, 0x0120D07F }));
    bus.answering = false;
    // The deck's own error comes through the filter unchanged, so an application can tell a silent
    // deck from a refusal.
    EXPECT_EQ(transport->put_Mode(ED_MODE_STOP), HRESULT_FROM_WIN32(ERROR_NOT_READY));
    EXPECT_EQ(transport->get_Mode(&mode), HRESULT_FROM_WIN32(ERROR_NOT_READY));
    transport->Release();
}

TEST(DV1394DeckFilter, ADeckLostWhileStreamingIsToldOnce)
{
    FakeBus bus;
    DeckGraph g(bus);
    auto *events = dshowtest::Query<IMediaEvent>(g.graph, IID_IMediaEvent);
    ASSERT_TRUE(events);
    ASSERT_TRUE(SUCCEEDED(g.control->Run()));
    bus.Send({ DVFrame(kPal, 0) });
    bus.Send({ DVFrame(kPal, 1) });
    // No data, and the last flag set: this stands for the deck going away in the middle of the
    // stream.
    bus.Send({ {}, true, true });
    bus.Send({ DVFrame(kPal, 2) });  // never comes: the stream is gone
    int lost = 0;
    // Runs all its 100 rounds, half a second or more, even after the event has come. Ending at the
    // first one would miss a second notice, and the test is that there is just one.
    for (int i = 0; i < 100; ++i) {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            lost += code == EC_DEVICE_LOST;
            // Each event taken from the queue has to have its parameters freed, whatever its code.
            events->FreeEventParams(code, p1, p2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(g.sink->pin.numbers, (std::vector<uint32_t> { 0, 1 }));
    events->Release();
}

// Sends `frames` numbered PAL DV frames, 25 a second.
class DVFrameSource : public CSource {
public:
    DVFrameSource(int frames, HRESULT *phr) : CSource(L"DV frames", nullptr, GUID_NULL, phr)
    {
        // The pin joins the filter's list in its base constructor and is deleted with the filter.
        new Stream(this, frames, phr);
    }

private:
    class Stream : public CSourceStream {
    public:
        Stream(DVFrameSource *filter, int frames, HRESULT *phr)
            : CSourceStream(L"DV stream", phr, filter, L"Out"), m_frames(frames)
        {
        }
        HRESULT GetMediaType(int iPosition, CMediaType *pmt) override
        {
            // A negative index is an error, while an index past the single type just ends the
            // list.
            if (iPosition != 0) return iPosition < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
            pmt->InitMediaType();
            pmt->SetType(&MEDIATYPE_Interleaved);
            pmt->SetSubtype(&MEDIASUBTYPE_dvsd);
            pmt->SetFormatType(&FORMAT_DvInfo);
            pmt->AllocFormatBuffer(sizeof(DVINFO));
            return S_OK;
        }
        HRESULT DecideBufferSize(IMemAllocator *pAlloc, ALLOCATOR_PROPERTIES *) override
        {
            // Two buffers of exactly one PAL frame; FillBuffer copies a whole frame into each.
            ALLOCATOR_PROPERTIES want { 2, LONG(kPal), 1, 0 }, actual {};
            return pAlloc->SetProperties(&want, &actual);
        }
        HRESULT FillBuffer(IMediaSample *pSample) override
        {
            if (m_next >= m_frames) return S_FALSE;
            BYTE *data = nullptr;
            pSample->GetPointer(&data);
            const auto frame = DVFrame(kPal, uint32_t(m_next));
            std::memcpy(data, frame.data(), frame.size());
            pSample->SetActualDataLength(LONG(frame.size()));
            // 400000 units of 100 ns are 40 ms, so frame 4 runs from 0.16 s to 0.2 s.
            REFERENCE_TIME start = m_next * 400000LL, end = start + 400000;
            pSample->SetTime(&start, &end);
            ++m_next;
            return S_OK;
        }

    private:
        int m_frames, m_next = 0;
    };
};

TEST(DV1394DeckFilter, FramesWrittenBackGoToTheDeckInOrderOverTheBus)
{
    FakeBus bus;
    bus.keep = 40 * kPal;
    dshowtest::EnsureCom();
    IBaseFilter *deck = nullptr;
    ASSERT_EQ(vn::dshow::CreateDVDeckFilter(vn::devices::OpenDV1394Deck(0, 1, bus.Calls()), L"DV Camcorder (0:1)",
                                           vn::dshow::CLSID_DVDeck, IID_IBaseFilter, reinterpret_cast<void **>(&deck)),
              S_OK);
    HRESULT hr = S_OK;
    auto *source = new DVFrameSource(5, &hr);
    // Keeps the source alive beside the graph's own reference, up to the release at the end of the
    // test.
    source->AddRef();
    IGraphBuilder *graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void **>(&graph)),
              S_OK);
    graph->AddFilter(source, L"source");
    graph->AddFilter(deck, L"deck");
    IEnumPins *pins = nullptr;
    IPin *pin = nullptr, *input = nullptr;
    deck->EnumPins(&pins);
    pins->Next(1, &pin, nullptr);
    pins->Next(1, &input, nullptr);  // the capture output first, then the input
    pins->Release();
    // The output pin was fetched just to get past it. It is released here because pin is used
    // again for the source's pin.
    pin->Release();
    // GetPin adds no reference, so QueryInterface is used to get one that the Release after
    // connecting can give back.
    source->GetPin(0)->QueryInterface(IID_IPin, reinterpret_cast<void **>(&pin));
    ASSERT_EQ(graph->ConnectDirect(pin, input, nullptr), S_OK);
    pin->Release();
    input->Release();
    auto *control = dshowtest::Query<IMediaControl>(graph, IID_IMediaControl);
    auto *events = dshowtest::Query<IMediaEvent>(graph, IID_IMediaEvent);
    auto *transport = dshowtest::Query<IAMExtTransport>(deck, IID_IAMExtTransport);
    // Clears the commands sent at opening, so that the record command stands alone in the next
    // comparison.
    bus.Commands();
    EXPECT_EQ(transport->put_Mode(ED_MODE_RECORD), S_OK);
    EXPECT_EQ(bus.Commands(), std::vector<uint32_t> { 0x0020C275 });
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    bool complete = false;
    for (int i = 0; i < 500 && !complete; ++i) {
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            // The |= keeps an earlier completion when other events follow it in the same round.
            complete |= code == EC_COMPLETE;
            events->FreeEventParams(code, p1, p2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(complete);
    // Frames 0 to 4 whole and in order, each sent again while the next has
    // not come (as a deck expects a steady stream), none torn. The graph is
    // complete once the last frame is handed to the deck, which may not
    // have put it on the bus yet: wait for it there before stopping.
    std::vector<uint32_t> numbers;
    // SIZE_MAX stands for no torn frame; otherwise this is the index of the first one in the bytes
    // sent.
    size_t torn = SIZE_MAX;
    // Reads everything sent so far anew on each call and folds neighbouring repeats together: 0 0
    // 1 2 2 becomes 0 1 2. A frame sent again after a later one would still show as an extra
    // entry. True once the last number seen is 4.
    const auto sentSoFar = [&] {
        // The transmission may still be adding bytes while the test looks, so the bus's lock is
        // held for the whole scan.
        std::lock_guard guard(bus.lock);
        numbers.clear();
        torn = SIZE_MAX;
        // Steps by whole frames and leaves a part-sent one at the end alone, which would otherwise
        // be taken for torn.
        for (size_t at = 0; at + kPal <= bus.sent.size(); at += kPal) {
            if (!vn::devices::IsWholeDVFrame(bus.sent.data() + at, kPal) && torn == SIZE_MAX) torn = at / kPal;
            uint32_t number = 0;
            std::memcpy(&number, bus.sent.data() + at + 84, sizeof(number));
            if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
        }
        return !numbers.empty() && numbers.back() == 4;
    };
    for (int i = 0; i < 1000 && !sentSoFar(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    control->Stop();
    EXPECT_EQ(bus.transmitting.load(), nullptr);  // the transmission ends with the graph
    EXPECT_TRUE(bus.transmitPal);
    // Scans once more after the stop, as frames may have gone out since the last poll, and the
    // checks below have to cover these too.
    sentSoFar();
    EXPECT_EQ(torn, SIZE_MAX) << "frame " << torn << " torn";
    EXPECT_EQ(numbers, (std::vector<uint32_t> { 0, 1, 2, 3, 4 }));
    transport->Release();
    events->Release();
    control->Release();
    graph->Release();
    deck->Release();
    source->Release();
}

TEST(DV1394DeckFilter, TheDeviceEnumeratorListsTheBusesDecks)
{
    FakeBus bus;
    // Puts the scripted bus where the device enumerator looks for decks. It is declared after the
    // bus and so is removed before the bus goes.
    InstalledBus installed(bus);
    dshowtest::EnsureCom();
    ICreateDevEnum *devices = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                               reinterpret_cast<void **>(&devices)),
              S_OK);
    IEnumMoniker *monikers = nullptr;
    // S_OK matters here and not just success: an empty category gives S_FALSE and a null
    // enumerator, which the next call could not use.
    ASSERT_EQ(devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0), S_OK);
    devices->Release();
    IMoniker *moniker = nullptr;
    ASSERT_EQ(monikers->Next(1, &moniker, nullptr), S_OK);
    monikers->Release();
    LPOLESTR name = nullptr;
    ASSERT_EQ(moniker->GetDisplayName(nullptr, nullptr, &name), S_OK);
    // The name is the deck's device path, ieee1394-dv:0:1, behind the @device: prefix.
    EXPECT_STREQ(name, L"@device:ieee1394-dv:0:1");
    CoTaskMemFree(name);
    IAMExtTransport *transport = nullptr;
    // Binds straight to the transport interface, which shows that the object behind the moniker is
    // the deck's filter with its transport, ready without any graph.
    ASSERT_EQ(moniker->BindToObject(nullptr, nullptr, IID_IAMExtTransport, reinterpret_cast<void **>(&transport)), S_OK);
    moniker->Release();
    bus.Commands();
    EXPECT_EQ(transport->put_Mode(ED_MODE_RECORD), S_OK);
    EXPECT_EQ(bus.Commands(), std::vector<uint32_t> { 0x0020C275 });
    auto *device = dshowtest::Query<IAMExtDevice>(transport, IID_IAMExtDevice);
    ASSERT_TRUE(device);
    LONG canRecord = 0;
    EXPECT_EQ(device->GetCapability(ED_DEVCAP_CAN_RECORD, &canRecord, nullptr), S_OK);
    // OATRUE is -1, not 1, so a capability given back as a plain C++ true would fail here.
    EXPECT_EQ(canRecord, OATRUE);
    device->Release();
    transport->Release();
}

} // namespace dv1394test
