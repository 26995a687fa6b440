// The Image Compression Manager: image descriptions, codec information and
// name lists, and compression sequences over the media layer's image codecs
// ('jpeg', 'png ', 'raw ', 'rle ').
#pragma once
#include "Components.h"
#include "Quickdraw.h"

typedef OSType CodecType;
typedef UInt16 CodecFlags;
typedef UInt32 CodecQ;
typedef Component CodecComponent;
typedef Component CompressorComponent;
typedef SInt32 ImageSequence;

enum : CodecQ {
    codecMinQuality = 0x000,
    codecLowQuality = 0x100,
    codecNormalQuality = 0x200,
    codecHighQuality = 0x300,
    codecMaxQuality = 0x3FF,
    codecLosslessQuality = 0x400,
};

enum : CodecFlags {
    codecFlagUpdatePrevious = 1 << 2,
};

enum : SInt32 {
    codecInfoDoesTemporal = 1 << 10,
    codecInfoDoesRateConstrain = 1 << 23,
    codecInfoDepth1 = 1 << 0,
    codecInfoDepth2 = 1 << 1,
    codecInfoDepth4 = 1 << 2,
    codecInfoDepth8 = 1 << 3,
    codecInfoDepth16 = 1 << 4,
    codecInfoDepth32 = 1 << 5,
    codecInfoDepth24 = 1 << 6,
    codecInfoDepth33 = 1 << 7,
};

enum : OSType {
    compressorComponentType = FOUR_CHAR_CODE("imco"),
    decompressorComponentType = FOUR_CHAR_CODE("imdc"),
};

#pragma pack(push, 2)
struct ImageDescription {
    SInt32 idSize;           // the whole description, extensions included
    CodecType cType;
    SInt32 resvd1;
    SInt16 resvd2;
    SInt16 dataRefIndex;
    SInt16 version;
    SInt16 revisionLevel;
    SInt32 vendor;
    CodecQ temporalQuality;
    CodecQ spatialQuality;
    SInt16 width;
    SInt16 height;
    Fixed hRes;
    Fixed vRes;
    SInt32 dataSize;
    SInt16 frameCount;
    Str31 name;
    SInt16 depth;
    SInt16 clutID;
};
#pragma pack(pop)
static_assert(sizeof(ImageDescription) == 86);
typedef ImageDescription *ImageDescriptionPtr;
typedef ImageDescriptionPtr *ImageDescriptionHandle;

struct CodecInfo {
    Str31 typeName;
    SInt16 version;
    SInt16 revisionLevel;
    SInt32 vendor;
    SInt32 decompressFlags;
    SInt32 compressFlags;
    SInt32 formatFlags;
    UInt8 compressionAccuracy;
    UInt8 decompressionAccuracy;
    UInt16 compressionSpeed;
    UInt16 decompressionSpeed;
    UInt8 compressionLevel;
    UInt8 resvd;
    SInt16 minimumHeight;
    SInt16 minimumWidth;
    SInt16 decompressPipelineLatency;
    SInt16 compressPipelineLatency;
    SInt32 privateData;
};

struct CodecNameSpec {
    CodecComponent codec;
    CodecType cType;
    Str31 typeName;
    Handle name;     // the codec's name, length-prefixed
};

struct CodecNameSpecList {
    SInt16 count;
    CodecNameSpec list[1];
};
typedef CodecNameSpecList *CodecNameSpecListPtr;

struct DataRateParams {
    SInt32 dataRate;          // bytes per second
    SInt32 dataOverrun;
    SInt32 frameDuration;     // milliseconds
    SInt32 keyFrameRate;
    CodecQ minSpatialQuality;
    CodecQ minTemporalQuality;
};
typedef DataRateParams *DataRateParamsPtr;

typedef struct ICMCompletionProcRecord *ICMCompletionProcRecordPtr;
typedef struct ImageSubCodecDecompressCapabilities ImageSubCodecDecompressCapabilities;
typedef Boolean (*ModalFilterUPP)(void *dialog, void *event, SInt16 *itemHit);

OSErr GetCodecNameList(CodecNameSpecListPtr *list, SInt16 showAll);
OSErr DisposeCodecNameList(CodecNameSpecListPtr list);
// codec null: the first codec of the type.
OSErr GetCodecInfo(CodecInfo *info, CodecType cType, CodecComponent codec);
OSErr GetMaxCompressionSize(PixMapHandle src, const Rect *srcRect, SInt16 colorDepth, CodecQ quality, CodecType cType,
                            CompressorComponent codec, SInt32 *size);
OSErr CompressSequenceBegin(ImageSequence *seqID, PixMapHandle src, PixMapHandle prev, const Rect *srcRect,
                            const Rect *prevRect, SInt16 colorDepth, CodecType cType, CompressorComponent codec,
                            CodecQ spatialQuality, CodecQ temporalQuality, SInt32 keyFrameRate, CTabHandle ctable,
                            CodecFlags flags, ImageDescriptionHandle desc);
// data must hold the size GetMaxCompressionSize gave; similarity is 255 for
// a frame equal to the previous one, 0 for a key frame.
OSErr CompressSequenceFrame(ImageSequence seqID, PixMapHandle src, const Rect *srcRect, CodecFlags flags, Ptr data,
                            SInt32 *dataSize, UInt8 *similarity, ICMCompletionProcRecordPtr asyncCompletionProc);
OSErr SetCSequenceQuality(ImageSequence seqID, CodecQ spatialQuality, CodecQ temporalQuality);
OSErr SetCSequenceKeyFrameRate(ImageSequence seqID, SInt32 keyFrameRate);
OSErr SetCSequenceDataRateParams(ImageSequence seqID, DataRateParamsPtr params);
OSErr CDSequenceEnd(ImageSequence seqID);
OSErr MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle *idh);

// Extensions: atoms after the fixed part of a description.
OSErr AddImageDescriptionExtension(ImageDescriptionHandle desc, Handle extension, SInt32 idType);
OSErr GetImageDescriptionExtension(ImageDescriptionHandle desc, Handle *extension, SInt32 idType, SInt32 index);
OSErr CountImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 idType, SInt32 *count);
// idType in: the type after which to look (0 first); out: the next type, 0 at the end.
OSErr GetNextImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 *idType);

// The codec component calls. Settings are a handle of the codec's own bytes.
ComponentResult ImageCodecInitialize(ComponentInstance ci, ImageSubCodecDecompressCapabilities *cap);
ComponentResult ImageCodecGetSettings(ComponentInstance ci, Handle settings);
ComponentResult ImageCodecSetSettings(ComponentInstance ci, Handle settings);
// Shows the codec's settings dialog (quality); userCanceledErr when cancelled.
ComponentResult ImageCodecRequestSettings(ComponentInstance ci, Handle settings, Rect *rp, ModalFilterUPP filterProc);
