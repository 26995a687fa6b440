// The auxiliary data of 25 Mbit/s DV video: 50 or 60 Hz, pixel shape,
// interlacing, the picture-change flag and the audio format, read from packs,
// from raw frames and from a stream's format block, and the audio packs and
// format blocks the program writes.
//
// A pack pointer points at a pack's PC1 (the byte after its id) and four bytes
// are read from it. Frames and format blocks come from files and devices, so
// the functions that take them take their length too: a frame shorter than a
// whole frame of its system, or a block shorter than a format record, gives no
// answer (-1, 0.0 or false) and nothing beyond the length is read or written.
#pragma once

#include "engine/base/EngineForward.h"

#include <dvinfo.h>

#include <cstddef>

namespace QuarnAV::DVUtils {

constexpr int NoAnswer = -1;
constexpr size_t SequenceBytes = 12000;
constexpr size_t FrameBytes60Hz = 10 * SequenceBytes;
constexpr size_t FrameBytes50Hz = 12 * SequenceBytes;
constexpr size_t FormatRecordBytes = 32;

// Packs.
int Is50Hz(const BYTE* vauxSource);
double GetPixelAspect(const BYTE* vauxSource, const BYTE* vauxControl);
int GetInterlaceCode(const BYTE* vauxControl);
int GetPictureChange(const BYTE* vauxControl);
// a and b are the audio source packs of the frame's first and second halves.
bool GetAudioFormat(const BYTE* a, const BYTE* b, CPCMFormat& out, double& samplesPerFrame);

// Raw frames of frameBytes bytes.
int FrameIs50Hz(const BYTE* frame, size_t frameBytes);
double FrameGetPixelAspect(const BYTE* frame, size_t frameBytes);
int FrameGetInterlaceCode(const BYTE* frame, size_t frameBytes);
int FrameGetPictureChange(const BYTE* frame, size_t frameBytes);
bool FrameGetAudioFormat(const BYTE* frame, size_t frameBytes, CPCMFormat& out, double& samplesPerFrame);
// Writes the audio source and source-control packs of every sequence; false
// (nothing written) when the frame is shorter than a whole frame of the
// system or the rate has no DV form.
bool WriteAudioPacks(BYTE* frame, size_t frameBytes, bool is50Hz, const CPCMFormat& format, int samplesInFrame);

// Format records.
void BuildFormatRecord(DVINFO& out, const CPCMFormat& format, const CVideoStreamInfo& video);
bool CopyFormatRecord(DVINFO& out, const BYTE* block, size_t blockBytes);
bool StoreFormatRecord(const DVINFO& record, BYTE* block, size_t blockBytes);
// Byte n (0 to 31) of the record: the packs' payloads in order.
BYTE GetRecordByte(const DVINFO& record, int n);
void SetRecordByte(DVINFO& record, int n, BYTE value);
int RecordIs50Hz(const DVINFO& record);
double RecordGetPixelAspect(const DVINFO& record);
bool RecordGetAudioFormat(const DVINFO& record, CPCMFormat& out);
double RecordGetSamplesPerFrame(const DVINFO& record);

} // namespace QuarnAV::DVUtils
