// Engine times as the texts the export, capture and time controls show and
// accept: "h:mm:ss.fff", frame counts, and "h:mm:ss/ff".
#pragma once

#include "engine/time/TDur.h"
#include "engine/time/TPos.h"

#include <afxstr.h>

namespace QuarnAV::UI {

// precision >= 0: that many decimals, rounded half up; below 0: up to seven
// significant decimals.
CString TPosToString(const CTPos& pos, int precision);
CString FormatTime(const CTPos& pos);
// False, with pos untouched, when the text holds no number.
bool StringToTPos(const wchar_t* text, CTPos& pos);
CTPos UnformatTime(const CString& text);
CString FormatFrames(const CTPos& pos, const CTDur& frame);
CTPos UnformatFrames(const CString& text, const CTDur& frame);
CString FormatTimeAndFrames(const CTPos& pos, const CTDur& frame);
CTPos UnformatTimeAndFrames(const CString& text, const CTDur& frame);

} // namespace QuarnAV::UI
