// The waveform file (".mwf"): the peaks of one media file's sound at two
// resolutions, written once while the sound is decoded and read back as peak
// tiles at coarse scales. After the header: pages of 1024 entries of one
// level, one 4096-byte block per channel (1024 minima, then 1024 maxima),
// in the order the pages filled, finer level first at a tie, then each
// level's last page. The header carries the media file's key; a file is read
// only when it was finished, and its user compares the key with the source's.
#pragma once

#include "caches/MediaFileKey.h"
#include "engine/time/TRange.h"

#include <Kernel/Ptr.h>

#include <afx.h>

#include <array>
#include <memory>

class CFile;

namespace QuarnAV {

class CAudioBuffer;
class CAudioStreamInfo;
class CMappedFile;
class CWaveform;

// folder + the media file's title + the hash as eight hex digits + ".mwf";
// the folder is used as it stands.
CString MakeWaveformFileName(const CString& folder, const CString& mediaPath, DWORD hash);

class CWaveformFile
{
public:
    static constexpr DWORD kPageEntries = 1024;
    static constexpr DWORD kBlockBytes = kPageEntries * 4;
    static constexpr int kMaxLevels = 9;
    // The header's fixed part, then the key block (its version and the key).
    static constexpr DWORD kFixedHeaderBytes = 77;
    static constexpr DWORD kHeaderBytes = kFixedHeaderBytes + 4 + CMediaFileKey::kSize;

    CWaveformFile();
    virtual ~CWaveformFile();
    CWaveformFile(const CWaveformFile&) = delete;
    CWaveformFile& operator=(const CWaveformFile&) = delete;

    // Writing creates the file (it must not be open elsewhere); reading maps it
    // and reads the header, refusing a file that is unfinished, of another
    // version or malformed.
    bool Open(LPCTSTR path, bool write);
    void Close();

    bool ReadHeader();
    // A fresh header for the stream and the media file's key; the writing
    // starts again.
    bool WriteHeader(const CAudioStreamInfo& stream, const CMediaFileKey& key);
    // One buffer of interleaved 8- or 16-bit frames of the header's channels,
    // whole or the count of frames from the first given.
    bool AddSamples(const CAudioBuffer& buffer);
    bool AddSamples(const CAudioBuffer& buffer, DWORD first, DWORD count);
    // Writes the last page of each level and the header, now complete.
    bool Finish();

    // The block of one channel of the page holding the position, at the level
    // of that size; the page's frames in `range`.
    bool ReadPeaks(DWORD levelSize, int channel, LONGLONG position, short buffer[2 * kPageEntries], CTRange& range);
    bool CreatePeakWaveform(int, double samplesPerPixel, LONGLONG firstPixel, int pixelCount,
                            Kernel::CPtr<CWaveform>& waveform);

    int GetChannelCount() const { return int(m_channels); }
    LONGLONG GetTotalFrames() const { return m_total; }
    int GetLevelCount() const { return m_levelCount; }
    DWORD GetLevelSize(int level) const { return m_levelSizes[size_t(level)]; }
    const CMediaFileKey& GetKey() const { return m_key; }

private:
    struct Page
    {
        // Channel 0's minima and maxima, then channel 1's.
        short values[4][kPageEntries];
        void Reset();
    };

    void EncodeHeader(BYTE* header, bool complete) const;
    bool WritePage(const Page& page);
    // Folds one frame's values into every level, then counts the frame.
    bool AddFrame(int left, int right);
    // Counts frames already folded in and writes the pages they filled.
    bool CountFrames(LONGLONG frames);
    bool AddStereoVector(const short* samples, LONGLONG frames);

    bool m_write { false };
    std::unique_ptr<CFile> m_file;
    std::unique_ptr<CMappedFile> m_reader;
    DWORD m_channels { 0 };
    LONGLONG m_total { 0 };
    int m_levelCount { 0 };
    std::array<DWORD, kMaxLevels> m_levelSizes {};
    CMediaFileKey m_key;
    std::unique_ptr<Page[]> m_pages;
};

} // namespace QuarnAV
