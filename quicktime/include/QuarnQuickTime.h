// The QuickTime bridge: every QuickTime call of the program, serialised on
// one process-wide lock. QQT_<name> takes the lock, calls <name> with the
// same arguments and returns its result unchanged.
#pragma once
#include <FixMath.h>
#include <Gestalt.h>
#include <QTML.h>
#include <QuickTimeComponents.h>
#include <TextUtils.h>

// Holds the bridge's lock for a sequence of calls (those that depend on the
// current port and its clip). The lock is re-entrant for its owning thread.
class CLockQuickTime {
public:
    // Waits until no other thread holds the lock. A second object on the same thread only nests,
    // and another thread gets in when the outermost one is destroyed.
    CLockQuickTime();
    ~CLockQuickTime();
    // A copy would leave the critical section once more than it was entered, since a generated
    // copy constructor would not take the lock.
    CLockQuickTime(const CLockQuickTime &) = delete;
    // Assignment changes nothing: each object keeps its own hold and has no data to copy.
    CLockQuickTime &operator=(const CLockQuickTime &) { return *this; }
};

// On Windows this comes before QQT_EnterMovies, and shutting down goes the other way round:
// QQT_ExitMovies, then QQT_TerminateQTML.
OSErr QQT_InitializeQTML(SInt32 flag);
void QQT_TerminateQTML();
OSErr QQT_EnterMovies();
void QQT_ExitMovies();
OSErr QQT_QTMLGetCanonicalPathName(const char *inName, char *outName, SInt32 outLen);
// The movie file calls take an FSSpec, so a Windows path goes through this first.
OSErr QQT_NativePathNameToFSSpec(const char *inName, FSSpec *outFile, SInt32 flags);
Movie QQT_NewMovie(SInt32 flags);
// The open file's resRefNum goes back through QQT_CloseMovieFile and the new movie through
// QQT_DisposeMovie; giving back one does not give back the other.
OSErr QQT_CreateMovieFile(const FSSpec *fileSpec, OSType creator, ScriptCode scriptTag, SInt32 createMovieFileFlags, SInt16 *resRefNum, Movie *newmovie);
OSErr QQT_CloseMovieFile(SInt16 resRefNum);
// Stores the movie's description in the file, so it comes after the tracks and media are complete;
// later changes go in with QQT_UpdateMovieResource.
OSErr QQT_AddMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 *resId, ConstStr255Param resName);
OSErr QQT_UpdateMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 resId, ConstStr255Param resName);
void QQT_DisposeMovie(Movie theMovie);
// Width and height are 16.16 fixed point: 640 pixels are 640 * 65536 = 41943040. A sound track has
// 0 for both.
Track QQT_NewMovieTrack(Movie theMovie, Fixed width, Fixed height, SInt16 trackVolume);
Media QQT_NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType dataRefType);
// Opens the media for new sample data. QQT_AddMediaSample belongs between this call and
// QQT_EndMediaEdits.
OSErr QQT_BeginMediaEdits(Media theMedia);
OSErr QQT_EndMediaEdits(Media theMedia);
QDErr QQT_QTNewGWorld(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
QDErr QQT_QTNewGWorldFromPtr(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags, void *baseAddr, long rowBytes);
Boolean QQT_LockPixels(PixMapHandle pm);
void QQT_DisposeGWorld(GWorldPtr offscreenGWorld);
// Gives the current port and device as a pair, to be put back with QQT_SetGWorld after drawing
// elsewhere.
void QQT_GetGWorld(CGrafPtr *port, GDHandle *gdh);
void QQT_SetGWorld(CGrafPtr port, GDHandle gdh);
void QQT_SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh);
// Starts a sequence: QQT_CompressSequenceFrame then takes seqID once a frame, and
// QQT_CDSequenceEnd frees it.
OSErr QQT_CompressSequenceBegin(ImageSequence *seqID, PixMapHandle src, PixMapHandle prev, const Rect *srcRect, const Rect *prevRect, SInt16 colorDepth, CodecType cType, CompressorComponent codec, CodecQ spatialQuality, CodecQ temporalQuality, SInt32 keyFrameRate, CTabHandle ctable, CodecFlags flags, ImageDescriptionHandle desc);
OSErr QQT_GetMaxCompressionSize(PixMapHandle src, const Rect *srcRect, SInt16 colorDepth, CodecQ quality, CodecType cType, CompressorComponent codec, SInt32 *size);
// A null result means the memory could not be had. The caller owns the handle until
// QQT_DisposeHandle, or until a call that takes it over.
Handle QQT_NewHandle(Size byteCount);
void QQT_MoveHHi(Handle h);
void QQT_HLock(Handle h);
void QQT_HLockHi(Handle h);
void QQT_HUnlock(Handle h);
// Hands back proc itself under the other type, so nothing is allocated and the matching dispose
// call frees nothing.
SoundConverterFillBufferDataUPP QQT_NewSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataProcPtr proc);
Ptr QQT_StripAddress(void *theAddress);
OSErr QQT_PtrToHand(const void *srcPtr, Handle *dstHndl, SInt32 size);
OSErr QQT_CDSequenceEnd(ImageSequence seqID);
void QQT_DisposeHandle(Handle h);
// The address is good only while the pixels are locked, so QQT_LockPixels comes first.
Ptr QQT_GetPixBaseAddr(PixMapHandle pm);
OSErr QQT_CompressSequenceFrame(ImageSequence seqID, PixMapHandle src, const Rect *srcRect, CodecFlags flags, Ptr data, SInt32 *dataSize, UInt8 *similarity, ICMCompletionProcRecordPtr asyncCompletionProc);
OSErr QQT_AddMediaSample(Media theMedia, Handle dataIn, SInt32 inOffset, UInt32 size, TimeValue durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags, TimeValue *sampleTime);
// Counted in the media's time scale: 1200 at 600 units a second is 2 seconds.
TimeValue QQT_GetMediaDuration(Media theMedia);
TimeScale QQT_GetMediaTimeScale(Media theMedia);
void QQT_SetMediaTimeScale(Media theMedia, TimeScale timeScale);
// Counted in the movie's time scale, not the media's, so it cannot be compared with
// QQT_GetMediaDuration without converting.
TimeValue QQT_GetTrackDuration(Track theTrack);
TimeValue QQT_TrackTimeToMediaTime(TimeValue value, Track theTrack);
TimeScale QQT_GetMovieTimeScale(Movie theMovie);
void QQT_SetMovieTimeScale(Movie theMovie, TimeScale timeScale);
TimeValue QQT_GetMovieDuration(Movie theMovie);
OSErr QQT_InsertMediaIntoTrack(Track theTrack, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration, Fixed mediaRate);
// The list is allocated by the call and goes back through QQT_DisposeCodecNameList.
OSErr QQT_GetCodecNameList(CodecNameSpecListPtr *list, SInt16 showAll);
OSErr QQT_DisposeCodecNameList(CodecNameSpecListPtr list);
OSErr QQT_GetCodecInfo(CodecInfo *info, CodecType cType, CodecComponent codec);
// Makes a Pascal string, whose first byte is the length: "abc" becomes 3, a, b, c and needs no
// closing zero.
void QQT_c2pstrcpy(Str255 dst, const char *src);
void QQT_p2cstrcpy(char *dst, ConstStr255Param src);
ComponentResult QQT_ImageCodecInitialize(ComponentInstance ci, ImageSubCodecDecompressCapabilities *cap);
ComponentResult QQT_ImageCodecRequestSettings(ComponentInstance ci, Handle settings, Rect *rp, ModalFilterUPP filterProc);
ComponentResult QQT_ImageCodecGetSettings(ComponentInstance ci, Handle settings);
ComponentResult QQT_ImageCodecSetSettings(ComponentInstance ci, Handle settings);
Handle QQT_NewEmptyHandle();
Handle QQT_NewHandleClear(Size byteCount);
Size QQT_GetHandleSize(Handle h);
OSErr QQT_PtrAndHand(const void *ptr1, Handle hand2, SInt32 size);
ComponentInstance QQT_OpenComponent(Component aComponent);
ComponentInstance QQT_OpenDefaultComponent(OSType componentType, OSType componentSubType);
OSErr QQT_CloseComponent(ComponentInstance aComponentInstance);
Component QQT_FindNextComponent(Component aComponent, ComponentDescription *looking);
OSErr QQT_SetCSequenceQuality(ImageSequence seqID, CodecQ spatialQuality, CodecQ temporalQuality);
OSErr QQT_SetCSequenceKeyFrameRate(ImageSequence seqID, SInt32 keyFrameRate);
// The converter calls go in order: open, set any options, begin, convert as often as needed, end,
// close.
OSErr QQT_SoundConverterOpen(const SoundComponentData *inputFormat, const SoundComponentData *outputFormat, SoundConverter *sc);
OSErr QQT_SoundConverterClose(SoundConverter sc);
OSErr QQT_SoundConverterGetBufferSizes(SoundConverter sc, UInt32 inputBytesTarget, UInt32 *inputFrames, UInt32 *inputBytes, UInt32 *outputBytes);
OSErr QQT_SoundConverterBeginConversion(SoundConverter sc);
OSErr QQT_SoundConverterEndConversion(SoundConverter sc, void *outputPtr, UInt32 *outputFrames, UInt32 *outputBytes);
OSErr QQT_SoundConverterConvertBuffer(SoundConverter sc, const void *inputPtr, UInt32 inputFrames, void *outputPtr, UInt32 *outputFrames, UInt32 *outputBytes);
OSErr QQT_SoundConverterGetInfo(SoundConverter sc, OSType selector, void *infoPtr);
OSErr QQT_SoundConverterSetInfo(SoundConverter sc, OSType selector, void *infoPtr);
OSErr QQT_AddSoundDescriptionExtension(SoundDescriptionHandle desc, Handle extension, OSType idType);
OSErr QQT_GetCompressionInfo(SInt16 compressionID, OSType format, SInt16 numChannels, SInt16 sampleSize, CompressionInfoPtr cp);
ComponentResult QQT_MovieExportDoUserDialog(MovieExportComponent ci, Movie theMovie, Track onlyThisTrack, TimeValue startTime, TimeValue duration, Boolean *canceled);
// The container is made by the call and belongs to the caller, who frees it with
// QQT_QTDisposeAtomContainer.
ComponentResult QQT_MovieExportGetSettingsAsAtomContainer(MovieExportComponent ci, QTAtomContainer *settings);
ComponentResult QQT_MovieExportSetSettingsFromAtomContainer(MovieExportComponent ci, QTAtomContainer settings);
OSErr QQT_SetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH);
OSErr QQT_QTDisposeAtomContainer(QTAtomContainer atomData);
OSErr QQT_ConvertMovieToFile(Movie theMovie, Track onlyTrack, FSSpec *outputFile, OSType fileType, OSType creator, ScriptCode scriptTag, SInt16 *resID, SInt32 flags, ComponentInstance userComp);
OSErr QQT_SoundManagerGetInfo(OSType selector, void *infoPtr);
OSErr QQT_SoundManagerSetInfo(OSType selector, const void *infoPtr);
// infoType decides what info must point to; the void pointer gives the compiler nothing to check.
ComponentResult QQT_SCSetInfo(ComponentInstance ci, OSType infoType, void *info);
ComponentResult QQT_SCGetInfo(ComponentInstance ci, OSType infoType, void *info);
ComponentResult QQT_SCRequestImageSettings(ComponentInstance ci);
Movie QQT_FlattenMovieData(Movie theMovie, SInt32 movieFlattenFlags, const FSSpec *theFile, OSType creator, ScriptCode scriptTag, SInt32 createMovieFileFlags);
ComponentResult QQT_SoundComponentGetInfo(ComponentInstance ti, SoundSource sourceID, OSType selector, void *infoPtr);
OSErr QQT_GetComponentInfo(Component aComponent, ComponentDescription *cd, Handle componentName, Handle componentInfo, Handle componentIcon);
OSErr QQT_MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle *idh);
OSErr QQT_SoundConverterFillBuffer(SoundConverter sc, SoundConverterFillBufferDataUPP fillBufferDataUPP, void *fillBufferDataRefCon, void *outputBuffer, UInt32 outputBufferByteSize, UInt32 *bytesWritten, UInt32 *framesWritten, UInt32 *outputFlags);
void QQT_DisposeSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataUPP upp);
OSErr QQT_SetCSequenceDataRateParams(ImageSequence seqID, DataRateParamsPtr params);
OSErr QQT_GetMediaDataRef(Media theMedia, SInt16 index, Handle *dataRef, OSType *dataRefType, SInt32 *dataRefAttributes);
OSErr QQT_NewMovieFromFile(Movie *theMovie, SInt16 resRefNum, SInt16 *resId, StringPtr resName, SInt16 newMovieFlags, Boolean *dataRefWasChanged);
// The reference number is what QQT_NewMovieFromFile reads from; the file can be closed once the
// movie is loaded.
OSErr QQT_OpenMovieFile(const FSSpec *fileSpec, SInt16 *resRefNum, SInt8 permission);
// Tells how the last movie call went, for those with no error result of their own. Hold a
// CLockQuickTime over that call and this one, so that no other thread's call comes between.
OSErr QQT_GetMoviesError();
Track QQT_GetMovieIndTrackType(Movie theMovie, SInt32 index, OSType trackType, SInt32 flags);
Media QQT_GetTrackMedia(Track theTrack);
Track QQT_GetMovieIndTrack(Movie theMovie, SInt32 index);
SInt32 QQT_GetMovieTrackCount(Movie theMovie);
// Gives the number of data references, the upper limit for the index of QQT_GetMediaDataRef, which
// starts at 1.
OSErr QQT_GetMediaDataRefCount(Media theMedia, SInt16 *count);
OSErr QQT_AddMediaSampleReference(Media theMedia, SInt32 dataOffset, UInt32 size, TimeValue durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags, TimeValue *sampleTime);
OSErr QQT_GetMediaSampleReference(Media theMedia, SInt32 *dataOffset, SInt32 *size, TimeValue time, TimeValue *sampleTime, TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples, SInt16 *sampleFlags);
OSErr QQT_ScaleTrackSegment(Track theTrack, TimeValue startTime, TimeValue oldDuration, TimeValue newDuration);
Fixed QQT_GetMovieRate(Movie theMovie);
void QQT_GetMovieBox(Movie theMovie, Rect *boxRect);
OSErr QQT_Gestalt(OSType selector, SInt32 *response);
OSErr QQT_FSpGetFInfo(const FSSpec *spec, FInfo *fndrInfo);
Boolean QQT_GetTrackEnabled(Track theTrack);
SInt16 QQT_GetTrackLayer(Track theTrack);
SInt32 QQT_GetTrackUsage(Track theTrack);
void QQT_GetTrackDimensions(Track theTrack, Fixed *width, Fixed *height);
void QQT_GetTrackMatrix(Track theTrack, MatrixRecord *matrix);
SInt16 QQT_GetTrackVolume(Track theTrack);
// creatorName is passed as a plain pointer, so the caller must supply the full 256 bytes of a
// Str255; it is filled as a Pascal string.
void QQT_GetMediaHandlerDescription(Media theMedia, OSType *mediaType, Str255 creatorName, OSType *creatorManufacturer);
SInt32 QQT_Fix2Long(Fixed x);
void QQT_GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH);
SInt32 QQT_GetMediaSampleDescriptionCount(Media theMedia);
OSErr QQT_GetImageDescriptionExtension(ImageDescriptionHandle desc, Handle *extension, SInt32 idType, SInt32 index);
OSErr QQT_CountImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 idType, SInt32 *count);
// Walks the types present: start with *idType at 0 and call again with the value returned, until
// it is 0 once more.
OSErr QQT_GetNextImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 *idType);
PixMapHandle QQT_GetGWorldPixMap(GWorldPtr offscreenGWorld);
// Copies the current port's clip into rgn, which must already exist from QQT_NewRgn.
void QQT_GetClip(RgnHandle rgn);
void QQT_SetClip(RgnHandle rgn);
// Replaces the clip of the current port. Code that must leave the port as it was saves the clip
// with QQT_GetClip and puts it back with QQT_SetClip, under one CLockQuickTime.
void QQT_ClipRect(const Rect *r);
RgnHandle QQT_NewRgn();
void QQT_DisposeRgn(RgnHandle rgn);
OSErr QQT_UpdateMovie(Movie theMovie);
void QQT_MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse);
void QQT_SetMovieTimeValue(Movie theMovie, TimeValue newtime);
OSErr QQT_GetMediaSample(Media theMedia, Handle dataOut, SInt32 maxSizeToGrow, SInt32 *size, TimeValue time, TimeValue *sampleTime, TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples, SInt16 *sampleFlags);
OSErr QQT_GetSoundDescriptionExtension(SoundDescriptionHandle desc, Handle *extension, OSType idType);
OSErr QQT_AddImageDescriptionExtension(ImageDescriptionHandle desc, Handle extension, SInt32 idType);
// The sign of rate gives the direction of the search, forwards when positive.
void QQT_GetMovieNextInterestingTime(Movie theMovie, SInt16 interestingTimeFlags, SInt16 numMediaTypes, const OSType *whichMediaTypes, TimeValue time, Fixed rate, TimeValue *interestingTime, TimeValue *interestingDuration);
