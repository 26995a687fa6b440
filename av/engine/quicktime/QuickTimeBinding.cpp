// The engine binds the QuickTime bridge when it first calls it: each QQT_
// function here loads the bridge (once), finds the function of the same name
// and type in it, and calls it. These definitions are private to the engine;
// the user-interface library links the bridge itself.
#pragma GCC visibility push(hidden)
#include <QuarnQuickTime.h>
#pragma GCC visibility pop
#include <mutex>
#include <windows.h>

namespace {
// g_bridge is written once inside call_once and only read after it, so the thunks need no lock of
// their own. The library is not freed here, since each thunk keeps a pointer into it.
std::once_flag g_loadOnce;
HMODULE g_bridge = nullptr;

// The bridge's function by its linker name; null when the bridge cannot be
// loaded (the calls then answer as QuickTime does when it is missing).
void *Bind(const char *linkName)
{
    // A load that fails still counts as done: g_bridge stays null and later calls do not try
    // again. The first QQT_ call must therefore come when the loader can already find the bridge,
    // and not from DllMain, where LoadLibrary must not be called.
    std::call_once(g_loadOnce, [] { g_bridge = LoadLibraryW(L"QuarnQuickTime.dll"); });
    return g_bridge ? reinterpret_cast<void *>(GetProcAddress(g_bridge, linkName)) : nullptr;
}

// The result of a thunk whose function was not found: null for Movie, Track or Handle, 0 for times
// and counts, false for Boolean. A specialisation is picked by the type itself, so other typedef
// names of that type share it.
template <class R> R Missing() { return R{}; }
// Lets the one return statement in QQT_BIND also serve thunks that have no result.
template <> void Missing<void>() {}
// Callers that compare with noErr take their failure path. The thunk has returned before the real
// call, so out parameters still hold what the caller put there.
template <> OSErr Missing<OSErr>() { return movieToolboxUninitialized; }
} // namespace

// The thunk's own type is the bridge function's type.
#define QQT_BIND(name, linkName, Result) \
    using Fn = decltype(&QQT_##name); \
    static const Fn fn = reinterpret_cast<Fn>(Bind(linkName)); \
    if (!fn) \
        return Missing<Result>()

// The pattern of all the thunks. QQT_BIND comes first: it declares Fn and fn and returns early
// when there is no function. fn is a static local, so the lookup runs on the first call only,
// concurrent first calls wait for it, and a null result is kept too. The linker name follows the
// Itanium C++ mangling: _Z, the length of the name, the name, then the parameter types.
// QQT_InitializeQTML has 18 characters and i is its int.
OSErr QQT_InitializeQTML(SInt32 flag)
{
    // The compiler does not check the string. If a parameter type changes in the header, Fn
    // follows but the string does not, the lookup fails and the thunk answers with Missing. The
    // function's return type is not part of the name, so a change there is not caught by the
    // lookup.
    QQT_BIND(InitializeQTML, "_Z18QQT_InitializeQTMLi", OSErr);
    return fn(flag);
}

// The v after the name stands for an empty parameter list. Without the bridge the call does
// nothing.
void QQT_TerminateQTML()
{
    QQT_BIND(TerminateQTML, "_Z17QQT_TerminateQTMLv", void);
    fn();
}

// Being an OSErr call, it shows that QuickTime is absent before the caller reaches calls that can
// only answer null or 0.
OSErr QQT_EnterMovies()
{
    QQT_BIND(EnterMovies, "_Z15QQT_EnterMoviesv", OSErr);
    return fn();
}

void QQT_ExitMovies()
{
    QQT_BIND(ExitMovies, "_Z14QQT_ExitMoviesv", void);
    fn();
}

// PKc and Pc are const char* and char*, so input and output cannot be swapped in the header
// without changing the linker name. outName is not even terminated when the function was not
// found.
OSErr QQT_QTMLGetCanonicalPathName(const char *inName, char *outName, SInt32 outLen)
{
    QQT_BIND(QTMLGetCanonicalPathName, "_Z28QQT_QTMLGetCanonicalPathNamePKcPci", OSErr);
    return fn(inName, outName, outLen);
}

OSErr QQT_NativePathNameToFSSpec(const char *inName, FSSpec *outFile, SInt32 flags)
{
    QQT_BIND(NativePathNameToFSSpec, "_Z26QQT_NativePathNameToFSSpecPKcP6FSSpeci", OSErr);
    return fn(inName, outFile, flags);
}

Movie QQT_NewMovie(SInt32 flags)
{
    QQT_BIND(NewMovie, "_Z12QQT_NewMoviei", Movie);
    return fn(flags);
}

// Movie is itself a pointer to MovieType, so the address of one is PP9MovieType in the name. Read
// resRefNum and newmovie only after noErr, since a failed lookup leaves both unset.
OSErr QQT_CreateMovieFile(const FSSpec *fileSpec, OSType creator, ScriptCode scriptTag, SInt32 createMovieFileFlags, SInt16 *resRefNum, Movie *newmovie)
{
    QQT_BIND(CreateMovieFile, "_Z19QQT_CreateMovieFilePK6FSSpecjsiPsPP9MovieType", OSErr);
    return fn(fileSpec, creator, scriptTag, createMovieFileFlags, resRefNum, newmovie);
}

OSErr QQT_CloseMovieFile(SInt16 resRefNum)
{
    // The last s is the short parameter and not a plural: QQT_CloseMovieFile has 18 characters.
    QQT_BIND(CloseMovieFile, "_Z18QQT_CloseMovieFiles", OSErr);
    return fn(resRefNum);
}

// resId is a pointer here, Ps, so that the id can come back, while QQT_UpdateMovieResource takes
// the id by value, s.
OSErr QQT_AddMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 *resId, ConstStr255Param resName)
{
    QQT_BIND(AddMovieResource, "_Z20QQT_AddMovieResourceP9MovieTypesPsPKh", OSErr);
    return fn(theMovie, resRefNum, resId, resName);
}

OSErr QQT_UpdateMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 resId, ConstStr255Param resName)
{
    QQT_BIND(UpdateMovieResource, "_Z23QQT_UpdateMovieResourceP9MovieTypessPKh", OSErr);
    return fn(theMovie, resRefNum, resId, resName);
}

void QQT_DisposeMovie(Movie theMovie)
{
    QQT_BIND(DisposeMovie, "_Z16QQT_DisposeMovieP9MovieType", void);
    fn(theMovie);
}

// Fixed is a plain int with 16 fraction bits: a width of 720 is passed as 720 * 65536 = 47185920.
// Passing 720 itself compiles as well but means about 0.011.
Track QQT_NewMovieTrack(Movie theMovie, Fixed width, Fixed height, SInt16 trackVolume)
{
    QQT_BIND(NewMovieTrack, "_Z17QQT_NewMovieTrackP9MovieTypeiis", Track);
    return fn(theMovie, width, height, trackVolume);
}

Media QQT_NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType dataRefType)
{
    // Handle is char**, hence PPc for dataRef, and OSType is unsigned int, hence j for mediaType
    // and dataRefType.
    QQT_BIND(NewTrackMedia, "_Z17QQT_NewTrackMediaP11TrackRecordjiPPcj", Media);
    return fn(theTrack, mediaType, timeScale, dataRef, dataRefType);
}

// Samples added with QQT_AddMediaSample belong between this call and QQT_EndMediaEdits.
OSErr QQT_BeginMediaEdits(Media theMedia)
{
    QQT_BIND(BeginMediaEdits, "_Z19QQT_BeginMediaEditsP11MediaRecord", OSErr);
    return fn(theMedia);
}

OSErr QQT_EndMediaEdits(Media theMedia)
{
    QQT_BIND(EndMediaEdits, "_Z17QQT_EndMediaEditsP11MediaRecord", OSErr);
    return fn(theMedia);
}

QDErr QQT_QTNewGWorld(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags)
{
    QQT_BIND(QTNewGWorld, "_Z15QQT_QTNewGWorldPP9CGrafPortjPK4RectPP10ColorTablePP7GDevicei", QDErr);
    return fn(offscreenGWorld, pixelFormat, boundsRect, cTable, aGDevice, flags);
}

// The pixels at baseAddr stay the caller's, so they have to outlive the GWorld.
QDErr QQT_QTNewGWorldFromPtr(GWorldPtr *offscreenGWorld, OSType pixelFormat, const Rect *boundsRect, CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags, void *baseAddr, long rowBytes)
{
    // rowBytes is long and gives the final l, not i, although both have 32 bits on Windows.
    // Changing it to SInt32 would still compile and would lose the function.
    QQT_BIND(QTNewGWorldFromPtr, "_Z22QQT_QTNewGWorldFromPtrPP9CGrafPortjPK4RectPP10ColorTablePP7GDeviceiPvl", QDErr);
    return fn(offscreenGWorld, pixelFormat, boundsRect, cTable, aGDevice, flags, baseAddr, rowBytes);
}

// False without the bridge, the same answer as for pixels that could not be locked, so callers
// must not go on to QQT_GetPixBaseAddr after it.
Boolean QQT_LockPixels(PixMapHandle pm)
{
    QQT_BIND(LockPixels, "_Z14QQT_LockPixelsPP6PixMap", Boolean);
    return fn(pm);
}

void QQT_DisposeGWorld(GWorldPtr offscreenGWorld)
{
    QQT_BIND(DisposeGWorld, "_Z17QQT_DisposeGWorldP9CGrafPort", void);
    fn(offscreenGWorld);
}

// A void call cannot report a missing bridge: port and gdh then keep what they held. A caller that
// saves them here to restore with QQT_SetGWorld should set them to null first.
void QQT_GetGWorld(CGrafPtr *port, GDHandle *gdh)
{
    QQT_BIND(GetGWorld, "_Z13QQT_GetGWorldPP9CGrafPortPPP7GDevice", void);
    fn(port, gdh);
}

void QQT_SetGWorld(CGrafPtr port, GDHandle gdh)
{
    QQT_BIND(SetGWorld, "_Z13QQT_SetGWorldP9CGrafPortPP7GDevice", void);
    fn(port, gdh);
}

void QQT_SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh)
{
    QQT_BIND(SetMovieGWorld, "_Z18QQT_SetMovieGWorldP9MovieTypeP9CGrafPortPP7GDevice", void);
    fn(theMovie, port, gdh);
}

OSErr QQT_CompressSequenceBegin(ImageSequence *seqID, PixMapHandle src, PixMapHandle prev, const Rect *srcRect, const Rect *prevRect, SInt16 colorDepth, CodecType cType, CompressorComponent codec, CodecQ spatialQuality, CodecQ temporalQuality, SInt32 keyFrameRate, CTabHandle ctable, CodecFlags flags, ImageDescriptionHandle desc)
{
    // A repeated type is written as a back reference, numbered by first appearance: int* is S_,
    // PixMap S0_, PixMap* S1_, PixMap** S2_. So prev, of the same type as src, is S2_; Rect, const
    // Rect and const Rect* take S3_ to S5_, and prevRect is S5_. Adding or moving a parameter can
    // renumber those after it. The t before the last type is the unsigned short of flags.
    QQT_BIND(CompressSequenceBegin, "_Z25QQT_CompressSequenceBeginPiPP6PixMapS2_PK4RectS5_sjP15ComponentRecordjjiPP10ColorTabletPP16ImageDescription", OSErr);
    return fn(seqID, src, prev, srcRect, prevRect, colorDepth, cType, codec, spatialQuality, temporalQuality, keyFrameRate, ctable, flags, desc);
}

// The size comes back through the pointer, so a buffer must not be sized from it before the result
// has been checked.
OSErr QQT_GetMaxCompressionSize(PixMapHandle src, const Rect *srcRect, SInt16 colorDepth, CodecQ quality, CodecType cType, CompressorComponent codec, SInt32 *size)
{
    QQT_BIND(GetMaxCompressionSize, "_Z25QQT_GetMaxCompressionSizePP6PixMapPK4RectsjjP15ComponentRecordPi", OSErr);
    return fn(src, srcRect, colorDepth, quality, cType, codec, size);
}

// The memory belongs to the QuickTime behind the bridge, so it goes back through QQT_DisposeHandle
// and not through free or delete. Null means no memory or no bridge.
Handle QQT_NewHandle(Size byteCount)
{
    QQT_BIND(NewHandle, "_Z13QQT_NewHandlei", Handle);
    return fn(byteCount);
}

void QQT_MoveHHi(Handle h)
{
    QQT_BIND(MoveHHi, "_Z11QQT_MoveHHiPPc", void);
    fn(h);
}

// A handle points to a pointer that may move. Lock it before keeping the dereferenced address and
// pair the lock with QQT_HUnlock.
void QQT_HLock(Handle h)
{
    QQT_BIND(HLock, "_Z9QQT_HLockPPc", void);
    fn(h);
}

void QQT_HLockHi(Handle h)
{
    QQT_BIND(HLockHi, "_Z11QQT_HLockHiPPc", void);
    fn(h);
}

void QQT_HUnlock(Handle h)
{
    QQT_BIND(HUnlock, "_Z11QQT_HUnlockPPc", void);
    fn(h);
}

SoundConverterFillBufferDataUPP QQT_NewSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataProcPtr proc)
{
    // A function pointer is written as PF, its return type, its parameters and E: here a Boolean,
    // h, from SoundComponentData** and void*. Inside such a type the return type does count,
    // unlike that of the thunk itself. The name ends with UPP, so the third P in a row before F
    // already belongs to the type.
    QQT_BIND(NewSoundConverterFillBufferDataUPP, "_Z38QQT_NewSoundConverterFillBufferDataUPPPFhPP18SoundComponentDataPvE", SoundConverterFillBufferDataUPP);
    return fn(proc);
}

Ptr QQT_StripAddress(void *theAddress)
{
    QQT_BIND(StripAddress, "_Z16QQT_StripAddressPv", Ptr);
    return fn(theAddress);
}

// Takes the address of a Handle, PPPc, because it makes a new one. QQT_PtrAndHand takes the Handle
// itself, PPc, and appends to it.
OSErr QQT_PtrToHand(const void *srcPtr, Handle *dstHndl, SInt32 size)
{
    QQT_BIND(PtrToHand, "_Z13QQT_PtrToHandPKvPPPci", OSErr);
    return fn(srcPtr, dstHndl, size);
}

OSErr QQT_CDSequenceEnd(ImageSequence seqID)
{
    QQT_BIND(CDSequenceEnd, "_Z17QQT_CDSequenceEndi", OSErr);
    return fn(seqID);
}

void QQT_DisposeHandle(Handle h)
{
    QQT_BIND(DisposeHandle, "_Z17QQT_DisposeHandlePPc", void);
    fn(h);
}

Ptr QQT_GetPixBaseAddr(PixMapHandle pm)
{
    QQT_BIND(GetPixBaseAddr, "_Z18QQT_GetPixBaseAddrPP6PixMap", Ptr);
    return fn(pm);
}

// The frame is written to data and no argument gives the room there, so the buffer must hold the
// size from QQT_GetMaxCompressionSize.
OSErr QQT_CompressSequenceFrame(ImageSequence seqID, PixMapHandle src, const Rect *srcRect, CodecFlags flags, Ptr data, SInt32 *dataSize, UInt8 *similarity, ICMCompletionProcRecordPtr asyncCompletionProc)
{
    QQT_BIND(CompressSequenceFrame, "_Z25QQT_CompressSequenceFrameiPP6PixMapPK4RecttPcPiPhP23ICMCompletionProcRecord", OSErr);
    return fn(seqID, src, srcRect, flags, data, dataSize, similarity, asyncCompletionProc);
}

OSErr QQT_AddMediaSample(Media theMedia, Handle dataIn, SInt32 inOffset, UInt32 size, TimeValue durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags, TimeValue *sampleTime)
{
    // S2_ for sampleDescriptionH points back to the PPc of dataIn: MediaRecord is S_, its pointer
    // S0_, char* S1_ and char** S2_. In this header SampleDescriptionHandle is thus the same type
    // as Handle, and the compiler does not notice when the two change places.
    QQT_BIND(AddMediaSample, "_Z18QQT_AddMediaSampleP11MediaRecordPPcijiS2_isPi", OSErr);
    return fn(theMedia, dataIn, inOffset, size, durationPerSample, sampleDescriptionH, numberOfSamples, sampleFlags, sampleTime);
}

TimeValue QQT_GetMediaDuration(Media theMedia)
{
    QQT_BIND(GetMediaDuration, "_Z20QQT_GetMediaDurationP11MediaRecord", TimeValue);
    return fn(theMedia);
}

// 0 without the bridge, so test it before dividing by it. With a scale of 600, a duration of 1200
// is 2 seconds.
TimeScale QQT_GetMediaTimeScale(Media theMedia)
{
    QQT_BIND(GetMediaTimeScale, "_Z21QQT_GetMediaTimeScaleP11MediaRecord", TimeScale);
    return fn(theMedia);
}

void QQT_SetMediaTimeScale(Media theMedia, TimeScale timeScale)
{
    QQT_BIND(SetMediaTimeScale, "_Z21QQT_SetMediaTimeScaleP11MediaRecordi", void);
    fn(theMedia, timeScale);
}

TimeValue QQT_GetTrackDuration(Track theTrack)
{
    QQT_BIND(GetTrackDuration, "_Z20QQT_GetTrackDurationP11TrackRecord", TimeValue);
    return fn(theTrack);
}

// The value comes before the track, unlike in most track calls here, and the name has i before
// P11TrackRecord to match.
TimeValue QQT_TrackTimeToMediaTime(TimeValue value, Track theTrack)
{
    QQT_BIND(TrackTimeToMediaTime, "_Z24QQT_TrackTimeToMediaTimeiP11TrackRecord", TimeValue);
    return fn(value, theTrack);
}

TimeScale QQT_GetMovieTimeScale(Movie theMovie)
{
    QQT_BIND(GetMovieTimeScale, "_Z21QQT_GetMovieTimeScaleP9MovieType", TimeScale);
    return fn(theMovie);
}

void QQT_SetMovieTimeScale(Movie theMovie, TimeScale timeScale)
{
    QQT_BIND(SetMovieTimeScale, "_Z21QQT_SetMovieTimeScaleP9MovieTypei", void);
    fn(theMovie, timeScale);
}

TimeValue QQT_GetMovieDuration(Movie theMovie)
{
    QQT_BIND(GetMovieDuration, "_Z20QQT_GetMovieDurationP9MovieType", TimeValue);
    return fn(theMovie);
}

// The four numbers after the track are all plain ints, iiii, so the compiler does not notice when
// mediaRate changes places with a time. The rate is Fixed: normal speed is 65536, not 1.
OSErr QQT_InsertMediaIntoTrack(Track theTrack, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration, Fixed mediaRate)
{
    QQT_BIND(InsertMediaIntoTrack, "_Z24QQT_InsertMediaIntoTrackP11TrackRecordiiii", OSErr);
    return fn(theTrack, trackStart, mediaTime, mediaDuration, mediaRate);
}

// After noErr the list has to go back through QQT_DisposeCodecNameList, which takes the pointer
// itself and not its address.
OSErr QQT_GetCodecNameList(CodecNameSpecListPtr *list, SInt16 showAll)
{
    QQT_BIND(GetCodecNameList, "_Z20QQT_GetCodecNameListPP17CodecNameSpecLists", OSErr);
    return fn(list, showAll);
}

OSErr QQT_DisposeCodecNameList(CodecNameSpecListPtr list)
{
    QQT_BIND(DisposeCodecNameList, "_Z24QQT_DisposeCodecNameListP17CodecNameSpecList", OSErr);
    return fn(list);
}

OSErr QQT_GetCodecInfo(CodecInfo *info, CodecType cType, CodecComponent codec)
{
    QQT_BIND(GetCodecInfo, "_Z16QQT_GetCodecInfoP9CodecInfojP15ComponentRecord", OSErr);
    return fn(info, cType, codec);
}

// As a parameter Str255 is just an unsigned char*, so its size is not checked: dst needs the
// length byte and up to 255 characters. The destination comes first here and in QQT_p2cstrcpy.
void QQT_c2pstrcpy(Str255 dst, const char *src)
{
    QQT_BIND(c2pstrcpy, "_Z13QQT_c2pstrcpyPhPKc", void);
    fn(dst, src);
}

// The other way round: the bytes 3, a, b, c become a, b, c, 0. dst can need 256 bytes, and it
// stays unterminated when the function was not found.
void QQT_p2cstrcpy(char *dst, ConstStr255Param src)
{
    QQT_BIND(p2cstrcpy, "_Z13QQT_p2cstrcpyPcPKh", void);
    fn(dst, src);
}

ComponentResult QQT_ImageCodecInitialize(ComponentInstance ci, ImageSubCodecDecompressCapabilities *cap)
{
    QQT_BIND(ImageCodecInitialize, "_Z24QQT_ImageCodecInitializeP23ComponentInstanceRecordP35ImageSubCodecDecompressCapabilities", ComponentResult);
    return fn(ci, cap);
}

ComponentResult QQT_ImageCodecRequestSettings(ComponentInstance ci, Handle settings, Rect *rp, ModalFilterUPP filterProc)
{
    // ModalFilterUPP is a function pointer too: a Boolean from void*, void* and short*. S5_ is the
    // second void*, numbered after ComponentInstanceRecord, its pointer, char*, char**, Rect and
    // Rect*.
    QQT_BIND(ImageCodecRequestSettings, "_Z29QQT_ImageCodecRequestSettingsP23ComponentInstanceRecordPPcP4RectPFhPvS5_PsE", ComponentResult);
    return fn(ci, settings, rp, filterProc);
}

ComponentResult QQT_ImageCodecGetSettings(ComponentInstance ci, Handle settings)
{
    QQT_BIND(ImageCodecGetSettings, "_Z25QQT_ImageCodecGetSettingsP23ComponentInstanceRecordPPc", ComponentResult);
    return fn(ci, settings);
}

ComponentResult QQT_ImageCodecSetSettings(ComponentInstance ci, Handle settings)
{
    QQT_BIND(ImageCodecSetSettings, "_Z25QQT_ImageCodecSetSettingsP23ComponentInstanceRecordPPc", ComponentResult);
    return fn(ci, settings);
}

Handle QQT_NewEmptyHandle()
{
    QQT_BIND(NewEmptyHandle, "_Z18QQT_NewEmptyHandlev", Handle);
    return fn();
}

Handle QQT_NewHandleClear(Size byteCount)
{
    QQT_BIND(NewHandleClear, "_Z18QQT_NewHandleCleari", Handle);
    return fn(byteCount);
}

// 0 can mean an empty handle or a missing bridge; the result alone does not tell which.
Size QQT_GetHandleSize(Handle h)
{
    QQT_BIND(GetHandleSize, "_Z17QQT_GetHandleSizePPc", Size);
    return fn(h);
}

OSErr QQT_PtrAndHand(const void *ptr1, Handle hand2, SInt32 size)
{
    QQT_BIND(PtrAndHand, "_Z14QQT_PtrAndHandPKvPPci", OSErr);
    return fn(ptr1, hand2, size);
}

// Component and ComponentInstance are different pointers: the first names a component, as found by
// QQT_FindNextComponent, the second is an open one, as the settings calls and QQT_CloseComponent
// take it.
ComponentInstance QQT_OpenComponent(Component aComponent)
{
    QQT_BIND(OpenComponent, "_Z17QQT_OpenComponentP15ComponentRecord", ComponentInstance);
    return fn(aComponent);
}

ComponentInstance QQT_OpenDefaultComponent(OSType componentType, OSType componentSubType)
{
    QQT_BIND(OpenDefaultComponent, "_Z24QQT_OpenDefaultComponentjj", ComponentInstance);
    return fn(componentType, componentSubType);
}

OSErr QQT_CloseComponent(ComponentInstance aComponentInstance)
{
    QQT_BIND(CloseComponent, "_Z18QQT_CloseComponentP23ComponentInstanceRecord", OSErr);
    return fn(aComponentInstance);
}

// Null as aComponent starts the search and the last result continues it. Null also ends it, so
// without the bridge a search loop finds nothing and stops.
Component QQT_FindNextComponent(Component aComponent, ComponentDescription *looking)
{
    QQT_BIND(FindNextComponent, "_Z21QQT_FindNextComponentP15ComponentRecordP20ComponentDescription", Component);
    return fn(aComponent, looking);
}

// Both qualities have the same type, jj, so only their order tells them apart: spatial first,
// temporal second.
OSErr QQT_SetCSequenceQuality(ImageSequence seqID, CodecQ spatialQuality, CodecQ temporalQuality)
{
    QQT_BIND(SetCSequenceQuality, "_Z23QQT_SetCSequenceQualityijj", OSErr);
    return fn(seqID, spatialQuality, temporalQuality);
}

OSErr QQT_SetCSequenceKeyFrameRate(ImageSequence seqID, SInt32 keyFrameRate)
{
    QQT_BIND(SetCSequenceKeyFrameRate, "_Z28QQT_SetCSequenceKeyFrameRateii", OSErr);
    return fn(seqID, keyFrameRate);
}

OSErr QQT_SoundConverterOpen(const SoundComponentData *inputFormat, const SoundComponentData *outputFormat, SoundConverter *sc)
{
    // S1_ repeats const SoundComponentData*, so the input and output formats differ only by
    // position; swapped, they compile and describe the opposite conversion.
    QQT_BIND(SoundConverterOpen, "_Z22QQT_SoundConverterOpenPK18SoundComponentDataS1_PP20OpaqueSoundConverter", OSErr);
    return fn(inputFormat, outputFormat, sc);
}

OSErr QQT_SoundConverterClose(SoundConverter sc)
{
    QQT_BIND(SoundConverterClose, "_Z23QQT_SoundConverterCloseP20OpaqueSoundConverter", OSErr);
    return fn(sc);
}

OSErr QQT_SoundConverterGetBufferSizes(SoundConverter sc, UInt32 inputBytesTarget, UInt32 *inputFrames, UInt32 *inputBytes, UInt32 *outputBytes)
{
    QQT_BIND(SoundConverterGetBufferSizes, "_Z32QQT_SoundConverterGetBufferSizesP20OpaqueSoundConverterjPjS1_S1_", OSErr);
    return fn(sc, inputBytesTarget, inputFrames, inputBytes, outputBytes);
}

OSErr QQT_SoundConverterBeginConversion(SoundConverter sc)
{
    QQT_BIND(SoundConverterBeginConversion, "_Z33QQT_SoundConverterBeginConversionP20OpaqueSoundConverter", OSErr);
    return fn(sc);
}

// Comes after the last QQT_SoundConverterConvertBuffer and can still write frames held back by the
// converter, so outputPtr needs room here too, and the counts must be added to the total.
OSErr QQT_SoundConverterEndConversion(SoundConverter sc, void *outputPtr, UInt32 *outputFrames, UInt32 *outputBytes)
{
    QQT_BIND(SoundConverterEndConversion, "_Z31QQT_SoundConverterEndConversionP20OpaqueSoundConverterPvPjS2_", OSErr);
    return fn(sc, outputPtr, outputFrames, outputBytes);
}

// No size is passed for outputPtr, so its room has to be worked out beforehand with
// QQT_SoundConverterGetBufferSizes.
OSErr QQT_SoundConverterConvertBuffer(SoundConverter sc, const void *inputPtr, UInt32 inputFrames, void *outputPtr, UInt32 *outputFrames, UInt32 *outputBytes)
{
    QQT_BIND(SoundConverterConvertBuffer, "_Z31QQT_SoundConverterConvertBufferP20OpaqueSoundConverterPKvjPvPjS4_", OSErr);
    return fn(sc, inputPtr, inputFrames, outputPtr, outputFrames, outputBytes);
}

// selector decides what infoPtr must point to. The pointer is untyped, so neither the compiler nor
// this thunk can catch a mismatch; the same holds for the other GetInfo and SetInfo calls below
// that take a selector.
OSErr QQT_SoundConverterGetInfo(SoundConverter sc, OSType selector, void *infoPtr)
{
    QQT_BIND(SoundConverterGetInfo, "_Z25QQT_SoundConverterGetInfoP20OpaqueSoundConverterjPv", OSErr);
    return fn(sc, selector, infoPtr);
}

OSErr QQT_SoundConverterSetInfo(SoundConverter sc, OSType selector, void *infoPtr)
{
    QQT_BIND(SoundConverterSetInfo, "_Z25QQT_SoundConverterSetInfoP20OpaqueSoundConverterjPv", OSErr);
    return fn(sc, selector, infoPtr);
}

OSErr QQT_AddSoundDescriptionExtension(SoundDescriptionHandle desc, Handle extension, OSType idType)
{
    QQT_BIND(AddSoundDescriptionExtension, "_Z32QQT_AddSoundDescriptionExtensionPP16SoundDescriptionPPcj", OSErr);
    return fn(desc, extension, idType);
}

OSErr QQT_GetCompressionInfo(SInt16 compressionID, OSType format, SInt16 numChannels, SInt16 sampleSize, CompressionInfoPtr cp)
{
    QQT_BIND(GetCompressionInfo, "_Z22QQT_GetCompressionInfosjssP15CompressionInfo", OSErr);
    return fn(compressionID, format, numChannels, sampleSize, cp);
}

// canceled is not written when the function was not found, so give it a value before the call.
ComponentResult QQT_MovieExportDoUserDialog(MovieExportComponent ci, Movie theMovie, Track onlyThisTrack, TimeValue startTime, TimeValue duration, Boolean *canceled)
{
    QQT_BIND(MovieExportDoUserDialog, "_Z27QQT_MovieExportDoUserDialogP23ComponentInstanceRecordP9MovieTypeP11TrackRecordiiPh", ComponentResult);
    return fn(ci, theMovie, onlyThisTrack, startTime, duration, canceled);
}

// QTAtomContainer is a Handle, PPc, so its address is PPPc here, while
// QQT_MovieExportSetSettingsFromAtomContainer takes PPc. The container received goes back through
// QQT_QTDisposeAtomContainer.
ComponentResult QQT_MovieExportGetSettingsAsAtomContainer(MovieExportComponent ci, QTAtomContainer *settings)
{
    QQT_BIND(MovieExportGetSettingsAsAtomContainer, "_Z41QQT_MovieExportGetSettingsAsAtomContainerP23ComponentInstanceRecordPPPc", ComponentResult);
    return fn(ci, settings);
}

ComponentResult QQT_MovieExportSetSettingsFromAtomContainer(MovieExportComponent ci, QTAtomContainer settings)
{
    QQT_BIND(MovieExportSetSettingsFromAtomContainer, "_Z43QQT_MovieExportSetSettingsFromAtomContainerP23ComponentInstanceRecordPPc", ComponentResult);
    return fn(ci, settings);
}

OSErr QQT_SetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH)
{
    QQT_BIND(SetMediaSampleDescription, "_Z29QQT_SetMediaSampleDescriptionP11MediaRecordiPPc", OSErr);
    return fn(theMedia, index, descH);
}

OSErr QQT_QTDisposeAtomContainer(QTAtomContainer atomData)
{
    QQT_BIND(QTDisposeAtomContainer, "_Z26QQT_QTDisposeAtomContainerPPc", OSErr);
    return fn(atomData);
}

OSErr QQT_ConvertMovieToFile(Movie theMovie, Track onlyTrack, FSSpec *outputFile, OSType fileType, OSType creator, ScriptCode scriptTag, SInt16 *resID, SInt32 flags, ComponentInstance userComp)
{
    // outputFile is not const, so the name has P6FSSpec where QQT_CreateMovieFile has PK6FSSpec. A
    // const on what a pointer points to is part of the linker name.
    QQT_BIND(ConvertMovieToFile, "_Z22QQT_ConvertMovieToFileP9MovieTypeP11TrackRecordP6FSSpecjjsPsiP23ComponentInstanceRecord", OSErr);
    return fn(theMovie, onlyTrack, outputFile, fileType, creator, scriptTag, resID, flags, userComp);
}

OSErr QQT_SoundManagerGetInfo(OSType selector, void *infoPtr)
{
    QQT_BIND(SoundManagerGetInfo, "_Z23QQT_SoundManagerGetInfojPv", OSErr);
    return fn(selector, infoPtr);
}

OSErr QQT_SoundManagerSetInfo(OSType selector, const void *infoPtr)
{
    // PKv, because infoPtr is const here; QQT_SoundManagerGetInfo and QQT_SoundConverterSetInfo
    // have Pv.
    QQT_BIND(SoundManagerSetInfo, "_Z23QQT_SoundManagerSetInfojPKv", OSErr);
    return fn(selector, infoPtr);
}

ComponentResult QQT_SCSetInfo(ComponentInstance ci, OSType infoType, void *info)
{
    QQT_BIND(SCSetInfo, "_Z13QQT_SCSetInfoP23ComponentInstanceRecordjPv", ComponentResult);
    return fn(ci, infoType, info);
}

ComponentResult QQT_SCGetInfo(ComponentInstance ci, OSType infoType, void *info)
{
    QQT_BIND(SCGetInfo, "_Z13QQT_SCGetInfoP23ComponentInstanceRecordjPv", ComponentResult);
    return fn(ci, infoType, info);
}

ComponentResult QQT_SCRequestImageSettings(ComponentInstance ci)
{
    QQT_BIND(SCRequestImageSettings, "_Z26QQT_SCRequestImageSettingsP23ComponentInstanceRecord", ComponentResult);
    return fn(ci);
}

// Returns the new Movie and not an error code. On null, QQT_GetMoviesError has the reason.
Movie QQT_FlattenMovieData(Movie theMovie, SInt32 movieFlattenFlags, const FSSpec *theFile, OSType creator, ScriptCode scriptTag, SInt32 createMovieFileFlags)
{
    QQT_BIND(FlattenMovieData, "_Z20QQT_FlattenMovieDataP9MovieTypeiPK6FSSpecjsi", Movie);
    return fn(theMovie, movieFlattenFlags, theFile, creator, scriptTag, createMovieFileFlags);
}

ComponentResult QQT_SoundComponentGetInfo(ComponentInstance ti, SoundSource sourceID, OSType selector, void *infoPtr)
{
    QQT_BIND(SoundComponentGetInfo, "_Z25QQT_SoundComponentGetInfoP23ComponentInstanceRecordijPv", ComponentResult);
    return fn(ti, sourceID, selector, infoPtr);
}

OSErr QQT_GetComponentInfo(Component aComponent, ComponentDescription *cd, Handle componentName, Handle componentInfo, Handle componentIcon)
{
    // The two S4_ are componentInfo and componentIcon, which repeat the char** of componentName.
    QQT_BIND(GetComponentInfo, "_Z20QQT_GetComponentInfoP15ComponentRecordP20ComponentDescriptionPPcS4_S4_", OSErr);
    return fn(aComponent, cd, componentName, componentInfo, componentIcon);
}

OSErr QQT_MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle *idh)
{
    QQT_BIND(MakeImageDescriptionForPixMap, "_Z33QQT_MakeImageDescriptionForPixMapPP6PixMapPPP16ImageDescription", OSErr);
    return fn(pixmap, idh);
}

// The converter calls fillBufferDataUPP to fetch its input and passes fillBufferDataRefCon through
// to it, so both must stay valid until this returns.
OSErr QQT_SoundConverterFillBuffer(SoundConverter sc, SoundConverterFillBufferDataUPP fillBufferDataUPP, void *fillBufferDataRefCon, void *outputBuffer, UInt32 outputBufferByteSize, UInt32 *bytesWritten, UInt32 *framesWritten, UInt32 *outputFlags)
{
    // The void* inside the callback's type is already S4_, so fillBufferDataRefCon and
    // outputBuffer refer back to it. The callback's function type and the pointer to it take S5_
    // and S6_, which makes unsigned int* S7_ for framesWritten and outputFlags.
    QQT_BIND(SoundConverterFillBuffer, "_Z28QQT_SoundConverterFillBufferP20OpaqueSoundConverterPFhPP18SoundComponentDataPvES4_S4_jPjS7_S7_", OSErr);
    return fn(sc, fillBufferDataUPP, fillBufferDataRefCon, outputBuffer, outputBufferByteSize, bytesWritten, framesWritten, outputFlags);
}

// Gives back what QQT_NewSoundConverterFillBufferDataUPP returned, once no conversion uses it any
// more.
void QQT_DisposeSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataUPP upp)
{
    QQT_BIND(DisposeSoundConverterFillBufferDataUPP, "_Z42QQT_DisposeSoundConverterFillBufferDataUPPPFhPP18SoundComponentDataPvE", void);
    fn(upp);
}

OSErr QQT_SetCSequenceDataRateParams(ImageSequence seqID, DataRateParamsPtr params)
{
    QQT_BIND(SetCSequenceDataRateParams, "_Z30QQT_SetCSequenceDataRateParamsiP14DataRateParams", OSErr);
    return fn(seqID, params);
}

OSErr QQT_GetMediaDataRef(Media theMedia, SInt16 index, Handle *dataRef, OSType *dataRefType, SInt32 *dataRefAttributes)
{
    QQT_BIND(GetMediaDataRef, "_Z19QQT_GetMediaDataRefP11MediaRecordsPPPcPjPi", OSErr);
    return fn(theMedia, index, dataRef, dataRefType, dataRefAttributes);
}

OSErr QQT_NewMovieFromFile(Movie *theMovie, SInt16 resRefNum, SInt16 *resId, StringPtr resName, SInt16 newMovieFlags, Boolean *dataRefWasChanged)
{
    // Boolean* and StringPtr are both unsigned char*, so dataRefWasChanged is S3_, a back
    // reference to the Ph of resName.
    QQT_BIND(NewMovieFromFile, "_Z20QQT_NewMovieFromFilePP9MovieTypesPsPhsS3_", OSErr);
    return fn(theMovie, resRefNum, resId, resName, newMovieFlags, dataRefWasChanged);
}

OSErr QQT_OpenMovieFile(const FSSpec *fileSpec, SInt16 *resRefNum, SInt8 permission)
{
    // The a at the end is signed char, the type of permission; plain char would be c and unsigned
    // char h.
    QQT_BIND(OpenMovieFile, "_Z17QQT_OpenMovieFilePK6FSSpecPsa", OSErr);
    return fn(fileSpec, resRefNum, permission);
}

// Without the bridge this gives movieToolboxUninitialized and not noErr, so a caller that got null
// from QQT_NewMovie or 0 from a getter can learn the reason here.
OSErr QQT_GetMoviesError()
{
    QQT_BIND(GetMoviesError, "_Z18QQT_GetMoviesErrorv", OSErr);
    return fn();
}

Track QQT_GetMovieIndTrackType(Movie theMovie, SInt32 index, OSType trackType, SInt32 flags)
{
    QQT_BIND(GetMovieIndTrackType, "_Z24QQT_GetMovieIndTrackTypeP9MovieTypeiji", Track);
    return fn(theMovie, index, trackType, flags);
}

Media QQT_GetTrackMedia(Track theTrack)
{
    QQT_BIND(GetTrackMedia, "_Z17QQT_GetTrackMediaP11TrackRecord", Media);
    return fn(theTrack);
}

// Indexes run from 1 up to QQT_GetMovieTrackCount. That count is 0 without the bridge, so a loop
// over the tracks does not run at all.
Track QQT_GetMovieIndTrack(Movie theMovie, SInt32 index)
{
    QQT_BIND(GetMovieIndTrack, "_Z20QQT_GetMovieIndTrackP9MovieTypei", Track);
    return fn(theMovie, index);
}

SInt32 QQT_GetMovieTrackCount(Movie theMovie)
{
    QQT_BIND(GetMovieTrackCount, "_Z22QQT_GetMovieTrackCountP9MovieType", SInt32);
    return fn(theMovie);
}

OSErr QQT_GetMediaDataRefCount(Media theMedia, SInt16 *count)
{
    QQT_BIND(GetMediaDataRefCount, "_Z24QQT_GetMediaDataRefCountP11MediaRecordPs", OSErr);
    return fn(theMedia, count);
}

// Takes an offset where QQT_AddMediaSample takes a handle: the data stays where it is and only its
// place is recorded. size is unsigned here, j, but comes back through an SInt32* in
// QQT_GetMediaSampleReference.
OSErr QQT_AddMediaSampleReference(Media theMedia, SInt32 dataOffset, UInt32 size, TimeValue durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 numberOfSamples, SInt16 sampleFlags, TimeValue *sampleTime)
{
    QQT_BIND(AddMediaSampleReference, "_Z27QQT_AddMediaSampleReferenceP11MediaRecordijiPPcisPi", OSErr);
    return fn(theMedia, dataOffset, size, durationPerSample, sampleDescriptionH, numberOfSamples, sampleFlags, sampleTime);
}

OSErr QQT_GetMediaSampleReference(Media theMedia, SInt32 *dataOffset, SInt32 *size, TimeValue time, TimeValue *sampleTime, TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples, SInt16 *sampleFlags)
{
    // Six of the arguments are int pointers, the first written as Pi and the other five as S1_.
    // The compiler accepts them in any order, so check the order by name.
    QQT_BIND(GetMediaSampleReference, "_Z27QQT_GetMediaSampleReferenceP11MediaRecordPiS1_iS1_S1_PPcS1_iS1_Ps", OSErr);
    return fn(theMedia, dataOffset, size, time, sampleTime, durationPerSample, sampleDescriptionH, sampleDescriptionIndex, maxNumberOfSamples, numberOfSamples, sampleFlags);
}

// Giving a segment of 600 units a new duration of 1200 makes it play at half speed.
OSErr QQT_ScaleTrackSegment(Track theTrack, TimeValue startTime, TimeValue oldDuration, TimeValue newDuration)
{
    QQT_BIND(ScaleTrackSegment, "_Z21QQT_ScaleTrackSegmentP11TrackRecordiii", OSErr);
    return fn(theTrack, startTime, oldDuration, newDuration);
}

Fixed QQT_GetMovieRate(Movie theMovie)
{
    QQT_BIND(GetMovieRate, "_Z16QQT_GetMovieRateP9MovieType", Fixed);
    return fn(theMovie);
}

// boxRect keeps its old contents without the bridge, and nothing reports it, so clear it first.
void QQT_GetMovieBox(Movie theMovie, Rect *boxRect)
{
    QQT_BIND(GetMovieBox, "_Z15QQT_GetMovieBoxP9MovieTypeP4Rect", void);
    fn(theMovie, boxRect);
}

OSErr QQT_Gestalt(OSType selector, SInt32 *response)
{
    QQT_BIND(Gestalt, "_Z11QQT_GestaltjPi", OSErr);
    return fn(selector, response);
}

OSErr QQT_FSpGetFInfo(const FSSpec *spec, FInfo *fndrInfo)
{
    QQT_BIND(FSpGetFInfo, "_Z15QQT_FSpGetFInfoPK6FSSpecP5FInfo", OSErr);
    return fn(spec, fndrInfo);
}

// False without the bridge, so such a track looks disabled and not broken.
Boolean QQT_GetTrackEnabled(Track theTrack)
{
    QQT_BIND(GetTrackEnabled, "_Z19QQT_GetTrackEnabledP11TrackRecord", Boolean);
    return fn(theTrack);
}

SInt16 QQT_GetTrackLayer(Track theTrack)
{
    QQT_BIND(GetTrackLayer, "_Z17QQT_GetTrackLayerP11TrackRecord", SInt16);
    return fn(theTrack);
}

SInt32 QQT_GetTrackUsage(Track theTrack)
{
    QQT_BIND(GetTrackUsage, "_Z17QQT_GetTrackUsageP11TrackRecord", SInt32);
    return fn(theTrack);
}

// Both sizes are Fixed: a track 720 wide gives 47185920, which QQT_Fix2Long turns into 720. Set
// them to 0 before the call, since a failed lookup leaves them alone.
void QQT_GetTrackDimensions(Track theTrack, Fixed *width, Fixed *height)
{
    QQT_BIND(GetTrackDimensions, "_Z22QQT_GetTrackDimensionsP11TrackRecordPiS1_", void);
    fn(theTrack, width, height);
}

void QQT_GetTrackMatrix(Track theTrack, MatrixRecord *matrix)
{
    QQT_BIND(GetTrackMatrix, "_Z18QQT_GetTrackMatrixP11TrackRecordP12MatrixRecord", void);
    fn(theTrack, matrix);
}

SInt16 QQT_GetTrackVolume(Track theTrack)
{
    QQT_BIND(GetTrackVolume, "_Z18QQT_GetTrackVolumeP11TrackRecord", SInt16);
    return fn(theTrack);
}

// creatorName is a Pascal string and needs room for 256 bytes, which its pointer type does not
// enforce.
void QQT_GetMediaHandlerDescription(Media theMedia, OSType *mediaType, Str255 creatorName, OSType *creatorManufacturer)
{
    QQT_BIND(GetMediaHandlerDescription, "_Z30QQT_GetMediaHandlerDescriptionP11MediaRecordPjPhS1_", void);
    fn(theMedia, mediaType, creatorName, creatorManufacturer);
}

// Plain arithmetic, yet still a call through the bridge: without it the result is 0 for every
// input.
SInt32 QQT_Fix2Long(Fixed x)
{
    QQT_BIND(Fix2Long, "_Z12QQT_Fix2Longi", SInt32);
    return fn(x);
}

// descH is passed by value, PPc, so it must be an existing handle that the call fills. With no
// result, a failure shows only through QQT_GetMoviesError.
void QQT_GetMediaSampleDescription(Media theMedia, SInt32 index, SampleDescriptionHandle descH)
{
    QQT_BIND(GetMediaSampleDescription, "_Z29QQT_GetMediaSampleDescriptionP11MediaRecordiPPc", void);
    fn(theMedia, index, descH);
}

SInt32 QQT_GetMediaSampleDescriptionCount(Media theMedia)
{
    QQT_BIND(GetMediaSampleDescriptionCount, "_Z34QQT_GetMediaSampleDescriptionCountP11MediaRecord", SInt32);
    return fn(theMedia);
}

OSErr QQT_GetImageDescriptionExtension(ImageDescriptionHandle desc, Handle *extension, SInt32 idType, SInt32 index)
{
    // idType is SInt32 in the image description calls, i, but OSType in the sound description
    // calls, j, so their linker names differ in that letter.
    QQT_BIND(GetImageDescriptionExtension, "_Z32QQT_GetImageDescriptionExtensionPP16ImageDescriptionPPPcii", OSErr);
    return fn(desc, extension, idType, index);
}

OSErr QQT_CountImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 idType, SInt32 *count)
{
    QQT_BIND(CountImageDescriptionExtensionType, "_Z38QQT_CountImageDescriptionExtensionTypePP16ImageDescriptioniPi", OSErr);
    return fn(desc, idType, count);
}

// The call reads idType and replaces it with the next type, so a walk starts at 0 and passes the
// same variable again. When the function was not found the variable does not change, so the loop
// has to stop on the error as well.
OSErr QQT_GetNextImageDescriptionExtensionType(ImageDescriptionHandle desc, SInt32 *idType)
{
    QQT_BIND(GetNextImageDescriptionExtensionType, "_Z40QQT_GetNextImageDescriptionExtensionTypePP16ImageDescriptionPi", OSErr);
    return fn(desc, idType);
}

PixMapHandle QQT_GetGWorldPixMap(GWorldPtr offscreenGWorld)
{
    QQT_BIND(GetGWorldPixMap, "_Z19QQT_GetGWorldPixMapP9CGrafPort", PixMapHandle);
    return fn(offscreenGWorld);
}

// Copies the port's clip into an existing region: make rgn with QQT_NewRgn, restore the clip with
// QQT_SetClip, then release it with QQT_DisposeRgn.
void QQT_GetClip(RgnHandle rgn)
{
    QQT_BIND(GetClip, "_Z11QQT_GetClipPP9MacRegion", void);
    fn(rgn);
}

void QQT_SetClip(RgnHandle rgn)
{
    QQT_BIND(SetClip, "_Z11QQT_SetClipPP9MacRegion", void);
    fn(rgn);
}

void QQT_ClipRect(const Rect *r)
{
    QQT_BIND(ClipRect, "_Z12QQT_ClipRectPK4Rect", void);
    fn(r);
}

RgnHandle QQT_NewRgn()
{
    QQT_BIND(NewRgn, "_Z10QQT_NewRgnv", RgnHandle);
    return fn();
}

void QQT_DisposeRgn(RgnHandle rgn)
{
    QQT_BIND(DisposeRgn, "_Z14QQT_DisposeRgnPP9MacRegion", void);
    fn(rgn);
}

OSErr QQT_UpdateMovie(Movie theMovie)
{
    QQT_BIND(UpdateMovie, "_Z15QQT_UpdateMovieP9MovieType", OSErr);
    return fn(theMovie);
}

void QQT_MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse)
{
    QQT_BIND(MoviesTask, "_Z14QQT_MoviesTaskP9MovieTypei", void);
    fn(theMovie, maxMilliSecToUse);
}

void QQT_SetMovieTimeValue(Movie theMovie, TimeValue newtime)
{
    QQT_BIND(SetMovieTimeValue, "_Z21QQT_SetMovieTimeValueP9MovieTypei", void);
    fn(theMovie, newtime);
}

OSErr QQT_GetMediaSample(Media theMedia, Handle dataOut, SInt32 maxSizeToGrow, SInt32 *size, TimeValue time, TimeValue *sampleTime, TimeValue *durationPerSample, SampleDescriptionHandle sampleDescriptionH, SInt32 *sampleDescriptionIndex, SInt32 maxNumberOfSamples, SInt32 *numberOfSamples, SInt16 *sampleFlags)
{
    // char** is S2_ and int* is S3_ here. So sampleDescriptionH is S2_, the type of dataOut, and
    // sampleTime, durationPerSample, sampleDescriptionIndex and numberOfSamples are S3_, the type
    // of size.
    QQT_BIND(GetMediaSample, "_Z18QQT_GetMediaSampleP11MediaRecordPPciPiiS3_S3_S2_S3_iS3_Ps", OSErr);
    return fn(theMedia, dataOut, maxSizeToGrow, size, time, sampleTime, durationPerSample, sampleDescriptionH, sampleDescriptionIndex, maxNumberOfSamples, numberOfSamples, sampleFlags);
}

OSErr QQT_GetSoundDescriptionExtension(SoundDescriptionHandle desc, Handle *extension, OSType idType)
{
    QQT_BIND(GetSoundDescriptionExtension, "_Z32QQT_GetSoundDescriptionExtensionPP16SoundDescriptionPPPcj", OSErr);
    return fn(desc, extension, idType);
}

OSErr QQT_AddImageDescriptionExtension(ImageDescriptionHandle desc, Handle extension, SInt32 idType)
{
    QQT_BIND(AddImageDescriptionExtension, "_Z32QQT_AddImageDescriptionExtensionPP16ImageDescriptionPPci", OSErr);
    return fn(desc, extension, idType);
}

// numMediaTypes must match the entries at whichMediaTypes. Without the bridge interestingTime
// keeps its value, so a loop that steps from time to time would not end unless it is set to -1,
// the value for none found, before each call.
void QQT_GetMovieNextInterestingTime(Movie theMovie, SInt16 interestingTimeFlags, SInt16 numMediaTypes, const OSType *whichMediaTypes, TimeValue time, Fixed rate, TimeValue *interestingTime, TimeValue *interestingDuration)
{
    QQT_BIND(GetMovieNextInterestingTime, "_Z31QQT_GetMovieNextInterestingTimeP9MovieTypessPKjiiPiS3_", void);
    fn(theMovie, interestingTimeFlags, numMediaTypes, whichMediaTypes, time, rate, interestingTime, interestingDuration);
}
