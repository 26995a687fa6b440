// The wrappers: each holds the bridge's lock for exactly its call.
#include <QuarnQuickTime.h>

OSErr QQT_InitializeQTML(SInt32 flag)
{
    // The lock is a named object, so it lives to the end of the function; an unnamed temporary
    // would be destroyed at once and leave the call below without the lock.
    CLockQuickTime lock;
    // The result is taken before the lock's destructor runs, so the whole call is covered. The
    // wrappers below follow the same pattern.
    return InitializeQTML(flag);
}

void QQT_TerminateQTML()
{
    // Waits for a bridge call in progress on another thread to finish before QTML shuts down; that
    // none follows afterwards is up to the caller.
    CLockQuickTime lock;
    TerminateQTML();
}

OSErr QQT_EnterMovies()
{
    CLockQuickTime lock;
    return EnterMovies();
}

void QQT_ExitMovies()
{
    CLockQuickTime lock;
    ExitMovies();
}

// outLen is the room in outName. Both are passed on unchecked, so the caller must give the true
// size of the buffer.
OSErr QQT_QTMLGetCanonicalPathName(const char *inName, char *outName, SInt32 outLen)
{
    CLockQuickTime lock;
    return QTMLGetCanonicalPathName(inName, outName, outLen);
}

OSErr QQT_NativePathNameToFSSpec(const char *inName, FSSpec *outFile, SInt32 flags)
{
    CLockQuickTime lock;
    return NativePathNameToFSSpec(inName, outFile, flags);
}

// Failure shows as a null movie; the reason is then to be had from QQT_GetMoviesError.
Movie QQT_NewMovie(SInt32 flags)
{
    CLockQuickTime lock;
    return NewMovie(flags);
}

OSErr QQT_CreateMovieFile(const FSSpec *fileSpec, OSType creator, ScriptCode scriptTag, SInt32 createMovieFileFlags, SInt16 *resRefNum, Movie *newmovie)
{
    CLockQuickTime lock;
    return CreateMovieFile(fileSpec, creator, scriptTag, createMovieFileFlags, resRefNum, newmovie);
}

// Closes only the file: a movie made or loaded through it stays valid and still has to be disposed
// of.
OSErr QQT_CloseMovieFile(SInt16 resRefNum)
{
    CLockQuickTime lock;
    return CloseMovieFile(resRefNum);
}

OSErr QQT_AddMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 *resId, ConstStr255Param resName)
{
    CLockQuickTime lock;
    return AddMovieResource(theMovie, resRefNum, resId, resName);
}

// Rewrites an existing resource, so resId is passed by value here; it is the number
// QQT_AddMovieResource gave back through its pointer.
OSErr QQT_UpdateMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 resId, ConstStr255Param resName)
{
    CLockQuickTime lock;
    return UpdateMovieResource(theMovie, resRefNum, resId, resName);
}

// The movie's tracks and media go with it, so Track and Media values obtained from it must not be
// used afterwards.
void QQT_DisposeMovie(Movie theMovie)
{
    CLockQuickTime lock;
    DisposeMovie(theMovie);
}

Track QQT_NewMovieTrack(Movie theMovie, Fixed width, Fixed height, SInt16 trackVolume)
{
    CLockQuickTime lock;
    return NewMovieTrack(theMovie, width, height, trackVolume);
}

// timeScale is the number of units in a second for sample durations: at 600, one frame of 25 a
// second lasts 24 units.
Media QQT_NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType dataRefType)
{
    CLockQuickTime lock;
    return NewTrackMedia(theTrack, mediaType, timeScale, dataRef, dataRefType);
}

OSErr QQT_BeginMediaEdits(Media theMedia)
{
    CLockQuickTime lock;
    return BeginMediaEdits(theMedia);
}

OSErr QQT_EndMediaEdits(Media theMedia)
{
    CLockQuickTime lock;
    return EndMediaEdits(theMedia);
}

QDErr QQT_QTNewGWorld(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags)
{
    CLockQuickTime lock;
    return QTNewGWorld(offscreenGWorld, pixelFormat, boundsRect, cTable, aGDevice, flags);
}

// The world draws straight into the caller's memory at baseAddr. That memory must outlive the
// world, and disposing of the world does not free it.
QDErr QQT_QTNewGWorldFromPtr(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags, void *baseAddr, long rowBytes)
{
    CLockQuickTime lock;
    return QTNewGWorldFromPtr(offscreenGWorld, pixelFormat, boundsRect, cTable, aGDevice, flags, baseAddr, rowBytes);
}

// A false result means the pixel memory is gone, and the address from QQT_GetPixBaseAddr must not
// be used.
Boolean QQT_LockPixels(PixMapHandle pm)
{
    CLockQuickTime lock;
    return LockPixels(pm);
}

// The caller puts back the port it saved before this call, or the current port would still be the
// world disposed of.
void QQT_DisposeGWorld(GWorldPtr offscreenGWorld)
{
    CLockQuickTime lock;
    DisposeGWorld(offscreenGWorld);
}

void QQT_GetGWorld(CGrafPtr *port, GDHandle *gdh)
{
    CLockQuickTime lock;
    GetGWorld(port, gdh);
}

// The port set here stays current after this call's lock is released. A caller that draws next
// needs a CLockQuickTime of its own around both steps, or another thread could change the port
// between them.
void QQT_SetGWorld(CGrafPtr port, GDHandle gdh)
{
    CLockQuickTime lock;
    SetGWorld(port, gdh);
}

void QQT_SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh)
{
    CLockQuickTime lock;
    SetMovieGWorld(theMovie, port, gdh);
}

// desc must be an existing handle. The call fills it in, and the same handle later serves, cast,
// as the sample description when the frames are added to a media.
OSErr QQT_CompressSequenceBegin(ImageSequence *seqID, PixMapHandle src, PixMapHandle prev, const Rect *srcRect, const Rect *prevRect, SInt16 colorDepth, CodecType cType, CompressorComponent codec, CodecQ spatialQuality, CodecQ temporalQuality, SInt32 keyFrameRate, CTabHandle ctable, CodecFlags flags, ImageDescriptionHandle desc)
{
    CLockQuickTime lock;
    return CompressSequenceBegin(seqID, src, prev, srcRect, prevRect, colorDepth, cType, codec, spatialQuality, temporalQuality, keyFrameRate, ctable, flags, desc);
}

// Gives an upper bound for one compressed frame before anything is compressed, which is the size
// the data buffer of QQT_CompressSequenceFrame needs.
OSErr QQT_GetMaxCompressionSize(PixMapHandle src, const Rect *srcRect, SInt16 colorDepth, CodecQ quality, CodecType cType, CompressorComponent codec, SInt32 *size)
{
    CLockQuickTime lock;
    return GetMaxCompressionSize(src, srcRect, colorDepth, quality, cType, codec, size);
}

Handle QQT_NewHandle(Size byteCount)
{
    CLockQuickTime lock;
    return NewHandle(byteCount);
}

// Moves the block to the end of the heap, so it belongs before QQT_HLock: a locked block cannot be
// moved.
void QQT_MoveHHi(Handle h)
{
    CLockQuickTime lock;
    MoveHHi(h);
}

// The block's lock is not the bridge's lock: it lasts beyond this call, until QQT_HUnlock, and
// keeps a pointer taken from *h valid meanwhile.
void QQT_HLock(Handle h)
{
    CLockQuickTime lock;
    HLock(h);
}

// Does the work of QQT_MoveHHi and QQT_HLock in one call, and so under one hold of the bridge's
// lock.
void QQT_HLockHi(Handle h)
{
    CLockQuickTime lock;
    HLockHi(h);
}

void QQT_HUnlock(Handle h)
{
    CLockQuickTime lock;
    HUnlock(h);
}

// Makes a new handle with a copy of size bytes, so the source can be released at once and the
// caller has *dstHndl to dispose of.
OSErr QQT_PtrToHand(const void *srcPtr, Handle *dstHndl, SInt32 size)
{
    CLockQuickTime lock;
    return PtrToHand(srcPtr, dstHndl, size);
}

// Comes after the last frame; seqID must not be used again.
OSErr QQT_CDSequenceEnd(ImageSequence seqID)
{
    CLockQuickTime lock;
    return CDSequenceEnd(seqID);
}

void QQT_DisposeHandle(Handle h)
{
    CLockQuickTime lock;
    DisposeHandle(h);
}

Ptr QQT_GetPixBaseAddr(PixMapHandle pm)
{
    CLockQuickTime lock;
    return GetPixBaseAddr(pm);
}

// A similarity of 0 marks a key frame, which the caller needs for the sample flags. With a null
// asyncCompletionProc the frame is finished on return; with one, compression may go on after the
// lock is released.
OSErr QQT_CompressSequenceFrame(ImageSequence seqID, PixMapHandle src, const Rect *srcRect, CodecFlags flags, Ptr data, SInt32 *dataSize, UInt8 *similarity, ICMCompletionProcRecordPtr asyncCompletionProc)
{
    CLockQuickTime lock;
    return CompressSequenceFrame(seqID, src, srcRect, flags, data, dataSize, similarity, asyncCompletionProc);
}

// inOffset and size choose the bytes taken from dataIn: offset 100 and size 50 take bytes 100 to
// 149. durationPerSample is in the media's time scale.
OSErr QQT_AddMediaSample(Media theMedia, Handle dataIn, SInt32 inOffset, UInt32 size, TimeValue durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags, TimeValue *sampleTime)
{
    CLockQuickTime lock;
    return AddMediaSample(theMedia, dataIn, inOffset, size, durationPerSample, sampleDescriptionH, numberOfSamples, sampleFlags, sampleTime);
}

TimeValue QQT_GetMediaDuration(Media theMedia)
{
    CLockQuickTime lock;
    return GetMediaDuration(theMedia);
}

TimeScale QQT_GetMediaTimeScale(Media theMedia)
{
    CLockQuickTime lock;
    return GetMediaTimeScale(theMedia);
}

void QQT_SetMediaTimeScale(Media theMedia, TimeScale timeScale)
{
    CLockQuickTime lock;
    SetMediaTimeScale(theMedia, timeScale);
}

TimeValue QQT_GetTrackDuration(Track theTrack)
{
    CLockQuickTime lock;
    return GetTrackDuration(theTrack);
}

// Takes a time in the movie's scale and returns one in the media's, or -1 where the track has no
// media at that time.
TimeValue QQT_TrackTimeToMediaTime(TimeValue value, Track theTrack)
{
    CLockQuickTime lock;
    return TrackTimeToMediaTime(value, theTrack);
}

TimeScale QQT_GetMovieTimeScale(Movie theMovie)
{
    CLockQuickTime lock;
    return GetMovieTimeScale(theMovie);
}

void QQT_SetMovieTimeScale(Movie theMovie, TimeScale timeScale)
{
    CLockQuickTime lock;
    SetMovieTimeScale(theMovie, timeScale);
}

TimeValue QQT_GetMovieDuration(Movie theMovie)
{
    CLockQuickTime lock;
    return GetMovieDuration(theMovie);
}

// The times are in two scales. With a movie at 600 and a sound media at 44100, one second is 600
// in trackStart but 44100 in mediaTime and mediaDuration. A mediaRate of 65536 is normal speed.
OSErr QQT_InsertMediaIntoTrack(Track theTrack, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration, Fixed mediaRate)
{
    CLockQuickTime lock;
    return InsertMediaIntoTrack(theTrack, trackStart, mediaTime, mediaDuration, mediaRate);
}

OSErr QQT_GetCodecNameList(CodecNameSpecListPtr *list, SInt16 showAll)
{
    CLockQuickTime lock;
    return GetCodecNameList(list, showAll);
}

OSErr QQT_DisposeCodecNameList(CodecNameSpecListPtr list)
{
    CLockQuickTime lock;
    return DisposeCodecNameList(list);
}

OSErr QQT_GetCodecInfo(CodecInfo *info, CodecType cType, CodecComponent codec)
{
    CLockQuickTime lock;
    return GetCodecInfo(info, cType, codec);
}

void QQT_c2pstrcpy(Str255 dst, const char *src)
{
    CLockQuickTime lock;
    c2pstrcpy(dst, src);
}

// A Pascal string holds up to 255 characters, so dst needs room for 256 bytes with the closing
// zero.
void QQT_p2cstrcpy(char *dst, ConstStr255Param src)
{
    CLockQuickTime lock;
    p2cstrcpy(dst, src);
}

ComponentResult QQT_ImageCodecInitialize(ComponentInstance ci, ImageSubCodecDecompressCapabilities *cap)
{
    CLockQuickTime lock;
    return ImageCodecInitialize(ci, cap);
}

// The lock is held as long as the dialog is open, so bridge calls of other threads wait until the
// user closes it.
ComponentResult QQT_ImageCodecRequestSettings(ComponentInstance ci, Handle settings, Rect *rp, ModalFilterUPP filterProc)
{
    CLockQuickTime lock;
    return ImageCodecRequestSettings(ci, settings, rp, filterProc);
}

ComponentResult QQT_ImageCodecGetSettings(ComponentInstance ci, Handle settings)
{
    CLockQuickTime lock;
    return ImageCodecGetSettings(ci, settings);
}

ComponentResult QQT_ImageCodecSetSettings(ComponentInstance ci, Handle settings)
{
    CLockQuickTime lock;
    return ImageCodecSetSettings(ci, settings);
}

// The handle exists but has no block behind it: *h is null while h is not, so the two need
// separate tests.
Handle QQT_NewEmptyHandle()
{
    CLockQuickTime lock;
    return NewEmptyHandle();
}

Handle QQT_NewHandleClear(Size byteCount)
{
    CLockQuickTime lock;
    return NewHandleClear(byteCount);
}

Size QQT_GetHandleSize(Handle h)
{
    CLockQuickTime lock;
    return GetHandleSize(h);
}

// Appends to an existing handle, unlike QQT_PtrToHand: with 10 bytes in hand2 and a size of 4, it
// holds 14 afterwards. The block may move, so pointers taken from *hand2 earlier are stale.
OSErr QQT_PtrAndHand(const void *ptr1, Handle hand2, SInt32 size)
{
    CLockQuickTime lock;
    return PtrAndHand(ptr1, hand2, size);
}

ComponentInstance QQT_OpenComponent(Component aComponent)
{
    CLockQuickTime lock;
    return OpenComponent(aComponent);
}

// Finds and opens in one step. A null result means that no matching component could be opened; an
// instance goes back through QQT_CloseComponent.
ComponentInstance QQT_OpenDefaultComponent(OSType componentType, OSType componentSubType)
{
    CLockQuickTime lock;
    return OpenDefaultComponent(componentType, componentSubType);
}

OSErr QQT_CloseComponent(ComponentInstance aComponentInstance)
{
    CLockQuickTime lock;
    return CloseComponent(aComponentInstance);
}

// Pass null to get the first match and the previous result to get the next; null ends the search.
// Fields of looking left at 0 match anything.
Component QQT_FindNextComponent(Component aComponent, ComponentDescription *looking)
{
    CLockQuickTime lock;
    return FindNextComponent(aComponent, looking);
}

// Works on a running sequence, so it affects the frames compressed after it and not those already
// done.
OSErr QQT_SetCSequenceQuality(ImageSequence seqID, CodecQ spatialQuality, CodecQ temporalQuality)
{
    CLockQuickTime lock;
    return SetCSequenceQuality(seqID, spatialQuality, temporalQuality);
}

OSErr QQT_SetCSequenceKeyFrameRate(ImageSequence seqID, SInt32 keyFrameRate)
{
    CLockQuickTime lock;
    return SetCSequenceKeyFrameRate(seqID, keyFrameRate);
}

OSErr QQT_SoundConverterOpen(const SoundComponentData *inputFormat, const SoundComponentData *outputFormat, SoundConverter *sc)
{
    CLockQuickTime lock;
    return SoundConverterOpen(inputFormat, outputFormat, sc);
}

OSErr QQT_SoundConverterClose(SoundConverter sc)
{
    CLockQuickTime lock;
    return SoundConverterClose(sc);
}

// inputBytesTarget is a wish: the caller must read its input in the inputFrames and inputBytes
// returned and allocate outputBytes for the result.
OSErr QQT_SoundConverterGetBufferSizes(SoundConverter sc, UInt32 inputBytesTarget, UInt32 *inputFrames, UInt32 *inputBytes, UInt32 *outputBytes)
{
    CLockQuickTime lock;
    return SoundConverterGetBufferSizes(sc, inputBytesTarget, inputFrames, inputBytes, outputBytes);
}

OSErr QQT_SoundConverterBeginConversion(SoundConverter sc)
{
    CLockQuickTime lock;
    return SoundConverterBeginConversion(sc);
}

// Can still deliver frames held back in the converter, so outputPtr needs room and the counts
// returned belong to the output like those of a conversion.
OSErr QQT_SoundConverterEndConversion(SoundConverter sc, void *outputPtr, UInt32 *outputFrames, UInt32 *outputBytes)
{
    CLockQuickTime lock;
    return SoundConverterEndConversion(sc, outputPtr, outputFrames, outputBytes);
}

// Input is counted in frames, not bytes: 4096 bytes of 16-bit stereo, at 4 bytes a frame, are 1024
// frames.
OSErr QQT_SoundConverterConvertBuffer(SoundConverter sc, const void *inputPtr, UInt32 inputFrames, void *outputPtr, UInt32 *outputFrames, UInt32 *outputBytes)
{
    CLockQuickTime lock;
    return SoundConverterConvertBuffer(sc, inputPtr, inputFrames, outputPtr, outputFrames, outputBytes);
}

OSErr QQT_SoundConverterGetInfo(SoundConverter sc, OSType selector, void *infoPtr)
{
    CLockQuickTime lock;
    return SoundConverterGetInfo(sc, selector, infoPtr);
}

// selector decides what infoPtr must point to. Options that shape the conversion are set before
// QQT_SoundConverterBeginConversion.
OSErr QQT_SoundConverterSetInfo(SoundConverter sc, OSType selector, void *infoPtr)
{
    CLockQuickTime lock;
    return SoundConverterSetInfo(sc, selector, infoPtr);
}

OSErr QQT_AddSoundDescriptionExtension(SoundDescriptionHandle desc, Handle extension, OSType idType)
{
    CLockQuickTime lock;
    return AddSoundDescriptionExtension(desc, extension, idType);
}

OSErr QQT_GetCompressionInfo(SInt16 compressionID, OSType format, SInt16 numChannels, SInt16 sampleSize, CompressionInfoPtr cp)
{
    CLockQuickTime lock;
    return GetCompressionInfo(compressionID, format, numChannels, sampleSize, cp);
}

// A user's Cancel is reported through *canceled, apart from the result, so both have to be looked
// at. The lock is held while the dialog is open.
ComponentResult QQT_MovieExportDoUserDialog(MovieExportComponent ci, Movie theMovie, Track onlyThisTrack, TimeValue startTime, TimeValue duration, Boolean *canceled)
{
    CLockQuickTime lock;
    return MovieExportDoUserDialog(ci, theMovie, onlyThisTrack, startTime, duration, canceled);
}

ComponentResult QQT_MovieExportGetSettingsAsAtomContainer(MovieExportComponent ci, QTAtomContainer *settings)
{
    CLockQuickTime lock;
    return MovieExportGetSettingsAsAtomContainer(ci, settings);
}

// The container remains the caller's and still has to be disposed of after this call.
ComponentResult QQT_MovieExportSetSettingsFromAtomContainer(MovieExportComponent ci, QTAtomContainer settings)
{
    CLockQuickTime lock;
    return MovieExportSetSettingsFromAtomContainer(ci, settings);
}

OSErr QQT_SetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH)
{
    CLockQuickTime lock;
    return SetMediaSampleDescription(theMedia, index, descH);
}

OSErr QQT_QTDisposeAtomContainer(QTAtomContainer atomData)
{
    CLockQuickTime lock;
    return QTDisposeAtomContainer(atomData);
}

// The lock is held for the whole conversion, which can be long; bridge calls of other threads wait
// until it ends. A null onlyTrack converts the whole movie.
OSErr QQT_ConvertMovieToFile(Movie theMovie, Track onlyTrack, FSSpec *outputFile, OSType fileType, OSType creator, ScriptCode scriptTag, SInt16 *resID, SInt32 flags, ComponentInstance userComp)
{
    CLockQuickTime lock;
    return ConvertMovieToFile(theMovie, onlyTrack, outputFile, fileType, creator, scriptTag, resID, flags, userComp);
}

OSErr QQT_SoundManagerGetInfo(OSType selector, void *infoPtr)
{
    CLockQuickTime lock;
    return SoundManagerGetInfo(selector, infoPtr);
}

OSErr QQT_SoundManagerSetInfo(OSType selector, const void *infoPtr)
{
    CLockQuickTime lock;
    return SoundManagerSetInfo(selector, infoPtr);
}

ComponentResult QQT_SCSetInfo(ComponentInstance ci, OSType infoType, void *info)
{
    CLockQuickTime lock;
    return SCSetInfo(ci, infoType, info);
}

ComponentResult QQT_SCGetInfo(ComponentInstance ci, OSType infoType, void *info)
{
    CLockQuickTime lock;
    return SCGetInfo(ci, infoType, info);
}

ComponentResult QQT_SCRequestImageSettings(ComponentInstance ci)
{
    CLockQuickTime lock;
    return SCRequestImageSettings(ci);
}

// Returns a new movie for the flattened file and leaves theMovie as it is, so the caller then has
// two movies to dispose of.
Movie QQT_FlattenMovieData(Movie theMovie, SInt32 movieFlattenFlags, const FSSpec *theFile, OSType creator, ScriptCode scriptTag, SInt32 createMovieFileFlags)
{
    CLockQuickTime lock;
    return FlattenMovieData(theMovie, movieFlattenFlags, theFile, creator, scriptTag, createMovieFileFlags);
}

ComponentResult QQT_SoundComponentGetInfo(ComponentInstance ti, SoundSource sourceID, OSType selector, void *infoPtr)
{
    CLockQuickTime lock;
    return SoundComponentGetInfo(ti, sourceID, selector, infoPtr);
}

// The three handles must exist already and are filled by the call; null is passed for those not
// wanted. The name arrives as a Pascal string.
OSErr QQT_GetComponentInfo(Component aComponent, ComponentDescription *cd, Handle componentName, Handle componentInfo, Handle componentIcon)
{
    CLockQuickTime lock;
    return GetComponentInfo(aComponent, cd, componentName, componentInfo, componentIcon);
}

// Allocates the description, unlike QQT_CompressSequenceBegin, which fills one given to it; the
// caller disposes of *idh.
OSErr QQT_MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle *idh)
{
    CLockQuickTime lock;
    return MakeImageDescriptionForPixMap(pixmap, idh);
}

// fillBufferDataUPP is called for input during this call, on the same thread and with the lock
// held. It can use other bridge calls because the lock is re-entrant, but must not wait for a
// thread that needs the bridge.
OSErr QQT_SoundConverterFillBuffer(SoundConverter sc, SoundConverterFillBufferDataUPP fillBufferDataUPP, void *fillBufferDataRefCon, void *outputBuffer, UInt32 outputBufferByteSize, UInt32 *bytesWritten, UInt32 *framesWritten, UInt32 *outputFlags)
{
    CLockQuickTime lock;
    return SoundConverterFillBuffer(sc, fillBufferDataUPP, fillBufferDataRefCon, outputBuffer, outputBufferByteSize, bytesWritten, framesWritten, outputFlags);
}

OSErr QQT_SetCSequenceDataRateParams(ImageSequence seqID, DataRateParamsPtr params)
{
    CLockQuickTime lock;
    return SetCSequenceDataRateParams(seqID, params);
}

// The data reference is a copy in a new handle, which the caller disposes of.
OSErr QQT_GetMediaDataRef(Media theMedia, SInt16 index, Handle *dataRef, OSType *dataRefType, SInt32 *dataRefAttributes)
{
    CLockQuickTime lock;
    return GetMediaDataRef(theMedia, index, dataRef, dataRefType, dataRefAttributes);
}

// resId works both ways: 0 on entry asks for the first movie in the file, and the number actually
// loaded comes back.
OSErr QQT_NewMovieFromFile(Movie *theMovie, SInt16 resRefNum, SInt16 *resId, StringPtr resName, SInt16 newMovieFlags, Boolean *dataRefWasChanged)
{
    CLockQuickTime lock;
    return NewMovieFromFile(theMovie, resRefNum, resId, resName, newMovieFlags, dataRefWasChanged);
}

OSErr QQT_OpenMovieFile(const FSSpec *fileSpec, SInt16 *resRefNum, SInt8 permission)
{
    CLockQuickTime lock;
    return OpenMovieFile(fileSpec, resRefNum, permission);
}

OSErr QQT_GetMoviesError()
{
    CLockQuickTime lock;
    return GetMoviesError();
}

// index counts from 1 among the matching tracks only, so a loop raises it until the result is
// null. flags tell how trackType is to be understood.
Track QQT_GetMovieIndTrackType(Movie theMovie, SInt32 index, OSType trackType, SInt32 flags)
{
    CLockQuickTime lock;
    return GetMovieIndTrackType(theMovie, index, trackType, flags);
}

Media QQT_GetTrackMedia(Track theTrack)
{
    CLockQuickTime lock;
    return GetTrackMedia(theTrack);
}

// index runs from 1 to QQT_GetMovieTrackCount, over tracks of every type.
Track QQT_GetMovieIndTrack(Movie theMovie, SInt32 index)
{
    CLockQuickTime lock;
    return GetMovieIndTrack(theMovie, index);
}

SInt32 QQT_GetMovieTrackCount(Movie theMovie)
{
    CLockQuickTime lock;
    return GetMovieTrackCount(theMovie);
}

OSErr QQT_GetMediaDataRefCount(Media theMedia, SInt16 *count)
{
    CLockQuickTime lock;
    return GetMediaDataRefCount(theMedia, count);
}

// Records only where the data lies, at dataOffset in the media's file, and copies none of it. For
// that reason it needs no QQT_BeginMediaEdits.
OSErr QQT_AddMediaSampleReference(Media theMedia, SInt32 dataOffset, UInt32 size, TimeValue durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags, TimeValue *sampleTime)
{
    CLockQuickTime lock;
    return AddMediaSampleReference(theMedia, dataOffset, size, durationPerSample, sampleDescriptionH, numberOfSamples, sampleFlags, sampleTime);
}

// May give fewer samples than asked for, so the next time follows from what was returned: from
// sampleTime 1000, 5 samples of 20 units lead to 1100.
OSErr QQT_GetMediaSampleReference(Media theMedia, SInt32 *dataOffset, SInt32 *size, TimeValue time, TimeValue *sampleTime, TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples, SInt16 *sampleFlags)
{
    CLockQuickTime lock;
    return GetMediaSampleReference(theMedia, dataOffset, size, time, sampleTime, durationPerSample, sampleDescriptionH, sampleDescriptionIndex, maxNumberOfSamples, numberOfSamples, sampleFlags);
}

// Changes the playing time and not the media: 600 units scaled to 300 play at double speed.
OSErr QQT_ScaleTrackSegment(Track theTrack, TimeValue startTime, TimeValue oldDuration, TimeValue newDuration)
{
    CLockQuickTime lock;
    return ScaleTrackSegment(theTrack, startTime, oldDuration, newDuration);
}

// The rate is 16.16 fixed point: 65536 is normal speed, 0 stopped, and a negative value plays
// backwards.
Fixed QQT_GetMovieRate(Movie theMovie)
{
    CLockQuickTime lock;
    return GetMovieRate(theMovie);
}

void QQT_GetMovieBox(Movie theMovie, Rect *boxRect)
{
    CLockQuickTime lock;
    GetMovieBox(theMovie, boxRect);
}

OSErr QQT_Gestalt(OSType selector, SInt32 *response)
{
    CLockQuickTime lock;
    return Gestalt(selector, response);
}

OSErr QQT_FSpGetFInfo(const FSSpec *spec, FInfo *fndrInfo)
{
    CLockQuickTime lock;
    return FSpGetFInfo(spec, fndrInfo);
}

Boolean QQT_GetTrackEnabled(Track theTrack)
{
    CLockQuickTime lock;
    return GetTrackEnabled(theTrack);
}

SInt16 QQT_GetTrackLayer(Track theTrack)
{
    CLockQuickTime lock;
    return GetTrackLayer(theTrack);
}

SInt32 QQT_GetTrackUsage(Track theTrack)
{
    CLockQuickTime lock;
    return GetTrackUsage(theTrack);
}

// The sizes are fixed point and go through QQT_Fix2Long to become pixels: 20971520 is 320.
void QQT_GetTrackDimensions(Track theTrack, Fixed *width, Fixed *height)
{
    CLockQuickTime lock;
    GetTrackDimensions(theTrack, width, height);
}

void QQT_GetTrackMatrix(Track theTrack, MatrixRecord *matrix)
{
    CLockQuickTime lock;
    GetTrackMatrix(theTrack, matrix);
}

// The volume is 8.8 fixed point, not 16.16: 256 is full volume and 128 half.
SInt16 QQT_GetTrackVolume(Track theTrack)
{
    CLockQuickTime lock;
    return GetTrackVolume(theTrack);
}

void QQT_GetMediaHandlerDescription(Media theMedia, OSType *mediaType, Str255 creatorName, OSType *creatorManufacturer)
{
    CLockQuickTime lock;
    GetMediaHandlerDescription(theMedia, mediaType, creatorName, creatorManufacturer);
}

SInt32 QQT_Fix2Long(Fixed x)
{
    CLockQuickTime lock;
    return Fix2Long(x);
}

// index starts at 1. descH must be an existing handle, which is resized to hold the description.
void QQT_GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH)
{
    CLockQuickTime lock;
    GetMediaSampleDescription(theMedia, index, descH);
}

SInt32 QQT_GetMediaSampleDescriptionCount(Media theMedia)
{
    CLockQuickTime lock;
    return GetMediaSampleDescriptionCount(theMedia);
}

// The extension comes back in a new handle that the caller disposes of; index starts at 1 among
// extensions of the same idType.
OSErr QQT_GetImageDescriptionExtension(ImageDescriptionHandle desc, Handle *extension, SInt32 idType, SInt32 index)
{
    CLockQuickTime lock;
    return GetImageDescriptionExtension(desc, extension, idType, index);
}

OSErr QQT_CountImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 idType, SInt32 *count)
{
    CLockQuickTime lock;
    return CountImageDescriptionExtensionType(desc, idType, count);
}

OSErr QQT_GetNextImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 *idType)
{
    CLockQuickTime lock;
    return GetNextImageDescriptionExtensionType(desc, idType);
}

// The pixel map belongs to the world: it is not disposed of separately and is invalid once the
// world is gone.
PixMapHandle QQT_GetGWorldPixMap(GWorldPtr offscreenGWorld)
{
    CLockQuickTime lock;
    return GetGWorldPixMap(offscreenGWorld);
}

void QQT_GetClip(RgnHandle rgn)
{
    CLockQuickTime lock;
    GetClip(rgn);
}

void QQT_SetClip(RgnHandle rgn)
{
    CLockQuickTime lock;
    SetClip(rgn);
}

void QQT_ClipRect(const Rect *r)
{
    CLockQuickTime lock;
    ClipRect(r);
}

RgnHandle QQT_NewRgn()
{
    CLockQuickTime lock;
    return NewRgn();
}

void QQT_DisposeRgn(RgnHandle rgn)
{
    CLockQuickTime lock;
    DisposeRgn(rgn);
}

// Only marks the movie for redrawing; the picture is drawn in the next QQT_MoviesTask.
OSErr QQT_UpdateMovie(Movie theMovie)
{
    CLockQuickTime lock;
    return UpdateMovie(theMovie);
}

// Playback advances only through regular calls of this. A null movie serves all active ones, and a
// time of 0 gives each a single turn.
void QQT_MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse)
{
    CLockQuickTime lock;
    MoviesTask(theMovie, maxMilliSecToUse);
}

// newtime is in the movie's scale: 900 at 600 units a second is 1.5 seconds.
void QQT_SetMovieTimeValue(Movie theMovie, TimeValue newtime)
{
    CLockQuickTime lock;
    SetMovieTimeValue(theMovie, newtime);
}

// dataOut is enlarged as needed, up to maxSizeToGrow, where 0 sets no limit. The size of the data
// is in *size, since the handle may be larger.
OSErr QQT_GetMediaSample(Media theMedia, Handle dataOut, SInt32 maxSizeToGrow, SInt32 *size, TimeValue time, TimeValue *sampleTime, TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples, SInt16 *sampleFlags)
{
    CLockQuickTime lock;
    return GetMediaSample(theMedia, dataOut, maxSizeToGrow, size, time, sampleTime, durationPerSample, sampleDescriptionH, sampleDescriptionIndex, maxNumberOfSamples, numberOfSamples, sampleFlags);
}

OSErr QQT_GetSoundDescriptionExtension(SoundDescriptionHandle desc, Handle *extension, OSType idType)
{
    CLockQuickTime lock;
    return GetSoundDescriptionExtension(desc, extension, idType);
}

OSErr QQT_AddImageDescriptionExtension(ImageDescriptionHandle desc, Handle extension, SInt32 idType)
{
    CLockQuickTime lock;
    return AddImageDescriptionExtension(desc, extension, idType);
}

// *interestingTime is -1 when nothing more is found, which ends a loop that starts each search
// from the time found before.
void QQT_GetMovieNextInterestingTime(Movie theMovie, SInt16 interestingTimeFlags, SInt16 numMediaTypes, const OSType *whichMediaTypes, TimeValue time, Fixed rate, TimeValue *interestingTime, TimeValue *interestingDuration)
{
    CLockQuickTime lock;
    GetMovieNextInterestingTime(theMovie, interestingTimeFlags, numMediaTypes, whichMediaTypes, time, rate, interestingTime, interestingDuration);
}
