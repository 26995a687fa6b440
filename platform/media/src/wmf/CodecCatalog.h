// The codecs the media layer can write into Windows Media files, found once
// in FFmpeg (an encoder that the ASF writer takes), with the formats each
// encoder accepts: constant bit rate formats (each sound twice: for files of
// sound alone, and "(A/V)" for files with pictures, whose buffer window is
// the pictures'), and quality-based formats for the encoders that encode to a
// quality in one pass.
#pragma once

#include "wmf/StreamConfig.h"

#include <string>
#include <vector>

namespace wmf {

struct CodecFormat {
    StreamState stream;       // what a stream configuration of it holds
    std::wstring description; // "128 kbps, 44 kHz, stereo"
};

struct CodecEntry {
    GUID type {};    // WMMEDIATYPE_Audio or _Video
    GUID subtype {};
    std::wstring name;
    std::vector<CodecFormat> constantFormats;
    std::vector<CodecFormat> qualityFormats;
};

class CodecCatalog
{
public:
    // Built on first use, then shared by every profile manager.
    static const CodecCatalog &Instance();

    // The codecs of a stream type, in a fixed order.
    std::vector<const CodecEntry *> CodecsOf(REFGUID type) const;

private:
    CodecCatalog();
    std::vector<CodecEntry> m_codecs;
};

} // namespace wmf
