/*
 * Builds the AV/C quadlets that drive and question a tape deck, and turns the deck's answers into
 * results, states and time codes. Nothing here talks to the bus or keeps state: a caller sends a
 * built command and hands the answer to the function that reads it. The readers check the answer's
 * length and its response, address and opcode fields before they trust an operand, and give an
 * empty optional or an error for what they do not know. The check of whole DV frames stands apart
 * from the commands.
 */
#include <vnavc.h>
#include <libavc1394/avc1394.h>

namespace vn::devices {
namespace {

using vn::dshow::DVTransport;

constexpr uint32_t kTapeDeck = AVC1394_SUBUNIT_TYPE_VCR | AVC1394_SUBUNIT_ID_0;
// The masks cut the first quadlet into fields, the low byte being the operand: 0x0920C375 has
// response 0x09, address 0x20, opcode 0xC3 and operand 0x75.
constexpr uint32_t kResponseMask = 0x0F000000;
constexpr uint32_t kAddressMask = 0x00FF0000;  // subunit type and id
constexpr uint32_t kOpcodeMask = 0x0000FF00;
constexpr uint32_t kSignalModeOpcode = 0x00007800;  // OUTPUT SIGNAL MODE
constexpr uint32_t kUnknownOperand = 0xFF;

uint32_t Control(uint32_t opcode, uint32_t operand) { return AVC1394_CTYPE_CONTROL | kTapeDeck | opcode | operand; }
uint32_t Status(uint32_t opcode, uint32_t operand) { return AVC1394_CTYPE_STATUS | kTapeDeck | opcode | operand; }

// An answer to a status query of the opcode: stable, from the tape deck.
bool IsStableAnswer(const AvcFrame &answer, uint32_t opcode, size_t quadlets = 1)
{
    return answer.size() >= quadlets && (answer[0] & kResponseMask) == AVC1394_RESPONSE_STABLE
           && (answer[0] & kAddressMask) == kTapeDeck && (answer[0] & kOpcodeMask) == opcode;
}

// One two-digit binary-coded decimal below limit.
std::optional<int> Bcd(uint32_t byte, int limit)
{
    // 0x29 gives 29. 0x2A fails because its units are above 9, and 0x30 fails against a limit of
    // 30.
    const int tens = int(byte >> 4), units = int(byte & 0xF);
    if (tens > 9 || units > 9 || tens * 10 + units >= limit) return std::nullopt;
    return tens * 10 + units;
}

} // namespace

AvcFrame AvcTransportCommand(DVTransport to, bool recording)
{
    switch (to) {
    case DVTransport::Play: return { Control(AVC1394_VCR_COMMAND_PLAY, AVC1394_VCR_OPERAND_PLAY_FORWARD) };
    case DVTransport::Pause:
        return { recording ? Control(AVC1394_VCR_COMMAND_RECORD, AVC1394_VCR_OPERAND_RECORD_PAUSE)
                           : Control(AVC1394_VCR_COMMAND_PLAY, AVC1394_VCR_OPERAND_PLAY_FORWARD_PAUSE) };
    case DVTransport::Wind: return { Control(AVC1394_VCR_COMMAND_WIND, AVC1394_VCR_OPERAND_WIND_FAST_FORWARD) };
    case DVTransport::Rewind: return { Control(AVC1394_VCR_COMMAND_WIND, AVC1394_VCR_OPERAND_WIND_REWIND) };
    case DVTransport::Record: return { Control(AVC1394_VCR_COMMAND_RECORD, AVC1394_VCR_OPERAND_RECORD_RECORD) };
    // Stop leaves the switch for the wind command below, which also serves a value outside the
    // enumeration.
    case DVTransport::Stop: break;
    }
    return { Control(AVC1394_VCR_COMMAND_WIND, AVC1394_VCR_OPERAND_WIND_STOP) };
}

AvcFrame AvcTransportStateQuery()
{
    return { Status(AVC1394_VCR_COMMAND_TRANSPORT_STATE, AVC1394_VCR_OPERAND_TRANSPORT_STATE) };
}

AvcFrame AvcTimecodeQuery()
{
    return { Status(AVC1394_VCR_COMMAND_TIME_CODE, AVC1394_VCR_OPERAND_TIME_CODE_STATUS), 0xFFFFFFFF };
}

AvcFrame AvcSignalModeQuery() { return { Status(kSignalModeOpcode, kUnknownOperand) }; }

HRESULT AvcControlResult(const AvcFrame &command, const AvcFrame &answer)
{
    if (answer.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_READY);
    // The operand is not compared, so a deck may answer with another operand than the command's
    // and still count.
    if (command.empty() || (answer[0] & (kAddressMask | kOpcodeMask)) != (command[0] & (kAddressMask | kOpcodeMask)))
        return E_FAIL;
    switch (answer[0] & kResponseMask) {
    case AVC1394_RESPONSE_ACCEPTED:
    case AVC1394_RESPONSE_INTERIM: return S_OK;
    case AVC1394_RESPONSE_NOT_IMPLEMENTED: return E_NOTIMPL;
    default: return E_FAIL;
    }
}

// IsStableAnswer does not fit here, because the opcode of this answer is not the query's but the
// mode itself. An operand not listed under its mode gives nothing.
std::optional<DVTransport> AvcTransportState(const AvcFrame &answer)
{
    // The answer names the transport's mode as the command that set it would.
    if (answer.empty() || (answer[0] & kResponseMask) != AVC1394_RESPONSE_STABLE || (answer[0] & kAddressMask) != kTapeDeck)
        return std::nullopt;
    const uint32_t mode = answer[0] & kOpcodeMask, operand = answer[0] & 0xFF;
    switch (mode) {
    case AVC1394_VCR_RESPONSE_TRANSPORT_STATE_LOAD_MEDIUM: return DVTransport::Stop;  // no tape, or the tray moving
    case AVC1394_VCR_RESPONSE_TRANSPORT_STATE_RECORD:
        if (operand == AVC1394_VCR_OPERAND_RECORD_RECORD || (operand >= 0x30 && operand <= 0x33)) return DVTransport::Record;
        if (operand == AVC1394_VCR_OPERAND_RECORD_PAUSE || (operand >= 0x40 && operand <= 0x43)) return DVTransport::Pause;
        return std::nullopt;
    case AVC1394_VCR_RESPONSE_TRANSPORT_STATE_PLAY:
        if (operand == AVC1394_VCR_OPERAND_PLAY_FORWARD_PAUSE || operand == AVC1394_VCR_OPERAND_PLAY_REVERSE_PAUSE)
            return DVTransport::Pause;
        // Forward or reverse at any speed, or frame by frame.
        if ((operand >= 0x30 && operand <= 0x4F) || operand == AVC1394_VCR_OPERAND_PLAY_FORWARD
            || operand == AVC1394_VCR_OPERAND_PLAY_REVERSE)
            return DVTransport::Play;
        return std::nullopt;
    case AVC1394_VCR_RESPONSE_TRANSPORT_STATE_WIND:
        switch (operand) {
        case AVC1394_VCR_OPERAND_WIND_STOP: return DVTransport::Stop;
        case AVC1394_VCR_OPERAND_WIND_REWIND:
        case AVC1394_VCR_OPERAND_WIND_HIGH_SPEED_REWIND: return DVTransport::Rewind;
        case AVC1394_VCR_OPERAND_WIND_FAST_FORWARD: return DVTransport::Wind;
        default: return std::nullopt;
        }
    default: return std::nullopt;
    }
}

std::optional<vn::dshow::DVTimecode> AvcTimecode(const AvcFrame &answer)
{
    if (!IsStableAnswer(answer, AVC1394_VCR_COMMAND_TIME_CODE, 2)
        || (answer[0] & 0xFF) != AVC1394_VCR_OPERAND_TIME_CODE_STATUS)
        return std::nullopt;
    // Frames, seconds, minutes and hours, the high bits of each a flag.
    const uint32_t code = answer[1];
    // The masks drop the flag bits before decoding: 0xD2345601 has frames 0xD2 & 0x3F = 0x12, so
    // it reads 01:56:34:12. A code of 0xFFFFFFFF fails as no decimal, so a query's filler sent
    // back gives no time.
    const auto frames = Bcd((code >> 24) & 0x3F, 30), seconds = Bcd((code >> 16) & 0x7F, 60),
               minutes = Bcd((code >> 8) & 0x7F, 60), hours = Bcd(code & 0x3F, 24);
    if (!frames || !seconds || !minutes || !hours) return std::nullopt;
    return vn::dshow::DVTimecode { *hours, *minutes, *seconds, *frames };
}

// An empty result means the system is unknown, which a caller must tell apart from false, meaning
// 525/60.
std::optional<bool> AvcSignalModeIs625(const AvcFrame &answer)
{
    if (!IsStableAnswer(answer, kSignalModeOpcode)) return std::nullopt;
    // Standard, long play and high definition DV, each of 60 or of 50 fields.
    switch (answer[0] & 0xFF) {
    case 0x00:
    case 0x04:
    case 0x08: return false;
    case 0x80:
    case 0x84:
    case 0x88: return true;
    default: return std::nullopt;
    }
}

bool IsWholeDVFrame(const unsigned char *data, size_t bytes)
{
    constexpr size_t kSequenceBytes = 150 * 80;
    if (!data || (bytes != 120000 && bytes != 144000)) return false;
    // The top bit of the fourth byte names the system and must agree with the length.
    if (bool(data[3] & 0x80) != (bytes == 144000)) return false;
    // 120,000 bytes hold 10 sequences of 12,000 and 144,000 hold 12. Each must carry its own
    // number in its second byte: the last of 12 starts at byte 132,000 and must say 11, so lost or
    // shifted data there shows.
    for (size_t sequence = 0; sequence < bytes / kSequenceBytes; ++sequence) {
        const unsigned char *block = data + sequence * kSequenceBytes;
        // The header section (type 0) of this sequence.
        if ((block[0] >> 5) != 0 || (block[1] >> 4) != sequence) return false;
    }
    return true;
}

} // namespace vn::devices
