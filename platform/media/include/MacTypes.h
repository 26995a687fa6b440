// The basic types, error codes and records of the QuickTime calls. Every
// 'long' of those calls is 32 bits here (SInt32), as on the system the
// program was written for.
#pragma once
#include <cstddef>
#include <cstdint>

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef int64_t SInt64;
typedef uint64_t UInt64;
typedef unsigned char Boolean;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef SInt32 ComponentResult;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef SInt32 Fixed;
typedef UInt32 UnsignedFixed;
typedef SInt16 ScriptCode;
typedef SInt32 Size;
typedef char *Ptr;
typedef Ptr *Handle;
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char *StringPtr;
typedef const unsigned char *ConstStr255Param;
typedef SInt32 TimeValue;
typedef SInt32 TimeScale;

// Four characters packed with the first in the most significant byte.
constexpr OSType FOUR_CHAR_CODE(const char (&s)[5])
{
    return (OSType(UInt8(s[0])) << 24) | (OSType(UInt8(s[1])) << 16) | (OSType(UInt8(s[2])) << 8) | OSType(UInt8(s[3]));
}

enum : OSErr {
    noErr = 0,
    unimpErr = -4,
    ioErr = -36,
    eofErr = -39,
    fnfErr = -43,
    paramErr = -50,
    memFullErr = -108,
    nilHandleErr = -109,
    memWZErr = -111,
    userCanceledErr = -128,
    siUnknownInfoType = -231,
    badComponentInstance = -2147,  // as an OSErr of the Component Manager calls
    badComponentSelector = -2148,
    couldNotResolveDataRef = -2000,
    badImageDescription = -2001,
    badPublicMovieAtom = -2002,
    cantFindHandler = -2003,
    cantOpenHandler = -2004,
    badComponentType = -2005,
    noMediaHandler = -2006,
    noDataHandler = -2007,
    invalidMedia = -2008,
    invalidTrack = -2009,
    invalidMovie = -2010,
    invalidSampleTable = -2011,
    invalidDataRef = -2012,
    invalidHandler = -2013,
    invalidDuration = -2014,
    invalidTime = -2015,
    cantPutPublicMovieAtom = -2016,
    badEditList = -2017,
    mediaTypesDontMatch = -2018,
    movieToolboxUninitialized = -2020,
    invalidEditState = -2023,
    maxSizeToGrowTooSmall = -2027,
    badTrackIndex = -2028,
    timeNotInMedia = -2032,
    invalidSampleNum = -2037,
    invalidSampleDescIndex = -2039,
    invalidSampleDescription = -2041,
    noMovieFound = -2048,
    invalidAtomContainer = -2057,
    notEnoughDataErr = -2149,
    gestaltUndefSelectorErr = -5551,
    codecErr = -8960,
    noCodecErr = -8961,
    codecUnimpErr = -8962,
    codecSizeErr = -8963,
    codecBadDataErr = -8969,
    badSoundFormat = -206,
};

struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};

struct Point {
    SInt16 v;
    SInt16 h;
};

// A file: the volume and folder numbers are kept for callers that copy them;
// the file itself is named by its native path (UTF-8).
struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name;              // the last path element, length-prefixed (cut at 63)
    char nativePath[4096];   // zero-terminated UTF-8 path
};

struct FInfo {
    OSType fdType;
    OSType fdCreator;
    UInt16 fdFlags;
    Point fdLocation;
    SInt16 fdFldr;
};

struct MatrixRecord {
    Fixed matrix[3][3];
};
