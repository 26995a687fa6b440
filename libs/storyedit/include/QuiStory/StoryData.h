// Text as transfer data: what the clipboard and drags carry. Writing puts a
// stretch of a story in every clipboard format of the root's exporter and
// as plain text; reading takes the first format, in the importer's order,
// that the data holds. Data from another program is outside input: every
// read is bounded by the block it came in, and damaged data of the deciding
// format gives nothing rather than a guess.
#pragma once

#include <Story/StoryForward.h>
#include <afxwin.h>

#include <functional>
#include <vector>

class COleDataObject;
class COleDataSource;
class QCCmd;

namespace QuiStory {

// Fills bytes with the data of a format; false when there is none.
using CReadFormat = std::function<bool(UINT format, std::vector<BYTE>& bytes)>;
// Offers a format's bytes.
using CWriteFormat = std::function<void(UINT format, const void* pBytes, size_t size)>;

// The command inserting what the data holds at a text selection, holding one
// reference for the caller, or null when it holds no text or damaged text.
QCCmd* MakeInsertCommand(Story::CRoot& root, const CReadFormat& read);
bool HoldsText(Story::CRoot& root, const std::function<bool(UINT format)>& has);
// Glyphs first..last of the story in every format.
void WriteText(Story::CRoot& root, const Story::CStory& story, int first, int last, const CWriteFormat& write);

// The same for OLE data objects.
QCCmd* MakeInsertCommand(Story::CRoot& root, COleDataObject& data);
bool HoldsText(Story::CRoot& root, COleDataObject& data);
void WriteText(Story::CRoot& root, const Story::CStory& story, int first, int last, COleDataSource& source);

// The clipboard, opened by the caller. A format's bytes, the block's own
// size bounding the read (another program's data is outside input), and
// bytes offered in a format; false when there are none or they did not go.
bool ReadClipboardBytes(UINT format, std::vector<BYTE>& bytes);
bool WriteClipboardBytes(UINT format, const void* pBytes, size_t size);

// Plain text of a block of wide characters: up to the first null, never
// past the block.
CString PlainText(const std::vector<BYTE>& bytes);

} // namespace QuiStory
