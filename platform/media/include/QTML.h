// Starting and ending the QuickTime calls, and native path names (UTF-8 file
// names) as file specifications.
#pragma once
#include "Movies.h"

OSErr InitializeQTML(SInt32 flag);
void TerminateQTML();
OSErr EnterMovies();
void ExitMovies();
// The absolute, normalised form of a path; outLen counts the terminating zero.
OSErr QTMLGetCanonicalPathName(const char *inName, char *outName, SInt32 outLen);
// fnfErr (with the specification filled) when the file does not exist.
OSErr NativePathNameToFSSpec(const char *inName, FSSpec *outFile, SInt32 flags);
