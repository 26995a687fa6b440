/*
 * Reads and writes the small information packs that describe a DV frame's system, aspect,
 * interlacing and sound. The same packs are found in two places, inside a frame and in a DVINFO
 * format record, so the pack functions take a pointer to the four payload bytes, and the Frame and
 * Record functions locate those bytes and call them. In the other direction, WriteAudioPacks
 * stamps the audio packs into a frame and BuildFormatRecord fills a record with matching values.
 * Payload byte 0 is PC1, so index 2 is PC3 throughout.
 */
#include "readers/dv/DVUtils.h"

#include "engine/formats/PCMFormat.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/formats/StandardVideoRender.h"

#include <cmath>
#include <cstring>

namespace QuarnAV::DVUtils {

namespace {

// Offsets in a frame: the video packs' PC1 and the audio source packs' PC1.
constexpr size_t VauxSourceOffset = 449;
// A pack is five bytes, its id and four payload bytes, so this payload starts five bytes after
// that of the source pack.
constexpr size_t VauxControlOffset = 454;
// The payload of the pack at audio block 3 of sequence 0, one byte past AudioBlock3Header.
constexpr size_t FirstAauxOffset = 0x10E4;
// The pack that opens the second half of the sequences. With 12000 bytes per sequence this is
// sequence 5, odd, so audio block 0: 60000 + 0x1E4.
constexpr size_t SecondAauxOffset60Hz = 60484;
// For 50 Hz the second half opens at sequence 6, even, so audio block 3: 72000 + 0x10E4. Both
// offsets must agree with the block choice in WriteSequencePacks.
constexpr size_t SecondAauxOffset50Hz = 76324;

// Audio pack headers within a sequence, by audio block.
constexpr size_t AudioBlock0Header = 0x1E3;
constexpr size_t AudioBlock1Header = 0x6E3;
constexpr size_t AudioBlock3Header = 0x10E3;
constexpr size_t AudioBlock4Header = 0x15E3;

constexpr BYTE AauxSourceId = 0x50;
constexpr BYTE AauxControlId = 0x51;
constexpr BYTE AudioModeNone = 0x0F;

// Every offset read lies inside the smaller frame; the larger one needs its
// full length too.
bool IsWholeFrame(const BYTE* frame, size_t frameBytes)
{
    if (frame == nullptr || frameBytes < FrameBytes60Hz)
        return false;
    return Is50Hz(frame + VauxSourceOffset) == 0 || frameBytes >= FrameBytes50Hz;
}

struct RateRow {
    LONG rate;
    double samples50Hz;
    double samples60Hz;
};
// The row index is the sampling code itself, so the order is fixed. The minimum tables in
// WriteAudioPacks follow the same order.
constexpr RateRow RatesBySamplingCode[] = {
    { 48000, 1920.0, 1601.6 },
    { 44100, 1764.0, 1471.47 },
    { 32000, 1280.0, 1067.73 },
};

// Steps shared by the frame and record readers, after the no-audio test.
bool ReadAudioLayout(const BYTE* a, BYTE modeB, CPCMFormat& out, double* samplesPerFrame)
{
    if (a[1] & 0x80)
        return false;
    const BYTE quantisation = a[3] & 0x07;
    if (quantisation > 1)
        return false;
    // From here on out is changed even if a later test returns false, so callers must not use it
    // after a failure.
    out.SetBitsPerSample(16); // 12-bit audio is delivered as 16-bit
    const BYTE samplingCode = (a[3] >> 3) & 0x07;
    if (samplingCode >= std::size(RatesBySamplingCode))
        return false;
    const RateRow& row = RatesBySamplingCode[samplingCode];
    out.SetSampleRate(row.rate);
    if (samplesPerFrame != nullptr)
        *samplesPerFrame = (a[2] & 0x20) ? row.samples50Hz : row.samples60Hz;

    // Both halves of the sequences have to fit together. With one channel per block, the modes
    // must be 0 and 1 in either order: bytes 0x00 and 0x01 pass as stereo, while 0x00 and 0x00 do
    // not.
    const BYTE channelsPerBlock = (a[1] >> 5) & 0x03;
    const bool pair = (a[1] & 0x10) != 0;
    const BYTE modeA = a[1] & 0x0F;
    bool accepted = false;
    if (channelsPerBlock == 0)
        accepted = !pair && ((modeA == 0 && modeB == 1) || (modeA == 1 && modeB == 0));
    else if (channelsPerBlock == 1)
        accepted = pair && (modeA == 0 || modeB == 0);
    if (!accepted)
        return false;
    out.SetChannelCount(2);
    return true;
}

// Gives -1 for a rate without a code. WriteAudioPacks then fails, while BuildFormatRecord stores a
// code that the readers refuse.
int SamplingCodeOf(LONG rate)
{
    for (size_t i = 0; i < std::size(RatesBySamplingCode); ++i)
        if (RatesBySamplingCode[i].rate == rate)
            return int(i);
    return -1;
}

void WritePack(BYTE* at, BYTE id, const BYTE payload[4])
{
    at[0] = id;
    std::memcpy(at + 1, payload, 4);
}

void WriteSequencePacks(BYTE* frame, int sequence, const BYTE source[4], const BYTE control[4])
{
    BYTE* s = frame + size_t(sequence) * SequenceBytes;
    // The position of the packs alternates with the sequence number, which is why the two
    // second-half offsets above differ in more than the sequence.
    if (sequence % 2 == 0) {
        WritePack(s + AudioBlock3Header, AauxSourceId, source);
        WritePack(s + AudioBlock4Header, AauxControlId, control);
    } else {
        WritePack(s + AudioBlock0Header, AauxSourceId, source);
        WritePack(s + AudioBlock1Header, AauxControlId, control);
    }
}

void RecordPayload(const DVINFO& record, int first, BYTE out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = GetRecordByte(record, first + i);
}

} // namespace

int Is50Hz(const BYTE* vauxSource)
{
    return (vauxSource[2] & 0x20) ? 1 : 0;
}

double GetPixelAspect(const BYTE* vauxSource, const BYTE* vauxControl)
{
    const int system = vauxControl[2] & 0x03;
    const int display = vauxControl[1] & 0x07;
    // Combinations not listed keep index 0. System 0 with display 2 and system 1 with display 7
    // both give index 2, which is 118/81 for 50 Hz and 40/33 for 60 Hz.
    int index = 0;
    if (system == 0 && display == 2)
        index = 2;
    else if (system == 1 && display == 6)
        index = 1;
    else if (system == 1 && display == 7)
        index = 2;
    static constexpr double Aspects50Hz[] = { 59.0 / 54.0, 413.0 / 324.0, 118.0 / 81.0 };
    static constexpr double Aspects60Hz[] = { 10.0 / 11.0, 35.0 / 33.0, 40.0 / 33.0 };
    return Is50Hz(vauxSource) ? Aspects50Hz[index] : Aspects60Hz[index];
}

int GetInterlaceCode(const BYTE* vauxControl)
{
    return (vauxControl[2] & 0x10) ? 2 : 0;
}

int GetPictureChange(const BYTE* vauxControl)
{
    return (vauxControl[2] & 0x20) ? 1 : 0;
}

bool GetAudioFormat(const BYTE* a, const BYTE* b, CPCMFormat& out, double& samplesPerFrame)
{
    const BYTE modeB = b[1] & 0x0F;
    // Silence takes both halves: a single half with this mode goes on to the layout test.
    if ((a[1] & 0x0F) == AudioModeNone && modeB == AudioModeNone)
        return false;
    return ReadAudioLayout(a, modeB, out, &samplesPerFrame);
}

int FrameIs50Hz(const BYTE* frame, size_t frameBytes)
{
    // NoAnswer keeps a frame that is cut off apart from a real 0, which means 60 Hz.
    if (!IsWholeFrame(frame, frameBytes))
        return NoAnswer;
    return Is50Hz(frame + VauxSourceOffset);
}

double FrameGetPixelAspect(const BYTE* frame, size_t frameBytes)
{
    if (!IsWholeFrame(frame, frameBytes))
        return 0.0;
    return GetPixelAspect(frame + VauxSourceOffset, frame + VauxControlOffset);
}

int FrameGetInterlaceCode(const BYTE* frame, size_t frameBytes)
{
    if (!IsWholeFrame(frame, frameBytes))
        return NoAnswer;
    return GetInterlaceCode(frame + VauxControlOffset);
}

int FrameGetPictureChange(const BYTE* frame, size_t frameBytes)
{
    if (!IsWholeFrame(frame, frameBytes))
        return NoAnswer;
    return GetPictureChange(frame + VauxControlOffset);
}

bool FrameGetAudioFormat(const BYTE* frame, size_t frameBytes, CPCMFormat& out, double& samplesPerFrame)
{
    if (!IsWholeFrame(frame, frameBytes))
        return false;
    const BYTE* a = frame + FirstAauxOffset;
    // The audio pack's own system bit, not the video pack's, chooses where the second half is
    // looked for.
    const BYTE* b = frame + ((a[2] & 0x20) ? SecondAauxOffset50Hz : SecondAauxOffset60Hz);
    return GetAudioFormat(a, b, out, samplesPerFrame);
}

bool WriteAudioPacks(BYTE* frame, size_t frameBytes, bool is50Hz, const CPCMFormat& format, int samplesInFrame)
{
    const int all = is50Hz ? 12 : 10;
    const int half = all / 2;
    if (frame == nullptr || frameBytes < size_t(all) * SequenceBytes)
        return false;

    // All ones means no information. Left like this, both halves carry mode 0x0F, and
    // GetAudioFormat reports no audio.
    BYTE source[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
    BYTE control[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
    const LONG channels = format.GetChannelCount();
    const bool hasAudio = channels == 1 || channels == 2;
    if (hasAudio) {
        static constexpr int Minimum50Hz[] = { 1896, 1742, 1264 };
        static constexpr int Minimum60Hz[] = { 1580, 1452, 1053 };
        const int code = SamplingCodeOf(format.GetSampleRate());
        // An unsupported rate returns before any pack is written, so the frame stays as it was.
        if (code < 0)
            return false;
        // The field holds the excess over this minimum. For 48000 Hz at 60 Hz, 1600 samples give
        // 20 and the byte 0xD4; adding 64 before the second modulo keeps a count below the minimum
        // from going negative.
        const int minimum = is50Hz ? Minimum50Hz[code] : Minimum60Hz[code];
        // Locked mode; the frame's audio size modulo the field's width.
        source[0] = BYTE(0xC0 + (((samplesInFrame - minimum) % 64) + 64) % 64);
        // Bits 7 to 4 as the format record has them, so that the frames pass
        // the reader: one channel per block, pair bit only for one channel.
        source[1] = channels == 2 ? 0x00 : 0x12;
        source[2] = is50Hz ? 0xE0 : 0xC0;
        // The code goes into bits 3 to 5, where the reader takes it from: 32000 Hz has code 2 and
        // gives 0xD0.
        source[3] = BYTE(0xC0 + code * 8);
        const BYTE controlBytes[4] = { 0x3F, 0xCF, 0xA0, 0xFF };
        std::memcpy(control, controlBytes, 4);
    }
    for (int i = 0; i < half; ++i)
        WriteSequencePacks(frame, i, source, control);
    // The second half carries the second channel, or nothing for one channel.
    if (hasAudio)
        source[1] = channels == 2 ? 0x01 : BYTE((source[1] & 0xF0) | AudioModeNone);
    for (int i = half; i < all; ++i)
        WriteSequencePacks(frame, i, source, control);
    return true;
}

// Treats eight words of the record as 32 bytes, lowest byte first. Byte 18 is word 4, dwDVVAuxSrc,
// shifted by 16. The caller must keep n between 0 and 31.
BYTE GetRecordByte(const DVINFO& record, int n)
{
    const DWORD* words[8] = { &record.dwDVAAuxSrc, &record.dwDVAAuxCtl, &record.dwDVAAuxSrc1, &record.dwDVAAuxCtl1,
                              &record.dwDVVAuxSrc, &record.dwDVVAuxCtl, &record.dwDVReserved[0], &record.dwDVReserved[1] };
    return BYTE(*words[n / 4] >> (8 * (n % 4)));
}

void SetRecordByte(DVINFO& record, int n, BYTE value)
{
    DWORD* words[8] = { &record.dwDVAAuxSrc, &record.dwDVAAuxCtl, &record.dwDVAAuxSrc1, &record.dwDVAAuxCtl1,
                        &record.dwDVVAuxSrc, &record.dwDVVAuxCtl, &record.dwDVReserved[0], &record.dwDVReserved[1] };
    // The old byte is cleared before the new one is merged in, and the other three bytes of the
    // word are kept.
    const int shift = 8 * (n % 4);
    *words[n / 4] = (*words[n / 4] & ~(DWORD(0xFF) << shift)) | (DWORD(value) << shift);
}

void BuildFormatRecord(DVINFO& out, const CPCMFormat& format, const CVideoStreamInfo& video)
{
    for (int n = 0; n < 24; ++n)
        SetRecordByte(out, n, 0xFF);
    out.dwDVReserved[0] = 0;
    out.dwDVReserved[1] = 0;

    // The tolerance absorbs rounding in the rate; any rate other than 25 is described as 60 Hz.
    const bool is50Hz = std::fabs(video.GetFrameRate() - 25.0) <= 1e-6;
    SetRecordByte(out, 18, is50Hz ? 0xE0 : 0xC0);

    const tagVideoRender* row =
        GetStandardVideoRender(is50Hz ? AnalogVideoStandard_PAL : AnalogVideoStandard_NTSC, OutputMedia_DVWide);
    // Without a standard row to compare with, the picture counts as not wide.
    const bool wide =
        row != nullptr && std::fabs(row->pixelAspect - video.GetDIBFormat().GetPixelAspectRatio()) <= 1e-6;
    SetRecordByte(out, 20, 0x3F);
    // Wide gives 0xCA, so display is 2, and byte 22 has system 0: GetPixelAspect reads that back
    // as index 2. Otherwise display is 0 and the index is 0.
    SetRecordByte(out, 21, BYTE(0xC8 + (wide ? 2 : 0)));
    SetRecordByte(out, 22, 0xFC);
    SetRecordByte(out, 23, 0xFF);

    const LONG channels = format.GetChannelCount();
    const int code = SamplingCodeOf(format.GetSampleRate());
    SetRecordByte(out, 0, 0x40);
    SetRecordByte(out, 1, channels == 2 ? 0x00 : channels == 1 ? 0x12 : 0x1F);
    SetRecordByte(out, 2, is50Hz ? 0xE0 : 0xC0);
    // 0xF8 reads back as code 7, which is outside the rate table, so an unknown rate is refused
    // when the record is read.
    SetRecordByte(out, 3, code < 0 ? 0xF8 : BYTE(0xC0 + code * 8));
    const BYTE control[4] = { 0x3F, 0xCF, 0xA0, 0xFF };
    for (int i = 0; i < 4; ++i)
        SetRecordByte(out, 4 + i, control[i]);
    // For stereo the second pair of packs is a copy of the first, with the mode set to 1
    // afterwards. The order matters, because the copy would overwrite byte 9.
    if (channels == 2) {
        for (int n = 0; n < 8; ++n)
            SetRecordByte(out, 8 + n, GetRecordByte(out, n));
        SetRecordByte(out, 9, 0x01);
    }
}

bool CopyFormatRecord(DVINFO& out, const BYTE* block, size_t blockBytes)
{
    if (block == nullptr || blockBytes < FormatRecordBytes)
        return false;
    // Going through single bytes fixes the order in the block whatever the layout of the words in
    // memory; StoreFormatRecord is the exact reverse.
    for (int n = 0; n < int(FormatRecordBytes); ++n)
        SetRecordByte(out, n, block[n]);
    return true;
}

bool StoreFormatRecord(const DVINFO& record, BYTE* block, size_t blockBytes)
{
    if (block == nullptr || blockBytes < FormatRecordBytes)
        return false;
    for (int n = 0; n < int(FormatRecordBytes); ++n)
        block[n] = GetRecordByte(record, n);
    return true;
}

int RecordIs50Hz(const DVINFO& record)
{
    BYTE source[4];
    RecordPayload(record, 16, source);
    return Is50Hz(source);
}

double RecordGetPixelAspect(const DVINFO& record)
{
    BYTE source[4], control[4];
    RecordPayload(record, 16, source);
    RecordPayload(record, 20, control);
    return GetPixelAspect(source, control);
}

bool RecordGetAudioFormat(const DVINFO& record, CPCMFormat& out)
{
    BYTE a[4];
    RecordPayload(record, 0, a);
    // Byte 9 is PC2 of the second audio source pack, the counterpart of b[1] in a frame. The null
    // pointer skips the sample count, which RecordGetSamplesPerFrame works out.
    return ReadAudioLayout(a, GetRecordByte(record, 9) & 0x0F, out, nullptr);
}

double RecordGetSamplesPerFrame(const DVINFO& record)
{
    // The system comes from the video source word here. A byte 18 of 0xC0 with sampling code 0
    // gives 1601.6 samples per frame, and a code outside the table gives 0.
    const bool is50Hz = (GetRecordByte(record, 18) & 0x20) != 0;
    const int code = (GetRecordByte(record, 3) >> 3) & 0x07;
    if (code >= int(std::size(RatesBySamplingCode)))
        return 0.0;
    return is50Hz ? RatesBySamplingCode[code].samples50Hz : RatesBySamplingCode[code].samples60Hz;
}

} // namespace QuarnAV::DVUtils
