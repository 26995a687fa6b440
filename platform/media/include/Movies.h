// The Movie Toolbox: movies read from and written to movie files (through the
// media layer's container code), their tracks and media, samples and sample
// descriptions, movie time and drawing into a graphics world.
#pragma once
#include "Files.h"
#include "ImageCompression.h"
#include "MacMemory.h"
#include "Quickdraw.h"
#include "Sound.h"

typedef struct MovieType *Movie;
typedef struct TrackRecord *Track;
typedef struct MediaRecord *Media;
typedef Handle SampleDescriptionHandle;
typedef Handle QTAtomContainer;

enum : OSType {
    VideoMediaType = FOUR_CHAR_CODE("vide"),
    SoundMediaType = FOUR_CHAR_CODE("soun"),
    VisualMediaCharacteristic = FOUR_CHAR_CODE("eyes"),
    AudioMediaCharacteristic = FOUR_CHAR_CODE("ears"),
    MovieFileType = FOUR_CHAR_CODE("MooV"),
    HandleDataHandlerSubType = FOUR_CHAR_CODE("hndl"),
    AliasDataHandlerSubType = FOUR_CHAR_CODE("alis"),
    MovieExportType = FOUR_CHAR_CODE("spit"),
};

// Permissions of OpenMovieFile.
enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };

// NewMovieFromFile flags.
enum : SInt16 {
    newMovieActive = 1 << 0,
    newMovieDontResolveDataRefs = 1 << 1,
    newMovieDontAskUnresolvedDataRefs = 1 << 2,
};

// CreateMovieFile flags.
enum : UInt32 {
    createMovieFileDeleteCurFile = 1u << 31,
    createMovieFileDontCreateMovie = 1u << 30,
    createMovieFileDontOpenFile = 1u << 29,
    createMovieFileDontCreateResFile = 1u << 28,
};

// FlattenMovieData flags.
enum : SInt32 {
    flattenAddMovieToDataFork = 1 << 0,
    flattenActiveTracksOnly = 1 << 2,
    flattenDontInterleaveFlatten = 1 << 3,
    flattenFSSpecPtrIsDataRefRecordPtr = 1 << 4,
    flattenCompressMovieResource = 1 << 5,
    flattenForceMovieResourceBeforeMovieData = 1 << 6,
};

// GetMovieIndTrackType flags.
enum : SInt32 {
    movieTrackMediaType = 1 << 0,
    movieTrackCharacteristic = 1 << 1,
    movieTrackEnabledOnly = 1 << 2,
};

// Sample flags.
enum : SInt16 { mediaSampleNotSync = 1 << 0, mediaSampleShadowSync = 1 << 1 };

// GetMovieNextInterestingTime flags.
enum : SInt16 {
    nextTimeMediaSample = 1 << 0,
    nextTimeMediaEdit = 1 << 1,
    nextTimeTrackEdit = 1 << 2,
    nextTimeSyncSample = 1 << 3,
    nextTimeStep = 1 << 4,
    nextTimeEdgeOK = 1 << 14,
    nextTimeIgnoreActiveSegment = SInt16(1 << 15),
};

// Data reference attributes.
enum : SInt32 { dataRefSelfReference = 1 << 0, dataRefWasNotResolved = 1 << 1 };

// ConvertMovieToFile flags.
enum : SInt32 {
    showUserSettingsDialog = 1 << 1,
    movieToFileOnlyExport = 1 << 2,
    movieFileSpecValid = 1 << 3,
};

OSErr GetMoviesError();

// Movie files. A reference number stands for an open file.
OSErr CreateMovieFile(const FSSpec *fileSpec, OSType creator, ScriptCode scriptTag, SInt32 createMovieFileFlags,
                      SInt16 *resRefNum, Movie *newmovie);
OSErr OpenMovieFile(const FSSpec *fileSpec, SInt16 *resRefNum, SInt8 permission);
OSErr CloseMovieFile(SInt16 resRefNum);
OSErr NewMovieFromFile(Movie *theMovie, SInt16 resRefNum, SInt16 *resId, StringPtr resName, SInt16 newMovieFlags,
                       Boolean *dataRefWasChanged);
// Writes the movie, with the data of every track, into the file.
OSErr AddMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 *resId, ConstStr255Param resName);
OSErr UpdateMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 resId, ConstStr255Param resName);
Movie FlattenMovieData(Movie theMovie, SInt32 movieFlattenFlags, const FSSpec *theFile, OSType creator,
                       ScriptCode scriptTag, SInt32 createMovieFileFlags);
OSErr ConvertMovieToFile(Movie theMovie, Track onlyTrack, FSSpec *outputFile, OSType fileType, OSType creator,
                         ScriptCode scriptTag, SInt16 *resID, SInt32 flags, ComponentInstance userComp);

// Movies.
Movie NewMovie(SInt32 flags);
void DisposeMovie(Movie theMovie);
TimeScale GetMovieTimeScale(Movie theMovie);
void SetMovieTimeScale(Movie theMovie, TimeScale timeScale);
TimeValue GetMovieDuration(Movie theMovie);
Fixed GetMovieRate(Movie theMovie);
void GetMovieBox(Movie theMovie, Rect *boxRect);
SInt32 GetMovieTrackCount(Movie theMovie);
Track GetMovieIndTrack(Movie theMovie, SInt32 index);
Track GetMovieIndTrackType(Movie theMovie, SInt32 index, OSType trackType, SInt32 flags);
void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh);
void SetMovieTimeValue(Movie theMovie, TimeValue newtime);
TimeValue GetMovieTime(Movie theMovie, void *currentTime);
// Marks the movie for drawing; MoviesTask then draws its current frame.
OSErr UpdateMovie(Movie theMovie);
void MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse);
void GetMovieNextInterestingTime(Movie theMovie, SInt16 interestingTimeFlags, SInt16 numMediaTypes,
                                 const OSType *whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue *interestingTime, TimeValue *interestingDuration);

// Tracks.
Track NewMovieTrack(Movie theMovie, Fixed width, Fixed height, SInt16 trackVolume);
Media GetTrackMedia(Track theTrack);
TimeValue GetTrackDuration(Track theTrack);
// The media time shown at a track time (in the movie's scale); -1 in an empty
// edit or outside the track.
TimeValue TrackTimeToMediaTime(TimeValue value, Track theTrack);
Boolean GetTrackEnabled(Track theTrack);
SInt16 GetTrackLayer(Track theTrack);
SInt32 GetTrackUsage(Track theTrack);
void GetTrackDimensions(Track theTrack, Fixed *width, Fixed *height);
void GetTrackMatrix(Track theTrack, MatrixRecord *matrix);
SInt16 GetTrackVolume(Track theTrack);
OSErr InsertMediaIntoTrack(Track theTrack, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate);
OSErr ScaleTrackSegment(Track theTrack, TimeValue startTime, TimeValue oldDuration, TimeValue newDuration);

// Media.
Media NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType dataRefType);
OSErr BeginMediaEdits(Media theMedia);
OSErr EndMediaEdits(Media theMedia);
TimeValue GetMediaDuration(Media theMedia);
TimeScale GetMediaTimeScale(Media theMedia);
void SetMediaTimeScale(Media theMedia, TimeScale timeScale);
void GetMediaHandlerDescription(Media theMedia, OSType *mediaType, Str255 creatorName, OSType *creatorManufacturer);
OSErr GetMediaDataRefCount(Media theMedia, SInt16 *count);
OSErr GetMediaDataRef(Media theMedia, SInt16 index, Handle *dataRef, OSType *dataRefType, SInt32 *dataRefAttributes);
SInt32 GetMediaSampleDescriptionCount(Media theMedia);
// Copies description 'index' (from 1) into descH; the error is GetMoviesError's.
void GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH);
OSErr SetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH);
OSErr AddMediaSample(Media theMedia, Handle dataIn, SInt32 inOffset, UInt32 size, TimeValue durationPerSample,
                     SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags,
                     TimeValue *sampleTime);
// The data lies at dataOffset of the media's own data file.
OSErr AddMediaSampleReference(Media theMedia, SInt32 dataOffset, UInt32 size, TimeValue durationPerSample,
                              SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags,
                              TimeValue *sampleTime);
// The sample at 'time' (sound: the run of samples from there to the end of
// its chunk, at most maxNumberOfSamples when not 0). dataOut grows to the
// data's size; maxSizeToGrow (not 0) bounds it.
OSErr GetMediaSample(Media theMedia, Handle dataOut, SInt32 maxSizeToGrow, SInt32 *size, TimeValue time,
                     TimeValue *sampleTime, TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                     SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples,
                     SInt16 *sampleFlags);
OSErr GetMediaSampleReference(Media theMedia, SInt32 *dataOffset, SInt32 *size, TimeValue time, TimeValue *sampleTime,
                              TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH,
                              SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples,
                              SInt16 *sampleFlags);

// Atom containers: settings of components.
OSErr QTDisposeAtomContainer(QTAtomContainer atomData);
