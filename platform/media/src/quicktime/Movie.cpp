// The Movie Toolbox calls on movies, tracks, media and movie files.
#include "MovieModel.h"
#include <FixMath.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace qt;

OSErr GetMoviesError() { QT_ENTRY(); return CurrentMoviesError(); }

namespace {
// What a file reference number stands for. No stream is kept open: reading and writing are handed
// the path.
struct OpenFile {
    std::string path;
    SInt8 permission = fsRdPerm;
};
// Guards both the table and the next number to try.
std::mutex g_filesLock;
std::map<SInt16, OpenFile> g_files;
// Numbering starts at 1 because 0 is what AddFile returns on failure and what callers see as no
// open file.
SInt16 g_nextRefNum = 1;


// The terminator is looked for inside the fixed array first, so that copying it as a C string
// cannot run past its end. An empty path also fails, and path is left as it was on failure.
bool SpecPath(const FSSpec *spec, std::string &path)
{
    if (!spec || !memchr(spec->nativePath, 0, sizeof(spec->nativePath)) || !spec->nativePath[0])
        return false;
    path = spec->nativePath;
    return true;
}

// Hands out the next free number in 1 to 32767, skipping those still open. The loop runs once for
// each possible number, so 0 comes back only when all of them are taken.
SInt16 AddFile(const std::string &path, SInt8 permission)
{
    std::lock_guard<std::mutex> l(g_filesLock);
    for (int tries = 0; tries < 32767; ++tries) {
        SInt16 ref = g_nextRefNum;
        // After 32767 the count goes back to 1, which keeps numbers positive and never produces 0.
        g_nextRefNum = SInt16(g_nextRefNum == 32767 ? 1 : g_nextRefNum + 1);
        if (!g_files.count(ref)) {
            g_files[ref] = {path, permission};
            return ref;
        }
    }
    return 0;
}

// Copies the entry out under the lock, so the caller can do slow file work without holding it and
// is not affected if the number is closed meanwhile.
bool FileOf(SInt16 ref, OpenFile &out)
{
    std::lock_guard<std::mutex> l(g_filesLock);
    auto it = g_files.find(ref);
    if (it == g_files.end())
        return false;
    out = it->second;
    return true;
}

// The result is a bare pointer that DisposeMovie later deletes. Adding it to g_movies is what lets
// the other calls accept it.
Movie MakeMovie()
{
    auto *m = new MovieType;
    g_movies.Add(m);
    return m;
}

// Tracks read from a file are built outside NewMovieTrack and NewTrackMedia, which register their
// own. Without this step ValidTrack and ValidMedia would refuse them.
void RegisterTracks(MovieType &m)
{
    for (auto &t : m.tracks) {
        g_tracks.Add(t.get());
        g_media.Add(t->media.get());
    }
}

// The pointer is looked up in the registry and not followed, so a stale one is tested without
// touching its memory. Failure records the error itself; success leaves the recorded error alone,
// so callers set noErr where they need to.
bool ValidMovie(Movie m)
{
    if (g_movies.Has(m))
        return true;
    SetMoviesError(invalidMovie);
    return false;
}
bool ValidTrack(Track t)
{
    if (g_tracks.Has(t))
        return true;
    SetMoviesError(invalidTrack);
    return false;
}
bool ValidMedia(Media m)
{
    if (g_media.Has(m))
        return true;
    SetMoviesError(invalidMedia);
    return false;
}
} // namespace

OSErr CreateMovieFile(const FSSpec *fileSpec, OSType, ScriptCode, SInt32 createMovieFileFlags, SInt16 *resRefNum,
                      Movie *newmovie)
{
    QT_ENTRY();
    std::string path;
    if (!SpecPath(fileSpec, path))
        return MoviesResult(paramErr);
    // Both outputs are optional, and are cleared here so that a failure in the file steps below
    // leaves null and 0 behind.
    if (newmovie)
        *newmovie = nullptr;
    if (resRefNum)
        *resRefNum = 0;
    std::error_code ec;
    // The error_code form does not throw. If the lookup itself fails, exists is false and opening
    // the file decides the outcome.
    bool exists = std::filesystem::exists(path, ec);
    if (exists && !(UInt32(createMovieFileFlags) & createMovieFileDeleteCurFile))
        return MoviesResult(-48);   // a file of that name exists
    {
        // Opening with trunc creates the file or empties the old one. The enclosing block closes
        // the stream again before a reference number is given out for the path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            return MoviesResult(ioErr);
    }
    if (resRefNum && !(UInt32(createMovieFileFlags) & createMovieFileDontOpenFile))
        *resRefNum = AddFile(path, fsRdWrPerm);
    if (newmovie && !(UInt32(createMovieFileFlags) & createMovieFileDontCreateMovie)) {
        *newmovie = MakeMovie();
        (*newmovie)->filePath = path;
    }
    return MoviesResult(noErr);
}

OSErr OpenMovieFile(const FSSpec *fileSpec, SInt16 *resRefNum, SInt8 permission)
{
    QT_ENTRY();
    std::string path;
    if (!SpecPath(fileSpec, path) || !resRefNum)
        return MoviesResult(paramErr);
    *resRefNum = 0;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return MoviesResult(fnfErr);
    // Opened only to learn whether the file can be read; the stream closes on return. The
    // requested permission is merely stored here, and WriteTo consults it later.
    std::ifstream probe(path, std::ios::binary);
    if (!probe)
        return MoviesResult(ioErr);
    *resRefNum = AddFile(path, permission);
    return MoviesResult(*resRefNum ? noErr : ioErr);
}

OSErr CloseMovieFile(SInt16 resRefNum)
{
    QT_ENTRY();
    std::lock_guard<std::mutex> l(g_filesLock);
    // erase returns how many entries went, so closing an unknown or already closed number gives
    // paramErr. A closed number may be handed out again by AddFile.
    return MoviesResult(g_files.erase(resRefNum) ? noErr : paramErr);
}

OSErr NewMovieFromFile(Movie *theMovie, SInt16 resRefNum, SInt16 *resId, StringPtr resName, SInt16, Boolean *dataRefWasChanged)
{
    QT_ENTRY();
    if (!theMovie)
        return MoviesResult(paramErr);
    *theMovie = nullptr;
    if (dataRefWasChanged)
        *dataRefWasChanged = false;
    OpenFile file;
    if (!FileOf(resRefNum, file))
        return MoviesResult(paramErr);
    // Held by a unique_ptr until everything has succeeded, so a failed read frees the half-built
    // movie and nothing of it reaches the registries.
    auto movie = std::make_unique<MovieType>();
    OSErr err = ReadMovieFile(file.path, *movie);
    if (err != noErr)
        return MoviesResult(err);
    // A file is treated as holding one movie, so its id is 1, the same value AddMovieResource
    // reports.
    if (resId)
        *resId = 1;
    // The first byte of a Pascal string is its length, so this makes the name empty.
    if (resName)
        resName[0] = 0;
    g_movies.Add(movie.get());
    RegisterTracks(*movie);
    *theMovie = movie.release();
    return MoviesResult(noErr);
}

namespace {
// Shared by AddMovieResource and UpdateMovieResource, which both write the whole movie to the path
// behind the number. It returns its error for the caller to record through MoviesResult.
OSErr WriteTo(Movie theMovie, SInt16 resRefNum)
{
    if (!ValidMovie(theMovie))
        return invalidMovie;
    OpenFile file;
    if (!FileOf(resRefNum, file))
        return paramErr;
    if (file.permission == fsRdPerm)
        return -61;   // write permission
    for (auto &t : theMovie->tracks)
        if (t->media->editing)
            return invalidEditState;
    return WriteMovieFile(*theMovie, file.path, false, false);
}
} // namespace

OSErr AddMovieResource(Movie theMovie, SInt16 resRefNum, SInt16 *resId, ConstStr255Param)
{
    QT_ENTRY();
    OSErr err = WriteTo(theMovie, resRefNum);
    if (err == noErr && resId)
        *resId = 1;
    return MoviesResult(err);
}

OSErr UpdateMovieResource(Movie theMovie, SInt16 resRefNum, SInt16, ConstStr255Param)
{
    QT_ENTRY();
    return MoviesResult(WriteTo(theMovie, resRefNum));
}

// Writes the movie to theFile and then reads that file back. The result is therefore a separate
// movie with its own tracks, to be disposed of on its own; theMovie stays registered and valid.
Movie FlattenMovieData(Movie theMovie, SInt32 movieFlattenFlags, const FSSpec *theFile, OSType, ScriptCode, SInt32)
{
    QT_ENTRY();
    std::string path;
    if (!ValidMovie(theMovie) || !SpecPath(theFile, path)) {
        SetMoviesError(paramErr);
        return nullptr;
    }
    OSErr err = WriteMovieFile(*theMovie, path, (movieFlattenFlags & flattenForceMovieResourceBeforeMovieData) != 0, false);
    // Compression works on the file already on disk, so it runs only after a successful write and
    // before the file is read back.
    if (err == noErr && (movieFlattenFlags & flattenCompressMovieResource))
        err = CompressMovieAtom(path);
    if (err != noErr) {
        SetMoviesError(err);
        return nullptr;
    }
    auto movie = std::make_unique<MovieType>();
    err = ReadMovieFile(path, *movie);
    if (err != noErr) {
        SetMoviesError(err);
        return nullptr;
    }
    g_movies.Add(movie.get());
    RegisterTracks(*movie);
    SetMoviesError(noErr);
    return movie.release();
}

Movie NewMovie(SInt32)
{
    QT_ENTRY();
    SetMoviesError(noErr);
    return MakeMovie();
}

void DisposeMovie(Movie theMovie)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return;
    // Tracks and media belong to the movie and go with it on delete. They must leave their
    // registries first, while the list can still be walked; otherwise old Track and Media pointers
    // would still pass as valid.
    for (auto &t : theMovie->tracks) {
        g_tracks.Remove(t.get());
        g_media.Remove(t->media.get());
    }
    g_movies.Remove(theMovie);
    delete theMovie;
    SetMoviesError(noErr);
}

TimeScale GetMovieTimeScale(Movie theMovie) { QT_ENTRY(); return ValidMovie(theMovie) ? theMovie->scale : 0; }

void SetMovieTimeScale(Movie theMovie, TimeScale timeScale)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return;
    if (timeScale <= 0) {
        SetMoviesError(paramErr);
        return;
    }
    // The current time is converted so that it stays at the same moment: 300 at scale 600 becomes
    // 500 at scale 1000. This has to happen before the old scale is overwritten. Edits need no
    // change, as they are kept in media units.
    theMovie->time = TimeValue(Rescale(theMovie->time, theMovie->scale, timeScale));
    theMovie->scale = timeScale;
    SetMoviesError(noErr);
}

namespace {
// Both the media and the movie pointer must be set. A duration of 90000 in a media of scale 30000
// is 1800 in a movie of scale 600.
SInt64 TrackDurationInMovie(const TrackRecord &t)
{
    return Rescale(t.DurationInMediaUnits(), t.media->scale, t.movie->scale);
}
} // namespace

TimeValue GetMovieDuration(Movie theMovie)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return 0;
    SInt64 d = 0;
    for (auto &t : theMovie->tracks)
        d = std::max(d, TrackDurationInMovie(*t));
    // The movie lasts as long as its longest track. The 64-bit result is capped at the largest
    // TimeValue so that it cannot wrap to a negative one.
    return TimeValue(std::min<SInt64>(d, 0x7FFFFFFF));
}

Fixed GetMovieRate(Movie theMovie)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return 0;
    SetMoviesError(noErr);
    return theMovie->rate;
}

void GetMovieBox(Movie theMovie, Rect *boxRect)
{
    QT_ENTRY();
    if (!boxRect)
        return;
    *boxRect = {0, 0, 0, 0};
    if (!ValidMovie(theMovie))
        return;
    // The tracks' rectangles through their matrices, together moved to the
    // origin, where the movie draws into its world.
    *boxRect = MovieBox(*theMovie);
}

SInt32 GetMovieTrackCount(Movie theMovie) { QT_ENTRY(); return ValidMovie(theMovie) ? SInt32(theMovie->tracks.size()) : 0; }

Track GetMovieIndTrack(Movie theMovie, SInt32 index)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return nullptr;
    // Indexes count from 1, so index 1 is tracks[0]. The lower bound is tested first, which keeps
    // a negative index from reaching the cast.
    if (index < 1 || size_t(index) > theMovie->tracks.size()) {
        SetMoviesError(badTrackIndex);
        return nullptr;
    }
    SetMoviesError(noErr);
    return theMovie->tracks[size_t(index - 1)].get();
}

Track GetMovieIndTrackType(Movie theMovie, SInt32 index, OSType trackType, SInt32 flags)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return nullptr;
    SInt32 seen = 0;
    for (auto &t : theMovie->tracks) {
        if ((flags & movieTrackEnabledOnly) && !t->enabled)
            continue;
        OSType type = t->media->type;
        // The two flags widen the search: with both set, either kind of match is enough. With
        // neither set nothing matches and the call ends in badTrackIndex.
        bool match = false;
        if (flags & movieTrackMediaType)
            match = match || type == trackType;
        if (flags & movieTrackCharacteristic)
            match = match || (trackType == VisualMediaCharacteristic && type == VideoMediaType) ||
                    (trackType == AudioMediaCharacteristic && type == SoundMediaType);
        // Only matching tracks advance seen, because the increment is skipped when match is false.
        // In a movie of video, sound, video, index 2 of VideoMediaType gives the third track.
        if (match && ++seen == index) {
            SetMoviesError(noErr);
            return t.get();
        }
    }
    SetMoviesError(badTrackIndex);
    return nullptr;
}

void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return;
    // A port that is not a live GWorld is stored as null.
    theMovie->gworld = IsGWorld(port) ? port : nullptr;
    // Makes the next MoviesTask draw into the new world even though the time has not changed.
    theMovie->drawPending = true;
}

void SetMovieTimeValue(Movie theMovie, TimeValue newtime)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return;
    // Negative times become 0; there is no cap at the movie's end. Nothing is drawn here:
    // MoviesTask notices that time differs from drawnTime.
    theMovie->time = std::max<TimeValue>(newtime, 0);
    SetMoviesError(noErr);
}

TimeValue GetMovieTime(Movie theMovie, void *)
{
    QT_ENTRY();
    return ValidMovie(theMovie) ? theMovie->time : 0;
}

OSErr UpdateMovie(Movie theMovie)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return invalidMovie;
    // Only marks the movie; the drawing is done by the next MoviesTask.
    theMovie->drawPending = true;
    return noErr;
}

void MoviesTask(Movie theMovie, SInt32)
{
    QT_ENTRY();
    // Null: every movie, as the toolbox does; here only movies that asked to draw.
    if (!theMovie)
        return;
    if (!ValidMovie(theMovie))
        return;
    // Draws when asked to or when the time has moved since the last frame. Recording both
    // afterwards makes repeated calls at the same time cheap.
    if (theMovie->drawPending || theMovie->drawnTime != theMovie->time) {
        DrawMovieFrame(*theMovie);
        theMovie->drawPending = false;
        theMovie->drawnTime = theMovie->time;
    }
    SetMoviesError(noErr);
}

void GetMovieNextInterestingTime(Movie theMovie, SInt16 interestingTimeFlags, SInt16 numMediaTypes,
                                 const OSType *whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue *interestingTime, TimeValue *interestingDuration)
{
    QT_ENTRY();
    // These values tell the caller that nothing was found. They are set first so that they also
    // stand when the movie is invalid.
    if (interestingTime)
        *interestingTime = -1;
    if (interestingDuration)
        *interestingDuration = 0;
    if (!ValidMovie(theMovie))
        return;
    // With this flag a sample starting exactly at the given time counts. For samples at 0, 100 and
    // 200 and time 100, a forward search gives 100 with it and 200 without; backwards it gives 100
    // or 0.
    bool edgeOK = interestingTimeFlags & nextTimeEdgeOK;
    bool backwards = rate < 0;
    SInt64 best = -1, bestDuration = 0;
    for (auto &t : theMovie->tracks) {
        if (!t->enabled)
            continue;
        OSType type = t->media->type;
        // A count of zero or less, or a null list, accepts each media type.
        bool wanted = numMediaTypes <= 0 || !whichMediaTypes;
        for (SInt16 i = 0; !wanted && i < numMediaTypes; ++i)
            wanted = whichMediaTypes[i] == type ||
                     (whichMediaTypes[i] == VisualMediaCharacteristic && type == VideoMediaType) ||
                     (whichMediaTypes[i] == AudioMediaCharacteristic && type == SoundMediaType);
        if (!wanted)
            continue;
        std::vector<SInt64> start, duration;
        std::vector<size_t> shown;
        // shown maps each displayed span to its sample. The two indexes are not interchangeable,
        // so sample flags have to be read through it.
        t->TrackTimes(start, duration, &shown);
        const auto &samples = t->media->samples;
        // The search compares in the media's units and converts only the hits to movie units,
        // where different tracks can be compared with each other.
        SInt64 now = Rescale(time, theMovie->scale, t->media->scale);
        for (size_t i = 0; i < start.size(); ++i) {
            if ((interestingTimeFlags & nextTimeSyncSample) && (samples[shown[i]].flags & mediaSampleNotSync))
                continue;
            SInt64 at = Rescale(start[i], t->media->scale, theMovie->scale);
            bool after = backwards ? (edgeOK ? start[i] <= now : start[i] < now) : (edgeOK ? start[i] >= now : start[i] > now);
            if (!after)
                continue;
            // Across tracks, the earliest start wins going forward and the latest going backwards.
            // best is negative until the first hit.
            if (best < 0 || (backwards ? at > best : at < best)) {
                best = at;
                bestDuration = Rescale(duration[i], t->media->scale, theMovie->scale);
            }
            // Relies on the spans being in rising order: going forward, the first hit is the
            // track's nearest. Backwards the loop must go on, since later hits lie closer to the
            // given time.
            if (!backwards)
                break;
        }
    }
    if (interestingTime)
        *interestingTime = TimeValue(std::min<SInt64>(best, 0x7FFFFFFF));
    if (interestingDuration)
        *interestingDuration = TimeValue(std::min<SInt64>(bestDuration, 0x7FFFFFFF));
    SetMoviesError(noErr);
}

// ---------------------------------------------------------------------------
Track NewMovieTrack(Movie theMovie, Fixed width, Fixed height, SInt16 trackVolume)
{
    QT_ENTRY();
    if (!ValidMovie(theMovie))
        return nullptr;
    // Sizes are 16.16 fixed point, so the shift leaves whole pixels for the limit test.
    if (width < 0 || height < 0 || (width >> 16) > 16383 || (height >> 16) > 16383) {
        SetMoviesError(paramErr);
        return nullptr;
    }
    auto track = std::make_unique<TrackRecord>();
    track->movie = theMovie;
    track->width = width;
    track->height = height;
    track->volume = trackVolume;
    // Taken before the move, which empties the unique_ptr. The record itself stays where it is
    // when the vector grows, so the Track remains usable as more tracks are added.
    Track t = track.get();
    g_tracks.Add(t);
    theMovie->tracks.push_back(std::move(track));
    SetMoviesError(noErr);
    return t;
}

Media GetTrackMedia(Track theTrack)
{
    QT_ENTRY();
    if (!ValidTrack(theTrack))
        return nullptr;
    SetMoviesError(noErr);
    return theTrack->media.get();
}

TimeValue GetTrackDuration(Track theTrack)
{
    QT_ENTRY();
    if (!ValidTrack(theTrack) || !theTrack->media)
        return 0;
    return TimeValue(std::min<SInt64>(TrackDurationInMovie(*theTrack), 0x7FFFFFFF));
}

// Gives -1 wherever no media is shown at that time, as well as for bad arguments. Three cases
// follow: stretched tracks go by their displayed spans, tracks without edits map straight through,
// and the others go through the edit that covers the time.
TimeValue TrackTimeToMediaTime(TimeValue value, Track theTrack)
{
    QT_ENTRY();
    if (!ValidTrack(theTrack) || !theTrack->media || !theTrack->movie || value < 0)
        return -1;
    const MediaRecord &media = *theTrack->media;
    const SInt64 t = Rescale(value, theTrack->movie->scale, media.scale);
    if (!theTrack->scales.empty()) {
        // Stretched: the sample shown there, and the same share of its span.
        std::vector<SInt64> start, duration;
        std::vector<size_t> shown;
        theTrack->TrackTimes(start, duration, &shown);
        for (size_t i = 0; i < start.size(); ++i)
            if (t >= start[i] && t < start[i] + duration[i]) {
                // A sample at media time 100 lasting 50, shown from 200 for 100 units, gives 100 +
                // 50 * 50 / 100 = 125 at t = 250. The range test above means duration[i] is above
                // zero here.
                const Sample &s = media.samples[shown[i]];
                return TimeValue(s.time + (t - start[i]) * (SInt64(s.durationPerSample) * s.count) / duration[i]);
            }
        return -1;
    }
    // Without edits the track shows its media from the start, so the time is unchanged and only
    // the media's end limits it.
    if (theTrack->edits.empty())
        return t < media.Duration() ? TimeValue(t) : -1;
    for (const Edit &e : theTrack->edits) {
        // The end of an edit is outside it, so a time where two edits meet belongs to the later
        // one.
        if (t < e.trackStart || t >= e.trackStart + e.trackDuration)
            continue;
        // A negative media time marks a gap in the track.
        if (e.mediaTime < 0)
            return -1;
        // 65536 is normal speed. For an edit at 100 with media time 500 and rate 131072, t = 150
        // gives 500 + 50 * 2 = 600. A rate of 0 holds the frame at mediaTime.
        SInt64 m = e.mediaTime + (e.rate > 0 ? (t - e.trackStart) * e.rate / 65536 : 0);
        return m <= 0x7FFFFFFF ? TimeValue(m) : -1;
    }
    return -1;
}

Boolean GetTrackEnabled(Track theTrack) { QT_ENTRY(); return ValidTrack(theTrack) && theTrack->enabled; }
// The layer is 0 for each track; ValidTrack is called only to record an error for a bad one.
SInt16 GetTrackLayer(Track theTrack) { QT_ENTRY(); ValidTrack(theTrack); return 0; }
SInt32 GetTrackUsage(Track theTrack) { QT_ENTRY(); return ValidTrack(theTrack) ? 0x0E : 0; }   // movie, preview, poster

void GetTrackDimensions(Track theTrack, Fixed *width, Fixed *height)
{
    QT_ENTRY();
    bool ok = ValidTrack(theTrack);
    if (width)
        *width = ok ? theTrack->width : 0;
    if (height)
        *height = ok ? theTrack->height : 0;
}

void GetTrackMatrix(Track theTrack, MatrixRecord *matrix)
{
    QT_ENTRY();
    if (!matrix)
        return;
    if (ValidTrack(theTrack)) {
        *matrix = theTrack->matrix;
        SetMoviesError(noErr);
        return;
    }
    *matrix = {};
    // An invalid track yields the identity matrix, with the error from ValidTrack left set. The
    // last column is 2.30 fixed point, unlike the 16.16 of the others, hence the different shifts
    // for 1.0.
    matrix->matrix[0][0] = matrix->matrix[1][1] = 1 << 16;
    matrix->matrix[2][2] = 1 << 30;
}

SInt16 GetTrackVolume(Track theTrack) { QT_ENTRY(); return ValidTrack(theTrack) ? theTrack->volume : 0; }

OSErr InsertMediaIntoTrack(Track theTrack, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration, Fixed mediaRate)
{
    QT_ENTRY();
    if (!ValidTrack(theTrack) || !theTrack->media)
        return invalidTrack;
    // The sum is made in 64 bits so that two large values cannot wrap and pass the test. -1 is the
    // only negative start let through.
    if (trackStart < -1 || mediaTime < 0 || mediaDuration < 0 || SInt64(mediaTime) + mediaDuration > theTrack->media->Duration())
        return MoviesResult(invalidDuration);
    if (mediaRate < 0)
        return MoviesResult(paramErr);
    // Kept in the media's units; -1 appends at the track's end, an earlier
    // start moves the edits from there on later by the new one's length.
    const SInt64 scale = theTrack->media->scale;
    // New edits are pushed at the back whatever their start, so the list is not in time order and
    // the end must be found over all of them.
    SInt64 end = 0;
    for (const Edit &e : theTrack->edits)
        end = std::max(end, e.trackStart + e.trackDuration);
    SInt64 at = trackStart < 0 ? end : Rescale(trackStart, theTrack->movie->scale, scale);
    // The time taken up in the track: 300 media units at double rate (131072) fill 150. Rate 0
    // would divide by zero, so a held frame simply lasts for mediaDuration.
    SInt64 length = mediaRate == 0 ? mediaDuration : SInt64(mediaDuration) * 65536 / mediaRate;
    // Tested before any edit is moved, so a refused insert leaves the track as it was.
    if (at + length > 0x7FFFFFFF)
        return MoviesResult(invalidDuration);
    for (Edit &e : theTrack->edits)
        if (e.trackStart >= at)
            e.trackStart += length;
    theTrack->edits.push_back({at, length, mediaTime, mediaDuration, mediaRate});
    return MoviesResult(noErr);
}

OSErr ScaleTrackSegment(Track theTrack, TimeValue startTime, TimeValue oldDuration, TimeValue newDuration)
{
    QT_ENTRY();
    if (!ValidTrack(theTrack) || !theTrack->media)
        return invalidTrack;
    if (startTime < 0 || oldDuration <= 0 || newDuration < 0)
        return MoviesResult(invalidDuration);
    // Track times are given in the movie's scale; the stretches are kept in the media's.
    const MovieType &m = *theTrack->movie;
    SInt64 s = theTrack->media->scale;
    // Only records the stretch; the edits stay as they are. Once scales has an entry,
    // TrackTimeToMediaTime switches to the displayed spans from TrackTimes.
    theTrack->scales.push_back({TimeValue(Rescale(startTime, m.scale, s)), TimeValue(Rescale(oldDuration, m.scale, s)),
                                TimeValue(Rescale(newDuration, m.scale, s))});
    return MoviesResult(noErr);
}

// ---------------------------------------------------------------------------
Media NewTrackMedia(Track theTrack, OSType mediaType, TimeScale timeScale, Handle dataRef, OSType dataRefType)
{
    QT_ENTRY();
    if (!ValidTrack(theTrack))
        return nullptr;
    // A track takes one media for good: a second call is refused with invalidTrack, which goes
    // before the argument errors.
    if (theTrack->media || timeScale <= 0 || (mediaType != VideoMediaType && mediaType != SoundMediaType)) {
        SetMoviesError(theTrack->media ? invalidTrack : paramErr);
        return nullptr;
    }
    auto media = std::make_unique<MediaRecord>();
    media->track = theTrack;
    media->type = mediaType;
    media->scale = timeScale;
    // The media gets its own handle made from the same bytes, so the caller keeps ownership of
    // dataRef. With no handle stored, GetMediaDataRef reports the data as lying in the movie file
    // itself.
    if (dataRef && IsHandle(dataRef))
        media->dataRef = MakeHandle(*dataRef, HandleBytes(dataRef));
    media->dataRefType = dataRef ? dataRefType : AliasDataHandlerSubType;
    Media m = media.get();
    g_media.Add(m);
    theTrack->media = std::move(media);
    SetMoviesError(noErr);
    return m;
}

OSErr BeginMediaEdits(Media theMedia)
{
    QT_ENTRY();
    if (!ValidMedia(theMedia))
        return invalidMedia;
    // While this is set, WriteTo refuses the movie with invalidEditState, so EndMediaEdits must
    // come before saving. The calls do not nest: one end undoes several begins.
    theMedia->editing = true;
    return MoviesResult(noErr);
}

OSErr EndMediaEdits(Media theMedia)
{
    QT_ENTRY();
    if (!ValidMedia(theMedia))
        return invalidMedia;
    theMedia->editing = false;
    return MoviesResult(noErr);
}

TimeValue GetMediaDuration(Media theMedia) { QT_ENTRY(); return ValidMedia(theMedia) ? theMedia->Duration() : 0; }
TimeScale GetMediaTimeScale(Media theMedia) { QT_ENTRY(); return ValidMedia(theMedia) ? theMedia->scale : 0; }

void SetMediaTimeScale(Media theMedia, TimeScale timeScale)
{
    QT_ENTRY();
    if (!ValidMedia(theMedia))
        return;
    if (timeScale <= 0) {
        SetMoviesError(paramErr);
        return;
    }
    // Unlike SetMovieTimeScale, nothing stored is converted. Media and edit times keep their
    // numbers and so change in length: 600 units are one second at scale 600 but half a second at
    // 1200.
    theMedia->scale = timeScale;
    SetMoviesError(noErr);
}

void GetMediaHandlerDescription(Media theMedia, OSType *mediaType, Str255 creatorName, OSType *creatorManufacturer)
{
    QT_ENTRY();
    bool ok = ValidMedia(theMedia);
    if (mediaType)
        *mediaType = ok ? theMedia->type : 0;
    // Anything but video gets the sound name; NewTrackMedia admits only these two types. An
    // invalid media gives an empty name.
    if (creatorName)
        SetPString(creatorName, 256, ok ? (theMedia->type == VideoMediaType ? "Video Media Handler" : "Sound Media Handler") : "");
    if (creatorManufacturer)
        *creatorManufacturer = 0;
}

OSErr GetMediaDataRefCount(Media theMedia, SInt16 *count)
{
    QT_ENTRY();
    // A null count is reported as paramErr even if the media is bad too.
    if (!ValidMedia(theMedia) || !count)
        return MoviesResult(count ? invalidMedia : paramErr);
    *count = 1;
    return MoviesResult(noErr);
}

OSErr GetMediaDataRef(Media theMedia, SInt16 index, Handle *dataRef, OSType *dataRefType, SInt32 *dataRefAttributes)
{
    QT_ENTRY();
    if (!ValidMedia(theMedia))
        return invalidMedia;
    if (index != 1)
        return MoviesResult(-2050);   // no such data reference
    // The caller receives a new handle and has to dispose of it; the media's own is never handed
    // out. A media without a reference gives an empty handle.
    if (dataRef) {
        if (theMedia->dataRef)
            *dataRef = MakeHandle(*theMedia->dataRef, HandleBytes(theMedia->dataRef));
        else
            *dataRef = MakeHandle(nullptr, 0);
    }
    if (dataRefType)
        *dataRefType = theMedia->dataRefType ? theMedia->dataRefType : AliasDataHandlerSubType;
    // The samples of a movie file lie in the file itself.
    if (dataRefAttributes)
        *dataRefAttributes = theMedia->dataRef ? 0 : dataRefSelfReference;
    return MoviesResult(noErr);
}
