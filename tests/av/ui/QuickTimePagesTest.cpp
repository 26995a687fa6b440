// The QuickTime option pages over the shipped QuickTime templates: the
// compressor lists QuickTime gives, what a compressor leaves free (target bit
// rate, key frames, colour depths, bits and channels), the streaming choice
// written at once, and the options read when a page is shown and written when
// it is hidden.
#include "TemplatePagesHost.h"

#include "AVUI/GraphExport.h"
#include "AVUI/QuickTimeOptionPages.h"

#include "export/options/GraphOptionIds.h"

#include <TestSupport/PrintCString.h>
#include <gtest/gtest.h>
#include <vnpath.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <vector>

using namespace QuarnAV;
using namespace QuarnAV::UI;

namespace QuickTimePagesTests {

using AVUITestPages::Selected;
using AVUITestPages::Texts;

// Runs the shared template host over the QuickTime templates and adds typed access to the video
// and audio pages and a way to choose a compressor as a user would.
class QuickTimePages : public AVUITestPages::TemplatePages
{
protected:
    QuickTimePages() : TemplatePages("MOV.xml") {}
    // The cast's result is used unchecked, so page 2 has to be of exactly this kind; the same goes
    // for page 6 below.
    CExportQuickTimeVideoPage& Video() const { return *dynamic_cast<CExportQuickTimeVideoPage*>(m_pages->GetPageFromPageID(2)); }
    CExportQuickTimeAudioPage& Audio() const { return *dynamic_cast<CExportQuickTimeAudioPage*>(m_pages->GetPageFromPageID(6)); }
    CGraphOptionPage& Streaming() const { return *m_pages->GetPageFromPageID(8); }
    // SetCurSel() changes the selection without notifying the page, so the message a user's choice
    // would cause is sent by hand.
    void ChooseVideoCodec(const wchar_t* name)
    {
        CComboBox& combo = Video().GetCodecCombo();
        // Searching from -1 covers the whole list. A name that is missing gives -1, which would
        // clear the selection.
        combo.SetCurSel(combo.FindStringExact(-1, name));
        Video().SendMessage(WM_COMMAND, MAKEWPARAM(3083, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.m_hWnd));
    }
};

TEST_F(QuickTimePages, ShowTheTemplateWithQuickTimesCompressors)
{
    EXPECT_EQ(m_pages->GetFileExtension(), CString(L"mov"));
    std::vector<CString> names;
    for (int i = 0; i < m_pages->GetPageCount(); ++i)
        names.push_back(m_pages->GetPage(i)->GetPageName());
    EXPECT_EQ(names, (std::vector<CString> { L"Video Details", L"Audio Details", L"Streaming" }));
    EXPECT_EQ(m_ui.GetCurrentPageID(), 2u);
    CExportQuickTimeVideoPage& video = Video();
    EXPECT_EQ(Texts(video.GetCodecCombo()), (std::vector<CString> { L"Photo - JPEG", L"PNG", L"Animation", L"None" }));
    // The template names its compressor; the page shows that one, not None.
    EXPECT_EQ(Selected(video.GetCodecCombo()), CString(L"Photo - JPEG"));
    EXPECT_EQ(Texts(video.GetDepthCombo()), (std::vector<CString> { L"24 bit colour" }));
    CString text;
    video.GetDlgItemText(4093, text);
    EXPECT_EQ(text, CString(L"720"));
    video.GetDlgItemText(3030, text);
    EXPECT_EQ(text, CString(L"75"));
    // The selected compressor offers rate control, so the box for it is enabled, but the rate
    // itself stays disabled until the box is ticked. The key-frame box needs a temporal
    // compressor, which this one is not.
    EXPECT_TRUE(video.GetDlgItem(1044)->IsWindowEnabled());
    EXPECT_FALSE(video.GetDlgItem(1073)->IsWindowEnabled());
    EXPECT_FALSE(video.GetDlgItem(1067)->IsWindowEnabled());
    Picture(video, "export-quicktime-video.png");

    m_ui.SelectPage(6);
    // Sorted by name, "(none)" first.
    EXPECT_EQ(Texts(Audio().GetCodecCombo()), (std::vector<CString> { L"(none)", L"ALaw 2:1", L"IMA 4:1", L"muLaw 2:1" }));
    EXPECT_EQ(Selected(Audio().GetCodecCombo()), CString(L"(none)"));
    Picture(Audio(), "export-quicktime-audio.png");
    m_ui.SelectPage(8);
    Picture(Streaming(), "export-quicktime-streaming.png");
}

TEST_F(QuickTimePages, ACompressorWithoutRateControlClearsTheTargetBitRate)
{
    CExportQuickTimeVideoPage& video = Video();
    ASSERT_TRUE(video.SupportsRateConstraint());
    video.CheckDlgButton(1044, BST_CHECKED);
    // CheckDlgButton() sets the mark without a notification, so the click is sent separately.
    video.SendMessage(WM_COMMAND, MAKEWPARAM(1044, BN_CLICKED), 0);
    video.SetDlgItemText(1073, L"500000");
    EXPECT_TRUE(video.GetDlgItem(1073)->IsWindowEnabled());

    // A compressor without rate control empties the rate, clears and disables its box, and refills
    // the list of depths.
    ChooseVideoCodec(L"PNG");
    CString text;
    video.GetDlgItemText(1073, text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(video.IsDlgButtonChecked(1044), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(video.GetDlgItem(1044)->IsWindowEnabled());
    EXPECT_EQ(Texts(video.GetDepthCombo()), (std::vector<CString> { L"24 bit colour", L"32 bit colour" }));
    // The codec was written at once, as its four characters.
    CString codec;
    Options()->Get(GO_VideoCompressor, codec);
    // Compressors are stored as four characters, so the shorter name is padded with a space. No
    // messages were pumped before the read.
    EXPECT_EQ(codec, CString(L"png "));

    // Back to a codec with rate control: the box stays clear until ticked,
    // which brings the remembered rate back.
    ChooseVideoCodec(L"Photo - JPEG");
    EXPECT_EQ(video.IsDlgButtonChecked(1044), static_cast<UINT>(BST_UNCHECKED));
    video.GetDlgItemText(1073, text);
    EXPECT_TRUE(text.IsEmpty());
    video.CheckDlgButton(1044, BST_CHECKED);
    video.SendMessage(WM_COMMAND, MAKEWPARAM(1044, BN_CLICKED), 0);
    video.GetDlgItemText(1073, text);
    // The 500000 typed earlier has outlived two changes of compressor, and the page now shows it
    // in its short form.
    EXPECT_EQ(text, CString(L"500K"));

    // A temporal compressor frees the key-frame interval.
    ChooseVideoCodec(L"Animation");
    EXPECT_TRUE(video.SupportsTemporal());
    EXPECT_TRUE(video.GetDlgItem(1067)->IsWindowEnabled());

    // Hiding the page writes every control: no rate control, no target rate.
    m_ui.SelectPage(6);
    // Starts at -1, so the 0 below must have been read from the options and is not just the
    // variable's first value.
    long rate = -1;
    Options()->Get(GO_VideoBitrate, rate);
    EXPECT_EQ(rate, 0);
    Options()->Get(GO_VideoCompressor, codec);
    EXPECT_EQ(codec, CString(L"rle "));
}

TEST_F(QuickTimePages, AStoredDepthTheCompressorLacksFallsBackToTwentyFourBits)
{
    struct Case { const wchar_t* codec; long stored; const wchar_t* shown; };
    // The first compressor lists 24 and 32 bits, so a stored 6 shows as 32 bit; jpeg lists just
    // 24, so the same 6 falls back. A stored 9 is not in the list of the first one and falls back
    // as well.
    for (const Case& c : { Case { L"png ", 6, L"32 bit colour" }, Case { L"jpeg", 6, L"24 bit colour" },
                           Case { L"png ", 9, L"24 bit colour" } }) {
        // Leaving the video page writes its controls to the options, so this has to come before
        // the values are set or it would overwrite them.
        m_ui.SelectPage(6);
        ASSERT_GE(Options()->Set(GO_VideoCompressor, c.codec), 0);
        ASSERT_GE(Options()->Set(GO_ColourDepth, c.stored), 0);
        // Shown again, the page reads the options anew.
        m_ui.SelectPage(2);
        EXPECT_EQ(Selected(Video().GetDepthCombo()), CString(c.shown)) << c.codec << c.stored;
    }
    EXPECT_EQ(ColourDepthText(7), CString(L"1 bit monochrome"));
    EXPECT_EQ(ColourDepthText(10), CString(L"8 bit greyscale"));
    // A number without a depth of its own gives an empty text.
    EXPECT_TRUE(ColourDepthText(11).IsEmpty());
}

TEST_F(QuickTimePages, AudioCompressorsDecideBitsAndChannels)
{
    m_ui.SelectPage(6);
    CExportQuickTimeAudioPage& audio = Audio();
    CComboBox& codec = audio.GetCodecCombo();
    // Reads the entries afresh at each call, because choosing a compressor refills the lists.
    auto list = [&](UINT id) { return Texts(*static_cast<CComboBox*>(audio.GetDlgItem(id))); };
    EXPECT_EQ(list(3062).size(), 2u);
    EXPECT_EQ(list(3067).size(), 2u);
    // Stores a depth the next compressor does not offer, so the 16 read below must have been
    // written by the page.
    ASSERT_GE(Options()->Set(GO_AudioBitdepth, 8L), 0);
    codec.SetCurSel(codec.FindStringExact(-1, L"IMA 4:1"));
    audio.SendMessage(WM_COMMAND, MAKEWPARAM(3086, CBN_SELCHANGE), reinterpret_cast<LPARAM>(codec.m_hWnd));
    // The compressor puts out 16-bit stereo only.
    EXPECT_EQ(list(3062).size(), 1u);
    // Choosing this compressor cuts the first list from two entries to one, while the second keeps
    // both.
    EXPECT_EQ(list(3067).size(), 2u);
    long bits = 0;
    CString stored;
    Options()->Get(GO_AudioBitdepth, bits);
    Options()->Get(GO_AudioCompressor, stored);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(stored, CString(L"ima4"));
    // "(none)" writes no compressor when the page is hidden.
    codec.SetCurSel(0);
    audio.SendMessage(WM_COMMAND, MAKEWPARAM(3086, CBN_SELCHANGE), reinterpret_cast<LPARAM>(codec.m_hWnd));
    EXPECT_EQ(list(3062).size(), 2u);
    // Selecting another page hides this one, which is when the empty compressor is written.
    m_ui.SelectPage(8);
    Options()->Get(GO_AudioCompressor, stored);
    EXPECT_TRUE(stored.IsEmpty());
}

TEST_F(QuickTimePages, StreamingIsWrittenAtOnce)
{
    m_ui.SelectPage(8);
    CGraphOptionPage& page = Streaming();
    long streaming = -1;
    Options()->Get(GO_Streaming, streaming);
    EXPECT_EQ(streaming, 0);
    EXPECT_FALSE(page.GetDlgItem(1070)->IsWindowEnabled());
    page.CheckDlgButton(1068, BST_CHECKED);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED), 0);
    Options()->Get(GO_Streaming, streaming);
    // Ticking the box stores 1, the value of the first entry in the list.
    EXPECT_EQ(streaming, 1);
    EXPECT_TRUE(page.GetDlgItem(1070)->IsWindowEnabled());
    // This control stays disabled until the list stands on Hinted, as the later check shows.
    EXPECT_FALSE(page.GetDlgItem(1069)->IsWindowEnabled());
    auto* combo = static_cast<CComboBox*>(page.GetDlgItem(1070));
    EXPECT_EQ(Texts(*combo), (std::vector<CString> { L"Fast start", L"Fast start with compressed header", L"Hinted" }));
    combo->SetCurSel(2);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1070, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
    Options()->Get(GO_Streaming, streaming);
    // The stored value is the list position plus one, since 0 means no streaming: entry 2 is
    // stored as 3.
    EXPECT_EQ(streaming, 3);
    EXPECT_TRUE(page.GetDlgItem(1069)->IsWindowEnabled());
    // Unticking goes back to 0 whatever the list still shows.
    page.CheckDlgButton(1068, BST_UNCHECKED);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(1068, BN_CLICKED), 0);
    Options()->Get(GO_Streaming, streaming);
    EXPECT_EQ(streaming, 0);
}

} // namespace QuickTimePagesTests
