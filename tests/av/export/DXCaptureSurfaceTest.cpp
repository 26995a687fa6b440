// What the capture dialogs reach through the toolkit: the inputs of a card's
// sound mixer (the recorded one found, one chosen by name, the names listed)
// and the video surface over a renderer's window.
#include "ExportTestSupport.h"
#include "export/dx/DXAudioInputs.h"
#include "export/dx/DXVideoRendererSurface.h"

#include <Kernel/Ptr.h>

#include <gtest/gtest.h>
#include <streams.h>

#include <memory>
#include <string>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::DX;

namespace DXCaptureSurfaceTests {

// An input of the card's mixer; only enabling is of interest here.
class MixerInput : public CBaseInputPin, public IAMAudioInputMixer
{
public:
    // The name given here is the pin name, and enabled sets the starting state that get_Enable
    // reports until put_Enable changes it.
    MixerInput(CBaseFilter* filter, CCritSec* lock, LPCWSTR name, bool enabled)
        : CBaseInputPin(L"in", filter, lock, &m_hr, name), enabled(enabled)
    {
    }
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        // Both base classes bring an IUnknown of their own, so its three methods are overridden
        // once here for both. Forwarding them to the pin gives callers one identity and one count,
        // whichever interface they hold.
        return CBaseInputPin::QueryInterface(riid, ppv);
    }
    // A CBasePin passes its references on to its filter. Whoever holds this pin or its mixer
    // therefore keeps the whole card alive, and the pin is never deleted by its own count.
    ULONG STDMETHODCALLTYPE AddRef() override { return CBaseInputPin::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return CBaseInputPin::Release(); }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // QueryInterface ends up here, so this is where the mixer becomes visible. The cast
        // selects the IAMAudioInputMixer part of the object, and GetInterface adds the reference
        // that the caller must release.
        if (IsEqualGUID(riid, IID_IAMAudioInputMixer))
            return GetInterface(static_cast<IAMAudioInputMixer*>(this), ppv);
        return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE put_Enable(BOOL value) override
    {
        // A BOOL may hold any nonzero number for true, so 2 switches the input on just as TRUE
        // does, and get_Enable then answers with exactly TRUE.
        enabled = value != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Enable(BOOL* value) override
    {
        *value = enabled ? TRUE : FALSE;
        return S_OK;
    }
    // The remaining controls are here because the interface requires them. They answer E_NOTIMPL,
    // so code under test that depended on level, pan or tone would get a failure instead of a
    // made-up value.
    HRESULT STDMETHODCALLTYPE put_Mono(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Mono(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MixLevel(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MixLevel(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Pan(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Pan(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Loudness(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Loudness(BOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Treble(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Treble(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TrebleRange(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Bass(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Bass(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BassRange(double*) override { return E_NOTIMPL; }

    bool enabled;
    HRESULT m_hr = S_OK;
};

// An input pin that does not offer IAMAudioInputMixer: the query falls through to the base class
// and fails. The tests use it to show that such a pin is passed over even when its name matches.
class PlainInput : public CBaseInputPin
{
public:
    PlainInput(CBaseFilter* filter, CCritSec* lock, LPCWSTR name) : CBaseInputPin(L"in", filter, lock, &m_hr, name) {}
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT m_hr = S_OK;
};

DEFINE_GUID(CLSID_TestCard, 0x7d0c2b11, 0x52a8, 0x4f0e, 0x9a, 0x61, 0x0b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60);

// A card whose inputs are Microphone, a plain pin, LINE IN and CD.
class SoundCard : public CBaseFilter
{
public:
    // The argument is an index into mixers, not into the pins. With -1 no i is equal to it, so all
    // inputs start disabled.
    explicit SoundCard(int enabled) : CBaseFilter(L"card", nullptr, &m_lock, CLSID_TestCard)
    {
        const wchar_t* names[] = { L"Microphone", L"LINE IN", L"CD" };
        for (int i = 0; i < 3; ++i) {
            auto mixer = std::make_unique<MixerInput>(this, &m_lock, names[i], i == enabled);
            // The plain pointer is taken before the move empties the unique_ptr. m_pins owns the
            // pin, so the entries of mixers stay valid for as long as the card does.
            mixers.push_back(mixer.get());
            m_pins.push_back(std::move(mixer));
            // The plain pin goes in right after the first mixer, giving the pin order Microphone,
            // Plain, LINE IN, CD. From there the two lists are out of step: LINE IN is mixers[1]
            // but pin 2.
            if (i == 0)
                m_pins.push_back(std::make_unique<PlainInput>(this, &m_lock, L"Plain"));
        }
    }
    int GetPinCount() override { return int(m_pins.size()); }
    // Returns null for an index outside the list and adds no reference, since the pin stays owned
    // by m_pins.
    CBasePin* GetPin(int n) override { return n >= 0 && n < GetPinCount() ? m_pins[n].get() : nullptr; }
    std::vector<MixerInput*> mixers;

private:
    // Declared before m_pins so that it is destroyed after the pins, which were given its address.
    CCritSec m_lock;
    std::vector<std::unique_ptr<CBasePin>> m_pins;
};

// Pairs the concrete card, for looking inside, with the reference that keeps it alive. card must
// not be used once filter, and every other reference, is gone.
struct Card {
    SoundCard* card;
    CComPtr<IBaseFilter> filter;
    std::vector<bool> Enabled() const
    {
        // The result follows the order of mixers: Microphone, LINE IN, CD. The plain pin has no
        // entry.
        std::vector<bool> result;
        for (MixerInput* mixer : card->mixers)
            result.push_back(mixer->enabled);
        return result;
    }
};

Card NewCard(int enabled)
{
    Card c { new SoundCard(enabled), nullptr };
    // A new base class filter starts with a count of zero. This query adds the first reference and
    // puts it in filter, so the card deletes itself when the last reference is released.
    c.card->NonDelegatingQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&c.filter));
    return c;
}

TEST(AudioInputs, TheRecordedInputIsFoundChosenByNameAndListed)
{
    exporttest::EnsureCom();
    // The enabled input's own mixer is found; none enabled is not found.
    for (int enabled : { 0, 1, 2, -1 }) {
        Card c = NewCard(enabled);
        CComPtr<IAMAudioInputMixer> mixer;
        const HRESULT hr = CDXFindEnabledAudioInputSource::StaticFind(c.filter, &mixer);
        if (enabled < 0) {
            EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
            EXPECT_EQ(mixer, nullptr);
        } else {
            ASSERT_EQ(hr, S_OK) << enabled;
            // The interface lies at a different address than the MixerInput that contains it, so
            // the expected pointer is cast to the interface before the two are compared.
            EXPECT_EQ(mixer.p, static_cast<IAMAudioInputMixer*>(c.card->mixers[enabled])) << enabled;
        }
    }
    IAMAudioInputMixer* none = nullptr;
    EXPECT_EQ(CDXFindEnabledAudioInputSource::StaticFind(nullptr, &none), E_INVALIDARG);
    EXPECT_EQ(CDXFindEnabledAudioInputSource::StaticFind(NewCard(0).filter, nullptr), E_INVALIDARG);

    struct Case {
        const wchar_t* name;
        HRESULT result;
        std::vector<bool> enabled;
    };
    // Each case starts with Microphone enabled. "Line In" matches LINE IN despite the case and
    // switches Microphone off, so one input remains on. "Plain" and "Aux" reach no mixer and
    // report not found, yet Microphone is expected to be off afterwards: a failed choice does not
    // keep the earlier one.
    const Case cases[] = {
        { L"Line In", S_OK, { false, true, false } },
        { L"cd", S_OK, { false, false, true } },
        { L"Plain", HRESULT_FROM_WIN32(ERROR_NOT_FOUND), { false, false, false } },
        { L"Aux", HRESULT_FROM_WIN32(ERROR_NOT_FOUND), { false, false, false } },
    };
    for (const Case& test : cases) {
        // Enabling changes the card, so a fresh one is made for each case; otherwise the result of
        // one would be the starting state of the next.
        Card c = NewCard(0);
        EXPECT_EQ(CDXEnableAudioInputSource::StaticEnable(c.filter, test.name), test.result) << test.name;
        EXPECT_EQ(c.Enabled(), test.enabled) << test.name;
    }
    EXPECT_EQ(CDXEnableAudioInputSource::StaticEnable(NewCard(0).filter, nullptr), E_INVALIDARG);

    // Appended to what the list holds; the plain pin is no mixer input.
    CStringList names;
    // An entry already in the list shows whether the call appends or replaces.
    names.AddTail(L"earlier");
    EXPECT_EQ(CDXGetAudioInputSources::StaticGetNames(NewCard(0).filter, names), S_OK);
    std::vector<std::wstring> listed;
    // GetNext returns the entry at the position and moves the position on; it becomes null after
    // the tail, which ends the loop.
    for (POSITION at = names.GetHeadPosition(); at;)
        listed.emplace_back(LPCWSTR(names.GetNext(at)));
    EXPECT_EQ(listed, (std::vector<std::wstring> { L"earlier", L"Microphone", L"LINE IN", L"CD" }));
    EXPECT_EQ(CDXGetAudioInputSources::StaticGetNames(nullptr, names), E_INVALIDARG);
}

// A renderer's window that keeps what it is told; IBasicVideo only when asked
// to offer it.
class RendererWindow : public IVideoWindow, public IBasicVideo
{
public:
    explicit RendererWindow(bool basicVideo) : m_basicVideo(basicVideo) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        // IUnknown and IVideoWindow give the same pointer, as COM identity requires. IBasicVideo
        // is a second base with its own address, hence the separate cast.
        if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IVideoWindow))
            *ppv = static_cast<IVideoWindow*>(this);
        else if (m_basicVideo && IsEqualGUID(riid, IID_IBasicVideo))
            *ppv = static_cast<IBasicVideo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The count is kept for the test to read and never deletes the object, which lives on the
    // test's stack. It starts at 0, so refs is exactly the number of references the surface holds.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
    HRESULT STDMETHODCALLTYPE put_WindowStyle(LONG value) override { return Put(style, value); }
    HRESULT STDMETHODCALLTYPE get_WindowStyle(LONG* value) override { return Get(style, value); }
    HRESULT STDMETHODCALLTYPE put_Visible(LONG value) override { return Put(visible, value); }
    HRESULT STDMETHODCALLTYPE get_Visible(LONG* value) override { return Get(visible, value); }
    HRESULT STDMETHODCALLTYPE put_Left(LONG value) override { return Put(left, value); }
    HRESULT STDMETHODCALLTYPE get_Left(LONG* value) override { return Get(left, value); }
    HRESULT STDMETHODCALLTYPE put_Width(LONG value) override { return Put(width, value); }
    HRESULT STDMETHODCALLTYPE get_Width(LONG* value) override { return Get(width, value); }
    HRESULT STDMETHODCALLTYPE put_Top(LONG value) override { return Put(top, value); }
    HRESULT STDMETHODCALLTYPE get_Top(LONG* value) override { return Get(top, value); }
    HRESULT STDMETHODCALLTYPE put_Height(LONG value) override { return Put(height, value); }
    HRESULT STDMETHODCALLTYPE get_Height(LONG* value) override { return Get(height, value); }
    HRESULT STDMETHODCALLTYPE put_Owner(OAHWND value) override { return Put(owner, value); }
    HRESULT STDMETHODCALLTYPE get_Owner(OAHWND* value) override { return Get(owner, value); }
    HRESULT STDMETHODCALLTYPE put_MessageDrain(OAHWND value) override { return Put(drain, value); }
    HRESULT STDMETHODCALLTYPE get_MessageDrain(OAHWND* value) override { return Get(drain, value); }
    HRESULT STDMETHODCALLTYPE SetWindowForeground(LONG focus) override
    {
        // Only the two action methods are logged in calls; property changes can be read from the
        // fields. Neither looks at failing, so they succeed even while the properties fail.
        calls.push_back("foreground " + std::to_string(focus));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NotifyOwnerMessage(OAHWND, LONG message, LONG_PTR, LONG_PTR) override
    {
        calls.push_back("message " + std::to_string(message));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_VideoWidth(LONG* value) override { return Get(videoWidth, value); }
    HRESULT STDMETHODCALLTYPE get_VideoHeight(LONG* value) override { return Get(videoHeight, value); }

    LONG style = 0, visible = OAFALSE, left = 0, top = 0, width = 0, height = 0, videoWidth = 720, videoHeight = 576;
    OAHWND owner = 0, drain = 0;
    HRESULT failing = S_OK; // the answer of every property call
    int refs = 0;
    std::vector<std::string> calls;

private:
    template <class T>
    HRESULT Put(T& field, T value)
    {
        // A failing window keeps its old value, so a failed put leaves no trace in the fields.
        if (SUCCEEDED(failing))
            field = value;
        return failing;
    }
    template <class T>
    HRESULT Get(const T& field, T* value)
    {
        *value = field;
        // The value is written even when the answer is a failure, so a caller has to go by the
        // HRESULT and not by whether the output changed.
        return failing;
    }
    bool m_basicVideo;
};

TEST(VideoRendererSurface, PlacesShowsAndSizesTheRenderersWindow)
{
    // Declared before surface and so destroyed after it, which matters because the surface keeps a
    // pointer to this stack object.
    RendererWindow window(true);
    Kernel::CPtr<CDXVideoRendererSurface> surface = new CDXVideoRendererSurface;
    HWND owner = nullptr;
    RECT rect {};
    bool visible = true;
    SIZE size {};
    // Without a window.
    EXPECT_EQ(surface->GetOwner(&owner), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(surface->SetSurfaceRect(0, 0, 10, 10), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(surface->SetVisible(true), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(surface->GetVideoSize(&size), VFW_E_NOT_CONNECTED);
    // A window message with no renderer attached is simply accepted, unlike the other calls, and
    // nothing is logged for it.
    EXPECT_EQ(surface->WindowProc(nullptr, WM_PAINT, 0, 0), S_OK);
    // The negative width is reported even though no window is set, so the arguments are checked
    // before the connection.
    EXPECT_EQ(surface->SetSurfaceSize(-1, 10), E_INVALIDARG);

    surface->SetVideoWindow(&window);
    EXPECT_EQ(window.style, LONG(WS_CHILD));
    // One reference remains although this window also offers IBasicVideo, whose references would
    // land in the same count. The surface therefore holds no second reference for the video size.
    EXPECT_EQ(window.refs, 1);
    EXPECT_EQ(surface->SetSurfaceSize(-1, 10), E_INVALIDARG);
    EXPECT_EQ(surface->GetOwner(nullptr), E_INVALIDARG);
    // A made-up handle is enough, since the renderer's window here just stores the value and gives
    // it back.
    HWND const someone = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(surface->SetOwner(someone), S_OK);
    EXPECT_EQ(surface->GetOwner(&owner), S_OK);
    EXPECT_EQ(owner, someone);
    EXPECT_EQ(surface->SetNotifyWnd(someone), S_OK);
    HWND drain = nullptr;
    EXPECT_EQ(surface->GetNotifyWnd(&drain), S_OK);
    EXPECT_EQ(drain, someone);

    // Edges go in, but the window takes a corner and a size: 330 - 10 = 320 wide and 260 - 20 =
    // 240 high. Reading back adds them up again, so bottom is 20 + 240 = 260.
    const RECT placed { 10, 20, 330, 260 };
    EXPECT_EQ(surface->SetSurfaceRect(&placed), S_OK);
    EXPECT_EQ(window.width, 320);
    EXPECT_EQ(window.height, 240);
    // No window library in this test: the corner stays as the window gives it.
    EXPECT_EQ(surface->GetSurfaceRect(&rect), S_OK);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.bottom, 260);
    EXPECT_EQ(surface->SetSurfaceSize(100, 50), S_OK);
    EXPECT_EQ(window.width, 100);

    EXPECT_EQ(surface->SetVisible(true), S_OK);
    EXPECT_EQ(surface->IsVisible(&visible), S_OK);
    EXPECT_TRUE(visible);
    EXPECT_EQ(surface->SetVisible(false), S_OK);
    EXPECT_EQ(surface->IsVisible(&visible), S_OK);
    EXPECT_FALSE(visible);
    EXPECT_EQ(surface->WindowProc(someone, WM_PAINT, 0, 0), S_OK);
    // Showing brings the window to the front with -1, the Automation value for true, and hiding
    // adds no entry. The message sent before a window was set is missing too, leaving two entries.
    EXPECT_EQ(window.calls, (std::vector<std::string> { "foreground -1", "message " + std::to_string(WM_PAINT) }));

    EXPECT_EQ(surface->GetVideoSize(&size), S_OK);
    EXPECT_EQ(size.cx, 720);
    EXPECT_EQ(size.cy, 576);

    // Failures of the window come back, ORed where several calls make one;
    // a failed show brings nothing to the front.
    window.failing = E_FAIL;
    // Emptied first, so that any entry found below must come from the failed show.
    window.calls.clear();
    EXPECT_EQ(surface->SetVisible(true), E_FAIL);
    EXPECT_TRUE(window.calls.empty());
    // Just the failure bit is checked here, because ORing several HRESULTs keeps that bit but need
    // not keep a meaningful code.
    EXPECT_TRUE(FAILED(surface->GetSurfaceRect(&rect)));
    EXPECT_TRUE(FAILED(surface->SetSurfaceRect(0, 0, 1, 1)));
    window.failing = S_OK;

    // A copy holds the same window, with a count of its own.
    {
        Kernel::CPtr<CDXVideoRendererSurface> copy = new CDXVideoRendererSurface(*surface);
        // The copy counts just the pointer held here; the reference that surface has on the
        // original does not come along.
        EXPECT_EQ(copy->GetRefCount(), 1);
        EXPECT_EQ(window.refs, 2);
    }
    // The end of the block destroyed the copy, which gave back its own reference and left that of
    // the original.
    EXPECT_EQ(window.refs, 1);
    surface->ReleaseVideoWindow();
    EXPECT_EQ(window.refs, 0);
    EXPECT_EQ(surface->GetOwner(&owner), VFW_E_NOT_CONNECTED);

    // A window without IBasicVideo has no video size.
    RendererWindow bare(false);
    surface->SetVideoWindow(&bare);
    EXPECT_EQ(surface->GetVideoSize(&size), VFW_E_NOT_CONNECTED);
    // Needed before the test ends: bare was declared after surface and is destroyed first, so the
    // surface would otherwise still hold a pointer to it.
    surface->ReleaseVideoWindow();
}

} // namespace DXCaptureSurfaceTests
