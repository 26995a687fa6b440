// The layout file's records and their bytes (the format is described in
// libs/README.md). Reading checks the form only: every count, size and
// name against its bounds, the length, the check sum and the version. What
// the names mean is the farm's to check.
#pragma once

#include <afxwin.h>

#include <vector>

namespace QUI::Dock::LayoutFile {

struct PaneRecord
{
    CString key;
    bool visible { true };
    bool remembered { true };
};

struct ShedRecord
{
    int size { 0 };
    CSize best { 0, 0 };
    bool expanded { true };
    int front { -1 };
    std::vector<PaneRecord> panes;
};

struct FieldRecord
{
    unsigned flags { 0 };
    int height { 0 };
    std::vector<ShedRecord> sheds;
};

struct FrameRecord
{
    CRect rect;
    ShedRecord shed;
};

struct Layout
{
    unsigned farmFlags { 0 };
    std::vector<FieldRecord> fields;
    std::vector<FrameRecord> frames;
};

constexpr unsigned kVersion = 1;
constexpr size_t kMaxFileSize = 1 << 20;
constexpr size_t kHeaderSize = 20;

// False for anything but a whole, undamaged layout of a known version.
bool Read(const BYTE* data, size_t size, Layout& layout);
std::vector<BYTE> Write(const Layout& layout);
// The check sum stored at offset 16 (CRC-32 of the bytes after it).
DWORD CheckSum(const BYTE* data, size_t size);

} // namespace QUI::Dock::LayoutFile
