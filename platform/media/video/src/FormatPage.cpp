// The "Format" page of a capture pin: the formats its stream configuration
// (IAMStreamConfig) offers, as the picture's colour space or compression,
// the output size (each size a capability allows, at its granularity, among
// the usual ones and its least and greatest) and the frame rate. Nothing
// changes until Apply, which sets the chosen format on the pin; a pin that
// refuses it leaves the page as the user left it.
#include "DevicePage.h"
#include <dshow/ClassRegistration.h>
#include <dshow/DevicePages.h>
#include <dshow.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vn::media {
namespace {

// Candidates, not promises: FillSizes offers one of these where Holds finds it within a capability
// of the chosen kind.
const SIZE kUsualSizes[] = { { 160, 120 }, { 176, 144 }, { 320, 240 }, { 352, 240 }, { 352, 288 }, { 384, 288 },
                             { 640, 480 }, { 704, 480 }, { 704, 576 }, { 720, 480 }, { 720, 576 }, { 768, 576 },
                             { 800, 600 }, { 1024, 768 }, { 1280, 720 }, { 1280, 960 }, { 1920, 1080 } };

// One entry of the pin's capability list. Header() reads the format block without a check; it
// relies on Attach having admitted just FORMAT_VideoInfo types whose block is long enough.
struct Capability {
    CMediaType type;
    VIDEO_STREAM_CONFIG_CAPS caps;
    const BITMAPINFOHEADER &Header() const { return reinterpret_cast<const VIDEOINFOHEADER *>(type.Format())->bmiHeader; }
};

// Both fields are needed: 24 and 32 bit RGB share BI_RGB and differ in the bit count alone.
bool SameKind(const BITMAPINFOHEADER &a, const BITMAPINFOHEADER &b)
{
    return a.biCompression == b.biCompression && a.biBitCount == b.biBitCount;
}

// A size fits when it lies between the least and greatest and is a whole number of steps above the
// least. With a least size of 160 x 120 and steps of 16 and 8, 352 x 288 fits, being 192 and 168
// above it. A granularity of zero or less counts as 1, which also keeps the remainder from
// dividing by zero.
bool Holds(const VIDEO_STREAM_CONFIG_CAPS &caps, LONG width, LONG height)
{
    const LONG stepX = std::max(1, caps.OutputGranularityX), stepY = std::max(1, caps.OutputGranularityY);
    return width >= caps.MinOutputSize.cx && width <= caps.MaxOutputSize.cx && height >= caps.MinOutputSize.cy
           && height <= caps.MaxOutputSize.cy && (width - caps.MinOutputSize.cx) % stepX == 0
           && (height - caps.MinOutputSize.cy) % stepY == 0;
}

// A four-character code has its first character in the lowest byte, so 0x32595559 reads as YUY2.
// Bytes outside printable ASCII become question marks.
std::wstring KindName(const BITMAPINFOHEADER &bmi)
{
    if (bmi.biCompression == BI_RGB) return L"RGB " + std::to_wstring(bmi.biBitCount);
    std::wstring name;
    for (int shift = 0; shift < 32; shift += 8) {
        const wchar_t c = wchar_t((bmi.biCompression >> shift) & 0xFF);
        name += c >= 0x20 && c < 0x7F ? c : L'?';
    }
    return name;
}

// Intervals are in units of 100 ns: 333667 gives 29.97. The interval must not be zero; FillSizes
// lists positive ones only.
std::wstring RateText(REFERENCE_TIME interval)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 10000000.0 / double(interval));
    return std::wstring(text, text + std::strlen(text));
}

class FormatPage : public DevicePage {
public:
    FormatPage(LPUNKNOWN owner, HRESULT *phr) : DevicePage(L"Capture format page", owner, phr, L"Format", 250, 90) {}
    // Done here and not in the base destructor, because by then the FormatPage part is gone and
    // its Detach could no longer be reached.
    ~FormatPage() override { SetObjects(0, nullptr); }

protected:
    bool Attach(IUnknown *object) override
    {
        if (FAILED(object->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void **>(&m_config)))) return false;
        int count = 0, size = 0;
        // GetStreamCaps writes a structure of the pin's own size into the caller's buffer, so any
        // size but the video one would overrun or be misread. Such a pin counts as having no
        // capabilities.
        if (FAILED(m_config->GetNumberOfCapabilities(&count, &size)) || size != int(sizeof(VIDEO_STREAM_CONFIG_CAPS)))
            count = 0;
        for (int i = 0; i < count; ++i) {
            AM_MEDIA_TYPE *type = nullptr;
            Capability cap {};
            // Compared with S_OK because S_FALSE, the answer for an index past the end, is also a
            // success code.
            if (m_config->GetStreamCaps(i, &type, reinterpret_cast<BYTE *>(&cap.caps)) != S_OK || !type) continue;
            // The assignment copies the format block too, so the type the pin allocated can be
            // freed straight after.
            cap.type = *type;
            DeleteMediaType(type);
            // Header() needs the first two conditions. The third drops capabilities without a
            // usable frame interval, since rates are found by dividing by it.
            if (cap.type.formattype == FORMAT_VideoInfo && cap.type.FormatLength() >= sizeof(VIDEOINFOHEADER)
                && cap.caps.MinFrameInterval > 0)
                m_caps.push_back(std::move(cap));
        }
        return !m_caps.empty();
    }
    void Detach() override
    {
        if (m_config) m_config->Release();
        m_config = nullptr;
        // The positions kept in m_kinds point into this list, so they mean nothing until the next
        // Fill rebuilds them.
        m_caps.clear();
    }

    void Build(DialogTemplate &page) override
    {
        // Labels take the id -1 because no code looks them up. The combo boxes' height of 100
        // includes the dropped-down list.
        page.Add(0x0082, SS_LEFT, 7, 10, 116, 8, -1, L"Colour space / compression:");
        page.Add(0x0085, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 126, 8, 116, 100, kKind, L"");
        page.Add(0x0082, SS_LEFT, 7, 32, 116, 8, -1, L"Output size:");
        page.Add(0x0085, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 126, 30, 116, 100, kSize, L"");
        page.Add(0x0082, SS_LEFT, 7, 54, 116, 8, -1, L"Frame rate:");
        page.Add(0x0085, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 126, 52, 116, 100, kRate, L"");
    }

    void Fill(HWND page) override
    {
        // If the current format can't be read, these zeros stay. An interval of zero matches no
        // rate on offer, so the rate falls back to the first in the list.
        BITMAPINFOHEADER now {};
        REFERENCE_TIME interval = 0;
        AM_MEDIA_TYPE *type = nullptr;
        if (SUCCEEDED(m_config->GetFormat(&type)) && type) {
            if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER) && type->pbFormat) {
                now = reinterpret_cast<const VIDEOINFOHEADER *>(type->pbFormat)->bmiHeader;
                interval = reinterpret_cast<const VIDEOINFOHEADER *>(type->pbFormat)->AvgTimePerFrame;
            }
            DeleteMediaType(type);
        }
        HWND kinds = GetDlgItem(page, kKind);
        SendMessageW(kinds, CB_RESETCONTENT, 0, 0);
        m_kinds.clear();
        // Keeps the first capability of each kind. The combo box doesn't sort, so an entry's
        // position in it equals its position in m_kinds, and Commit and FillSizes depend on that.
        for (size_t i = 0; i < m_caps.size(); ++i) {
            const bool seen = std::any_of(m_kinds.begin(), m_kinds.end(),
                                          [&](size_t k) { return SameKind(m_caps[k].Header(), m_caps[i].Header()); });
            if (seen) continue;
            m_kinds.push_back(i);
            SendMessageW(kinds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(KindName(m_caps[i].Header()).c_str()));
            if (SameKind(m_caps[i].Header(), now)) SendMessageW(kinds, CB_SETCURSEL, m_kinds.size() - 1, 0);
        }
        if (SendMessageW(kinds, CB_GETCURSEL, 0, 0) < 0) SendMessageW(kinds, CB_SETCURSEL, 0, 0);
        // A negative height marks a top-down picture; the size shown is the same either way.
        FillSizes(page, SIZE { now.biWidth, std::abs(now.biHeight) }, interval);
    }

    void OnCommand(HWND page, int id, int code) override
    {
        if (code != CBN_SELCHANGE) return;
        if (id == kKind) {
            // Size and rate are copied out before FillSizes empties both vectors and lists, so
            // that the user's choice survives a change of kind where the new kind offers it too.
            const SIZE size = Chosen(page, kSize, m_sizes, SIZE { 0, 0 });
            FillSizes(page, size, Chosen(page, kRate, m_rates, REFERENCE_TIME(0)));
        }
        if (id == kKind || id == kSize || id == kRate) SetDirty();
    }

    HRESULT Commit(HWND page) override
    {
        const int kind = int(SendMessageW(GetDlgItem(page, kKind), CB_GETCURSEL, 0, 0));
        // The test for empty sizes protects the call to front() below.
        if (kind < 0 || size_t(kind) >= m_kinds.size() || m_sizes.empty()) return E_FAIL;
        const BITMAPINFOHEADER &wanted = m_caps[m_kinds[size_t(kind)]].Header();
        const SIZE size = Chosen(page, kSize, m_sizes, m_sizes.front());
        const REFERENCE_TIME interval = Chosen(page, kRate, m_rates, REFERENCE_TIME(0));
        // Several capabilities can share a kind, so the first one that also allows the size
        // supplies the type to start from.
        for (const Capability &cap : m_caps) {
            if (!SameKind(cap.Header(), wanted) || !Holds(cap.caps, size.cx, size.cy)) continue;
            CMediaType type(cap.type);
            auto *vih = reinterpret_cast<VIDEOINFOHEADER *>(type.Format());
            vih->bmiHeader.biWidth = size.cx;
            // Keeps the sign the capability had, and with it the order of the rows.
            vih->bmiHeader.biHeight = vih->bmiHeader.biHeight < 0 ? -size.cy : size.cy;
            // RGB sizes come from VnDibImageSize. Other kinds take the bits of a row rounded up to
            // whole bytes, times the height: 12 bits at 320 x 240 gives 480 bytes a row and 115200
            // in all. The LONGLONG keeps the product from overflowing on the way.
            vih->bmiHeader.biSizeImage =
                vih->bmiHeader.biCompression == BI_RGB
                    ? VnDibImageSize(vih->bmiHeader)
                    : DWORD((LONGLONG(vih->bmiHeader.biBitCount) * size.cx + 7) / 8 * size.cy);
            // The rates listed come from all capabilities of the kind, so the chosen one may lie
            // outside this capability's range; the type then keeps its own interval.
            if (interval >= cap.caps.MinFrameInterval && interval <= cap.caps.MaxFrameInterval)
                vih->AvgTimePerFrame = interval;
            type.SetSampleSize(vih->bmiHeader.biSizeImage);
            const HRESULT hr = m_config->SetFormat(&type);
            // Reads the format back from the pin, so the page shows what is in force. Setting a
            // combo box's selection by message sends no CBN_SELCHANGE, so this doesn't mark the
            // page dirty.
            if (SUCCEEDED(hr)) Fill(page);
            return hr;
        }
        return VFW_E_INVALIDMEDIATYPE;
    }

private:
    enum : int { kKind = 2001, kSize = 2002, kRate = 2003 };

    // Maps a combo box's selection to the vector it was filled from, which must have the same
    // order. No selection is CB_ERR, a negative index, and gives otherwise.
    template <class T> static T Chosen(HWND page, int id, const std::vector<T> &items, T otherwise)
    {
        const LRESULT index = SendMessageW(GetDlgItem(page, id), CB_GETCURSEL, 0, 0);
        return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : otherwise;
    }

    // The sizes and rates of the chosen kind, with the given ones selected
    // where they are among them.
    void FillSizes(HWND page, SIZE size, REFERENCE_TIME interval)
    {
        const int kind = int(SendMessageW(GetDlgItem(page, kKind), CB_GETCURSEL, 0, 0));
        m_sizes.clear();
        m_rates.clear();
        if (kind >= 0 && size_t(kind) < m_kinds.size()) {
            const BITMAPINFOHEADER &wanted = m_caps[m_kinds[size_t(kind)]].Header();
            for (const Capability &cap : m_caps) {
                if (!SameKind(cap.Header(), wanted)) continue;
                std::vector<SIZE> candidates(std::begin(kUsualSizes), std::end(kUsualSizes));
                // The extremes go through Holds as well: with a least width of 160 and steps of
                // 16, a greatest width of 1000 is 840 above it, not a whole number of steps, and
                // is left out.
                candidates.push_back(cap.caps.MinOutputSize);
                candidates.push_back(cap.caps.MaxOutputSize);
                for (const SIZE &c : candidates)
                    if (Holds(cap.caps, c.cx, c.cy)) m_sizes.push_back(c);
                // Of each range of intervals just the two ends are offered, not the rates between.
                for (REFERENCE_TIME rate : { cap.caps.MinFrameInterval, cap.caps.MaxFrameInterval })
                    if (rate > 0) m_rates.push_back(rate);
            }
        }
        // Capabilities of one kind often repeat sizes, and unique removes neighbours only, so
        // equal sizes must first be brought together.
        std::sort(m_sizes.begin(), m_sizes.end(),
                  [](const SIZE &a, const SIZE &b) { return a.cx != b.cx ? a.cx < b.cx : a.cy < b.cy; });
        m_sizes.erase(std::unique(m_sizes.begin(), m_sizes.end(),
                                  [](const SIZE &a, const SIZE &b) { return a.cx == b.cx && a.cy == b.cy; }),
                      m_sizes.end());
        // Ascending intervals put the fastest rate first: 333333 (30.00) comes before 666667
        // (15.00).
        std::sort(m_rates.begin(), m_rates.end());
        m_rates.erase(std::unique(m_rates.begin(), m_rates.end()), m_rates.end());
        HWND sizes = GetDlgItem(page, kSize), rates = GetDlgItem(page, kRate);
        SendMessageW(sizes, CB_RESETCONTENT, 0, 0);
        SendMessageW(rates, CB_RESETCONTENT, 0, 0);
        for (size_t i = 0; i < m_sizes.size(); ++i) {
            const std::wstring text = std::to_wstring(m_sizes[i].cx) + L" x " + std::to_wstring(m_sizes[i].cy);
            SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (m_sizes[i].cx == size.cx && m_sizes[i].cy == size.cy) SendMessageW(sizes, CB_SETCURSEL, i, 0);
        }
        for (size_t i = 0; i < m_rates.size(); ++i) {
            SendMessageW(rates, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RateText(m_rates[i]).c_str()));
            if (m_rates[i] == interval) SendMessageW(rates, CB_SETCURSEL, i, 0);
        }
        // Where the wanted entry isn't on offer, the smallest size and the fastest rate are
        // selected. On an empty list the message has no effect.
        if (SendMessageW(sizes, CB_GETCURSEL, 0, 0) < 0) SendMessageW(sizes, CB_SETCURSEL, 0, 0);
        if (SendMessageW(rates, CB_GETCURSEL, 0, 0) < 0) SendMessageW(rates, CB_SETCURSEL, 0, 0);
    }

    // Holds the reference taken in Attach; Detach gives it back.
    IAMStreamConfig *m_config { nullptr };
    std::vector<Capability> m_caps;
    std::vector<size_t> m_kinds;  // the first capability of each kind, in the order shown
    std::vector<SIZE> m_sizes;
    std::vector<REFERENCE_TIME> m_rates;
};

// Constructed during static initialisation, so nothing in the page's own code refers to it.
vn::dshow::ClassRegistration g_formatPageClass(vn::dshow::CLSID_VnCaptureFormatPage,
                                               &vn::dshow::CreateUnknown<FormatPage>);

} // namespace
} // namespace vn::media
