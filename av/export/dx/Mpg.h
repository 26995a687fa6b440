// The value ranges of MPEG export options for each MPEG type: video bit
// rates, frame rates, bit-rate kinds, audio bit rates and sample rates. The
// list functions append to the caller's list. A type outside the table reads
// the VCD row and answers false.
#pragma once

#include "export/options/OptionValues.h"

#include <afxtempl.h>

namespace QuarnAV::DX::Mpg {

bool GetVideoBitrates(QuarnMpegType type, QuarnBitrateType kind, double& minimum, double& maximum, double& fallback);
void GetFrameRates(CList<double, double>& rates);
bool GetVideoBitrateTypes(QuarnMpegType type, CList<long, long>& kinds);
bool GetAudioBitrates(QuarnMpegType type, QuarnMpegAudioType audioType, int channels, CList<double, double>& rates,
                      double& fallback);
bool GetAudioSampleRates(QuarnMpegType type, CList<long, long>& rates, long& fallback);

} // namespace QuarnAV::DX::Mpg
