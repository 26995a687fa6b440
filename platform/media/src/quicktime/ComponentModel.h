// The components of the media layer and their open instances.
#pragma once
#include "QTCore.h"
#include <QuickTimeComponents.h>

namespace qt {
enum class ComponentKind { ImageCodec, ImageDecompressor, SoundCompressor, MovieExporter, StandardCompression };
}

struct ComponentRecord {
    ComponentDescription desc;
    const char *name;
    const char *info;
    qt::ComponentKind kind;
};

struct ComponentInstanceRecord {
    ComponentRecord *component = nullptr;
    bool initialised = false;
    CodecQ quality = codecNormalQuality;       // image codecs
    bool headerFirst = true;                   // movie exporter
    SCSpatialSettings spatial{};               // standard compression
    SCTemporalSettings temporal{};
    DataRateParams dataRate{};
};

namespace qt {
extern Registry<ComponentInstanceRecord> g_instances;
ComponentRecord *FindComponent(OSType type, OSType subType);
// The component of a codec argument: an instance, a component, or null for
// the first codec of the type; null when it is neither or of another type.
ComponentRecord *CodecComponentOf(const void *codec, OSType type, OSType cType);
bool IsComponent(const ComponentRecord *c);
// The settings dialogs; true for OK.
bool RunQualityDialog(CodecQ &quality, const std::string &codecName);
bool RunSoundDialog(UInt32 &rateHz, SInt16 &channels, const std::string &formatName);
bool RunExportDialog(bool &headerFirst);
} // namespace qt
