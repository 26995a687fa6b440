// The QuickTime settings dialogs, in the media layer's window-side library
// (platform_media_video), which the QuickTime calls load when a dialog is
// asked for. Internal to the media layer.
#pragma once
#include <MacTypes.h>
#include <windef.h>

extern "C" {
// The image codecs' quality (0 to codecMaxQuality): TRUE after OK.
BOOL VnQuickTimeQualityDialog(UInt32 *quality, const char *codecName);
// A sound compressor's options: the output's rate in hertz and its channels
// (1 or 2): TRUE after OK.
BOOL VnQuickTimeSoundDialog(UInt32 *rateHz, SInt16 *channels, const char *formatName);
// The movie exporter's "header first" choice: TRUE after OK.
BOOL VnQuickTimeExportDialog(BOOL *headerFirst);
}
