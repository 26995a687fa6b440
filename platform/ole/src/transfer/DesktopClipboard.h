// The desktop's clipboard (Qt's QClipboard) behind the process's own: what
// the process puts on its clipboard is offered to the desktop, each format
// as a MIME type, rendered only when another program pastes; what another
// program holds is read through a data object over the desktop's data.
// Only on the user-interface thread of a running Qt application; elsewhere
// the clipboard stays the process's own. Internal.
#pragma once
#include <ole2.h>
#include <string>
#include <vector>

namespace oleimpl {

// Whether the desktop's clipboard can be used from this thread now.
bool DesktopUsable();
// Offers pData's formats on the desktop's clipboard (null: an empty
// clipboard). True when offered.
bool DesktopPublish(IDataObject *pData);
// What this process offers on the desktop's clipboard lets its data object
// go (the clipboard was emptied); nothing is offered until the next publish.
void DesktopRevoke();
// Asks the desktop's clipboard manager, where there is one, to keep a copy
// of what this process offers now, so that it outlives the process (an X
// desktop forgets a clipboard with its owner). Waits a few seconds at most
// while the manager reads it. True when the manager took it.
bool DesktopHandToManager();
// True when the desktop's clipboard holds what this process offered last.
bool DesktopHoldsOurs();
// The data object over what another program holds on the desktop's
// clipboard (one for the process, with a reference for the caller).
IDataObject *DesktopDataObject();
// Counts the desktop's clipboard changes Qt has told of.
unsigned DesktopGeneration();

// --- formats as MIME types ------------------------------------------------
// A registered format travels as "application/x-vn-format;name=<name in
// UTF-8, percent-encoded>", a standard one without conversion as
// "application/x-vn-format;id=<number>"; ";medium=storage" marks data that
// was a storage (its bytes are a compound file).
std::string FormatMimeType(UINT format, bool bStorage);
// The format of such a MIME type, 0 for any other; *pbStorage tells the medium.
UINT FormatFromMimeType(const std::string &mime, bool *pbStorage);

// The bytes that carry a medium of a format between processes (global
// memory as it is, a stream's or storage's contents, metafile bits); false
// when the medium cannot travel.
bool MediumToBytes(UINT format, const STGMEDIUM &medium, std::string &bytes);
// A medium of one of the kinds in tymed made from such bytes; false when
// the bytes are not what the format needs.
bool BytesToMedium(UINT format, const std::string &bytes, DWORD tymed, bool bStorage, STGMEDIUM &medium);
// The medium a standard format travels on within the process.
DWORD ClipboardTymed(UINT format);

// Conversions to what other programs offer and read.
std::string UnicodeTextToUtf8(const STGMEDIUM &medium);  // CF_UNICODETEXT in global memory
std::string AnsiTextToUtf8(const STGMEDIUM &medium);     // CF_TEXT, CF_OEMTEXT
HGLOBAL Utf8ToUnicodeText(const std::string &utf8);
HGLOBAL Utf8ToAnsiText(const std::string &utf8);

} // namespace oleimpl
