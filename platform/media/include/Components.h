// The Component Manager: the image codecs, sound compressors and movie
// exporters of the media layer, found by type, subtype and manufacturer.
#pragma once
#include "MacTypes.h"

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

typedef struct ComponentRecord *Component;
typedef struct ComponentInstanceRecord *ComponentInstance;

enum : OSType {
    kAnyComponentType = 0,
    kAnyComponentSubType = 0,
    kAnyComponentManufacturer = 0,
};

Component FindNextComponent(Component aComponent, ComponentDescription *looking);
ComponentInstance OpenComponent(Component aComponent);
ComponentInstance OpenDefaultComponent(OSType componentType, OSType componentSubType);
OSErr CloseComponent(ComponentInstance aComponentInstance);
// The name arrives as a length-prefixed string in componentName; the other
// handles may be null.
OSErr GetComponentInfo(Component aComponent, ComponentDescription *cd, Handle componentName, Handle componentInfo,
                       Handle componentIcon);
