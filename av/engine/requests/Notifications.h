// The records with which the poster and waveform services answer a window.
// They cross thread and library boundaries by value; what each field means is
// the sending service's, so they are named here only by what they hold.
#pragma once

#include "engine/time/TPos.h"

#include <afxstr.h>

namespace QuarnAV {

struct POSTERNOTIFY
{
    bool m_flag { false };
    DWORD m_value1 { 0 };
    DWORD m_value2 { 0 };
    CTPos m_position;
    LONGLONG m_value3 { 0 };
};

// A poster notification that names the media file it is about.
struct FILEPOSTERNOTIFY : POSTERNOTIFY
{
    CString m_file;
};

struct WAVEFORMNOTIFY
{
    LONG m_values[6] {};
};

} // namespace QuarnAV
