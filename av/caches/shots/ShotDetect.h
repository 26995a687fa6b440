// The measuring core of shot detection: fed the pictures of one video stream
// in order, it reports for each picture after the first how much its coarse
// colour (or brightness) distribution changed, from 0 (the same) to 1 (nothing
// in common). DV frames that carry a recording-time pack report instead
// whether the recording time jumped. It decides nothing about shots: its users
// compare the values with their thresholds.
#pragma once

#include <strmif.h>
#include <windows.h>

#include <memory>
#include <vector>

namespace QuarnAV {

class CDIBFormat;

// The counts of one picture's sampled pixels (every fourth pixel of every
// fourth row) by colour or luma.
class CShotHistogram
{
public:
    // columns = width / 4, rows = height / 4; stride is the bytes from one row
    // to the next. An unknown subtype keeps the bin count and counts nothing.
    void Configure(LONG width, LONG height, LONG stride, const GUID& subtype);
    // Counts the picture: at least GetBytesRead() bytes.
    void Compute(const BYTE* picture);
    // Half the sum of the bins' differences over the samples: 0 for the same
    // distribution, 1 for none in common.
    long double Difference(const CShotHistogram& other) const;

    int GetBinCount() const { return m_binCount; }
    // The bytes Compute reads past the start of a row, and in all.
    LONGLONG GetRowReach() const;
    LONGLONG GetBytesRead() const;

private:
    std::unique_ptr<LONG[]> m_bins;
    int m_binCount { 4096 };
    LONG m_columns { 0 };
    LONG m_rows { 0 };
    LONGLONG m_rowStep { 0 };
    GUID m_subtype {};
};

class CShotDetect
{
public:
    CShotDetect();
    virtual ~CShotDetect() = default;
    CShotDetect(const CShotDetect&) = delete;
    CShotDetect& operator=(const CShotDetect&) = delete;

    // Before each detection run.
    void Reset();
    // False for a stream the detection cannot read.
    bool ConfigureFromMediaType(const AM_MEDIA_TYPE& type);
    bool ConfigureFromDIBFormat(const CDIBFormat& format);
    void SetFrameGeometry(LONG width, LONG height, LONG stride);

    // The next picture at its position; size is the picture's bytes. False
    // when the picture cannot be analysed (too short for the geometry, a DV
    // frame of another size or one the codec refuses): the run stops.
    bool AnalyseFrame(LONGLONG position, const BYTE* picture, LONG size);
    bool AnalyseDVFrame(LONGLONG position, const BYTE* frame, LONG size);

    // Width, height and stride (row bytes) the histograms are configured with.
    LONG GetWidth() const { return m_width; }
    LONG GetHeight() const { return m_height; }
    LONG GetStride() const { return m_stride; }
    bool IsDV() const { return m_dv; }

protected:
    // Each value, on the analysing thread.
    virtual void OnFrameDifference(LONGLONG position, double value) = 0;

private:
    void ConfigureHistograms();

    CShotHistogram m_histograms[2];
    int m_current { -1 };  // the histogram holding the previous picture
    bool m_firstPicture { true };
    LONG m_width { 0 };
    LONG m_height { 0 };
    LONG m_stride { 0 };
    GUID m_subtype {};
    bool m_dv { false };
    bool m_recordingTime { true };  // the previous DV frame carried its recording time
    LONG m_lastRecordingTime { 0 };
    std::vector<BYTE> m_dvPicture;  // a decoded DV frame, kept between frames
};

} // namespace QuarnAV
