// The Image Compression Manager: codec lists and information, codec
// settings, and compression sequences over the media layer's encoders.
#include "ComponentModel.h"
#include "GraphicsPort.h"
#include "MovieModel.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

using namespace qt;

namespace {
// What GetCodecInfo reports about a codec. The table also serves as the list of types the
// compression calls accept: a type that FactsOf does not find gives noCodecErr.
struct CodecFacts {
    OSType type;
    SInt32 compressFlags;
    SInt32 formatFlags;
};
const CodecFacts kCodecFacts[] = {
    {FOUR_CHAR_CODE("jpeg"), codecInfoDoesRateConstrain, codecInfoDepth24},
    {FOUR_CHAR_CODE("png "), 0, codecInfoDepth24 | codecInfoDepth32},
    {FOUR_CHAR_CODE("rle "), codecInfoDoesTemporal, codecInfoDepth24 | codecInfoDepth32},
    {FOUR_CHAR_CODE("raw "), 0, codecInfoDepth24 | codecInfoDepth32},
};

const CodecFacts *FactsOf(OSType type)
{
    for (const auto &f : kCodecFacts)
        if (f.type == type)
            return &f;
    return nullptr;
}

// Expects a pixel map that IsPixMap has accepted. The mask strips the flag bit from rowBytes:
// 0x8010 becomes 16, enough for 5 pixels of 3 bytes.
bool RectInPixMap(const PixMap &pm, const Rect &r)
{
    return !EmptyRect(r) && r.left >= pm.bounds.left && r.top >= pm.bounds.top && r.right <= pm.bounds.right &&
           r.bottom <= pm.bounds.bottom &&
           (pm.rowBytes & 0x3FFF) >= (pm.bounds.right - pm.bounds.left) * BytesPerPixel(pm.pixelFormat);
}

// Covers the same three formats as BytesPerPixel, so a pixel map that passed IsPixMap does not end
// up as AV_PIX_FMT_NONE. A format added there must be added here.
AVPixelFormat SourceFormat(OSType format)
{
    switch (format) {
    case k32BGRAPixelFormat: return AV_PIX_FMT_BGRA;
    case k32ARGBPixelFormat: return AV_PIX_FMT_ARGB;
    case k24BGRPixelFormat: return AV_PIX_FMT_BGR24;
    default: return AV_PIX_FMT_NONE;
    }
}

// Worst case of every codec here, with room for headers.
SInt64 MaxCompressedSize(int width, int height)
{
    // For 320 by 240 this is 76800 * 6 + 65536 = 526336 bytes. Widening before the multiplication
    // keeps large sizes from overflowing, and the cap keeps the result within what a handle can
    // hold.
    return std::min<SInt64>(SInt64(width) * height * 6 + 65536, kMaxHandleSize);
}

// One running compression: its settings, the encoder opened from them and the last frame encoded.
// The setters change only the settings and raise reopen; the next frame that needs encoding
// rebuilds the encoder.
struct CompressionSequence {
    CodecType type = 0;
    int width = 0, height = 0;
    CodecQ spatial = codecNormalQuality, temporal = 0;
    SInt32 keyFrameRate = 0;
    SInt32 dataRate = 0;          // bytes per second, 0: by quality
    SInt32 frameMs = 40;
    CodecFlags flags = 0;
    AVCodecContext *enc = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *pkt = nullptr;
    // Source pixels of the last frame delivered, packed without row padding, against which the
    // next one is compared.
    std::vector<unsigned char> previous;
    // Counts encoded frames. Unchanged frames are not counted, so key frame spacing is measured in
    // encoded frames.
    SInt64 frameNumber = 0;
    bool reopen = true;
    ~CompressionSequence()
    {
        // The three free functions accept pointers to null, so a sequence whose Open failed
        // halfway can be destroyed as well.
        avcodec_free_context(&enc);
        av_frame_free(&frame);
        av_packet_free(&pkt);
    }
    bool Open();
};

// Builds the encoder from the current settings and may be called again after they change. On
// failure reopen stays true, so the next changed frame tries once more.
bool CompressionSequence::Open()
{
    avcodec_free_context(&enc);
    AVCodecID id = AVCodecID(CodecOfImageType(type));
    const AVCodec *codec = avcodec_find_encoder(id);
    if (!codec)
        return false;
    enc = avcodec_alloc_context3(codec);
    if (!enc)
        return false;
    enc->width = width;
    enc->height = height;
    // One tick is one frame: 40 ms gives 40/1000 s, or 25 frames per second. The lower bound of 1
    // keeps the time base from being zero.
    enc->time_base = AVRational{std::max<SInt32>(frameMs, 1), 1000};
    enc->thread_count = 1;
    // The conversion in CompressSequenceFrame targets this format. RGB24 has no alpha, so the
    // fourth byte of a 32-bit source is not stored.
    enc->pix_fmt = id == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_RGB24;
    if (id == AV_CODEC_ID_MJPEG) {
        if (dataRate > 0) {
            // Bytes become bits: 100000 bytes per second give 800000 bits per second. The buffer
            // holds one second at that rate, cut to the largest int because rc_buffer_size is an
            // int.
            enc->bit_rate = SInt64(dataRate) * 8;
            enc->rc_max_rate = enc->bit_rate;
            enc->rc_buffer_size = int(std::min<SInt64>(enc->bit_rate, 0x7FFFFFFF));
        } else {
            // Quality 0..1023 to JPEG scale 31..1.
            double q = 1.0 + std::round((1.0 - std::min<double>(spatial, double(codecMaxQuality)) / double(codecMaxQuality)) * 30.0);
            // The flag makes the encoder use the fixed scale instead of a bit rate. A quality of
            // 512 leaves 0.4995 of the range, times 30 rounds to 15, so q is 16. Qualities above
            // codecMaxQuality are capped and give q 1.
            enc->flags |= AV_CODEC_FLAG_QSCALE;
            enc->global_quality = int(q * FF_QP2LAMBDA);
        }
    }
    // Only QuickTime RLE can build a frame on the one before, and only with a temporal quality and
    // a key frame rate set. A group size of 1 makes every frame stand alone.
    enc->gop_size = (id == AV_CODEC_ID_QTRLE && temporal > 0 && keyFrameRate > 0) ? keyFrameRate : 1;
    if (avcodec_open2(enc, codec, nullptr) < 0)
        return false;
    if (!frame)
        frame = av_frame_alloc();
    if (!pkt)
        pkt = av_packet_alloc();
    if (!frame || !pkt)
        return false;
    // A second Open finds the old buffers still attached. They must be released before new ones
    // are requested, and since this also resets the fields, format and size are set again.
    av_frame_unref(frame);
    frame->format = enc->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0)
        return false;
    reopen = false;
    return true;
}

std::mutex g_seqLock;
// Owns the sequences: erasing an entry frees its encoder, frame and packet.
std::map<ImageSequence, std::unique_ptr<CompressionSequence>> g_sequences;
// Numbers start at 1, so the 0 that CompressSequenceBegin stores first can stand for no sequence.
ImageSequence g_nextSequence = 1;

// The pointer stays owned by the map and is valid until CDSequenceEnd for that number.
CompressionSequence *SequenceOf(ImageSequence id)
{
    auto it = g_sequences.find(id);
    return it == g_sequences.end() ? nullptr : it->second.get();
}

void FillDescription(ImageDescription &d, CodecType type, int width, int height, SInt16 depth, const char *name)
{
    d = {};
    d.idSize = sizeof(d);
    d.cType = type;
    d.dataRefIndex = 0;
    d.spatialQuality = codecNormalQuality;
    d.width = SInt16(width);
    d.height = SInt16(height);
    // 72 dots per inch as a 16.16 fixed-point number.
    d.hRes = d.vRes = 72 << 16;
    d.frameCount = 1;
    SetPString(d.name, sizeof(d.name), name);
    d.depth = depth;
    // -1 says that the picture has no colour table.
    d.clutID = -1;
}
} // namespace

OSErr GetCodecNameList(CodecNameSpecListPtr *list, SInt16)
{
    QT_ENTRY();
    if (!list)
        return paramErr;
    size_t n = std::size(kCodecFacts);
    // CodecNameSpecList already contains one entry, so only n - 1 are added: three more for the
    // four codecs. The caller releases the block with DisposeCodecNameList.
    auto *l = static_cast<CodecNameSpecList *>(std::calloc(1, sizeof(CodecNameSpecList) + (n - 1) * sizeof(CodecNameSpec)));
    if (!l)
        return memFullErr;
    l->count = SInt16(n);
    for (size_t i = 0; i < n; ++i) {
        // c is read without a test, which holds as long as each type in kCodecFacts has a
        // compressor entry in the component table.
        ComponentRecord *c = FindComponent(compressorComponentType, kCodecFacts[i].type);
        CodecNameSpec &e = l->list[i];
        e.codec = c;
        e.cType = kCodecFacts[i].type;
        SetPString(e.typeName, sizeof(e.typeName), c->name);
        // The handle gets the length byte and the characters, without the unused rest of typeName.
        e.name = MakeHandle(e.typeName, size_t(e.typeName[0]) + 1);
    }
    *list = l;
    return noErr;
}

OSErr DisposeCodecNameList(CodecNameSpecListPtr list)
{
    QT_ENTRY();
    if (!list)
        return noErr;
    // The name handles go first, as they can be reached only through the list.
    for (SInt16 i = 0; i < list->count; ++i)
        FreeHandle(list->list[i].name);
    std::free(list);
    return noErr;
}

OSErr GetCodecInfo(CodecInfo *info, CodecType cType, CodecComponent codec)
{
    QT_ENTRY();
    if (!info)
        return paramErr;
    const CodecFacts *f = FactsOf(cType);
    // A null codec selects the compressor of cType; one of another type yields null and thus
    // noCodecErr.
    ComponentRecord *c = CodecComponentOf(codec, compressorComponentType, cType);
    if (!f || !c)
        return noCodecErr;
    *info = {};
    SetPString(info->typeName, sizeof(info->typeName), c->name);
    info->version = 1;
    info->compressFlags = f->compressFlags;
    info->decompressFlags = 0;
    info->formatFlags = f->formatFlags;
    // Fixed figures, the same for each codec.
    info->compressionAccuracy = info->decompressionAccuracy = 128;
    info->compressionLevel = 128;
    info->minimumHeight = info->minimumWidth = 1;
    return noErr;
}

// Only the size of the rectangle counts; the pixel map, depth and quality do not change the
// answer. CompressSequenceFrame applies the same bound, so a buffer of this size holds whatever
// that call delivers for the same width and height.
OSErr GetMaxCompressionSize(PixMapHandle src, const Rect *srcRect, SInt16, CodecQ, CodecType cType,
                            CompressorComponent codec, SInt32 *size)
{
    QT_ENTRY();
    if (!size || !srcRect || EmptyRect(*srcRect))
        return paramErr;
    if (!FactsOf(cType) || !CodecComponentOf(codec, compressorComponentType, cType))
        return noCodecErr;
    *size = SInt32(MaxCompressedSize(srcRect->right - srcRect->left, srcRect->bottom - srcRect->top));
    return noErr;
}

OSErr CompressSequenceBegin(ImageSequence *seqID, PixMapHandle src, PixMapHandle, const Rect *srcRect, const Rect *,
                            SInt16 colorDepth, CodecType cType, CompressorComponent codec, CodecQ spatialQuality,
                            CodecQ temporalQuality, SInt32 keyFrameRate, CTabHandle, CodecFlags flags,
                            ImageDescriptionHandle desc)
{
    QT_ENTRY();
    if (!seqID)
        return paramErr;
    *seqID = 0;
    if (!FactsOf(cType))
        return noCodecErr;
    ComponentRecord *c = CodecComponentOf(codec, compressorComponentType, cType);
    if (!c)
        return noCodecErr;
    // Without a rectangle the whole pixel map is taken; without either, the empty rectangle fails
    // the next test. A null src with a rectangle is accepted, since only the size is needed to
    // open the encoder.
    Rect r = srcRect ? *srcRect : (IsPixMap(src) ? (*src)->bounds : Rect{});
    if ((src && !IsPixMap(src)) || EmptyRect(r) || (src && !RectInPixMap(**src, r)))
        return paramErr;
    auto seq = std::make_unique<CompressionSequence>();
    seq->type = cType;
    seq->width = r.right - r.left;
    seq->height = r.bottom - r.top;
    seq->spatial = spatialQuality;
    seq->temporal = temporalQuality;
    seq->keyFrameRate = keyFrameRate;
    seq->flags = flags;
    // Opened now rather than at the first frame, so that a size or codec the encoder refuses is
    // reported here. On each early return the unique_ptr frees the sequence.
    if (!seq->Open())
        return codecErr;
    if (desc) {
        // The handle is resized before it is dereferenced, because the block may move when it
        // grows.
        if (!IsHandle(reinterpret_cast<Handle>(desc)) || !ResizeHandle(reinterpret_cast<Handle>(desc), sizeof(ImageDescription)))
            return memFullErr;
        // Depths outside 1 to 32 are replaced: 0 and 40 both become 24.
        FillDescription(**desc, cType, seq->width, seq->height, colorDepth > 0 && colorDepth <= 32 ? colorDepth : 24, c->name);
        (*desc)->spatialQuality = spatialQuality;
        (*desc)->temporalQuality = temporalQuality;
    }
    // Registered last, so a call that fails uses up no number and leaves 0 in seqID.
    std::lock_guard<std::mutex> l(g_seqLock);
    *seqID = g_nextSequence++;
    g_sequences[*seqID] = std::move(seq);
    return noErr;
}

// Copies the rectangle out of the pixel map, compares it with the previous frame, converts it to
// the encoder's format, encodes it and copies the packet to data. A dataSize of 0 with noErr means
// that nothing was written because the picture did not change.
OSErr CompressSequenceFrame(ImageSequence seqID, PixMapHandle src, const Rect *srcRect, CodecFlags, Ptr data,
                            SInt32 *dataSize, UInt8 *similarity, ICMCompletionProcRecordPtr)
{
    QT_ENTRY();
    CompressionSequence *seq = SequenceOf(seqID);
    if (!seq)
        return paramErr;
    if (!IsPixMap(src) || !data || !dataSize)
        return paramErr;
    const PixMap &pm = **src;
    Rect r = srcRect ? *srcRect : pm.bounds;
    // The rectangle may move between frames, but its size must stay that of the sequence, for
    // which the encoder and its frame were set up.
    if (!RectInPixMap(pm, r) || r.right - r.left != seq->width || r.bottom - r.top != seq->height)
        return codecSizeErr;
    int bpp = BytesPerPixel(pm.pixelFormat);
    size_t rowBytes = size_t(pm.rowBytes & 0x3FFF);
    // Offsets count from the corner of the bounds, which need not be 0, 0. With bounds at 0, 0,
    // rows of 1280 bytes and 4 bytes per pixel, a rectangle at top 2, left 3 starts at 2 * 1280 +
    // 3 * 4 = 2572.
    const unsigned char *first = reinterpret_cast<const unsigned char *>(pm.baseAddr) +
                                 size_t(r.top - pm.bounds.top) * rowBytes + size_t(r.left - pm.bounds.left) * size_t(bpp);
    size_t lineBytes = size_t(seq->width) * size_t(bpp);
    // Packing the rows keeps padding bytes, which may hold anything, out of the comparison, and
    // lets the copy be kept as the previous frame.
    std::vector<unsigned char> current(lineBytes * size_t(seq->height));
    for (int y = 0; y < seq->height; ++y)
        std::memcpy(current.data() + size_t(y) * lineBytes, first + size_t(y) * rowBytes, lineBytes);
    // An unchanged frame adds nothing: the caller stretches the one before.
    if (seq->frameNumber > 0 && current == seq->previous) {
        *dataSize = 0;
        // 255 stands for identical, the top of the scale; encoded frames report 0 or 128 below.
        if (similarity)
            *similarity = 255;
        return noErr;
    }
    // Settings changed by several setters cost a single reopen. An unchanged frame has already
    // returned, so new settings wait for the next changed one.
    if (seq->reopen && !seq->Open())
        return codecErr;
    // Width and height are the same on both sides, so only the pixel format is converted. The
    // context is made per frame because the source format may differ from one pixel map to the
    // next.
    SwsContext *sws = sws_getContext(seq->width, seq->height, SourceFormat(pm.pixelFormat), seq->width, seq->height,
                                     seq->enc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    // The encoder may still hold a reference to the buffers of the last frame, so they must be
    // made writable before being overwritten.
    if (!sws || av_frame_make_writable(seq->frame) < 0) {
        sws_freeContext(sws);
        return codecErr;
    }
    const uint8_t *in[4] = {current.data(), nullptr, nullptr, nullptr};
    int inStride[4] = {int(lineBytes), 0, 0, 0};
    sws_scale(sws, in, inStride, 0, seq->height, seq->frame->data, seq->frame->linesize);
    sws_freeContext(sws);
    // With a rate of 10 the encoded frames 0, 10, 20 are key frames. The test for a rate of 0 or
    // less comes first and also prevents a division by zero.
    bool key = seq->keyFrameRate <= 0 || seq->temporal == 0 || seq->frameNumber % seq->keyFrameRate == 0;
    seq->frame->pts = seq->frameNumber;
    // AV_PICTURE_TYPE_NONE leaves the choice to the encoder.
    seq->frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    // Each frame must yield its packet at once: an encoder that held it back would make the
    // receive call fail and end in codecErr.
    if (avcodec_send_frame(seq->enc, seq->frame) < 0 || avcodec_receive_packet(seq->enc, seq->pkt) < 0)
        return codecErr;
    // The caller's buffer: the size the sequence promised, and the block it lies in when it is a handle's.
    long long room = RoomAt(data);
    SInt64 limit = MaxCompressedSize(seq->width, seq->height);
    // A negative room means no block size is known, and the promised size alone applies.
    if (room >= 0)
        limit = std::min<SInt64>(limit, room);
    if (seq->pkt->size > limit) {
        av_packet_unref(seq->pkt);
        return codecSizeErr;
    }
    std::memcpy(data, seq->pkt->data, size_t(seq->pkt->size));
    *dataSize = seq->pkt->size;
    // 0 for a key frame, which owes nothing to the one before, and 128 for a frame built on it.
    if (similarity)
        *similarity = (seq->pkt->flags & AV_PKT_FLAG_KEY) ? 0 : 128;
    av_packet_unref(seq->pkt);
    // Advanced only after the data has reached the caller, so that the next frame is compared with
    // one the caller has.
    seq->previous = std::move(current);
    ++seq->frameNumber;
    return noErr;
}

OSErr SetCSequenceQuality(ImageSequence seqID, CodecQ spatialQuality, CodecQ temporalQuality)
{
    QT_ENTRY();
    CompressionSequence *seq = SequenceOf(seqID);
    if (!seq)
        return paramErr;
    seq->spatial = spatialQuality;
    seq->temporal = temporalQuality;
    seq->reopen = true;
    return noErr;
}

// A rate of 0 is allowed and makes every frame a key frame.
OSErr SetCSequenceKeyFrameRate(ImageSequence seqID, SInt32 keyFrameRate)
{
    QT_ENTRY();
    CompressionSequence *seq = SequenceOf(seqID);
    if (!seq || keyFrameRate < 0)
        return paramErr;
    seq->keyFrameRate = keyFrameRate;
    seq->reopen = true;
    return noErr;
}

OSErr SetCSequenceDataRateParams(ImageSequence seqID, DataRateParamsPtr params)
{
    QT_ENTRY();
    CompressionSequence *seq = SequenceOf(seqID);
    if (!seq || !params || params->dataRate < 0)
        return paramErr;
    // FactsOf cannot return null here, since CompressSequenceBegin refuses types outside the
    // table. Of the four codecs only JPEG passes this test.
    if (!(FactsOf(seq->type)->compressFlags & codecInfoDoesRateConstrain))
        return codecUnimpErr;
    // A rate of 0 returns the sequence to coding by quality. A duration of 0 or less keeps the
    // earlier one; 100 ms means 10 frames per second.
    seq->dataRate = params->dataRate;
    if (params->frameDuration > 0)
        seq->frameMs = params->frameDuration;
    seq->reopen = true;
    return noErr;
}

OSErr CDSequenceEnd(ImageSequence seqID)
{
    QT_ENTRY();
    std::lock_guard<std::mutex> l(g_seqLock);
    // erase returns the number of entries removed, so an unknown or already ended sequence gives
    // paramErr.
    return g_sequences.erase(seqID) ? noErr : paramErr;
}

OSErr MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle *idh)
{
    QT_ENTRY();
    if (!IsPixMap(pixmap) || !idh)
        return paramErr;
    const PixMap &pm = **pixmap;
    ImageDescription d;
    // Describes the pixels without copying them; the new handle belongs to the caller.
    FillDescription(d, FOUR_CHAR_CODE("raw "), pm.bounds.right - pm.bounds.left, pm.bounds.bottom - pm.bounds.top,
                    pm.pixelSize, "None");
    *idh = reinterpret_cast<ImageDescriptionHandle>(MakeHandle(&d, sizeof(d)));
    return *idh ? noErr : memFullErr;
}

// ---------------------------------------------------------------------------
// Codec settings: our own bytes, a big-endian 'qual' tag and the quality.
namespace {
ComponentInstanceRecord *CodecInstance(ComponentInstance ci)
{
    // The registry is asked first, so the component is read only from a live instance.
    return g_instances.Has(ci) && ci->component->kind == ComponentKind::ImageCodec ? ci : nullptr;
}
} // namespace

ComponentResult ImageCodecInitialize(ComponentInstance ci, ImageSubCodecDecompressCapabilities *)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = CodecInstance(ci);
    if (!c)
        return badComponentInstance;
    c->initialised = true;
    return noErr;
}

ComponentResult ImageCodecGetSettings(ComponentInstance ci, Handle settings)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = CodecInstance(ci);
    if (!c)
        return badComponentInstance;
    // The resize comes before the pointer is taken, because it may move the block.
    if (!IsHandle(settings) || !ResizeHandle(settings, 8))
        return paramErr;
    auto *p = reinterpret_cast<unsigned char *>(*settings);
    // Byte order is fixed, so the settings read back alike on any machine: a quality of 512 is
    // stored as 00 00 02 00.
    WriteBE32(p, FOUR_CHAR_CODE("qual"));
    WriteBE32(p + 4, c->quality);
    return noErr;
}

ComponentResult ImageCodecSetSettings(ComponentInstance ci, Handle settings)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = CodecInstance(ci);
    if (!c)
        return badComponentInstance;
    if (!IsHandle(settings))
        return paramErr;
    size_t n = HandleBytes(settings);
    if (n == 0)
        return noErr;   // no settings: keep the defaults
    const auto *p = reinterpret_cast<const unsigned char *>(*settings);
    // The size is tested first, so both reads stay within the 8 bytes. Settings that fail a test
    // leave the quality as it was.
    if (n != 8 || ReadBE32(p) != FOUR_CHAR_CODE("qual") || ReadBE32(p + 4) > codecLosslessQuality)
        return paramErr;
    c->quality = ReadBE32(p + 4);
    return noErr;
}

ComponentResult ImageCodecRequestSettings(ComponentInstance ci, Handle settings, Rect *, ModalFilterUPP)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = CodecInstance(ci);
    if (!c)
        return badComponentInstance;
    if (!IsHandle(settings))
        return paramErr;
    // The dialog works on a copy, so cancelling leaves the instance unchanged.
    CodecQ quality = c->quality;
    if (!RunQualityDialog(quality, c->component->name))
        return userCanceledErr;
    c->quality = quality;
    return ImageCodecGetSettings(ci, settings);
}

// ---------------------------------------------------------------------------
// The standard compression component: a codec, a depth and qualities.
namespace {
ComponentInstanceRecord *StandardInstance(ComponentInstance ci)
{
    return g_instances.Has(ci) && ci->component->kind == ComponentKind::StandardCompression ? ci : nullptr;
}
} // namespace

// info must point to the structure that belongs to infoType, as its size cannot be checked here;
// the settings are copied out.
ComponentResult SCGetInfo(ComponentInstance ci, OSType infoType, void *info)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = StandardInstance(ci);
    if (!c)
        return badComponentInstance;
    if (!info)
        return paramErr;
    switch (infoType) {
    case scSpatialSettingsType: *static_cast<SCSpatialSettings *>(info) = c->spatial; return noErr;
    case scTemporalSettingsType: *static_cast<SCTemporalSettings *>(info) = c->temporal; return noErr;
    case scDataRateSettingsType: *static_cast<DataRateParams *>(info) = c->dataRate; return noErr;
    default: return badComponentSelector;
    }
}

ComponentResult SCSetInfo(ComponentInstance ci, OSType infoType, void *info)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = StandardInstance(ci);
    if (!c)
        return badComponentInstance;
    if (!info)
        return paramErr;
    switch (infoType) {
    case scSpatialSettingsType: {
        SCSpatialSettings s = *static_cast<SCSpatialSettings *>(info);
        // A codec type of 0 is accepted and means none chosen. An unknown type is refused before
        // anything is stored, so the old settings remain.
        if (s.codecType && !FactsOf(s.codecType))
            return noCodecErr;
        c->spatial = s;
        return noErr;
    }
    case scTemporalSettingsType: c->temporal = *static_cast<SCTemporalSettings *>(info); return noErr;
    case scDataRateSettingsType: c->dataRate = *static_cast<DataRateParams *>(info); return noErr;
    default: return badComponentSelector;
    }
}

ComponentResult SCRequestImageSettings(ComponentInstance ci)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = StandardInstance(ci);
    if (!c)
        return badComponentInstance;
    CodecQ quality = c->spatial.spatialQuality;
    // The lookup serves only to name the codec in the dialog; an unset type is shown as JPEG.
    ComponentRecord *codec = FindComponent(compressorComponentType, c->spatial.codecType ? c->spatial.codecType : FOUR_CHAR_CODE("jpeg"));
    if (!RunQualityDialog(quality, codec ? codec->name : ""))
        return userCanceledErr;
    c->spatial.spatialQuality = quality;
    // The assumed JPEG is stored once the user confirms, so SCGetInfo then reports the codec the
    // dialog named. After a cancel the type stays 0.
    if (!c->spatial.codecType)
        c->spatial.codecType = FOUR_CHAR_CODE("jpeg");
    return noErr;
}
