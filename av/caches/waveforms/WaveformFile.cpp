/*
 * Builds and reads the file of waveform peaks, the smallest and largest sample of each run of
 * frames, kept at several levels of coarseness. Writing goes in a fixed order: Open, WriteHeader,
 * AddSamples as often as needed, then Finish, which marks the file complete. Samples are folded
 * into one page per level in memory, and a page is appended when its last entry fills, so pages of
 * different levels lie interleaved in the order they filled. Reading has no page index: ReadPeaks
 * works out a page's place from that order, and CreatePeakWaveform gathers the entries under each
 * pixel column into a tile. The running frame total drives both sides.
 */
#include "caches/waveforms/WaveformFile.h"

#include "caches/CacheFileBytes.h"
#include "caches/waveforms/Waveform.h"
#include "engine/formats/AudioStreamInfo.h"
#include "engine/frames/AudioBuffer.h"
#include "readers/mapped/MappedFile.h"

#include <Common/FileName.h>
#include <Kernel/ProcessorFeatures.h>

#include <afxfile.h>
#include <vntext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QuarnAV {

using namespace CacheFileBytes;

namespace {

// Sixteen characters without a terminator, the last a space, so it is copied and compared by
// sizeof and not as a string.
const char kIdentifier[16] = { 'Q', 'u', 'a', 'r', 'n', ' ', 'W', 'a', 'v', 'e', 'f', 'o', 'r', 'm', 's', ' ' };
// ReadHeader accepts this version or a lower one, while the key block's version below has to match
// exactly.
constexpr BYTE kWaveformVersion = 1;
constexpr DWORD kKeyBlockVersion = 1;
// Peaks are 16-bit even for 8-bit sound, whose samples AddSamples widens before they are folded.
constexpr DWORD kBitsPerPeak = 16;
// The levels a written file has: frames summarised by one entry.
constexpr DWORD kWrittenLevels[2] = { 256, 65536 };
constexpr size_t kMaxNameBytes = 255;

// Field offsets of the header.
enum : size_t {
    kAtSize = 0,
    kAtIdentifier = 4,
    kAtVersion = 20,
    kAtChannels = 21,
    kAtBits = 25,
    kAtTotal = 29,
    // Zero from WriteHeader until Finish writes the header again; ReadHeader refuses a file that
    // still has zero here.
    kAtComplete = 37,
    // The 36 bytes up to the key block's version have room for nine 32-bit sizes; the first zero
    // ends the list when it is read.
    kAtLevels = 41,
    kAtKeyVersion = 77,
    kAtKey = 81,
};

// Widens one entry's range to take in the value. The casts lose nothing as long as the value lies
// within 16 bits, which callers must ensure.
void Fold(short* mins, short* maxs, DWORD entry, int value)
{
    mins[entry] = short(std::min<int>(mins[entry], value));
    maxs[entry] = short(std::max<int>(maxs[entry], value));
}

} // namespace

// The result is the folder, the title, eight hex digits and ".mwf". No separator is put after the
// folder, so it has to end with one. Digits and extension are never shortened, as they tell apart
// files whose titles are cut alike.
CString MakeWaveformFileName(const CString& folder, const CString& mediaPath, DWORD hash)
{
    CString name;
    name.Format(_T("%.8x"), unsigned(hash));
    name += _T(".mwf");
    // The title shortened, a character at a time, until the whole name fits a
    // file system's 255 bytes.
    std::wstring title(QCFileName::GetTitle(mediaPath).GetString());
    // Twelve bytes for the digits and extension, which leaves 243 for the title: one of 300 ASCII
    // letters loses its last 57. The length is measured in UTF-8 because one character may take
    // several bytes.
    const size_t rest = VnWideToUtf8(name.GetString()).size();
    while (!title.empty() && VnWideToUtf8(title).size() + rest > kMaxNameBytes)
        title.pop_back();
    return folder + CString(title.c_str()) + name;
}

// Minimums start at the highest value and maximums at the lowest, so the first sample folded in
// replaces both. An entry whose maximum is below its minimum has therefore had no sample, which
// Finish relies on to recognise it.
void CWaveformFile::Page::Reset()
{
    for (int c = 0; c < 2; ++c) {
        std::fill(std::begin(values[2 * c]), std::end(values[2 * c]), short(0x7FFF));
        std::fill(std::begin(values[2 * c + 1]), std::end(values[2 * c + 1]), short(-0x8000));
    }
}

CWaveformFile::CWaveformFile() = default;

CWaveformFile::~CWaveformFile()
{
    Close();
}

// An object either writes or reads, never both: writing sets only m_file and reading only
// m_reader, and the other methods check for theirs. Opening for writing empties an existing file
// but writes nothing yet; opening for reading succeeds only when the header passes ReadHeader.
bool CWaveformFile::Open(LPCTSTR path, bool write)
{
    Close();
    m_write = write;
    if (write) {
        auto file = std::make_unique<CFile>();
        if (!file->Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive))
            return false;
        m_file = std::move(file);
        return true;
    }
    auto reader = std::make_unique<CMappedFile>();
    if (!reader->Open(path))
        return false;
    m_reader = std::move(reader);
    if (!ReadHeader()) {
        Close();
        return false;
    }
    return true;
}

void CWaveformFile::Close()
{
    if (m_reader)
        m_reader->Close();
    m_reader.reset();
    if (m_file) {
        // Closing a CFile can throw. The destructor comes through here, and an exception must not
        // leave a destructor.
        try {
            m_file->Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    m_file.reset();
}

// Takes over the header's values only after every check has passed. The frame total and channel
// count are cleared first, so after a refusal ReadPeaks finds no position within the sound.
bool CWaveformFile::ReadHeader()
{
    m_channels = 0;
    m_total = 0;
    m_levelCount = 0;
    m_levelSizes.fill(0);
    if (!m_reader || !m_reader->Seek(0))
        return false;
    BYTE header[kHeaderBytes] = {};
    DWORD got = 0;
    if (!m_reader->Read(header, 4, got) || got != 4)
        return false;
    // Only the size this version writes: an older file without the key
    // block is stale, and a stored size is never a read length.
    if (Get32(header + kAtSize) != kHeaderBytes)
        return false;
    if (!m_reader->Read(header + 4, kHeaderBytes - 4, got) || got != kHeaderBytes - 4)
        return false;
    if (std::memcmp(header + kAtIdentifier, kIdentifier, sizeof(kIdentifier)) != 0 || header[kAtVersion] > kWaveformVersion
        || Get32(header + kAtComplete) == 0 || Get32(header + kAtKeyVersion) != kKeyBlockVersion)
        return false;
    const DWORD channels = Get32(header + kAtChannels);
    const LONGLONG total = Get64(header + kAtTotal);
    if ((channels != 1 && channels != 2) || Get32(header + kAtBits) != kBitsPerPeak || total < 0)
        return false;
    // Sizes are collected in a local array, so a list refused halfway leaves the object with no
    // levels.
    std::array<DWORD, kMaxLevels> sizes {};
    int count = 0;
    for (int i = 0; i < kMaxLevels; ++i) {
        sizes[size_t(i)] = Get32(header + kAtLevels + 4 * size_t(i));
        if (sizes[size_t(i)] == 0)
            break;
        // Each level coarser than the one before.
        if (i > 0 && sizes[size_t(i)] <= sizes[size_t(i - 1)])
            return false;
        ++count;
    }
    if (count == 0)
        return false;
    // The file must hold every page its frames fill: each level's full pages
    // and its last one.
    const LONGLONG blocks = (m_reader->GetFileSize() - LONGLONG(kHeaderBytes)) / LONGLONG(kBlockBytes);
    // One page more than the full ones is counted for each level even when the total divides
    // exactly, because Finish writes a closing page for every level, if need be one of zeros.
    LONGLONG pages = 0;
    for (int i = 0; i < count; ++i)
        pages += total / (LONGLONG(sizes[size_t(i)]) * kPageEntries) + 1;
    // A page takes one block per channel. Dividing the blocks instead of multiplying the pages
    // keeps a huge stored total from overflowing the comparison.
    if (blocks < 0 || pages > blocks / LONGLONG(channels))
        return false;
    m_channels = channels;
    m_total = total;
    m_levelCount = count;
    m_levelSizes = sizes;
    std::memcpy(m_key.bytes, header + kAtKey, CMediaFileKey::kSize);
    return true;
}

// Clearing the whole header first makes the unused level slots zero, which is what ends the level
// list for ReadHeader.
void CWaveformFile::EncodeHeader(BYTE* header, bool complete) const
{
    std::memset(header, 0, kHeaderBytes);
    Put32(header + kAtSize, kHeaderBytes);
    std::memcpy(header + kAtIdentifier, kIdentifier, sizeof(kIdentifier));
    header[kAtVersion] = kWaveformVersion;
    Put32(header + kAtChannels, m_channels);
    Put32(header + kAtBits, kBitsPerPeak);
    Put64(header + kAtTotal, m_total);
    Put32(header + kAtComplete, complete ? 1 : 0);
    for (int i = 0; i < m_levelCount; ++i)
        Put32(header + kAtLevels + 4 * size_t(i), m_levelSizes[size_t(i)]);
    Put32(header + kAtKeyVersion, kKeyBlockVersion);
    std::memcpy(header + kAtKey, m_key.bytes, CMediaFileKey::kSize);
}

// Starts the file with a total of zero and the complete mark unset, and leaves the file position
// where the first page goes. The pages are created here, so AddSamples fails before this call. A
// channel count other than one or two is not refused here but by AddSamples and Finish.
bool CWaveformFile::WriteHeader(const CAudioStreamInfo& stream, const CMediaFileKey& key)
{
    if (!m_write || !m_file)
        return false;
    m_channels = DWORD(std::max<LONG>(stream.GetPCMFormat().GetChannelCount(), 0));
    m_total = 0;
    m_levelCount = 2;
    m_levelSizes.fill(0);
    m_levelSizes[0] = kWrittenLevels[0];
    m_levelSizes[1] = kWrittenLevels[1];
    m_key = key;
    m_pages.reset(new Page[2]);
    m_pages[0].Reset();
    m_pages[1].Reset();
    BYTE header[kHeaderBytes];
    EncodeHeader(header, false);
    try {
        m_file->SeekToBegin();
        m_file->Write(header, kHeaderBytes);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

// Appends at the current file position, for each channel its minimums and then its maximums.
// ReadPeaks depends on this layout. After a failure the caller must give the file up, since part
// of a page may have been written and later pages would be out of place.
bool CWaveformFile::WritePage(const Page& page)
{
    try {
        for (DWORD c = 0; c < m_channels; ++c) {
            m_file->Write(page.values[2 * c], kBlockBytes / 2);
            m_file->Write(page.values[2 * c + 1], kBlockBytes / 2);
        }
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

// Moves the total on and writes the pages this fills. The step must not pass the end of a fine
// page: only a total lying exactly on a page's end is noticed, so a longer step would skip the
// write. AddFrame steps by one, AddStereoVector to the end of a fine entry at most.
bool CWaveformFile::CountFrames(LONGLONG frames)
{
    m_total += frames;
    // A page is full when its last entry is: finer levels first.
    for (int i = 0; i < m_levelCount; ++i) {
        const LONGLONG pageFrames = LONGLONG(m_levelSizes[size_t(i)]) * kPageEntries;
        if (m_total % pageFrames != 0)
            continue;
        if (!WritePage(m_pages[size_t(i)]))
            return false;
        m_pages[size_t(i)].Reset();
    }
    return true;
}

// Folds the frame into every level before it is counted, because the total is still the frame's
// own position and gives its entry. Counting first would put it one place too far and could write
// a page without it.
bool CWaveformFile::AddFrame(int left, int right)
{
    for (int i = 0; i < m_levelCount; ++i) {
        Page& page = m_pages[size_t(i)];
        const DWORD entry = DWORD(m_total / m_levelSizes[size_t(i)] % kPageEntries);
        Fold(page.values[0], page.values[1], entry, left);
        if (m_channels == 2)
            Fold(page.values[2], page.values[3], entry, right);
    }
    return CountFrames(1);
}

// Works through one fine entry at a time and touches the coarse level only when an entry is
// complete, so the coarse page lags behind until Finish folds in the rest.
bool CWaveformFile::AddStereoVector(const short* samples, LONGLONG frames)
{
    const LONGLONG fine = m_levelSizes[0];
    Page& level0 = m_pages[0];
    Page& level1 = m_pages[1];
    while (frames > 0) {
        const LONGLONG inEntry = m_total % fine;
        // The step ends at the entry's end or the input's. With 1000 frames counted and 1000 more
        // to add, inEntry is 232 and n is 24, completing entry 3; steps of 256, 256, 256 and 208
        // follow.
        const LONGLONG n = std::min(fine - inEntry, frames);
        const DWORD entry = DWORD(m_total / fine % kPageEntries);
        // Starts from what the entry already holds, since an earlier call may have filled part of
        // it.
        int lowL = level0.values[0][entry], highL = level0.values[1][entry];
        int lowR = level0.values[2][entry], highR = level0.values[3][entry];
        LONGLONG k = 0;
#if defined(__SSE2__)
        // Two frames (four values: left, right, left, right) at a time.
        __m128i low = _mm_set1_epi16(0x7FFF), high = _mm_set1_epi16(-0x8000);
        for (; k + 2 <= n; k += 2) {
            // Loads 64 bits and zeroes the upper half of the register, so only the first four
            // values of the results mean anything. With fewer than two frames the starting values
            // remain and change nothing below.
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + 2 * k));
            low = _mm_min_epi16(low, v);
            high = _mm_max_epi16(high, v);
        }
        alignas(16) short lows[8], highs[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lows), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(highs), high);
        lowL = std::min({ lowL, int(lows[0]), int(lows[2]) });
        lowR = std::min({ lowR, int(lows[1]), int(lows[3]) });
        highL = std::max({ highL, int(highs[0]), int(highs[2]) });
        highR = std::max({ highR, int(highs[1]), int(highs[3]) });
#endif
        // Takes the odd frame left by the pairs, or the whole step when the vector code is not
        // built in.
        for (; k < n; ++k) {
            lowL = std::min<int>(lowL, samples[2 * k]);
            highL = std::max<int>(highL, samples[2 * k]);
            lowR = std::min<int>(lowR, samples[2 * k + 1]);
            highR = std::max<int>(highR, samples[2 * k + 1]);
        }
        level0.values[0][entry] = short(lowL);
        level0.values[1][entry] = short(highL);
        level0.values[2][entry] = short(lowR);
        level0.values[3][entry] = short(highR);
        if (inEntry + n == fine) {
            // A complete fine entry goes into the coarse one holding it.
            const DWORD coarse = DWORD(m_total / m_levelSizes[1] % kPageEntries);
            Fold(level1.values[0], level1.values[1], coarse, lowL);
            Fold(level1.values[0], level1.values[1], coarse, highL);
            Fold(level1.values[2], level1.values[3], coarse, lowR);
            Fold(level1.values[2], level1.values[3], coarse, highR);
        }
        if (!CountFrames(n))
            return false;
        samples += 2 * n;
        frames -= n;
    }
    return true;
}

bool CWaveformFile::AddSamples(const CAudioBuffer& buffer)
{
    return AddSamples(buffer, 0, buffer.GetSampleCount());
}

bool CWaveformFile::AddSamples(const CAudioBuffer& buffer, DWORD first, DWORD count)
{
    if (!m_write || !m_file || !m_pages || buffer.GetChannelLayout() != AudioLayout_Interleaved)
        return false;
    const int bits = buffer.GetBitsPerSample();
    const int channels = buffer.GetChannelCount();
    if ((bits != 8 && bits != 16) || DWORD(channels) != m_channels || (channels != 1 && channels != 2))
        return false;
    // The sum is made in 64 bits; in 32 bits a first of 0xFFFFFFFF and a count of 2 would wrap to
    // 1 and pass.
    if (ULONGLONG(first) + count > buffer.GetSampleCount())
        return false;
    const LONGLONG frames = LONGLONG(count);
    if (frames == 0)
        return true;
    const BYTE* data = buffer.GetInterleavedData(first);
    if (!data)
        return false;
    // The vector path needs exactly the two written levels: it relies on 65536 being a multiple of
    // 256, so that a fine entry never straddles two coarse ones. Other sound goes frame by frame
    // with the same peaks as result.
    if (bits == 16 && channels == 2 && Kernel::IsSSEAvailable() && m_levelCount == 2
        && m_levelSizes[0] == kWrittenLevels[0] && m_levelSizes[1] == kWrittenLevels[1])
        return AddStereoVector(reinterpret_cast<const short*>(data), frames);
    for (LONGLONG k = 0; k < frames; ++k) {
        int left = 0, right = 0;
        if (bits == 16) {
            const auto* frame = reinterpret_cast<const short*>(data) + k * channels;
            left = frame[0];
            right = channels == 2 ? frame[1] : 0;
        } else {
            const BYTE* frame = data + k * channels;
            // Unsigned 8-bit sound has its silence at 128; the scaling maps 0 to -32768, 128 to 0
            // and 255 to 32512.
            left = (int(frame[0]) - 128) * 256;
            right = channels == 2 ? (int(frame[1]) - 128) * 256 : 0;
        }
        if (!AddFrame(left, right))
            return false;
    }
    return true;
}

// Closes each level with its last page, finer level first, and then marks the file complete.
// Nothing may be added afterwards, because the file position is left just behind the header, where
// the first page lies.
bool CWaveformFile::Finish()
{
    if (!m_write || !m_file || !m_pages || (m_channels != 1 && m_channels != 2))
        return false;
    // The fine entry being filled goes into the coarse one too, as every
    // sample does when added one at a time.
    {
        const DWORD fine = DWORD(m_total / m_levelSizes[0] % kPageEntries);
        const DWORD coarse = DWORD(m_total / m_levelSizes[1] % kPageEntries);
        const Page& level0 = m_pages[0];
        Page& level1 = m_pages[1];
        // An entry without samples is skipped, as its starting values would spoil the coarse
        // range. Folding again what AddFrame has already put there changes nothing.
        for (DWORD c = 0; c < m_channels; ++c)
            if (level0.values[2 * c + 1][fine] >= level0.values[2 * c][fine]) {
                Fold(level1.values[2 * c], level1.values[2 * c + 1], coarse, level0.values[2 * c][fine]);
                Fold(level1.values[2 * c], level1.values[2 * c + 1], coarse, level0.values[2 * c + 1][fine]);
            }
    }
    for (int i = 0; i < m_levelCount; ++i) {
        Page& page = m_pages[size_t(i)];
        const DWORD entry = DWORD(m_total / m_levelSizes[size_t(i)] % kPageEntries);
        // The total may lie on an entry's start, and then this entry has no samples. It is zeroed
        // with those after it, so the starting values of Reset do not reach the file as peaks.
        const bool empty = page.values[1][entry] < page.values[0][entry];
        for (auto& values : page.values) {
            if (empty)
                values[entry] = 0;
            std::fill(values + entry + 1, values + kPageEntries, short(0));
        }
        if (!WritePage(page))
            return false;
    }
    BYTE header[kHeaderBytes];
    EncodeHeader(header, true);
    try {
        // The pages are flushed before the header that calls them complete is written, so that an
        // interruption between the two leaves a file ReadHeader refuses.
        m_file->Flush();
        m_file->SeekToBegin();
        m_file->Write(header, kHeaderBytes);
        m_file->Flush();
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

// Reads the whole page holding the position, minimums in the first half of the buffer and maximums
// in the second. The range returned tells which frames it covers; it stops at the total on a last
// page, and the entries beyond are padding.
bool CWaveformFile::ReadPeaks(DWORD levelSize, int channel, LONGLONG position, short buffer[2 * kPageEntries],
                              CTRange& range)
{
    if (m_write || !m_reader || position < 0 || position >= m_total || channel < 0 || DWORD(channel) >= m_channels)
        return false;
    int level = -1;
    for (int i = 0; i < m_levelCount; ++i)
        if (m_levelSizes[size_t(i)] == levelSize)
            level = i;
    if (level < 0)
        return false;
    const LONGLONG pageFrames = LONGLONG(levelSize) * kPageEntries;
    const LONGLONG page = position / pageFrames;
    const LONGLONG start = page * pageFrames;
    const LONGLONG end = std::min(start + pageFrames, m_total);
    // Where the page lies among all pages: those filled before it, and when it
    // is its level's last (written at the finish) the finer levels' last pages.
    LONGLONG index = page;
    if (end < start + pageFrames)
        index += level;
    // Finer pages ending at the same frame come before this one, coarser ones after it, hence the
    // end for one and end - 1 for the other. Let F be the frames of a fine page and 256 F those of
    // a coarse one: fine page 255 has index 255, coarse page 0 has 0 + 256 = 256, and fine page
    // 256 has 256 + 1 = 257. With a total of 1.5 F, the coarse last page gets 0 + 1 + 1 = 2, after
    // two fine pages.
    for (int j = 0; j < m_levelCount; ++j) {
        const LONGLONG frames = LONGLONG(m_levelSizes[size_t(j)]) * kPageEntries;
        if (j < level)
            index += end / frames;
        else if (j > level)
            index += (end - 1) / frames;
    }
    // The header promised no more pages than the file holds.
    const LONGLONG pages = (m_reader->GetFileSize() - LONGLONG(kHeaderBytes)) / (LONGLONG(m_channels) * kBlockBytes);
    if (index < 0 || index >= pages)
        return false;
    const LONGLONG offset = LONGLONG(kHeaderBytes) + (LONGLONG(m_channels) * index + channel) * LONGLONG(kBlockBytes);
    DWORD got = 0;
    if (!m_reader->Seek(offset) || !m_reader->Read(buffer, kBlockBytes, got) || got != kBlockBytes)
        return false;
    range = CTRange(CTPos(start), CTPos(end));
    return true;
}

// Fails when no level is finer than a pixel, so at 256 samples a pixel or fewer for a written
// file. At 300 or 65536 it uses level 256, at 70000 level 65536. The waveform argument is set only
// on success.
bool CWaveformFile::CreatePeakWaveform(int, double samplesPerPixel, LONGLONG firstPixel, int pixelCount,
                                       Kernel::CPtr<CWaveform>& waveform)
{
    if (m_write || !m_reader || pixelCount < 0 || !(samplesPerPixel > 0))
        return false;
    // The coarsest level finer than a pixel.
    int level = -1;
    for (int i = 0; i < m_levelCount; ++i)
        if (double(m_levelSizes[size_t(i)]) < samplesPerPixel)
            level = i;
    if (level < 0)
        return false;
    const DWORD size = m_levelSizes[size_t(level)];
    const double r = samplesPerPixel;
    // Sample positions past what 64 bits count are no file's.
    if (firstPixel < 0 || !(double(firstPixel) * r + double(pixelCount + 1) * r < 4e18))
        return false;
    // The limit just checked counts pixelCount + 1 columns because the loop below, on finishing
    // the last column, still works out the range of the one after it.
    const LONGLONG coveredFirst = LONGLONG(std::floor(double(firstPixel) * r));
    const LONGLONG coveredEnd = LONGLONG(std::floor(double(firstPixel + pixelCount) * r));
    const auto pixelRange = [&](int w) { return GetPixelSamples(firstPixel + w, r); };
    Kernel::CPtr<CPeakWaveform> tile(new CPeakWaveform(firstPixel, int(m_channels)));
    // A tile past the end of the sound is silence, not a failure: a timeline
    // asks for whole tiles.
    if (coveredFirst >= m_total) {
        for (int c = 0; c < int(m_channels); ++c)
            tile->SetChannel(c, std::vector<short>(size_t(pixelCount)), std::vector<short>(size_t(pixelCount)));
        waveform = tile.Get();
        return true;
    }
    std::vector<short> block(2 * kPageEntries);
    for (int c = 0; c < int(m_channels); ++c) {
        std::vector<short> mins(size_t(pixelCount), 0), maxs(size_t(pixelCount), 0);
        int w = 0;
        int low = 0x7FFF, high = -0x8000;
        auto [pixelFirst, pixelEnd] = pixelRange(0);
        CTRange range;
        if (!ReadPeaks(size, c, coveredFirst, block.data(), range))
            return false;
        // A column that met no entries keeps its zeros, as high is then still below low.
        const auto store = [&] {
            if (w < pixelCount && high >= low) {
                mins[size_t(w)] = short(low);
                maxs[size_t(w)] = short(high);
            }
        };
        while (w < pixelCount) {
            const LONGLONG pageFirst = range.GetLeft().Ticks(), pageEnd = range.GetRight().Ticks();
            // The covered end is rounded down while a column's own end is rounded up, so a page
            // that would add only that last fraction of a sample is not used.
            if (pageFirst >= coveredEnd) {
                store();
                break;
            }
            const LONGLONG from = std::max(pageFirst, pixelFirst), to = std::min(pageEnd, pixelEnd);
            if (from < to) {
                // Entries overlapping the column are taken whole. At 300 samples a pixel, column 1
                // covers 300 to 600: first is 1 and count is 2, so entries 1 and 2 are used, and
                // column 2 uses entry 2 again.
                const DWORD first = DWORD(ULONGLONG(from - pageFirst) / size);
                const DWORD count = std::min<DWORD>(DWORD((ULONGLONG(to - from) + size - 1) / size),
                                                    kPageEntries - first);
                for (DWORD e = first; e < first + count; ++e) {
                    low = std::min<int>(low, block[e]);
                    high = std::max<int>(high, block[kPageEntries + e]);
                }
                // The column ends within this page, so the next one starts on the same page
                // without another read. Otherwise low and high are kept and the column goes on in
                // the next page.
                if (pixelEnd == to) {
                    store();
                    ++w;
                    low = 0x7FFF;
                    high = -0x8000;
                    std::tie(pixelFirst, pixelEnd) = pixelRange(w);
                    continue;
                }
            }
            // At the end of the sound pageEnd equals the total, which ReadPeaks refuses. The
            // column begun is stored with what it has, and those after it stay silent.
            if (!ReadPeaks(size, c, pageEnd, block.data(), range)) {
                store();
                break;
            }
        }
        tile->SetChannel(c, mins, maxs);
    }
    waveform = tile.Get();
    return true;
}

} // namespace QuarnAV
