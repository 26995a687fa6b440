// The Windows Media option pages over the shipped WMV templates: the live
// profile's streams shown (mode, codec, size, rate, format, bit rates), the
// controls each mode shows, the codec lists each mode allows, the bit-rate
// page's sums and split, and the streams rebuilt when a page is hidden.
#include "TemplatePagesHost.h"

#include "AVUI/GraphExport.h"
#include "AVUI/WmOptionPages.h"

#include "engine/wm/WmUtils.h"
#include "export/options/GraphOptionIds.h"

#include <TestSupport/PrintCString.h>
#include <atlbase.h>
#include <gtest/gtest.h>
#include <vnpath.h>
#include <windows.h>
#include <wmsdk.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace WmPagesTests {

using AVUITestPages::Selected;
using AVUITestPages::Texts;

// Drives the video, audio and bit-rate pages through their controls and checks the profile they
// edit. Values typed or chosen in a page reach the streams when another page is selected, so the
// tests change controls, switch pages and then read the stream configuration back. The pages share
// one profile: a target on the bit-rate page changes the video stream, and the sound's rate counts
// against it. The fixture finds the pages by their ids, 2, 6 and 9, and sends the notifications
// that a user's choice would cause.
class WmPages : public AVUITestPages::TemplatePages
{
protected:
    WmPages() : TemplatePages("WMV.xml") {}
    CExportWmvVideoPage& Video() const { return *dynamic_cast<CExportWmvVideoPage*>(m_pages->GetPageFromPageID(2)); }
    CExportWmvAudioPage& Audio() const { return *dynamic_cast<CExportWmvAudioPage*>(m_pages->GetPageFromPageID(6)); }
    CExportWmvBitratePage& Bitrate() const
    {
        return *dynamic_cast<CExportWmvBitratePage*>(m_pages->GetPageFromPageID(9));
    }
    IWMProfile* Profile() const { return static_cast<CWmExportOptionPages&>(*m_pages).GetWmProfile(); }
    // Asks the profile afresh on each call, so a stream rebuilt by a page change is the one
    // measured. Without a stream of that type the result is 0.
    DWORD StreamBitrate(REFGUID type) const
    {
        CComPtr<IWMStreamConfig> stream;
        DWORD rate = 0;
        if (SUCCEEDED(WmUtils::GetStream(Profile(), type, &stream)))
            stream->GetBitrate(&rate);
        return rate;
    }
    void ChooseMode(CExportWmvAVPage& page, int index)
    {
        CComboBox& combo = page.GetModeCombo();
        combo.SetCurSel(index);
        // SetCurSel sends no notification, so without this message the page would not learn of the
        // new mode and its controls would stay as they were.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(1041, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    }
    // Reads the control's own style bit. IsWindowVisible would also be false whenever a parent is
    // hidden, which says nothing about the mode's choice of controls.
    bool Shown(CWnd& page, UINT id) const { return (page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
};

TEST_F(WmPages, ShowTheTemplatesProfile)
{
    EXPECT_EQ(m_pages->GetFileExtension(), CString(L"wmv"));
    std::vector<CString> names;
    for (int i = 0; i < m_pages->GetPageCount(); ++i)
        names.push_back(m_pages->GetPage(i)->GetPageName());
    EXPECT_EQ(names, (std::vector<CString> { L"Video Details", L"Audio Details", L"Bit Rate" }));
    // The first page is already selected, so the checks below need no page change.
    EXPECT_EQ(m_ui.GetCurrentPageID(), 2u);
    ASSERT_NE(Profile(), nullptr) << "a shown page keeps the configuration started";

    CExportWmvVideoPage& video = Video();
    EXPECT_EQ(Selected(video.GetModeCombo()), CString(L"Constant bit rate"));
    EXPECT_EQ(Texts(video.GetCodecCombo()), (std::vector<CString> { L"Windows Media Video 8", L"Windows Media Video 7" }));
    EXPECT_EQ(Selected(video.GetCodecCombo()), CString(L"Windows Media Video 8"));
    CString text;
    video.GetDlgItemText(4093, text);
    EXPECT_EQ(text, CString(L"640"));
    video.GetDlgItemText(4094, text);
    EXPECT_EQ(text, CString(L"480"));
    video.GetDlgItemText(1017, text);
    EXPECT_EQ(text, CString(L"8"));
    video.GetDlgItemText(1016, text);
    // The rate is shown shortened: 1,000,000 appears as 1M.
    EXPECT_EQ(text, CString(L"1M"));
    video.GetDlgItemText(1018, text);
    EXPECT_EQ(text, CString(L"5"));
    EXPECT_EQ(video.IsDlgButtonChecked(1019), static_cast<UINT>(BST_UNCHECKED));
    video.GetDlgItemText(1068, text);
    EXPECT_EQ(text, CString(L"75"));
    video.GetDlgItemText(1032, text);
    EXPECT_EQ(text, CString(L"Bit rate (bps):"));
    EXPECT_TRUE(Shown(video, 1067));
    EXPECT_FALSE(Shown(video, 4095));
    EXPECT_FALSE(Shown(video, 1061));
    Picture(video, "export-wm-video.png");

    m_ui.SelectPage(6);
    CExportWmvAudioPage& audio = Audio();
    EXPECT_TRUE(Shown(audio, 1022)) << "a video file's sound can be left out";
    EXPECT_EQ(Selected(audio.GetCodecCombo()), CString(L"Windows Media Audio 2"));
    EXPECT_EQ(Selected(audio.GetFormatCombo()), CString(L"64 kbps, 44 kHz, stereo (A/V)"));
    // Each format offered has to be one meant for sound with pictures, not just the selected one.
    for (const CString& format : Texts(audio.GetFormatCombo()))
        EXPECT_NE(format.Find(L"(A/V)"), -1) << format.GetString();
    Picture(audio, "export-wm-audio.png");

    m_ui.SelectPage(9);
    // 64,000 and 1,000,000 with their overheads of 6,000 and 9,000.
    Bitrate().GetDlgItemText(1016, text);
    // The sum is 70,000 + 1,009,000 = 1,079,000. It is written in thousands since it is no whole
    // number of millions.
    EXPECT_EQ(text, CString(L"1079K"));
    Picture(Bitrate(), "export-wm-bitrate.png");
}

TEST_F(WmPages, EachModeShowsItsControlsAndCodecs)
{
    CExportWmvVideoPage& video = Video();
    CString label;
    ChooseMode(video, 4); // variable bit rate with a peak
    EXPECT_TRUE(Shown(video, 4095));
    EXPECT_TRUE(Shown(video, 4096));
    EXPECT_FALSE(Shown(video, 1067));
    video.GetDlgItemText(1032, label);
    EXPECT_EQ(label, CString(L"Average bit rate (bps):"));
    EXPECT_EQ(video.GetCodecCombo().GetCount(), 2) << "pictures are encoded in two passes too";
    ChooseMode(video, 2); // quality
    EXPECT_TRUE(Shown(video, 1061));
    // Encoding by quality has no target rate, so the rate field goes. Mode 0 below must bring it
    // back.
    EXPECT_FALSE(Shown(video, 1016));
    ChooseMode(video, 0);
    EXPECT_FALSE(Shown(video, 4095));
    EXPECT_TRUE(Shown(video, 1016));
    video.GetDlgItemText(1032, label);
    EXPECT_EQ(label, CString(L"Bit rate (bps):"));

    m_ui.SelectPage(6);
    CExportWmvAudioPage& audio = Audio();
    // The count in the first mode is the yardstick for the others, so the test does not depend on
    // how many codecs are installed.
    const int constant = audio.GetCodecCombo().GetCount();
    ChooseMode(audio, 1); // constant bit rate, two passes: the same codecs
    EXPECT_EQ(audio.GetCodecCombo().GetCount(), constant);
    ChooseMode(audio, 3); // sound is never encoded in two passes here
    // With no codec to choose there can be no format either, so both lists have to be empty, not
    // just the first.
    EXPECT_EQ(audio.GetCodecCombo().GetCount(), 0);
    EXPECT_EQ(audio.GetFormatCombo().GetCount(), 0);
    // An emptied list must fill again when the mode allows codecs once more.
    ChooseMode(audio, 0);
    EXPECT_EQ(audio.GetCodecCombo().GetCount(), constant);
}

TEST_F(WmPages, TheBitRatePageSplitsATargetAfterTheSound)
{
    struct Case { const wchar_t* target; DWORD video; };
    // 64,000 of sound counts 70,000; the rest less its own overhead. A target
    // below the sound holds the pictures at the video page's least rate.
    for (const Case c : { Case { L"250000", 173000 }, Case { L"310000", 231000 }, Case { L"50000", 100000 } }) {
        // Entered anew for each case, because leaving the page is what applies the target.
        m_ui.SelectPage(9);
        Bitrate().SetDlgItemText(1016, c.target);
        m_ui.SelectPage(6);
        // 250,000 less 70,000 leaves 180,000, and 7,000 of overhead makes 173,000. 310,000 leaves
        // 240,000, where the overhead is 9,000, giving 231,000: the overhead grows with the rate.
        // 50,000 is less than the sound alone, so the least rate of 100,000 is used.
        EXPECT_EQ(StreamBitrate(WMMEDIATYPE_Video), c.video) << c.target;
        EXPECT_EQ(StreamBitrate(WMMEDIATYPE_Audio), 64000u);
    }
}

TEST_F(WmPages, HidingThePagesRebuildsTheStreams)
{
    CExportWmvVideoPage& video = Video();
    video.SetDlgItemText(4093, L"320");
    video.SetDlgItemText(4094, L"240");
    video.SetDlgItemText(1016, L"0");
    ChooseMode(video, 1); // constant bit rate in two passes
    // Hiding the video page is what rebuilds the stream; the values typed above are not looked for
    // in the profile before this.
    m_ui.SelectPage(9);
    CComPtr<IWMStreamConfig> stream;
    ASSERT_EQ(WmUtils::GetStream(Profile(), WMMEDIATYPE_Video, &stream), S_OK);
    DWORD rate = 0;
    stream->GetBitrate(&rate);
    EXPECT_EQ(rate, 100000u) << "a bit rate of 0 is taken as 100,000";
    CComQIPtr<IWMMediaProps> props(stream);
    DWORD size = 0;
    // The first call, with no buffer, asks just for the size. The media type is a structure
    // followed by its format block, so its length is not known beforehand.
    props->GetMediaType(nullptr, &size);
    std::vector<BYTE> buffer(size);
    // The structure and the format block it points to both lie in the vector, which therefore has
    // to outlive this pointer.
    auto* media = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    ASSERT_EQ(props->GetMediaType(media, &size), S_OK);
    LONG width = 0;
    // The block is a video info header: 48 bytes come before its bitmap header, whose first field
    // takes 4 more, so the width starts at byte 52.
    std::memcpy(&width, media->pbFormat + 52, 4);
    EXPECT_EQ(width, 320);
    // Starts as false, so the check below fails if the option was never set.
    bool twoPass = false;
    m_pages->GetOptions()->Get(GO_TwoPassVideo, twoPass);
    EXPECT_TRUE(twoPass);

    // The sound's format chosen on its page is the stream's afterwards.
    m_ui.SelectPage(6);
    CComboBox& formats = Audio().GetFormatCombo();
    // No notification is sent for this choice either. The page reads the combo when it is hidden,
    // and so the rate becomes 128,000 after the next page change.
    formats.SetCurSel(formats.FindStringExact(-1, L"128 kbps, 44 kHz, stereo (A/V)"));
    m_ui.SelectPage(2);
    EXPECT_EQ(StreamBitrate(WMMEDIATYPE_Audio), 128000u);

    // Left out on its page, the sound's stream stays as it was.
    m_ui.SelectPage(6);
    Audio().CheckDlgButton(1022, BST_UNCHECKED);
    // CheckDlgButton changes the mark without a click being reported, so the page is told by hand;
    // that is what disables the format list.
    Audio().SendMessage(WM_COMMAND, MAKEWPARAM(1022, BN_CLICKED), 0);
    EXPECT_FALSE(Audio().GetFormatCombo().IsWindowEnabled());
    // Chosen in the disabled list to show that it is ignored: if the page still applied it, the
    // stream would drop to 64,000.
    formats.SetCurSel(formats.FindStringExact(-1, L"64 kbps, 44 kHz, stereo (A/V)"));
    m_ui.SelectPage(2);
    EXPECT_EQ(StreamBitrate(WMMEDIATYPE_Audio), 128000u);
}

TEST(WmLists, BufferWindowsAndErrorTexts)
{
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
    CBufferWindowEdit edit;
    edit.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 50, 20), &host, 100);
    CString text;
    // -1 stands for no value and is shown as an empty field, not as a number.
    edit.SetMilliseconds(-1);
    edit.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    edit.SetMilliseconds(1500);
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(L"1.5"));
    struct Case { const wchar_t* typed; long milliseconds; };
    // Seconds are typed and milliseconds returned, with halves rounded up: 0.0025 is 2.5 and gives
    // 3, 0.0015 is 1.5 and gives 2. Text that is no number gives 0.
    for (const Case c : { Case { L"0.0025", 3 }, Case { L"0.0015", 2 }, Case { L"five", 0 }, Case { L"3", 3000 } }) {
        edit.SetWindowText(c.typed);
        EXPECT_EQ(edit.GetMilliseconds(), c.milliseconds) << c.typed;
    }
    host.DestroyWindow();
    EXPECT_EQ(CExportWmvBasePage::ErrorText(NS_E_INVALID_STREAM), CString(L"Invalid stream"));
    // A code without a text of its own is shown in hexadecimal, so the user still has something to
    // quote.
    EXPECT_EQ(CExportWmvBasePage::ErrorText(E_FAIL), CString(L"Unknown error (0x80004005)"));
}

} // namespace WmPagesTests
