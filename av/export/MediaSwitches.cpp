#include "export/MediaSwitches.h"

#include <QuarnQuickTime.h>

#include <vnpath.h>

#include <atomic>

namespace QuarnAV {

namespace {

std::atomic<bool> mp3Enabled { false };

} // namespace

bool IsMP3DecodeEnabled()
{
    return mp3Enabled.load();
}

void EnableMP3(bool enable)
{
    mp3Enabled = enable;
}

namespace QuickTime {

bool IsQuickTimeInstalled()
{
    SInt32 version = 0;
    return QQT_Gestalt(gestaltQuickTime, &version) == noErr;
}

bool IsMovieFile(LPCWSTR path)
{
    // The file system's own name of the file, whatever characters it holds.
    const std::string native = path ? VnToNativePath(path) : std::string();
    FSSpec spec {};
    FInfo info {};
    return !native.empty() && QQT_NativePathNameToFSSpec(native.c_str(), &spec, 0) == noErr
        && QQT_FSpGetFInfo(&spec, &info) == noErr && info.fdType == FOUR_CHAR_CODE("MooV");
}

} // namespace QuickTime

} // namespace QuarnAV
