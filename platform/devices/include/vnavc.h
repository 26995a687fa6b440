// AV/C, the command language of the IEEE 1394 bus's audio and video
// devices, as far as a DV tape deck's transport needs it: the command
// quadlets for its transport, signal mode and time code, and what its answers
// mean. Answers come from outside and are checked whole before use.
#pragma once
#include <dshow/DVDeck.h>
#include <cstdint>
#include <optional>
#include <vector>

namespace vn::devices {

// The quadlets of one command, in host order (the bus call puts them in the
// bus's order); an answer the same way, empty when none came.
using AvcFrame = std::vector<uint32_t>;

// The control command that takes the transport to `to`. Pausing while the
// deck records pauses the recording, else the playing.
AvcFrame AvcTransportCommand(vn::dshow::DVTransport to, bool recording);
AvcFrame AvcTransportStateQuery();
AvcFrame AvcTimecodeQuery();
AvcFrame AvcSignalModeQuery();

// A control command's answer: S_OK when the deck took it (at once or
// later), E_NOTIMPL when it cannot, E_FAIL when it refused or the answer
// is not one to the command; HRESULT_FROM_WIN32(ERROR_NOT_READY) when none came.
HRESULT AvcControlResult(const AvcFrame &command, const AvcFrame &answer);
// The transport's state from its answer (nothing for an answer that says none).
std::optional<vn::dshow::DVTransport> AvcTransportState(const AvcFrame &answer);
std::optional<vn::dshow::DVTimecode> AvcTimecode(const AvcFrame &answer);
// The system of the deck's output (625/50 true), from its signal mode.
std::optional<bool> AvcSignalModeIs625(const AvcFrame &answer);

// Whether the bytes are one whole DV frame: 120,000 (525/60) or 144,000
// (625/50) bytes whose DIF sequences each start with their header block, the
// first saying the system the length says.
bool IsWholeDVFrame(const unsigned char *data, size_t bytes);

} // namespace vn::devices
