/*
 * Ties preset attribute names to graph options. Constant tables pair each name with an option's
 * GUID and, where the preset spells the value as a word, with a list of names. The constructors
 * below only choose a table and a keyword default and pass both to CMTInterpreterTable. Each
 * interpreter can be built on a writable or a const option set, and both constructors use the same
 * table, so the two directions of transfer know the same attributes. The MPEG stream interpreters
 * add a second table to the one they inherit.
 */
#include "export/templates/MTInterpreters.h"

#include "export/options/GraphOptionIds.h"
#include "export/options/OptionValueNames.h"
#include "export/templates/MediaTemplateEmbeddedXml.h"

namespace QuarnAV {

namespace {

// Taking the names as an array reference lets the compiler supply N, so pointer and count cannot
// disagree: a list of three names gives N = 3. A list that has decayed to a pointer does not
// compile.
template <size_t N>
constexpr CMTAttributeOption Keywords(LPCWSTR attribute, const GUID& option, const QCDisp::CName (&names)[N])
{
    // The entry keeps the addresses of the GUID and the list, not copies, so both must live as
    // long as the table. Pass only objects of static lifetime.
    return { attribute, &option, names, N };
}

// For values that are not spelled as keywords; the null list with count 0 is what tells such an
// entry from one made by Keywords.
constexpr CMTAttributeOption Plain(LPCWSTR attribute, const GUID& option)
{
    return { attribute, &option, nullptr, 0 };
}

// Used by the plain and the MPEG video stream interpreters, and by the stream matching too. The
// option set that the matching builds has no GO_VideoStandard, so a row here does not mean that
// its option is registered in the set at hand.
const CMTAttributeOption kVideoStream[] = {
    Plain(L"Export", GO_IncludeVideo),
    Plain(L"Size", GO_VideoSize),
    Plain(L"Framerate", GO_FrameRate),
    Keywords(L"Standard", GO_VideoStandard, OptionNames::VideoStandard),
    Plain(L"PixelAspectRatio", GO_PixelAspectRatio),
    Keywords(L"Interlacing", GO_Interlacing, OptionNames::Interlacing),
};
// The multiplexer table also has an MPGType attribute with the same names, but there it stands for
// GO_MpgMuxType. The element decides which of the two options is meant.
const CMTAttributeOption kVideoStreamMpg[] = { Keywords(L"MPGType", GO_MpgVideoType, OptionNames::MpegType) };
const CMTAttributeOption kVideoCompressionAvi[] = { Plain(L"Compressor", GO_VideoCompressor), Plain(L"Quality", GO_VideoQuality) };
// Video only, although the name does not say so; the audio table further down uses the same two
// attribute names for the audio bitrate options.
const CMTAttributeOption kCompressionMpg[] = {
    Keywords(L"BitrateType", GO_VideoBitrateType, OptionNames::BitrateType),
    Plain(L"Bitrate", GO_VideoBitrate),
};
// ColourDepth is the only row with a name list, and the constructors for this table pass 5 as the
// keyword default.
const CMTAttributeOption kVideoCompressionMov[] = {
    Plain(L"Compressor", GO_VideoCompressor),        Plain(L"Quality", GO_VideoQuality),
    Plain(L"Bitrate", GO_VideoBitrate),              Plain(L"KeyFrameInterval", GO_KeyFrameInterval),
    Keywords(L"ColourDepth", GO_ColourDepth, OptionNames::ColourDepth),
};
// No row has a name list. In the MPEG variant AudioType, from the extra table, is the only one
// that does.
const CMTAttributeOption kAudioStream[] = {
    Plain(L"Export", GO_IncludeAudio),
    Plain(L"SamplingRate", GO_AudioSamplingRate),
    Plain(L"Bitdepth", GO_AudioBitdepth),
    Plain(L"Channels", GO_AudioChannels),
};
const CMTAttributeOption kAudioStreamMpg[] = {
    Plain(L"MPGMode", GO_MpgAudioMode),
    Keywords(L"AudioType", GO_MpgAudioType, OptionNames::MpegAudioType),
};
const CMTAttributeOption kAudioCompressionAvi[] = { Plain(L"Compressor", GO_AudioCompressor), Plain(L"AverageBitrate", GO_AudioAverageBitrate) };
const CMTAttributeOption kAudioCompressionMpg[] = {
    Keywords(L"BitrateType", GO_AudioBitrateType, OptionNames::BitrateType),
    Plain(L"Bitrate", GO_AudioBitrate),
};
const CMTAttributeOption kAudioCompressionMov[] = { Plain(L"Compressor", GO_AudioCompressor) };
const CMTAttributeOption kMuxAvi[] = {
    Plain(L"CompatibleAvi", GO_CompatibleAvi),
    Plain(L"InterleaveRate", GO_InterleaveRate),
    Plain(L"Type1DV", GO_Type1DV),
};
const CMTAttributeOption kMuxMpg[] = { Keywords(L"MPGType", GO_MpgMuxType, OptionNames::MpegType) };
const CMTAttributeOption kMuxMov[] = { Keywords(L"Streaming", GO_Streaming, OptionNames::Streaming) };
const CMTAttributeOption kWm[] = { Plain(L"TwoPassEncodingAudio", GO_TwoPassAudio), Plain(L"TwoPassEncodingVideo", GO_TwoPassVideo) };

} // namespace

// Options is deduced as CGraphOptions or const CGraphOptions, so one body serves both and hands
// the pointer on with its constness intact. The body is in this source file, so a derived class
// elsewhere that calls it needs an instantiation made here.
template <class Options>
CMTInterpreterVideoStream::CMTInterpreterVideoStream(Options* options, LONG keywordDefault) : CMTInterpreterTable(options, kVideoStream, keywordDefault)
{
}
// The second argument makes this delegate to the template above; without it the constructor would
// delegate to itself.
CMTInterpreterVideoStream::CMTInterpreterVideoStream(CGraphOptions* options) : CMTInterpreterVideoStream(options, 0) {}
CMTInterpreterVideoStream::CMTInterpreterVideoStream(const CGraphOptions* options) : CMTInterpreterVideoStream(options, 0) {}

CMTInterpreterVideoStreamMpg::CMTInterpreterVideoStreamMpg(CGraphOptions* options) : CMTInterpreterVideoStream(options, 0)
{
    // The base constructor has already installed kVideoStream, and this adds the MPEG names beside
    // it. The const constructor has to make the same call, or MPGType would be known in one
    // direction only.
    SetExtraNames(kVideoStreamMpg);
}
CMTInterpreterVideoStreamMpg::CMTInterpreterVideoStreamMpg(const CGraphOptions* options) : CMTInterpreterVideoStream(options, 0)
{
    SetExtraNames(kVideoStreamMpg);
}

CMTInterpreterVideoCompressionAvi::CMTInterpreterVideoCompressionAvi(CGraphOptions* options) : CMTInterpreterTable(options, kVideoCompressionAvi, 0) {}
CMTInterpreterVideoCompressionAvi::CMTInterpreterVideoCompressionAvi(const CGraphOptions* options) : CMTInterpreterTable(options, kVideoCompressionAvi, 0) {}

CMTInterpreterVideoCompressionMpg::CMTInterpreterVideoCompressionMpg(CGraphOptions* options) : CMTInterpreterTable(options, kCompressionMpg, 0) {}
CMTInterpreterVideoCompressionMpg::CMTInterpreterVideoCompressionMpg(const CGraphOptions* options) : CMTInterpreterTable(options, kCompressionMpg, 0) {}

// This is the only table with a keyword default of 5. Change it in both constructors together, or
// the two directions would work with different defaults.
CMTInterpreterVideoCompressionMov::CMTInterpreterVideoCompressionMov(CGraphOptions* options) : CMTInterpreterTable(options, kVideoCompressionMov, 5) {}
CMTInterpreterVideoCompressionMov::CMTInterpreterVideoCompressionMov(const CGraphOptions* options) : CMTInterpreterTable(options, kVideoCompressionMov, 5) {}

template <class Options>
CMTInterpreterAudioStream::CMTInterpreterAudioStream(Options* options, LONG keywordDefault) : CMTInterpreterTable(options, kAudioStream, keywordDefault)
{
}
CMTInterpreterAudioStream::CMTInterpreterAudioStream(CGraphOptions* options) : CMTInterpreterAudioStream(options, 0) {}
CMTInterpreterAudioStream::CMTInterpreterAudioStream(const CGraphOptions* options) : CMTInterpreterAudioStream(options, 0) {}

// Goes through the protected constructor because the public ones fix the keyword default at 0,
// while the MPEG audio stream needs 1.
CMTInterpreterAudioStreamMpg::CMTInterpreterAudioStreamMpg(CGraphOptions* options) : CMTInterpreterAudioStream(options, 1)
{
    SetExtraNames(kAudioStreamMpg);
}
CMTInterpreterAudioStreamMpg::CMTInterpreterAudioStreamMpg(const CGraphOptions* options) : CMTInterpreterAudioStream(options, 1)
{
    SetExtraNames(kAudioStreamMpg);
}

CMTInterpreterAudioCompressionAvi::CMTInterpreterAudioCompressionAvi(CGraphOptions* options) : CMTInterpreterTable(options, kAudioCompressionAvi, 0) {}
CMTInterpreterAudioCompressionAvi::CMTInterpreterAudioCompressionAvi(const CGraphOptions* options) : CMTInterpreterTable(options, kAudioCompressionAvi, 0) {}

CMTInterpreterAudioCompressionMpg::CMTInterpreterAudioCompressionMpg(CGraphOptions* options) : CMTInterpreterTable(options, kAudioCompressionMpg, 0) {}
CMTInterpreterAudioCompressionMpg::CMTInterpreterAudioCompressionMpg(const CGraphOptions* options) : CMTInterpreterTable(options, kAudioCompressionMpg, 0) {}

CMTInterpreterAudioCompressionMov::CMTInterpreterAudioCompressionMov(CGraphOptions* options) : CMTInterpreterTable(options, kAudioCompressionMov, 0) {}
CMTInterpreterAudioCompressionMov::CMTInterpreterAudioCompressionMov(const CGraphOptions* options) : CMTInterpreterTable(options, kAudioCompressionMov, 0) {}

CMTInterpreterMuxAvi::CMTInterpreterMuxAvi(CGraphOptions* options) : CMTInterpreterTable(options, kMuxAvi, 0) {}
CMTInterpreterMuxAvi::CMTInterpreterMuxAvi(const CGraphOptions* options) : CMTInterpreterTable(options, kMuxAvi, 0) {}

CMTInterpreterMuxMpg::CMTInterpreterMuxMpg(CGraphOptions* options) : CMTInterpreterTable(options, kMuxMpg, 0) {}
CMTInterpreterMuxMpg::CMTInterpreterMuxMpg(const CGraphOptions* options) : CMTInterpreterTable(options, kMuxMpg, 0) {}

CMTInterpreterMuxMov::CMTInterpreterMuxMov(CGraphOptions* options) : CMTInterpreterTable(options, kMuxMov, 0) {}
CMTInterpreterMuxMov::CMTInterpreterMuxMov(const CGraphOptions* options) : CMTInterpreterTable(options, kMuxMov, 0) {}

CMTInterpreterWm::CMTInterpreterWm(CGraphOptions* options) : CMTInterpreterTable(options, kWm, 0) {}
CMTInterpreterWm::CMTInterpreterWm(const CGraphOptions* options) : CMTInterpreterTable(options, kWm, 0) {}

// Returns the address of a global GUID, which the caller must not free, or null for a null node
// and for an embedded profile of another name. The null test has to come first because the name is
// read through the node.
const GUID* CMTInterpreterWm::GetOptionFromEmbeddedXml(const CMediaTemplateEmbeddedXml* node) const
{
    return node && node->GetName() == L"Windows Media Profile" ? &GO_WmProfile : nullptr;
}

} // namespace QuarnAV
