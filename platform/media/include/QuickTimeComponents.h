// Movie export components and the standard image compression component.
#pragma once
#include "Movies.h"

typedef ComponentInstance MovieExportComponent;

enum : OSType {
    StandardCompressionType = FOUR_CHAR_CODE("scdi"),
    StandardCompressionSubType = FOUR_CHAR_CODE("imag"),
    scSpatialSettingsType = FOUR_CHAR_CODE("sptl"),
    scTemporalSettingsType = FOUR_CHAR_CODE("tprl"),
    scDataRateSettingsType = FOUR_CHAR_CODE("drat"),
    kHintExporterManufacturer = FOUR_CHAR_CODE("hint"),
};

struct SCSpatialSettings {
    CodecType codecType;
    CodecComponent codec;
    SInt16 depth;
    CodecQ spatialQuality;
};

struct SCTemporalSettings {
    CodecQ temporalQuality;
    Fixed frameRate;
    SInt32 keyFrameRate;
};

// Shows the exporter's settings dialog; *canceled tells whether it was cancelled.
ComponentResult MovieExportDoUserDialog(MovieExportComponent ci, Movie theMovie, Track onlyThisTrack,
                                        TimeValue startTime, TimeValue duration, Boolean *canceled);
// settings: a new atom container the caller disposes.
ComponentResult MovieExportGetSettingsAsAtomContainer(MovieExportComponent ci, QTAtomContainer *settings);
ComponentResult MovieExportSetSettingsFromAtomContainer(MovieExportComponent ci, QTAtomContainer settings);

ComponentResult SCGetInfo(ComponentInstance ci, OSType infoType, void *info);
ComponentResult SCSetInfo(ComponentInstance ci, OSType infoType, void *info);
// Shows the compression settings dialog: codec and quality.
ComponentResult SCRequestImageSettings(ComponentInstance ci);
