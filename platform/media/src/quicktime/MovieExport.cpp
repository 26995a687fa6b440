// The movie exporter component (movies with streaming hint tracks), its
// settings as atom containers, and converting movies to files.
#include "ComponentModel.h"
#include "MovieModel.h"

using namespace qt;

namespace {
// Atom containers here hold leaf atoms: big-endian size, type and id, then data.
Handle NewSettings(bool headerFirst)
{
    // The size field counts the 12-byte header as well as the data, so this one atom is 12 + 1 =
    // 13 bytes with the flag as its last byte.
    unsigned char atom[13];
    WriteBE32(atom, sizeof(atom));
    WriteBE32(atom + 4, FOUR_CHAR_CODE("fast"));
    WriteBE32(atom + 8, 1);
    atom[12] = headerFirst ? 1 : 0;
    return MakeHandle(atom, sizeof(atom));
}

// The 'fast' atom's value; false when the container is damaged.
bool ReadSettings(Handle h, bool &headerFirst)
{
    size_t n = HandleBytes(h);
    const auto *p = reinterpret_cast<const unsigned char *>(h ? *h : nullptr);
    // Walks the atoms one after another. A size below 12 is refused, so pos moves on at each step
    // and the loop ends; a size is compared with n - pos, the bytes left, so no sum can overflow.
    for (size_t pos = 0; pos < n;) {
        if (n - pos < 12)
            return false;
        UInt32 size = ReadBE32(p + pos);
        if (size < 12 || size > n - pos)
            return false;
        // A 'fast' atom of just 12 bytes has no value byte and is passed over like any other type.
        // When none carries a value headerFirst stays as the caller set it, and of several the
        // last one counts.
        if (ReadBE32(p + pos + 4) == FOUR_CHAR_CODE("fast") && size >= 13)
            headerFirst = p[pos + 12] != 0;
        pos += size;
    }
    return true;
}

ComponentInstanceRecord *ExporterInstance(ComponentInstance ci)
{
    // The registry is asked before ci is dereferenced; a component of another kind gives null too.
    return g_instances.Has(ci) && ci->component->kind == ComponentKind::MovieExporter ? ci : nullptr;
}
} // namespace

OSErr QTDisposeAtomContainer(QTAtomContainer atomData)
{
    QT_ENTRY();
    if (!IsHandle(atomData))
        return invalidAtomContainer;
    FreeHandle(atomData);
    return noErr;
}

ComponentResult MovieExportDoUserDialog(MovieExportComponent ci, Movie theMovie, Track, TimeValue, TimeValue,
                                        Boolean *canceled)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = ExporterInstance(ci);
    if (!c)
        return badComponentInstance;
    if (theMovie && !g_movies.Has(theMovie))
        return invalidMovie;
    // The dialog works on a copy, so a cancelled dialog leaves the instance's setting as it was.
    bool headerFirst = c->headerFirst;
    bool ok = RunExportDialog(headerFirst);
    if (ok)
        c->headerFirst = headerFirst;
    if (canceled)
        *canceled = !ok;
    return noErr;
}

ComponentResult MovieExportGetSettingsAsAtomContainer(MovieExportComponent ci, QTAtomContainer *settings)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = ExporterInstance(ci);
    if (!c)
        return badComponentInstance;
    if (!settings)
        return paramErr;
    *settings = NewSettings(c->headerFirst);
    return *settings ? noErr : memFullErr;
}

ComponentResult MovieExportSetSettingsFromAtomContainer(MovieExportComponent ci, QTAtomContainer settings)
{
    QT_ENTRY();
    ComponentInstanceRecord *c = ExporterInstance(ci);
    if (!c)
        return badComponentInstance;
    // Starting from the present setting means that a container without a 'fast' atom changes
    // nothing, and a damaged one fails before anything is stored.
    bool headerFirst = c->headerFirst;
    if (!IsHandle(settings) || !ReadSettings(settings, headerFirst))
        return invalidAtomContainer;
    c->headerFirst = headerFirst;
    return noErr;
}

OSErr ConvertMovieToFile(Movie theMovie, Track onlyTrack, FSSpec *outputFile, OSType fileType, OSType, ScriptCode, SInt16 *resID,
                         SInt32 flags, ComponentInstance userComp)
{
    QT_ENTRY();
    if (!g_movies.Has(theMovie))
        return invalidMovie;
    // The path must end inside its fixed array before it is used as a C string; an empty path is
    // refused as well.
    if (!outputFile || !memchr(outputFile->nativePath, 0, sizeof(outputFile->nativePath)) || !outputFile->nativePath[0])
        return paramErr;
    if (fileType != MovieFileType)
        return cantFindHandler;
    if (onlyTrack && (!g_tracks.Has(onlyTrack) || onlyTrack->movie != theMovie))
        return invalidTrack;
    ComponentInstanceRecord *exporter = nullptr;
    if (userComp) {
        exporter = ExporterInstance(userComp);
        if (!exporter)
            return badComponentInstance;
    }
    // Without an exporter instance the header goes first, unless the dialog below changes that.
    bool headerFirst = exporter ? exporter->headerFirst : true;
    // Cancelling returns before the file is written. An accepted choice is also stored in the
    // exporter, so its later conversions start from it.
    if (flags & showUserSettingsDialog) {
        if (!RunExportDialog(headerFirst))
            return userCanceledErr;
        if (exporter)
            exporter->headerFirst = headerFirst;
    }
    OSErr err = WriteMovieFile(*theMovie, outputFile->nativePath, headerFirst, exporter != nullptr, onlyTrack);
    if (err == noErr && resID)
        *resID = 1;
    SetMoviesError(err);
    return err;
}
