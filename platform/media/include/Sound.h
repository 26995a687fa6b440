// Sound converters and sound descriptions: PCM in the formats 'twos', 'sowt',
// 'raw ', 'in24', 'in32', 'fl32', 'fl64' and the compressed formats 'ulaw',
// 'alaw', 'ima4' (and, decoding only, 'mp4a' and '.mp3').
#pragma once
#include "Components.h"

enum : OSType {
    kSoundNotCompressed = FOUR_CHAR_CODE("NONE"),
    k8BitOffsetBinaryFormat = FOUR_CHAR_CODE("raw "),
    k16BitBigEndianFormat = FOUR_CHAR_CODE("twos"),
    k16BitLittleEndianFormat = FOUR_CHAR_CODE("sowt"),
    k24BitFormat = FOUR_CHAR_CODE("in24"),
    k32BitFormat = FOUR_CHAR_CODE("in32"),
    kFloat32Format = FOUR_CHAR_CODE("fl32"),
    kFloat64Format = FOUR_CHAR_CODE("fl64"),
    kULawCompression = FOUR_CHAR_CODE("ulaw"),
    kALawCompression = FOUR_CHAR_CODE("alaw"),
    kIMACompression = FOUR_CHAR_CODE("ima4"),
    kMPEG4AudioFormat = FOUR_CHAR_CODE("mp4a"),
    kMP3Format = FOUR_CHAR_CODE(".mp3"),
    kSoundCompressor = FOUR_CHAR_CODE("scom"),
    kSoundDecompressor = FOUR_CHAR_CODE("sdec"),
};

// Information selectors of the converter and the sound components.
enum : OSType {
    siCompressionFactor = FOUR_CHAR_CODE("cmfa"),
    siCompressionChannels = FOUR_CHAR_CODE("cpct"),
    siCompressionSampleRate = FOUR_CHAR_CODE("cprt"),
    siCompressionOutputSampleRate = FOUR_CHAR_CODE("cort"),
    siCompressionMaxPacketSize = FOUR_CHAR_CODE("cmxp"),
    siClientAcceptsVBR = FOUR_CHAR_CODE("cvbr"),
    siDecompressionParams = FOUR_CHAR_CODE("wave"),
    siCompressionParams = FOUR_CHAR_CODE("wave"),
    siOptionsDialog = FOUR_CHAR_CODE("optd"),
    siSampleRate = FOUR_CHAR_CODE("srat"),
    siNumberChannels = FOUR_CHAR_CODE("chan"),
    siSampleSize = FOUR_CHAR_CODE("ssiz"),
    // Rates in whole hertz (UInt32), for rates above what a 16.16 field holds:
    // a sound description or SoundComponentData of such a rate has 0 in its
    // sampleRate field (the media's time scale is the rate).
    kSoundConverterInputRateHz = FOUR_CHAR_CODE("irhz"),
    kSoundConverterOutputRateHz = FOUR_CHAR_CODE("orhz"),
};

// The highest sample rate the sound calls take.
constexpr UInt32 kMaxSoundRateHz = 768000;

enum : SInt16 {
    fixedCompression = -1,
    variableCompression = -2,
    notCompressed = 0,
};

// SoundComponentData flags and the extended record's flags.
enum : SInt32 {
    kNoSampleRateConversion = 1 << 0,
    kExtendedSoundData = 1 << 14,
    kExtendedSoundSampleCountNotValid = 1 << 0,
    kExtendedSoundBufferSizeValid = 1 << 1,
    kExtendedSoundFrameSizesValid = 1 << 2,
    kExtendedSoundCommonFrameSizeValid = 1 << 3,
};

// SoundConverterFillBuffer's output flags.
enum : UInt32 {
    kSoundConverterDidntFillBuffer = 1 << 0,
    kSoundConverterHasLeftOverData = 1 << 1,
};

// Component flags of the sound compressors.
enum : UInt32 {
    k16BitOut = 1 << 10,
    kStereoOut = 1 << 11,
};

struct SoundComponentData {
    SInt32 flags;
    OSType format;
    SInt16 numChannels;
    SInt16 sampleSize;
    UnsignedFixed sampleRate;
    SInt32 sampleCount;      // sample frames in buffer
    UInt8 *buffer;
    SInt32 reserved;
};
typedef SoundComponentData *SoundComponentDataPtr;

struct ExtendedSoundComponentData {
    SoundComponentData desc;     // desc.flags holds kExtendedSoundData
    SInt32 recordSize;
    SInt32 extendedFlags;
    SInt32 bufferSize;           // bytes in desc.buffer
    SInt32 frameCount;
    SInt32 *frameSizesArray;
    SInt32 commonFrameSize;
    void *extendedBuffer;
    SInt32 extendedBufferSize;
};

#pragma pack(push, 2)
struct SoundDescription {
    SInt32 descSize;
    OSType dataFormat;
    SInt32 resvd1;
    SInt16 resvd2;
    SInt16 dataRefIndex;
    SInt16 version;
    SInt16 revlevel;
    SInt32 vendor;
    SInt16 numChannels;
    SInt16 sampleSize;
    SInt16 compressionID;
    SInt16 packetSize;
    UnsignedFixed sampleRate;
};
struct SoundDescriptionV1 {
    SoundDescription desc;
    UInt32 samplesPerPacket;
    UInt32 bytesPerPacket;
    UInt32 bytesPerFrame;
    UInt32 bytesPerSample;
};
#pragma pack(pop)
static_assert(sizeof(SoundDescription) == 36 && sizeof(SoundDescriptionV1) == 52);
typedef SoundDescription *SoundDescriptionPtr;
typedef SoundDescriptionPtr *SoundDescriptionHandle;
typedef SoundDescriptionV1 *SoundDescriptionV1Ptr;
typedef SoundDescriptionV1Ptr *SoundDescriptionV1Handle;

struct CompressionInfo {
    SInt32 recordSize;
    OSType format;
    SInt16 compressionID;
    UInt16 samplesPerPacket;
    UInt16 bytesPerPacket;
    UInt16 bytesPerFrame;
    UInt16 bytesPerSample;
    UInt16 futureUse1;
};
typedef CompressionInfo *CompressionInfoPtr;

typedef struct OpaqueSoundConverter *SoundConverter;
typedef SInt32 SoundSource;
// Gives the converter its next source data; false when there is no more.
typedef Boolean (*SoundConverterFillBufferDataProcPtr)(SoundComponentDataPtr *data, void *refCon);
typedef SoundConverterFillBufferDataProcPtr SoundConverterFillBufferDataUPP;

SoundConverterFillBufferDataUPP NewSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataProcPtr proc);
void DisposeSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataUPP upp);

OSErr SoundConverterOpen(const SoundComponentData *inputFormat, const SoundComponentData *outputFormat,
                         SoundConverter *sc);
OSErr SoundConverterClose(SoundConverter sc);
OSErr SoundConverterGetInfo(SoundConverter sc, OSType selector, void *infoPtr);
OSErr SoundConverterSetInfo(SoundConverter sc, OSType selector, void *infoPtr);
OSErr SoundConverterGetBufferSizes(SoundConverter sc, UInt32 inputBytesTarget, UInt32 *inputFrames,
                                   UInt32 *inputBytes, UInt32 *outputBytes);
OSErr SoundConverterBeginConversion(SoundConverter sc);
OSErr SoundConverterConvertBuffer(SoundConverter sc, const void *inputPtr, UInt32 inputFrames, void *outputPtr,
                                  UInt32 *outputFrames, UInt32 *outputBytes);
// Frames are output packets: sample frames for PCM, 'ulaw' and 'alaw'.
OSErr SoundConverterFillBuffer(SoundConverter sc, SoundConverterFillBufferDataUPP fillBufferDataUPP, void *fillBufferDataRefCon,
                               void *outputBuffer, UInt32 outputBufferByteSize, UInt32 *bytesWritten,
                               UInt32 *framesWritten, UInt32 *outputFlags);
// Writes what is left (at most the size of the last FillBuffer's buffer).
OSErr SoundConverterEndConversion(SoundConverter sc, void *outputPtr, UInt32 *outputFrames, UInt32 *outputBytes);

OSErr GetCompressionInfo(SInt16 compressionID, OSType format, SInt16 numChannels, SInt16 sampleSize,
                         CompressionInfoPtr cp);
OSErr AddSoundDescriptionExtension(SoundDescriptionHandle desc, Handle extension, OSType idType);
// extension: a new handle with the atom's data.
OSErr GetSoundDescriptionExtension(SoundDescriptionHandle desc, Handle *extension, OSType idType);

ComponentResult SoundComponentGetInfo(ComponentInstance ti, SoundSource sourceID, OSType selector, void *infoPtr);
// The sound output's settings: siSampleRate, siNumberChannels, siSampleSize.
OSErr SoundManagerGetInfo(OSType selector, void *infoPtr);
OSErr SoundManagerSetInfo(OSType selector, const void *infoPtr);
