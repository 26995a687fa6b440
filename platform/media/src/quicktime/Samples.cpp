// Samples and sample descriptions of media.
#include "MovieModel.h"
#include <algorithm>

using namespace qt;

namespace {

// The bytes of a description handle of the media's kind, checked against
// the handle: its own size field must lie within it and hold the fixed part.
bool DescriptionBytes(const MediaRecord &media, Handle h, std::vector<unsigned char> &out)
{
    // The handle must hold at least the four bytes of the size field that is read next; a shorter
    // one is refused as no description at all.
    size_t have = HandleBytes(h);
    if (!h || have < 4)
        return false;
    SInt32 declared;
    std::memcpy(&declared, *h, 4);
    // A media of any type but video is measured by the sound description's fixed part.
    size_t fixed = media.type == VideoMediaType ? sizeof(ImageDescription) : sizeof(SoundDescription);
    // A version 1 sound description has a longer fixed part. The size is tested first because the
    // version field may be read only when the handle really holds that much.
    if (media.type == SoundMediaType && have >= sizeof(SoundDescription) &&
        reinterpret_cast<const SoundDescription *>(*h)->version == 1)
        fixed = sizeof(SoundDescriptionV1);
    // The order of the two tests matters: a negative size already fails the signed comparison, so
    // the conversion to size_t in the second test cannot turn it into a huge number.
    if (declared < SInt32(fixed) || size_t(declared) > have)
        return false;
    // Just the declared bytes are kept. Anything behind them in the handle is dropped, so two
    // handles with the same description but different slack compare equal in DescriptionIndex.
    out.assign(*h, *h + declared);
    return true;
}

// Makes the handle exactly 'size' bytes long before copying, so its old length does not matter. It
// returns false when the resize fails, and then nothing is copied. An empty source leaves an empty
// handle.
bool CopyToHandle(Handle h, const void *data, size_t size)
{
    if (!ResizeHandle(h, size))
        return false;
    if (size)
        std::memcpy(*h, data, size);
    return true;
}

// Finds a description by comparing bytes and appends it when no equal one is stored. The result is
// 1-based: with two descriptions stored, bytes equal to the second give 2 and new bytes give 3.
// Samples keep this number, so entries must not be removed or reordered.
SInt32 DescriptionIndex(MediaRecord &media, std::vector<unsigned char> &&bytes)
{
    for (size_t i = 0; i < media.descriptions.size(); ++i)
        if (media.descriptions[i] == bytes)
            return SInt32(i + 1);
    media.descriptions.push_back(std::move(bytes));
    return SInt32(media.descriptions.size());
}

// The common end of AddMediaSample and AddMediaSampleReference, which differ in where the bytes
// lie. It checks the media, the edit state, the counts and the description before it appends
// anything, so a refused sample leaves the sample and description lists as they were.
OSErr AddSample(Media theMedia, Sample &&s, SampleDescriptionHandle descH, TimeValue *sampleTime)
{
    if (!g_media.Has(theMedia))
        return MoviesResult(invalidMedia);
    if (!theMedia->editing)
        return MoviesResult(invalidEditState);
    if (s.durationPerSample <= 0 || s.count <= 0)
        return MoviesResult(paramErr);
    std::vector<unsigned char> desc;
    if (!DescriptionBytes(*theMedia, descH, desc))
        return MoviesResult(invalidSampleDescription);
    // The first sound sample settles the packet sizes for the whole media. DescriptionBytes has
    // already made sure that the fixed part is there, so the cast may read these fields. Sizes of
    // 0 mark a format without constant packets, and Locate then hands out such samples whole.
    if (theMedia->type == SoundMediaType && theMedia->samples.empty()) {
        const auto *sd = reinterpret_cast<const SoundDescription *>(desc.data());
        if (!ConstantSoundPacket(sd->dataFormat, sd->numChannels, sd->sampleSize, theMedia->bytesPerPacket,
                                 theMedia->framesPerPacket))
            theMedia->bytesPerPacket = theMedia->framesPerPacket = 0;
    }
    // New samples go at the end of the media. The sum is made in 64 bits because media times are
    // 32-bit: a start of 0x7FFFFFF0 plus 16 samples of duration 1 would come to 0x80000000 and is
    // refused.
    SInt64 start = theMedia->Duration();
    if (start + SInt64(s.durationPerSample) * s.count > 0x7FFFFFFF)
        return MoviesResult(invalidDuration);
    s.time = TimeValue(start);
    // The description is registered after the last check, so a sample that is turned down does not
    // leave an unused description behind.
    s.descIndex = DescriptionIndex(*theMedia, std::move(desc));
    theMedia->samples.push_back(std::move(s));
    if (sampleTime)
        *sampleTime = TimeValue(start);
    return MoviesResult(noErr);
}
} // namespace

// A result of 0 can mean an empty media or an invalid one; the Movies error set here tells the two
// apart.
SInt32 GetMediaSampleDescriptionCount(Media theMedia)
{
    QT_ENTRY();
    if (!g_media.Has(theMedia)) {
        SetMoviesError(invalidMedia);
        return 0;
    }
    SetMoviesError(noErr);
    return SInt32(theMedia->descriptions.size());
}

// With no return value, each outcome is reported through the Movies error, success included. The
// index is 1-based, and its lower bound is tested before the conversion to size_t so that 0 and
// negative values cannot wrap into range.
void GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH)
{
    QT_ENTRY();
    if (!g_media.Has(theMedia))
        SetMoviesError(invalidMedia);
    else if (index < 1 || size_t(index) > theMedia->descriptions.size())
        SetMoviesError(invalidSampleDescIndex);
    else if (!IsHandle(descH))
        SetMoviesError(nilHandleErr);
    else {
        const auto &d = theMedia->descriptions[size_t(index - 1)];
        // The caller's handle is resized to the stored description, so it may come in with any
        // length.
        SetMoviesError(CopyToHandle(descH, d.data(), d.size()) ? noErr : memFullErr);
    }
}

// Replaces the entry in place, so every sample that carries this index is described by the new
// bytes from now on. The new description goes through the same checks as one that arrives with a
// sample.
OSErr SetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH)
{
    QT_ENTRY();
    if (!g_media.Has(theMedia))
        return MoviesResult(invalidMedia);
    if (index < 1 || size_t(index) > theMedia->descriptions.size())
        return MoviesResult(invalidSampleDescIndex);
    std::vector<unsigned char> desc;
    if (!DescriptionBytes(*theMedia, descH, desc))
        return MoviesResult(invalidSampleDescription);
    theMedia->descriptions[size_t(index - 1)] = std::move(desc);
    return MoviesResult(noErr);
}

// Adds a sample whose bytes are copied into the media. The media and its edit state are checked
// later, in AddSample, so bad data gives paramErr even when the media is invalid too.
OSErr AddMediaSample(Media theMedia, Handle dataIn, SInt32 inOffset, UInt32 size, TimeValue durationPerSample,
                     SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags,
                     TimeValue *sampleTime)
{
    QT_ENTRY();
    size_t have = HandleBytes(dataIn);
    // The room is worked out by subtraction, since offset plus size could overflow. In a handle of
    // 100 bytes, offset 40 takes a size of up to 60, and 61 is refused.
    if (!IsHandle(dataIn) || inOffset < 0 || size == 0 || size_t(inOffset) > have || size > have - size_t(inOffset))
        return MoviesResult(paramErr);
    Sample s;
    s.size = size;
    s.durationPerSample = durationPerSample;
    s.count = numberOfSamples;
    s.flags = sampleFlags;
    // The bytes are copied, so the sample does not depend on the caller's handle after the call.
    s.data.assign(*dataIn + inOffset, *dataIn + inOffset + size);
    return AddSample(theMedia, std::move(s), sampleDescriptionH, sampleTime);
}

// Adds a sample that is a position in the media's file; no bytes are read or copied here, and the
// sample's data stays empty.
OSErr AddMediaSampleReference(Media theMedia, SInt32 dataOffset, UInt32 size, TimeValue durationPerSample,
                              SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags,
                              TimeValue *sampleTime)
{
    QT_ENTRY();
    // AddSample checks the media as well, but the file is looked at before that call, so the check
    // has to come here first.
    if (!g_media.Has(theMedia))
        return MoviesResult(invalidMedia);
    if (!theMedia->file)
        return MoviesResult(couldNotResolveDataRef);
    // The whole range must lie in the file at its present size. The sum is made in 64 bits, so a
    // large offset plus a large size cannot wrap to a small number.
    if (dataOffset < 0 || size == 0 || SInt64(dataOffset) + size > theMedia->file->Size())
        return MoviesResult(paramErr);
    Sample s;
    s.pos = dataOffset;
    s.size = size;
    s.durationPerSample = durationPerSample;
    s.count = numberOfSamples;
    s.flags = sampleFlags;
    return AddSample(theMedia, std::move(s), sampleDescriptionH, sampleTime);
}

namespace {
struct Located {
    // Points into the media's sample list, so it is good just until that list changes.
    const Sample *sample = nullptr;
    SInt64 offset = 0;      // bytes into the sample's data
    UInt32 size = 0;
    TimeValue time = 0, duration = 0;
    SInt32 count = 0;
};

// The bytes GetMediaSample hands out for 'time'; sound runs are cut at the
// packet holding 'time' and bounded by the caller's limits.
OSErr Locate(const MediaRecord &media, TimeValue time, SInt32 maxSizeToGrow, SInt32 maxNumberOfSamples, Located &out)
{
    // A negative index means that no sample covers this time.
    long i = media.FindSample(time);
    if (i < 0)
        return invalidTime;
    const Sample &s = media.samples[size_t(i)];
    out.sample = &s;
    // Example with packets of 68 bytes and 64 frames, and a run that starts at time 1000: time
    // 1100 lies 100 frames in, which is packet 1. The answer then starts at byte 68 and time 1064,
    // earlier than the time asked for, because a packet cannot be split.
    if (media.type == SoundMediaType && media.bytesPerPacket && media.framesPerPacket) {
        SInt64 packet = (time - s.time) / media.framesPerPacket;
        // What is left of the run from the packet that holds 'time'. Bytes that do not fill a
        // packet are not counted.
        SInt64 packets = SInt64(s.size / media.bytesPerPacket) - packet;
        if (packets <= 0)
            return invalidSampleTable;
        // The limit is in frames and is rounded down to whole packets, but not below one: a limit
        // of 10 with 64 frames per packet still gives one packet, so the caller can receive more
        // frames than it asked for.
        if (maxNumberOfSamples > 0)
            packets = std::min<SInt64>(packets, std::max<SInt64>(1, maxNumberOfSamples / SInt64(media.framesPerPacket)));
        // The byte limit is strict. If it is smaller than one packet the count drops to 0 and the
        // call fails below. A limit of 0 or less means no limit.
        if (maxSizeToGrow > 0)
            packets = std::min<SInt64>(packets, maxSizeToGrow / SInt64(media.bytesPerPacket));
        if (packets <= 0)
            return maxSizeToGrowTooSmall;
        out.offset = packet * media.bytesPerPacket;
        out.size = UInt32(packets * media.bytesPerPacket);
        out.time = TimeValue(s.time + packet * media.framesPerPacket);
        out.duration = 1;
        // The last packet can reach past the end of the run, so the count is cut there and not
        // taken from the packets alone.
        out.count = SInt32(std::min<SInt64>(packets * media.framesPerPacket, SInt64(s.End()) - out.time));
        return noErr;
    }
    // Outside packeted sound the stored entry is handed out as a whole, whatever its count. The
    // caller's limit on the number of samples plays no part here, but the byte limit can still
    // refuse it.
    if (maxSizeToGrow > 0 && s.size > UInt32(maxSizeToGrow))
        return maxSizeToGrowTooSmall;
    out.size = s.size;
    out.time = s.time;
    out.duration = s.durationPerSample;
    out.count = s.count;
    return noErr;
}

void CopyDescription(const MediaRecord &media, const Sample &s, SampleDescriptionHandle descH, SInt32 *descIndex)
{
    if (descIndex)
        *descIndex = s.descIndex;
    // The stored index is 1-based, so it is tested against both ends of the list before it is
    // used.
    if (descH && s.descIndex >= 1 && size_t(s.descIndex) <= media.descriptions.size()) {
        const auto &d = media.descriptions[size_t(s.descIndex - 1)];
        CopyToHandle(descH, d.data(), d.size());
    }
}
} // namespace

// Reads the sample at 'time'. Each output pointer may be null, and so may 'dataOut': a caller can
// ask for the size and times first and fetch the bytes afterwards.
OSErr GetMediaSample(Media theMedia, Handle dataOut, SInt32 maxSizeToGrow, SInt32 *size, TimeValue time,
                     TimeValue *sampleTime, TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                     SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples,
                     SInt16 *sampleFlags)
{
    QT_ENTRY();
    if (!g_media.Has(theMedia))
        return MoviesResult(invalidMedia);
    if (dataOut && !IsHandle(dataOut))
        return MoviesResult(nilHandleErr);
    Located at;
    OSErr err = Locate(*theMedia, time, maxSizeToGrow, maxNumberOfSamples, at);
    if (err != noErr)
        return MoviesResult(err);
    if (dataOut) {
        // The resize comes before *dataOut is taken, because resizing may move the block.
        if (!ResizeHandle(dataOut, at.size))
            return MoviesResult(memFullErr);
        if (!theMedia->ReadSample(*at.sample, at.offset, *dataOut, at.size))
            return MoviesResult(eofErr);   // the file does not hold the sample's bytes
    }
    // The values are stored after the bytes have been read, so on an error these outputs keep what
    // the caller had in them.
    if (size)
        *size = SInt32(at.size);
    if (sampleTime)
        *sampleTime = at.time;
    if (durationPerSample)
        *durationPerSample = at.duration;
    if (numberOfSamples)
        *numberOfSamples = at.count;
    if (sampleFlags)
        *sampleFlags = at.sample->flags;
    CopyDescription(*theMedia, *at.sample, sampleDescriptionH, sampleDescriptionIndex);
    return MoviesResult(noErr);
}

OSErr GetMediaSampleReference(Media theMedia, SInt32 *dataOffset, SInt32 *size, TimeValue time, TimeValue *sampleTime,
                              TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                              SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples,
                              SInt16 *sampleFlags)
{
    QT_ENTRY();
    if (!g_media.Has(theMedia))
        return MoviesResult(invalidMedia);
    Located at;
    // No data is handed out, so there is no byte limit: 0 turns it off in Locate.
    OSErr err = Locate(*theMedia, time, 0, maxNumberOfSamples, at);
    if (err != noErr)
        return MoviesResult(err);
    // Samples held in memory (being written) have no place in a file.
    if (at.sample->pos < 0 || at.sample->pos + at.offset > 0x7FFFFFFF)
        return MoviesResult(couldNotResolveDataRef);
    // For sound cut at a packet this is the place of that packet, not of the run. The test above
    // guarantees that the sum fits the 32-bit result.
    if (dataOffset)
        *dataOffset = SInt32(at.sample->pos + at.offset);
    if (size)
        *size = SInt32(at.size);
    if (sampleTime)
        *sampleTime = at.time;
    if (durationPerSample)
        *durationPerSample = at.duration;
    if (numberOfSamples)
        *numberOfSamples = at.count;
    if (sampleFlags)
        *sampleFlags = at.sample->flags;
    CopyDescription(*theMedia, *at.sample, sampleDescriptionH, sampleDescriptionIndex);
    return MoviesResult(noErr);
}

// ---------------------------------------------------------------------------
OSErr AddImageDescriptionExtension(ImageDescriptionHandle desc, Handle extension, SInt32 idType)
{
    QT_ENTRY();
    Handle h = reinterpret_cast<Handle>(desc);
    if (!IsHandle(h) || !IsHandle(extension))
        return paramErr;
    // The data is copied out first, so it does not hang on the extension's block staying in place
    // while the description is changed.
    std::vector<unsigned char> data(*extension, *extension + HandleBytes(extension));
    return AddDescriptionExtension(h, sizeof(ImageDescription), data.data(), data.size(), OSType(idType));
}

OSErr GetImageDescriptionExtension(ImageDescriptionHandle desc, Handle *extension, SInt32 idType, SInt32 index)
{
    QT_ENTRY();
    if (!extension)
        return paramErr;
    *extension = nullptr;
    std::vector<unsigned char> data;
    // The fixed size tells the search where the extensions begin. The result was set to null
    // before, so a failed search leaves null behind.
    if (!FindDescriptionExtension(reinterpret_cast<Handle>(desc), sizeof(ImageDescription), OSType(idType), index, data))
        return paramErr;
    *extension = MakeHandle(data.data(), data.size());
    return *extension ? noErr : memFullErr;
}

OSErr CountImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 idType, SInt32 *count)
{
    QT_ENTRY();
    std::vector<OSType> types;
    // A description whose extensions cannot be listed is an error, while a type that does not
    // occur is a success with a count of 0.
    if (!count || !ListDescriptionExtensions(reinterpret_cast<Handle>(desc), sizeof(ImageDescription), types))
        return paramErr;
    *count = SInt32(std::count(types.begin(), types.end(), OSType(idType)));
    return noErr;
}

// Steps through the types: 0 asks for the first, a type asks for the one after it, and 0 comes
// back at the end. With the extensions A, B, A, C the calls give A, B, C and then 0.
OSErr GetNextImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 *idType)
{
    QT_ENTRY();
    std::vector<OSType> types;
    if (!idType || !ListDescriptionExtensions(reinterpret_cast<Handle>(desc), sizeof(ImageDescription), types))
        return paramErr;
    // Distinct types in order of first appearance.
    std::vector<OSType> distinct;
    // Repeats must go, because the position is found again by type alone. With A, B, A, C kept as
    // it is, the step after B would give A, whose successor is B again, and C would not be
    // reached.
    for (OSType t : types)
        if (std::find(distinct.begin(), distinct.end(), t) == distinct.end())
            distinct.push_back(t);
    OSType after = OSType(*idType);
    auto it = after ? std::find(distinct.begin(), distinct.end(), after) : distinct.begin() - 1;
    // A type that the description does not hold ends the walk, as if it had been the last one.
    if (after && it == distinct.end()) {
        *idType = 0;
        return noErr;
    }
    ++it;
    *idType = it == distinct.end() ? 0 : SInt32(*it);
    return noErr;
}

namespace {
// Extensions follow the fixed part, which is longer in version 1, so both adding and finding them
// need this size. The caller must have checked the handle, since the version is read from its
// block.
size_t SoundFixedSize(Handle h)
{
    if (HandleBytes(h) >= sizeof(SoundDescription) && reinterpret_cast<const SoundDescription *>(*h)->version == 1)
        return sizeof(SoundDescriptionV1);
    return sizeof(SoundDescription);
}
} // namespace

OSErr AddSoundDescriptionExtension(SoundDescriptionHandle desc, Handle extension, OSType idType)
{
    QT_ENTRY();
    Handle h = reinterpret_cast<Handle>(desc);
    if (!IsHandle(h) || !IsHandle(extension))
        return paramErr;
    // Copied for the same reason as with image descriptions: the description's block may change
    // during the addition.
    std::vector<unsigned char> data(*extension, *extension + HandleBytes(extension));
    return AddDescriptionExtension(h, SoundFixedSize(h), data.data(), data.size(), idType);
}

OSErr GetSoundDescriptionExtension(SoundDescriptionHandle desc, Handle *extension, OSType idType)
{
    QT_ENTRY();
    if (!extension)
        return paramErr;
    *extension = nullptr;
    Handle h = reinterpret_cast<Handle>(desc);
    std::vector<unsigned char> data;
    // The handle is checked first because SoundFixedSize looks into it. The 1 asks for the first
    // extension of the type; later ones of the same type cannot be reached through this call.
    if (!IsHandle(h) || !FindDescriptionExtension(h, SoundFixedSize(h), idType, 1, data))
        return -2026;   // no such extension
    *extension = MakeHandle(data.data(), data.size());
    return *extension ? noErr : memFullErr;
}
