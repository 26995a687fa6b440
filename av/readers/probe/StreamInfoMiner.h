// Serves stream-description requests: runs the format probes that the file's
// extension selects, in order, and delivers the first description made. Every
// description names the reader (MinerType) that will serve its stream.
#pragma once

#include "readers/Miner.h"

#include <vector>

namespace QuarnAV {

class CAviFile;
class CMediaFileStreamsInfo;
class CMineMediaDet;

class CStreamInfoMiner : public CMiner
{
public:
    // The probes by kind; the number orders nothing but the tables.
    enum ProbeKind {
        Probe_AviDV = 0,
        Probe_Mpeg = 1,
        Probe_Image = 2,
        Probe_PngList = 3,
        Probe_WindowsMedia = 4,
        Probe_MediaDetector = 5,
        Probe_Jpeg = 6,
        Probe_QuickTime = 7,
    };

    explicit CStreamInfoMiner(CMineThread* owner);
    ~CStreamInfoMiner() override { StopAndWait(); }

    // The probes for a path, in the order they run (by its extension, any case).
    static std::vector<ProbeKind> GetProbeOrder(LPCTSTR path);

protected:
    void Serve(CMineRequest* request) override;
    void OnExit() override;

private:
    // Each delivers and answers true, or delivers nothing and answers false.
    bool RunProbe(ProbeKind kind, CMineRequest* request);
    bool ProbeAviDV(CMineRequest* request, CAviFile& file);
    bool ProbeImage(CMineRequest* request);
    bool ProbePngList(CMineRequest* request);
    bool ProbeJpeg(CMineRequest* request);
    bool ProbeQuickTime(CMineRequest* request);
    bool ProbeMediaDetector(CMineRequest* request);
    bool ProbeMpeg(CMineRequest* request);
    bool ProbeWindowsMedia(CMineRequest* request);

public:
    // The descriptions of an opened detector's stream i into the result:
    // pictures (32-bit RGB with or without alpha) or PCM sound, MinerType 1.
    // False when the stream's selection or type query fails.
    static bool DescribeDetectorStream(CMineMediaDet& detector, LONG i, CMediaFileStreamsInfo& info, bool audioOnly);
    // A video output's frame rate to the nearest half frame a second from the
    // times of its first samples (up to 31); 0 when they give none.
    static double EstimateFrameRate(const std::vector<LONGLONG>& sampleTimes);
    // The pixel aspect of an MPEG sequence header's aspect code.
    static double MpegPixelAspect(bool mpeg2, int code, int width, int height);

    bool m_comInitialised { false };
};

} // namespace QuarnAV
