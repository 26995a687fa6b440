// The records with which the poster and waveform services answer a window.
// They cross thread and library boundaries by value; what each field means is
// the sending service's, so they are named here only by what they hold.
#pragma once

#include "engine/time/TPos.h"

#include <afxstr.h>
#include <atltypes.h>

namespace QuarnAV {

// A poster pass has ended: whether it made a frame, the poster's source (its
// order's hash), the id of the request being told, and the poster's position
// and box.
struct POSTERNOTIFY
{
    bool m_hasFrame { false };
    DWORD m_hash { 0 };
    LONG m_id { 0 };
    CTPos m_position;
    CSize m_size;
};

// A poster notification that names the media file it is about.
struct FILEPOSTERNOTIFY : POSTERNOTIFY
{
    CString m_path;
};

struct WAVEFORMNOTIFY
{
    LONG m_values[6] {};
};

} // namespace QuarnAV
