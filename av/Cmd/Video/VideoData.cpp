/*
 * Gives the frame item of video pins its run-time class.
 */
#include "Cmd/Video/VideoData.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_DYNAMIC(CVideoData, CData)

} // namespace QuarnAV::Cmd::Video
