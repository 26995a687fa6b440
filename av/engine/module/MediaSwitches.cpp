/*
 * Holds two independent MP3 flags for the process and wraps the QuickTime calls that identify and
 * open movies. Both path-based functions first go through FileSpecOf, which turns a program path
 * into QuickTime's file specification.
 */
#include "engine/module/MediaSwitches.h"

#include <QuarnQuickTime.h>

#include <vnpath.h>

#include <atomic>

namespace QuarnAV {

namespace {

std::atomic<bool> mp3Enabled { false };
std::atomic<bool> mp3EncodeEnabled { false };

} // namespace

bool IsMP3DecodeEnabled()
{
    return mp3Enabled.load();
}

void EnableMP3(bool enable)
{
    mp3Enabled = enable;
}

// Two separate stores: a concurrent reader can see the new decode flag with the old encode flag.
// The overload with one argument leaves encoding as it was.
void EnableMP3(bool decode, bool encode)
{
    mp3Enabled = decode;
    mp3EncodeEnabled = encode;
}

bool IsMP3EncodeEnabled()
{
    return mp3EncodeEnabled.load();
}

namespace QuickTime {

bool IsQuickTimeInstalled()
{
    SInt32 version = 0;
    return QQT_Gestalt(gestaltQuickTime, &version) == noErr;
}

bool FileSpecOf(LPCWSTR path, FSSpec& location)
{
    location = FSSpec {};
    const std::string native = path ? VnToNativePath(path) : std::string();
    return !native.empty() && QQT_NativePathNameToFSSpec(native.c_str(), &location, 0) == noErr;
}

bool OpenMovieFile(LPCWSTR path, Movie& movie, SInt16& fileRef)
{
    fileRef = 0;
    movie = nullptr;
    FSSpec location {};
    if (!FileSpecOf(path, location))
        return false;
    SInt16 resource = 0;
    if (QQT_OpenMovieFile(&location, &fileRef, 1) != noErr) {
        fileRef = 0;
        return false;
    }
    // The movie comes from the opened file, so a failure here must also close that file. On
    // success both stay open and belong to the caller.
    if (QQT_NewMovieFromFile(&movie, fileRef, &resource, nullptr, newMovieActive, nullptr) != noErr || !movie) {
        movie = nullptr;
        QQT_CloseMovieFile(fileRef);
        fileRef = 0;
        return false;
    }
    return true;
}

// Judges by the recorded file type alone; the movie is not opened.
bool IsMovieFile(LPCWSTR path)
{
    FSSpec location {};
    FInfo info {};
    return FileSpecOf(path, location) && QQT_FSpGetFInfo(&location, &info) == noErr
        && info.fdType == FOUR_CHAR_CODE("MooV");
}

} // namespace QuickTime

} // namespace QuarnAV
