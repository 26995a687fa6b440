// The QuickTime exporter: the export's frames compressed picture by picture
// and its sound (converted when a sound compressor is chosen) into a movie
// with a video and a sound track, through the QuickTime bridge; then kept as
// it is, flattened (with the movie before its data, the header compressed or
// not) or made into a hinted streaming movie. Frames the compressor finds
// equal to the one before stretch that one's display.
//
// The movie is written beside the target under a working name and takes the
// target's name only once complete; a failure or a cancel removes it and the
// intermediate "_data." movie, so whatever had the target's name stays.
#pragma once

#include "export/Exporter.h"

#include <afxtempl.h>

#include <memory>
#include <vector>

namespace QuarnAV {

class CQuickTimeExporter : public CExporter
{
public:
    CQuickTimeExporter();
    ~CQuickTimeExporter() override;

    static CExporter* Make() { return new CQuickTimeExporter; }

    bool SetOptions(CExportOptions* options) override;
    // The compressor's settings dialog (the image codec's, or the sound
    // converter's for sound), on the user-interface thread; what the user
    // set is kept for this exporter's exports until cleared.
    void ShowCodecProperties(HWND parent, bool video) override;
    bool CanShowCodecProperties(HWND parent, bool video) override;
    void ClearCodecProperties(bool video) override;
    // The streaming hint exporter's settings dialog, on the user-interface
    // thread; what the user set is kept for this exporter's hinted exports.
    void ShowQuickTimeHintDlg();

    // The results of the export.
    static constexpr long kNoQuickTime = long(0x80040200);
    static constexpr long kNameTooLong = long(0x80040201);
    static constexpr long kNoMovieFile = long(0x80040202);
    static constexpr long kVideoFailed = long(0x80040203);
    static constexpr long kAudioFailed = long(0x80040204);
    static constexpr long kVideoSamplesFailed = long(0x80040205);
    static constexpr long kAudioSamplesFailed = long(0x80040206);

    // The video media's time scale and one frame's duration for a frame
    // rate; false for a rate of no use.
    static bool ChooseTimeScale(double rate, long& timeScale, long& frameDuration);

protected:
    long Export() override;

private:
    struct Movie;
    std::unique_ptr<Movie> m_movie;
    // The settings kept from the dialogs, as the codec and the converter
    // give them.
    std::vector<char> m_videoSettings;
    std::vector<char> m_audioSettings;
    std::vector<char> m_hintSettings;
};

// The colour depths a QuickTime compressor offers: 1, 2, 4, 8, 16, 24 and 32
// bits, and the grey depths of 1, 2, 4 and 8 bits (QuickTime's 33 to 40).
enum QuarnQTColourDepth : long {
    QuarnQTColourDepth_1,
    QuarnQTColourDepth_2,
    QuarnQTColourDepth_4,
    QuarnQTColourDepth_8,
    QuarnQTColourDepth_16,
    QuarnQTColourDepth_24,
    QuarnQTColourDepth_32,
    QuarnQTColourDepth_Grey1,
    QuarnQTColourDepth_Grey2,
    QuarnQTColourDepth_Grey4,
    QuarnQTColourDepth_Grey8,
};

namespace QuickTime {

// Appends the depths whose flags a compressor's information sets, 24 bits
// before 32 (the list is not emptied first).
void GetAvailableColourDepths(long flags, CList<QuarnQTColourDepth, QuarnQTColourDepth>& depths);

// The four-character code of a codec's name (first character in the high
// byte); 0 for a name that is not four characters long.
unsigned long String2CodecType(LPCWSTR text);
CString CodecType2String(unsigned long type);

} // namespace QuickTime

} // namespace QuarnAV
