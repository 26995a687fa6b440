// The interpreters of the preset elements, one per element and file format.
// Each knows its attribute names (case-sensitive) and the options they stand
// for; the MPEG stream interpreters know their plain stream's names and a few
// of their own. The Windows Media interpreter belongs to the whole preset and
// also takes the embedded profile.
#pragma once

#include "export/templates/MediaTemplateInterpreter.h"

namespace QuarnAV {

// Handles the attributes common to video streams. The stream matching uses it directly, and the
// MPEG version builds on it.
class CMTInterpreterVideoStream : public CMTInterpreterTable
{
public:
    // For applying a preset: the attribute values go into these options. A non-const pointer
    // always selects this overload.
    explicit CMTInterpreterVideoStream(CGraphOptions* options);
    // For filling a preset from options that are only read. A caller holding a writable set must
    // cast it to const to get here, as CMTStreamInfo::SetStreamSettings does.
    explicit CMTInterpreterVideoStream(const CGraphOptions* options);

protected:
    // For derived classes that need another keyword default than the 0 of the public constructors.
    template <class Options>
    CMTInterpreterVideoStream(Options* options, LONG keywordDefault);
};

// Derives from the plain video interpreter rather than from the table class, so a row added to the
// common video attributes is known here as well.
class CMTInterpreterVideoStreamMpg : public CMTInterpreterVideoStream
{
public:
    explicit CMTInterpreterVideoStreamMpg(CGraphOptions* options);
    explicit CMTInterpreterVideoStreamMpg(const CGraphOptions* options);
};

class CMTInterpreterVideoCompressionAvi : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterVideoCompressionAvi(CGraphOptions* options);
    explicit CMTInterpreterVideoCompressionAvi(const CGraphOptions* options);
};

class CMTInterpreterVideoCompressionMpg : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterVideoCompressionMpg(CGraphOptions* options);
    explicit CMTInterpreterVideoCompressionMpg(const CGraphOptions* options);
};

// The one compression interpreter whose table has a colour depth, and with it a keyword default
// other than 0.
class CMTInterpreterVideoCompressionMov : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterVideoCompressionMov(CGraphOptions* options);
    explicit CMTInterpreterVideoCompressionMov(const CGraphOptions* options);
};

class CMTInterpreterAudioStream : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterAudioStream(CGraphOptions* options);
    explicit CMTInterpreterAudioStream(const CGraphOptions* options);

protected:
    // The MPEG audio interpreter passes 1 through this one; the public constructors pass 0.
    template <class Options>
    CMTInterpreterAudioStream(Options* options, LONG keywordDefault);
};

// Inherits the common audio attributes and adds the MPEG mode and audio type. It differs from its
// base in the keyword default too, so the two cannot be exchanged.
class CMTInterpreterAudioStreamMpg : public CMTInterpreterAudioStream
{
public:
    explicit CMTInterpreterAudioStreamMpg(CGraphOptions* options);
    explicit CMTInterpreterAudioStreamMpg(const CGraphOptions* options);
};

class CMTInterpreterAudioCompressionAvi : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterAudioCompressionAvi(CGraphOptions* options);
    explicit CMTInterpreterAudioCompressionAvi(const CGraphOptions* options);
};

class CMTInterpreterAudioCompressionMpg : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterAudioCompressionMpg(CGraphOptions* options);
    explicit CMTInterpreterAudioCompressionMpg(const CGraphOptions* options);
};

class CMTInterpreterAudioCompressionMov : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterAudioCompressionMov(CGraphOptions* options);
    explicit CMTInterpreterAudioCompressionMov(const CGraphOptions* options);
};

class CMTInterpreterMuxAvi : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterMuxAvi(CGraphOptions* options);
    explicit CMTInterpreterMuxAvi(const CGraphOptions* options);
};

// Its MPGType attribute is separate from the one of the MPEG video stream: each sets an option of
// its own, so a preset can hold both.
class CMTInterpreterMuxMpg : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterMuxMpg(CGraphOptions* options);
    explicit CMTInterpreterMuxMpg(const CGraphOptions* options);
};

class CMTInterpreterMuxMov : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterMuxMov(CGraphOptions* options);
    explicit CMTInterpreterMuxMov(const CGraphOptions* options);
};

// Its table covers two-pass encoding for audio and video together, where the other formats have
// separate interpreters for the two.
class CMTInterpreterWm : public CMTInterpreterTable
{
public:
    explicit CMTInterpreterWm(CGraphOptions* options);
    explicit CMTInterpreterWm(const CGraphOptions* options);
    // Maps the embedded profile to its option by the node's name; null means that the node stands
    // for no option.
    const GUID* GetOptionFromEmbeddedXml(const CMediaTemplateEmbeddedXml* node) const override;
};

} // namespace QuarnAV
