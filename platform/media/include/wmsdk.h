// The Windows Media format layer: profiles and codec information over the
// codecs the media layer can write into Windows Media files.
#pragma once

#include <wmmediatype.h>
#include <wmsdkidl.h>
#include <wmreader.h>
#include <wmwriter.h>

// A new profile manager holding its first reference.
STDAPI WMCreateProfileManager(IWMProfileManager **ppProfileManager);
