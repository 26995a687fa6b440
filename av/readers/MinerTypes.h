// The reader kinds a stream description records (its MinerType), which choose the
// reader class that reads the stream.
#pragma once

#include "engine/formats/StreamTypes.h"

namespace QuarnAV {

constexpr MinerType Miner_DirectShow = MinerType(1);
constexpr MinerType Miner_IntelDV = MinerType(2);
constexpr MinerType Miner_DV = MinerType(3);
constexpr MinerType Miner_DVAudio = MinerType(4);
constexpr MinerType Miner_Avi = MinerType(5);
constexpr MinerType Miner_Image = MinerType(6);
constexpr MinerType Miner_Mpeg = MinerType(7);
constexpr MinerType Miner_PngList = MinerType(8);
constexpr MinerType Miner_WindowsMedia = MinerType(9);
constexpr MinerType Miner_Jpeg = MinerType(10);
constexpr MinerType Miner_QuickTime = MinerType(11);

} // namespace QuarnAV
