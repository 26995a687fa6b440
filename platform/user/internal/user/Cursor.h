// Cursor and icon handles: the system cursors by shape, and images made
// from resource bytes.
#pragma once
#include <windows.h>
#include <QCursor>
#include <QImage>

namespace vn::user {

// What SetCursor shows for a handle (the arrow for one it does not know).
QCursor CursorFor(HCURSOR cursor);
// The image of a cursor or icon made from bytes; null for a system one.
QImage ImageOf(HICON icon, POINT *hotSpot = nullptr);
// A system cursor by its IDC_ id; null for another id.
HCURSOR SystemCursor(UINT_PTR id);
// Reads a cursor or icon resource's image; false when the bytes are damaged.
bool ReadIconImage(const BYTE *data, size_t size, bool icon, QImage &image, POINT &hotSpot);

} // namespace vn::user
