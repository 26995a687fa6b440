/*
 * Defines the MFC runtime class information that CAudioData declares.
 */
#include "Cmd/Audio/AudioData.h"

namespace QuarnAV::Cmd::Audio {

IMPLEMENT_DYNAMIC(CAudioData, CData)

} // namespace QuarnAV::Cmd::Audio
