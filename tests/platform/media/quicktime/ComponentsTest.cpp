// Components, codec information and lists, codec settings with their
// dialogs, the sound compressors' options, the movie exporter's settings and
// compression into a buffer.
#include <QuickTimeComponents.h>
#include <Sound.h>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include <vnquicktime.h>
#include <windows.h>

namespace {
// A Pascal string keeps its length in the first byte and has no terminator, so the length is
// passed on and the text starts at p + 1.
std::string Name(const unsigned char *p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }
}

TEST(QuickTimeComponents, CodecListAndInformation)
{
    CodecNameSpecListPtr list = nullptr;
    ASSERT_EQ(GetCodecNameList(&list, 0), noErr);
    ASSERT_EQ(list->count, 4);
    std::vector<OSType> types;
    for (int i = 0; i < list->count; ++i) {
        types.push_back(list->list[i].cType);
        EXPECT_NE(list->list[i].codec, nullptr);
        // The handle holds the length byte and the text and nothing more, so a name of 4 letters
        // takes 5 bytes.
        EXPECT_EQ(GetHandleSize(list->list[i].name), list->list[i].typeName[0] + 1);
    }
    // The comparison fixes the order as well as the members. Codes shorter than four letters are
    // padded with a space, which is part of the code.
    EXPECT_EQ(types, (std::vector<OSType>{FOUR_CHAR_CODE("jpeg"), FOUR_CHAR_CODE("png "), FOUR_CHAR_CODE("rle "), FOUR_CHAR_CODE("raw ")}));
    // The list and its name handles must not be used after this; the types were copied out above.
    DisposeCodecNameList(list);

    struct Case {
        OSType type;
        bool temporal, rate;
    };
    // The three codecs cover three combinations of the flags: rate limits without temporal
    // compression, the reverse, and neither.
    for (Case c : {Case{FOUR_CHAR_CODE("jpeg"), false, true}, Case{FOUR_CHAR_CODE("rle "), true, false},
                   Case{FOUR_CHAR_CODE("png "), false, false}}) {
        CodecInfo info;
        ASSERT_EQ(GetCodecInfo(&info, c.type, nullptr), noErr);
        EXPECT_EQ((info.compressFlags & codecInfoDoesTemporal) != 0, c.temporal);
        // The rate flag has to agree with behaviour: DataRateBoundsJpegFrames sets a data rate on
        // jpeg and gets an error for the same request on png.
        EXPECT_EQ((info.compressFlags & codecInfoDoesRateConstrain) != 0, c.rate);
        EXPECT_TRUE(info.formatFlags & codecInfoDepth24);
    }
    CodecInfo info;
    // An unknown code is told in two ways: the information call returns an error, while opening a
    // component has no error to return and answers null.
    EXPECT_EQ(GetCodecInfo(&info, FOUR_CHAR_CODE("zzzz"), nullptr), noCodecErr);
    EXPECT_EQ(OpenDefaultComponent(compressorComponentType, FOUR_CHAR_CODE("zzzz")), nullptr);
}

TEST(QuickTimeComponents, SoundCompressorsWithTheirFlags)
{
    // Zeros in the subtype, manufacturer and flag fields match anything, so the search is by
    // component type alone.
    ComponentDescription looking{kSoundCompressor, 0, 0, 0, 0};
    std::vector<std::string> names;
    // The search goes on from the component last found; null starts it and null ends it.
    for (Component c = FindNextComponent(nullptr, &looking); c; c = FindNextComponent(c, &looking)) {
        ComponentDescription cd;
        Handle name = NewEmptyHandle();
        ASSERT_EQ(GetComponentInfo(c, &cd, name, nullptr, nullptr), noErr);
        EXPECT_TRUE(cd.componentFlags & k16BitOut);
        EXPECT_TRUE(cd.componentFlags & kStereoOut);
        // The name arrives as a Pascal string inside the handle. It is copied before the handle is
        // disposed of.
        names.push_back(Name(reinterpret_cast<unsigned char *>(*name)));
        DisposeHandle(name);
    }
    EXPECT_EQ(names.size(), 3u);
}

// Settings read from a codec must be accepted back unchanged, which also serves as the control for
// the refusal of the shortened handle.
TEST(QuickTimeComponents, CodecSettingsRoundTripAndDamagedSettingsAreRefused)
{
    ComponentInstance ci = OpenDefaultComponent(compressorComponentType, FOUR_CHAR_CODE("jpeg"));
    ASSERT_NE(ci, nullptr);
    ASSERT_EQ(ImageCodecInitialize(ci, nullptr), noErr);
    Handle settings = NewEmptyHandle();
    ASSERT_EQ(ImageCodecGetSettings(ci, settings), noErr);
    EXPECT_EQ(GetHandleSize(settings), 8);
    EXPECT_EQ(ImageCodecSetSettings(ci, settings), noErr);
    // Shrinking keeps the first 5 of 8 bytes, so just the length is wrong, and the codec must
    // notice before reading the rest.
    SetHandleSize(settings, 5);
    EXPECT_EQ(ImageCodecSetSettings(ci, settings), paramErr);
    DisposeHandle(settings);
    EXPECT_EQ(CloseComponent(ci), noErr);
    // The same instance is closed twice on purpose: a stale instance has to be recognised and
    // answered with an error.
    EXPECT_EQ(CloseComponent(ci), badComponentInstance);
}

TEST(QuickTimeComponents, SettingsDialogsAnswerAndCancel)
{
    ComponentInstance ci = OpenDefaultComponent(compressorComponentType, FOUR_CHAR_CODE("jpeg"));
    Handle settings = NewEmptyHandle();
    // Nobody to answer and no display: cancelled at once.
    EXPECT_EQ(ImageCodecRequestSettings(ci, settings, nullptr, nullptr), userCanceledErr);
    // The answer function stands in for a user: it receives the dialog's window, changes its
    // controls and returns the button pressed. It stays in force for later dialogs until it is
    // replaced or set to null.
    VnSetQuickTimeDialogAnswer([](void *hwnd) {
        SetDlgItemInt(static_cast<HWND>(hwnd), 101, 50, FALSE);
        return IDOK;
    });
    ASSERT_EQ(ImageCodecRequestSettings(ci, settings, nullptr, nullptr), noErr);
    // The pointer is taken after the call because filling a handle may move its block.
    const auto *p = reinterpret_cast<unsigned char *>(*settings);
    // Bytes 4 to 7 form one number with the most significant byte first: 0, 0, 1, 255 is 256 + 255
    // = 511, which is what an entry of 50 in the dialog must give.
    EXPECT_EQ((p[4] << 24) | (p[5] << 16) | (p[6] << 8) | p[7], 511);
    DisposeHandle(settings);
    CloseComponent(ci);

    ComponentDescription hint{MovieExportType, MovieFileType, kHintExporterManufacturer, 0, 0};
    ComponentInstance exporter = OpenComponent(FindNextComponent(nullptr, &hint));
    ASSERT_NE(exporter, nullptr);
    VnSetQuickTimeDialogAnswer([](void *hwnd) {
        CheckDlgButton(static_cast<HWND>(hwnd), 201, BST_UNCHECKED);
        return IDOK;
    });
    // Starting from true shows that the call writes the flag itself when the dialog is accepted.
    Boolean cancelled = true;
    ASSERT_EQ(MovieExportDoUserDialog(exporter, nullptr, nullptr, 0, 0, &cancelled), noErr);
    EXPECT_FALSE(cancelled);
    QTAtomContainer atoms = nullptr;
    ASSERT_EQ(MovieExportGetSettingsAsAtomContainer(exporter, &atoms), noErr);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(*atoms)[12], 0);   // header first: off
    VnSetQuickTimeDialogAnswer([](void *) { return IDCANCEL; });
    // Cancelling is not an error for this call: it returns noErr and reports through the flag,
    // whereas the codec's dialog above returns userCanceledErr.
    ASSERT_EQ(MovieExportDoUserDialog(exporter, nullptr, nullptr, 0, 0, &cancelled), noErr);
    EXPECT_TRUE(cancelled);
    // The answer function is shared state outside this test, so it is removed before other tests
    // can meet it.
    VnSetQuickTimeDialogAnswer(nullptr);
    // The untouched container must be accepted first; otherwise the refusal below could have some
    // other cause than the one changed byte.
    EXPECT_EQ(MovieExportSetSettingsFromAtomContainer(exporter, atoms), noErr);
    // An atom claiming more than its container holds.
    reinterpret_cast<unsigned char *>(*atoms)[3] = 200;
    EXPECT_EQ(MovieExportSetSettingsFromAtomContainer(exporter, atoms), invalidAtomContainer);
    // Disposal has to work even though the container's contents are now damaged.
    EXPECT_EQ(QTDisposeAtomContainer(atoms), noErr);
    CloseComponent(exporter);
}

TEST(QuickTimeCompression, FramesMustFitTheBuffer)
{
    Rect r{0, 0, 64, 64};
    GWorldPtr world = nullptr;
    ASSERT_EQ(QTNewGWorld(&world, k24BGRPixelFormat, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    auto *base = reinterpret_cast<unsigned char *>(GetPixBaseAddr(pm));
    // The largest product is 12287 * 7919, about 97 million, so the int arithmetic does not
    // overflow.
    for (int i = 0; i < 64 * 64 * 3; ++i)
        base[i] = UInt8(i * 7919 >> 3);   // noise: compresses badly
    ImageSequence seq = 0;
    // The handle starts at 4 bytes, too small for a description; beginning the sequence has to
    // grow it, which the size check below confirms.
    ImageDescriptionHandle desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
    ASSERT_EQ(CompressSequenceBegin(&seq, pm, nullptr, &r, nullptr, 24, FOUR_CHAR_CODE("png "), nullptr, codecMaxQuality, 0, 0,
                                    nullptr, 0, desc),
              noErr);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(desc)), SInt32(sizeof(ImageDescription)));
    EXPECT_EQ((*desc)->cType, FOUR_CHAR_CODE("png "));
    Handle small = NewHandle(100);
    SInt32 size = 0;
    UInt8 similarity = 0;
    // The call gets a bare pointer and no capacity, so the refusal depends on the library finding
    // out for itself that the block holds 100 bytes.
    EXPECT_EQ(CompressSequenceFrame(seq, pm, &r, 0, *small, &size, &similarity, nullptr), codecSizeErr);
    SInt32 max = 0;
    // This gives the worst case for the picture, codec and quality, so a buffer of that size must
    // be enough even for noise.
    ASSERT_EQ(GetMaxCompressionSize(pm, &r, 0, codecMaxQuality, FOUR_CHAR_CODE("png "), nullptr, &max), noErr);
    Handle big = NewHandle(max);
    ASSERT_EQ(CompressSequenceFrame(seq, pm, &r, 0, *big, &size, &similarity, nullptr), noErr);
    EXPECT_GT(size, 100);
    // Zero also shows that the refused frame was not kept as the previous one: the pixels are the
    // same, and a remembered frame would have counted as unchanged.
    EXPECT_EQ(similarity, 0);
    ASSERT_EQ(CompressSequenceFrame(seq, pm, &r, 0, *big, &size, &similarity, nullptr), noErr);
    EXPECT_EQ(similarity, 255);   // unchanged
    Rect outside{0, 0, 65, 64};
    // The rectangle is one row taller than the 64-row picture, and the buffer is the one that
    // sufficed before, so the rectangle alone causes the error.
    EXPECT_EQ(CompressSequenceFrame(seq, pm, &outside, 0, *big, &size, &similarity, nullptr), codecSizeErr);
    // A pixel map whose bounds were changed would reach past its pixels.
    (*pm)->bounds.bottom = 1000;
    EXPECT_EQ(CompressSequenceFrame(seq, pm, &r, 0, *big, &size, &similarity, nullptr), paramErr);
    // Asking for the pixels of the altered map gives null instead of an address that its bounds
    // would let a caller overrun.
    EXPECT_EQ(GetPixBaseAddr(pm), nullptr);
    (*pm)->bounds.bottom = 64;
    // The bounds are back at 64 by now, so the sequence and the graphics world are released in
    // their original state.
    EXPECT_EQ(CDSequenceEnd(seq), noErr);
    EXPECT_EQ(CDSequenceEnd(seq), paramErr);
    DisposeHandle(small);
    DisposeHandle(big);
    DisposeHandle(reinterpret_cast<Handle>(desc));
    DisposeGWorld(world);
}

TEST(QuickTimeCompression, DataRateBoundsJpegFrames)
{
    Rect r{0, 0, 64, 64};
    GWorldPtr world = nullptr;
    ASSERT_EQ(QTNewGWorld(&world, k24BGRPixelFormat, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    auto *base = reinterpret_cast<unsigned char *>(GetPixBaseAddr(pm));
    SInt32 max = 0;
    ASSERT_EQ(GetMaxCompressionSize(pm, &r, 0, codecMaxQuality, FOUR_CHAR_CODE("jpeg"), nullptr, &max), noErr);
    Handle out = NewHandle(max);
    // Each call opens and ends its own sequence, so a rate set in one run cannot affect the next.
    // The result pointer is touched only when a rate is given, which is why the first run may pass
    // null for it.
    auto frameSize = [&](DataRateParams *rate, OSType type, OSErr *rateResult) {
        ImageSequence seq = 0;
        EXPECT_EQ(CompressSequenceBegin(&seq, pm, nullptr, &r, nullptr, 24, type, nullptr, codecMaxQuality, 0, 0, nullptr, 0, nullptr), noErr);
        if (rate)
            *rateResult = SetCSequenceDataRateParams(seq, rate);
        SInt32 size = 0;
        for (int i = 0; i < 3; ++i) {
            // The frame number is mixed in so that the three frames differ; a repeated picture
            // would not test the rate on fresh data. The size returned is that of the last frame.
            for (int k = 0; k < 64 * 64 * 3; ++k)
                base[k] = UInt8((k * 7919 + i * 31) >> 3);
            EXPECT_EQ(CompressSequenceFrame(seq, pm, &r, 0, *out, &size, nullptr, nullptr), noErr);
        }
        CDSequenceEnd(seq);
        return size;
    };
    OSErr result = noErr;
    // This run without a limit is the yardstick for the bounded one.
    SInt32 free = frameSize(nullptr, FOUR_CHAR_CODE("jpeg"), nullptr);
    DataRateParams rate{2000, 0, 40, 0, 0, 0};   // 80 bytes a frame
    SInt32 bounded = frameSize(&rate, FOUR_CHAR_CODE("jpeg"), &result);
    EXPECT_EQ(result, noErr);
    // The rate asks for 2000 * 40 / 1000 = 80 bytes, but the test demands less than half the free
    // size, not the exact target.
    EXPECT_LT(bounded, free / 2);
    // A codec without rate control refuses the parameters but must still compress, since the
    // lambda expects every frame to succeed.
    frameSize(&rate, FOUR_CHAR_CODE("png "), &result);
    EXPECT_EQ(result, codecUnimpErr);
    DisposeHandle(out);
    DisposeGWorld(world);
}

namespace {
SoundConverter OpenSoundConverter(OSType to, UInt32 rate = 44100, SInt16 channels = 1)
{
    // A 16.16 number has 16 bits for the whole part, so 65535 is the highest rate it can carry;
    // anything above is given as 0. The cast comes before the shift because 44100 << 16 does not
    // fit a signed int.
    const UnsignedFixed field = rate <= 65535 ? UnsignedFixed(rate) << 16 : 0;
    SoundComponentData in{0, k16BitBigEndianFormat, channels, 16, field, 0, nullptr, 0};
    // Rate, channels and sample size match the input, so the converter starts with the format as
    // the one difference.
    SoundComponentData out{0, to, channels, 16, field, 0, nullptr, 0};
    SoundConverter sc = nullptr;
    EXPECT_EQ(SoundConverterOpen(&in, &out, &sc), noErr);
    return sc;
}

std::vector<unsigned char> CompressorSettings(SoundConverter sc)
{
    // The converter creates the handle and the caller owns it, so its bytes are copied out before
    // it is disposed of.
    Handle h = nullptr;
    EXPECT_EQ(SoundConverterGetInfo(sc, siCompressionParams, &h), noErr);
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char *>(*h), reinterpret_cast<unsigned char *>(*h) + GetHandleSize(h));
    DisposeHandle(h);
    return bytes;
}
} // namespace

TEST(QuickTimeSoundCompressors, OptionsDialogSetsTheOutputAndItsSettingsCarryIt)
{
    // The exporter's sequence: the dialog is there, stored settings go in,
    // the dialog shows, the settings come out.
    SoundConverter pcm = OpenSoundConverter(k16BitLittleEndianFormat);
    // The -1 is neither answer, so a value the call failed to write would be noticed.
    SInt16 hasDialog = -1;
    ASSERT_EQ(SoundConverterGetInfo(pcm, siOptionsDialog, &hasDialog), noErr);
    EXPECT_EQ(hasDialog, 0);
    SoundConverterClose(pcm);

    for (OSType format : {kIMACompression, kULawCompression, kALawCompression}) {
        SCOPED_TRACE(format);
        SoundConverter sc = OpenSoundConverter(format);
        ASSERT_EQ(SoundConverterGetInfo(sc, siOptionsDialog, &hasDialog), noErr);
        EXPECT_EQ(hasDialog, 1);
        const auto before = CompressorSettings(sc);
        // The six bytes are big-endian: 0x0000AC44 is 44100 hertz and 0x0001 is one channel, just
        // as the converter was opened.
        EXPECT_EQ(before, (std::vector<unsigned char>{0, 0, 0xAC, 0x44, 0, 1}));

        VnSetQuickTimeDialogAnswer([](void *) { return IDCANCEL; });
        EXPECT_EQ(SoundConverterSetInfo(sc, siOptionsDialog, nullptr), userCanceledErr);
        EXPECT_EQ(CompressorSettings(sc), before);

        // The answer enters a new rate and moves the choice from control 301 to 302, which must
        // come out as two channels.
        VnSetQuickTimeDialogAnswer([](void *hwnd) {
            SetDlgItemInt(static_cast<HWND>(hwnd), 303, 22050, FALSE);
            CheckDlgButton(static_cast<HWND>(hwnd), 301, BST_UNCHECKED);
            CheckDlgButton(static_cast<HWND>(hwnd), 302, BST_CHECKED);
            return IDOK;
        });
        ASSERT_EQ(SoundConverterSetInfo(sc, siOptionsDialog, nullptr), noErr);
        const auto chosen = CompressorSettings(sc);
        // 0x5622 is 22050, and the last two bytes now say 2 channels.
        EXPECT_EQ(chosen, (std::vector<unsigned char>{0, 0, 0x56, 0x22, 0, 2}));
        UnsignedFixed rate = 0;
        ASSERT_EQ(SoundConverterGetInfo(sc, siCompressionOutputSampleRate, &rate), noErr);
        EXPECT_EQ(rate, UnsignedFixed(22050) << 16);

        // A rate nobody records at keeps the one the dialog showed.
        VnSetQuickTimeDialogAnswer([](void *hwnd) {
            SetDlgItemInt(static_cast<HWND>(hwnd), 303, 5, FALSE);
            return IDOK;
        });
        // The dialog still ends with noErr; the 5 is dropped quietly, and the 22050 chosen before
        // remains.
        ASSERT_EQ(SoundConverterSetInfo(sc, siOptionsDialog, nullptr), noErr);
        EXPECT_EQ(CompressorSettings(sc), chosen);
        VnSetQuickTimeDialogAnswer(nullptr);
        SoundConverterClose(sc);

        // Stored settings given to a new converter set its output.
        SoundConverter again = OpenSoundConverter(format);
        Handle stored = NewHandle(SInt32(chosen.size()));
        std::memcpy(*stored, chosen.data(), chosen.size());
        ASSERT_EQ(SoundConverterSetInfo(again, siCompressionParams, stored), noErr);
        EXPECT_EQ(CompressorSettings(again), chosen);
        // Settings that are not a compressor's are refused.
        SetHandleSize(stored, 3);
        EXPECT_EQ(SoundConverterSetInfo(again, siCompressionParams, stored), paramErr);
        DisposeHandle(stored);
        SoundConverterClose(again);
    }
}

TEST(QuickTimeSoundCompressors, RatesAboveTheFixedFieldAreGivenInHertz)
{
    // 96 kHz does not fit a 16.16 rate: the field is 0 and the rate comes in hertz.
    SoundConverter sc = OpenSoundConverter(k16BitLittleEndianFormat, 96000, 2);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(SoundConverterBeginConversion(sc), badSoundFormat);   // no rate yet
    // The two values lie just outside the accepted range on either side: zero, and one above the
    // maximum.
    for (UInt32 bad : {0u, kMaxSoundRateHz + 1})
        EXPECT_EQ(SoundConverterSetInfo(sc, kSoundConverterInputRateHz, &bad), paramErr);
    UInt32 rate = 96000;
    ASSERT_EQ(SoundConverterSetInfo(sc, kSoundConverterInputRateHz, &rate), noErr);
    // Input and output rates are set separately, and both were opened as 0, so both are given
    // before the conversion begins.
    ASSERT_EQ(SoundConverterSetInfo(sc, kSoundConverterOutputRateHz, &rate), noErr);
    // The 1 makes sure that the 0 expected below was really written by the call.
    UnsignedFixed field = 1;
    ASSERT_EQ(SoundConverterGetInfo(sc, siCompressionOutputSampleRate, &field), noErr);
    EXPECT_EQ(field, 0u);
    UInt32 back = 0;
    ASSERT_EQ(SoundConverterGetInfo(sc, kSoundConverterOutputRateHz, &back), noErr);
    EXPECT_EQ(back, 96000u);
    // 96 kHz stereo 16-bit in and out: the bytes pass unchanged apart from their order.
    std::vector<unsigned char> in(96000 / 10 * 4), out(in.size() + 64);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = UInt8(i * 31 + 7);
    ASSERT_EQ(SoundConverterBeginConversion(sc), noErr);
    UInt32 frames = 0, bytes = 0;
    // The length is given in frames of 4 bytes, so the 38,400 bytes are 9,600 frames, a tenth of a
    // second.
    ASSERT_EQ(SoundConverterConvertBuffer(sc, in.data(), UInt32(in.size() / 4), out.data(), &frames, &bytes), noErr);
    UInt32 endFrames = 0, endBytes = 0;
    // Ending the conversion may still deliver bytes, so its output goes right after what was
    // written; only the two counts together must equal the input.
    EXPECT_EQ(SoundConverterEndConversion(sc, out.data() + bytes, &endFrames, &endBytes), noErr);
    ASSERT_EQ(bytes + endBytes, in.size());
    for (size_t i = 0; i < in.size(); i += 2) {
        EXPECT_EQ(out[i], in[i + 1]);
        EXPECT_EQ(out[i + 1], in[i]);
    }
    SoundConverterClose(sc);
}
