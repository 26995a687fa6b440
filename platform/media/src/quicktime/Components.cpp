// The Component Manager over the media layer's fixed list of components.
#include "ComponentModel.h"
#include <Sound.h>
#include <iterator>

using namespace qt;

namespace {
constexpr UInt32 kSoundFlags = k16BitOut | kStereoOut;
// A Component handed to callers is a pointer to an entry here, and searches run from top to
// bottom, so the first entry of a type acts as its default: a search for compressors of
// unspecified subtype yields JPEG first. The types in kCodecFacts need a compressor entry here,
// because GetCodecNameList uses the one it finds without a test.
ComponentRecord g_components[] = {
    {{compressorComponentType, FOUR_CHAR_CODE("jpeg"), 0, 0, 0}, "Photo - JPEG", "JPEG pictures", ComponentKind::ImageCodec},
    {{compressorComponentType, FOUR_CHAR_CODE("png "), 0, 0, 0}, "PNG", "PNG pictures, lossless", ComponentKind::ImageCodec},
    {{compressorComponentType, FOUR_CHAR_CODE("rle "), 0, 0, 0}, "Animation", "Run-length coded pictures", ComponentKind::ImageCodec},
    {{compressorComponentType, FOUR_CHAR_CODE("raw "), 0, 0, 0}, "None", "Uncompressed pictures", ComponentKind::ImageCodec},
    {{decompressorComponentType, FOUR_CHAR_CODE("jpeg"), 0, 0, 0}, "Photo - JPEG", "JPEG pictures", ComponentKind::ImageDecompressor},
    {{decompressorComponentType, FOUR_CHAR_CODE("png "), 0, 0, 0}, "PNG", "PNG pictures, lossless", ComponentKind::ImageDecompressor},
    {{decompressorComponentType, FOUR_CHAR_CODE("rle "), 0, 0, 0}, "Animation", "Run-length coded pictures", ComponentKind::ImageDecompressor},
    {{decompressorComponentType, FOUR_CHAR_CODE("raw "), 0, 0, 0}, "None", "Uncompressed pictures", ComponentKind::ImageDecompressor},
    {{kSoundCompressor, FOUR_CHAR_CODE("ulaw"), 0, kSoundFlags, 0}, "muLaw 2:1", "G.711 mu-law", ComponentKind::SoundCompressor},
    {{kSoundCompressor, FOUR_CHAR_CODE("alaw"), 0, kSoundFlags, 0}, "ALaw 2:1", "G.711 A-law", ComponentKind::SoundCompressor},
    {{kSoundCompressor, FOUR_CHAR_CODE("ima4"), 0, kSoundFlags, 0}, "IMA 4:1", "IMA ADPCM", ComponentKind::SoundCompressor},
    {{MovieExportType, MovieFileType, kHintExporterManufacturer, 0, 0}, "Hinted Movie", "Movie with streaming hint tracks", ComponentKind::MovieExporter},
    {{StandardCompressionType, StandardCompressionSubType, 0, 0, 0}, "Standard Image Compression", "Compression settings", ComponentKind::StandardCompression},
};

// A zero type, subtype or manufacturer in d is a wildcard. A manufacturer other than zero rules
// out the entries that carry 0 there, which leaves the hinted movie exporter as the one candidate.
bool Matches(const ComponentRecord &c, const ComponentDescription &d)
{
    if (d.componentType && d.componentType != c.desc.componentType)
        return false;
    if (d.componentSubType && d.componentSubType != c.desc.componentSubType)
        return false;
    if (d.componentManufacturer && d.componentManufacturer != c.desc.componentManufacturer)
        return false;
    // Only the bits set in the mask are compared, and a mask of 0 accepts whatever flags the entry
    // has. With mask and flags both k16BitOut the sound compressors pass, while a picture codec
    // with flags 0 fails.
    return (c.desc.componentFlags & d.componentFlagsMask) == (d.componentFlags & d.componentFlagsMask);
}
} // namespace

namespace qt {
// Holds each instance from OpenComponent until CloseComponent; the entry points look a pointer up
// here before they read through it.
Registry<ComponentInstanceRecord> g_instances;

bool IsComponent(const ComponentRecord *c)
{
    // Compares addresses and does not read through the pointer; null lies outside the table and
    // gives false.
    return c >= std::begin(g_components) && c < std::end(g_components);
}

ComponentRecord *FindComponent(OSType type, OSType subType)
{
    // Zero is no wildcard here, unlike in Matches: both codes must be equal.
    for (auto &c : g_components)
        if (c.desc.componentType == type && c.desc.componentSubType == subType)
            return &c;
    return nullptr;
}

ComponentRecord *CodecComponentOf(const void *codec, OSType type, OSType cType)
{
    ComponentRecord *c = nullptr;
    if (!codec)
        c = FindComponent(type, cType);
    else if (g_instances.Has(static_cast<const ComponentInstanceRecord *>(codec)))
        c = static_cast<const ComponentInstanceRecord *>(codec)->component;
    else if (IsComponent(static_cast<const ComponentRecord *>(codec)))
        c = const_cast<ComponentRecord *>(static_cast<const ComponentRecord *>(codec));
    // The kind test lets only compressors through: the JPEG decompressor has the right subtype for
    // a jpeg request but still gives null. A pointer that is neither an instance nor a component
    // has left c null by now.
    if (c && (c->desc.componentSubType != cType || c->kind != ComponentKind::ImageCodec))
        return nullptr;
    return c;
}
} // namespace qt

Component FindNextComponent(Component aComponent, ComponentDescription *looking)
{
    QT_ENTRY();
    if (!looking || (aComponent && !IsComponent(aComponent)))
        return nullptr;
    // Callers list the matches by passing null first and then the previous result. After the last
    // entry, from equals the end of the table and the loop does not run.
    ComponentRecord *from = aComponent ? aComponent + 1 : std::begin(g_components);
    for (ComponentRecord *c = from; c < std::end(g_components); ++c)
        if (Matches(*c, *looking))
            return c;
    return nullptr;
}

ComponentInstance OpenComponent(Component aComponent)
{
    QT_ENTRY();
    if (!IsComponent(aComponent))
        return nullptr;
    auto *ci = new ComponentInstanceRecord;
    ci->component = aComponent;
    // The codec type stays zero, meaning none chosen yet; SCRequestImageSettings then falls back
    // to JPEG.
    ci->spatial.depth = 24;
    ci->spatial.spatialQuality = codecNormalQuality;
    g_instances.Add(ci);
    return ci;
}

ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType)
{
    QT_ENTRY();
    // A subtype of 0 opens the first entry of the type.
    ComponentDescription d{componentType, componentSubType, 0, 0, 0};
    Component c = FindNextComponent(nullptr, &d);
    return c ? OpenComponent(c) : nullptr;
}

OSErr CloseComponent(ComponentInstance aComponentInstance)
{
    QT_ENTRY();
    if (!g_instances.Has(aComponentInstance))
        return badComponentInstance;
    // Unregistered before the delete, so that the registry does not vouch for freed memory.
    g_instances.Remove(aComponentInstance);
    delete aComponentInstance;
    return noErr;
}

OSErr GetComponentInfo(Component aComponent, ComponentDescription *cd, Handle componentName, Handle componentInfo,
                       Handle componentIcon)
{
    QT_ENTRY();
    // An instance names its component.
    if (g_instances.Has(reinterpret_cast<ComponentInstanceRecord *>(aComponent)))
        aComponent = reinterpret_cast<ComponentInstanceRecord *>(aComponent)->component;
    if (!IsComponent(aComponent))
        return badComponentInstance;
    if (cd)
        *cd = aComponent->desc;
    auto setText = [](Handle h, const char *text) {
        if (!h || !IsHandle(h))
            return;
        // Room for a length byte and 255 characters. The handle is sized to what is used: "PNG"
        // takes 4 bytes, the length 3 and three letters. When the resize fails the text is left
        // out, yet the call still returns noErr.
        unsigned char p[256];
        SetPString(p, sizeof(p), text);
        if (ResizeHandle(h, size_t(p[0]) + 1))
            std::memcpy(*h, p, size_t(p[0]) + 1);
    };
    setText(componentName, aComponent->name);
    setText(componentInfo, aComponent->info);
    if (componentIcon && IsHandle(componentIcon))
        ResizeHandle(componentIcon, 0);
    return noErr;
}

// ---------------------------------------------------------------------------
// Sound components answer what their format packs.
ComponentResult SoundComponentGetInfo(ComponentInstance ti, SoundSource, OSType selector, void *infoPtr)
{
    QT_ENTRY();
    if (!g_instances.Has(ti) || ti->component->kind != ComponentKind::SoundCompressor)
        return badComponentInstance;
    if (!infoPtr)
        return paramErr;
    OSType format = ti->component->desc.componentSubType;
    switch (selector) {
    case siCompressionFactor:
        // The factor is worked out for stereo 16-bit sound, in line with the sample size and
        // channel count answered below. infoPtr must point to a CompressionInfo here and to an
        // SInt16 in the other cases.
        return GetCompressionInfo(fixedCompression, format, 2, 16, static_cast<CompressionInfo *>(infoPtr));
    case siSampleSize:
        *static_cast<SInt16 *>(infoPtr) = 16;
        return noErr;
    case siNumberChannels:
        *static_cast<SInt16 *>(infoPtr) = 2;
        return noErr;
    case siOptionsDialog:
        *static_cast<SInt16 *>(infoPtr) = 0;
        return noErr;
    default:
        return siUnknownInfoType;
    }
}
