// Clipboard data between processes: formats named as MIME types, media as
// bytes and back, and the text forms other programs read.
#include "DesktopClipboard.h"
#include "DataTransfer.h"
#include "GlobalMemory.h"
#include <vntext.h>
#include <vngdi.h>
#include <winnls.h>
#include <cstring>
#include <limits>

namespace oleimpl {

namespace {

// Turns clipboard data into bytes with a MIME type name, and back again on the receiving side. A
// sender names a format with FormatMimeType and flattens its medium with MediumToBytes; a receiver
// finds the number with FormatFromMimeType and rebuilds a medium with BytesToMedium. Registered
// formats travel by name because their numbers belong to one process's table, while the others
// travel by number. The text functions convert between global blocks and UTF-8. Handles and
// interfaces returned on success belong to the caller.
const char kMimePrefix[] = "application/x-vn-format;";

// Percent-encoding of everything but unreserved ASCII, so that any name
// makes a plain atom and a valid MIME parameter.
std::string PercentEncode(const std::string &s)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would make c >> 4 index outside the digit table.
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Accepts lower-case digits too, though PercentEncode writes upper case; -1 marks any other
// character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool PercentDecode(const std::string &s, std::string &out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // An escape needs two more characters: in "%2" i + 2 equals the size and the input is
        // refused, while "%20" gives 2 * 16 + 0 = 32, a space.
        if (i + 2 >= s.size()) return false;
        int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Copies the block's full size, which can exceed the data placed in it, so callers that know the
// real length trim the result. A null or empty block gives an empty string.
std::string GlobalToBytes(HGLOBAL h)
{
    std::string bytes;
    SIZE_T n = h ? GlobalBlockSize(h) : 0;
    if (n == 0) return bytes;
    const void *p = GlobalBlockLock(h);
    if (p) bytes.assign(static_cast<const char *>(p), n);
    GlobalBlockUnlock(h);
    return bytes;
}

HGLOBAL BytesToGlobal(const void *data, size_t n)
{
    HGLOBAL h = GlobalBlockAlloc(n);
    // A zero-size block is returned without being locked or filled; null means the allocation
    // failed.
    if (h == nullptr || n == 0) return h;
    void *p = GlobalBlockLock(h);
    if (p) memcpy(p, data, n);
    GlobalBlockUnlock(h);
    return h;
}

// Writes the low byte first whatever the machine's byte order, so 8 becomes 08 00 00 00 and
// GetLong can read it anywhere.
void PutLong(std::string &s, LONG v)
{
    auto u = static_cast<DWORD>(v);
    for (int i = 0; i < 4; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
}

LONG GetLong(const std::string &s, size_t at)
{
    DWORD u = 0;
    // The cast through unsigned char stops bytes from 0x80 up from being sign-extended over the
    // higher ones. The caller must make sure that four bytes exist at this offset.
    for (int i = 0; i < 4; ++i) u |= static_cast<DWORD>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return static_cast<LONG>(u);
}

// The whole contents of a stream, read from its start.
bool StreamToBytes(IStream *pstm, std::string &bytes)
{
    if (pstm == nullptr) return false;
    STATSTG stat {};
    if (FAILED(pstm->Stat(&stat, STATFLAG_NONAME))) return false;
    // Read takes a 32-bit count, and the whole stream is fetched in one call.
    if (stat.cbSize.QuadPart > static_cast<ULONGLONG>(std::numeric_limits<ULONG>::max())) return false;
    LARGE_INTEGER zero {};
    if (FAILED(pstm->Seek(zero, STREAM_SEEK_SET, nullptr))) return false;
    bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG got = 0;
    if (!bytes.empty() && FAILED(pstm->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got))) return false;
    // Keeps only what was read, in case the stream delivered less than Stat announced. The stream
    // is then left at its start, not at the position the caller had.
    bytes.resize(got);
    pstm->Seek(zero, STREAM_SEEK_SET, nullptr);
    return true;
}

// A storage written out as a compound file in memory.
bool StorageToBytes(IStorage *pstg, std::string &bytes)
{
    if (pstg == nullptr) return false;
    ILockBytes *plb = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &plb))) return false;
    IStorage *pCopy = nullptr;
    bool ok = SUCCEEDED(StgCreateDocfileOnILockBytes(plb, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pCopy)) &&
        SUCCEEDED(pstg->CopyTo(0, nullptr, nullptr, pCopy)) && SUCCEEDED(pCopy->Commit(STGC_DEFAULT));
    // The copy is a direct-mode root, whose file is completed by the last release, so it must go
    // before the bytes are taken.
    if (pCopy) pCopy->Release();
    STATSTG stat {};
    HGLOBAL h = nullptr;
    if (ok && SUCCEEDED(plb->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(GetHGlobalFromILockBytes(plb, &h))) {
        bytes = GlobalToBytes(h);
        // The global block may be larger than the file inside it; the size from Stat cuts off the
        // excess.
        if (stat.cbSize.QuadPart < bytes.size()) bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    } else {
        ok = false;
    }
    // The lock bytes were created to free their block on release, so this comes after the copy
    // into bytes.
    plb->Release();
    return ok;
}

// A storage over a copy of the bytes, when they are a compound file.
IStorage *BytesToStorage(const std::string &bytes)
{
    HGLOBAL h = BytesToGlobal(bytes.data(), bytes.size());
    if (h == nullptr) return nullptr;
    ILockBytes *plb = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(h, TRUE, &plb))) {
        // Ownership of the block passes only when the lock bytes are created; until then it must
        // be freed here.
        GlobalBlockFree(h);
        return nullptr;
    }
    IStorage *pstg = nullptr;
    // Bytes that are not a compound file are refused before opening. Transacted mode keeps later
    // changes apart from the copied bytes until they are committed.
    if (StgIsStorageILockBytes(plb) != S_OK ||
        FAILED(StgOpenStorageOnILockBytes(plb, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, nullptr, 0, &pstg)))
        pstg = nullptr;
    plb->Release();
    return pstg;
}

} // namespace

// Chooses the medium natural to each format. FormatFromMimeType also uses it to turn away formats
// whose data is a GDI handle, since a handle cannot travel as bytes.
DWORD ClipboardTymed(UINT format)
{
    switch (format) {
    case CF_BITMAP: case CF_DSPBITMAP: case CF_PALETTE: return TYMED_GDI;
    case CF_ENHMETAFILE: case CF_DSPENHMETAFILE: return TYMED_ENHMF;
    case CF_METAFILEPICT: case CF_DSPMETAFILEPICT: return TYMED_MFPICT;
    default:
        if (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST) return TYMED_GDI;
        return TYMED_HGLOBAL;
    }
}

// Format 13 becomes "application/x-vn-format;id=13", and a format registered as "Rich Text" ends
// in "name=Rich%20Text". An unknown registered number gives an empty string.
std::string FormatMimeType(UINT format, bool bStorage)
{
    std::string mime = kMimePrefix;
    if (format >= 0xC000) {
        wchar_t name[256];
        int n = GetClipboardFormatNameW(format, name, 256);
        if (n <= 0) return std::string();
        mime += "name=" + PercentEncode(VnWideToUtf8(std::wstring_view(name, static_cast<size_t>(n))));
    } else {
        mime += "id=" + std::to_string(format);
    }
    if (bStorage) mime += ";medium=storage";
    return mime;
}

UINT FormatFromMimeType(const std::string &mime, bool *pbStorage)
{
    if (pbStorage) *pbStorage = false;
    if (mime.compare(0, sizeof(kMimePrefix) - 1, kMimePrefix) != 0) return 0;
    std::string rest = mime.substr(sizeof(kMimePrefix) - 1);
    bool bStorage = false;
    const std::string storageTail = ";medium=storage";
    // The tail is removed before the name is decoded. A semicolon within a name was encoded as
    // %3B, so a name cannot be mistaken for this tail.
    if (rest.size() > storageTail.size() && rest.compare(rest.size() - storageTail.size(), storageTail.size(), storageTail) == 0) {
        bStorage = true;
        rest.resize(rest.size() - storageTail.size());
    }
    UINT format = 0;
    if (rest.compare(0, 5, "name=") == 0) {
        std::string name;
        // A decoded zero character is refused because c_str() below would end the name there.
        if (!PercentDecode(rest.substr(5), name) || name.empty() || name.size() > 255 || name.find('\0') != std::string::npos) return 0;
        // Registers the name if this process has not met it yet, so the number may differ from the
        // sender's.
        format = RegisterClipboardFormatW(VnUtf8ToWide(name).c_str());
    } else if (rest.compare(0, 3, "id=") == 0) {
        std::string digits = rest.substr(3);
        // Digits only, and at most five of them, so std::stoul can neither throw nor overflow.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
        unsigned long id = std::stoul(digits);
        // Only the standard formats that travel as bytes.
        if (id == 0 || id >= CF_PRIVATEFIRST || ClipboardTymed(static_cast<UINT>(id)) == TYMED_GDI || id == CF_OWNERDISPLAY) return 0;
        format = static_cast<UINT>(id);
    }
    // The storage flag is set only along with an accepted format; a refused type leaves it false.
    if (format != 0 && pbStorage) *pbStorage = bStorage;
    return format;
}

bool MediumToBytes(UINT format, const STGMEDIUM &medium, std::string &bytes)
{
    bytes.clear();
    switch (medium.tymed) {
    case TYMED_HGLOBAL:
        if (medium.hGlobal == nullptr) return false;
        // This block holds a METAFILEPICT with a handle inside, useless to another process, so it
        // goes on to the metafile code below.
        if (format == CF_METAFILEPICT) break;
        bytes = GlobalToBytes(medium.hGlobal);
        return true;
    case TYMED_ISTREAM:
        return StreamToBytes(medium.pstm, bytes);
    case TYMED_ISTORAGE:
        return StorageToBytes(medium.pstg, bytes);
    case TYMED_ENHMF: {
        if (medium.hEnhMetaFile == nullptr) return false;
        // The first call asks only for the size, the second fills the buffer and must return the
        // same count.
        UINT n = GetEnhMetaFileBits(medium.hEnhMetaFile, 0, nullptr);
        if (n == 0) return false;
        bytes.resize(n);
        return GetEnhMetaFileBits(medium.hEnhMetaFile, n, reinterpret_cast<LPBYTE>(bytes.data())) == n;
    }
    case TYMED_MFPICT:
        break;
    default:
        return false;
    }
    // A metafile picture: mapping mode and extents, then the metafile's bits.
    if (medium.hMetaFilePict == nullptr) return false;
    auto *pict = static_cast<METAFILEPICT *>(GlobalBlockLock(medium.hMetaFilePict));
    if (pict == nullptr) return false;
    // The structure is copied so that the block can be unlocked before the metafile is read; the
    // handle in the copy stays the medium's own.
    METAFILEPICT mfp = *pict;
    GlobalBlockUnlock(medium.hMetaFilePict);
    UINT n = mfp.hMF ? GetMetaFileBitsEx(mfp.hMF, 0, nullptr) : 0;
    if (n == 0) return false;
    PutLong(bytes, mfp.mm);
    PutLong(bytes, mfp.xExt);
    PutLong(bytes, mfp.yExt);
    size_t at = bytes.size();
    bytes.resize(at + n);
    return GetMetaFileBitsEx(mfp.hMF, n, bytes.data() + at) == n;
}

// Builds the first medium that the format and the tymed mask allow. The medium is cleared first,
// so after a failure it holds nothing to release, and after success the caller releases it.
bool BytesToMedium(UINT format, const std::string &bytes, DWORD tymed, bool bStorage, STGMEDIUM &medium)
{
    medium = STGMEDIUM {};
    if (bStorage && (tymed & TYMED_ISTORAGE)) {
        IStorage *pstg = BytesToStorage(bytes);
        if (pstg == nullptr) return false;
        medium.tymed = TYMED_ISTORAGE;
        medium.pstg = pstg;
        return true;
    }
    // Otherwise a storage is handed over as its compound file's bytes, as
    // the Win32 clipboard calls have it.
    if (format == CF_ENHMETAFILE) {
        if (!(tymed & TYMED_ENHMF) || bytes.empty() || bytes.size() > std::numeric_limits<UINT>::max()) return false;
        HENHMETAFILE h = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE *>(bytes.data()));
        if (h == nullptr) return false;
        medium.tymed = TYMED_ENHMF;
        medium.hEnhMetaFile = h;
        return true;
    }
    if (format == CF_METAFILEPICT) {
        // Twelve bytes hold the mapping mode and the two extents, at offsets 0, 4 and 8; at least
        // one metafile byte must follow.
        if (!(tymed & TYMED_MFPICT) || bytes.size() <= 12 || bytes.size() > std::numeric_limits<UINT>::max()) return false;
        HMETAFILE hmf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size() - 12), reinterpret_cast<const BYTE *>(bytes.data() + 12));
        if (hmf == nullptr) return false;
        HGLOBAL h = GlobalBlockAlloc(sizeof(METAFILEPICT));
        auto *pict = h ? static_cast<METAFILEPICT *>(GlobalBlockLock(h)) : nullptr;
        if (pict == nullptr) {
            // Nothing has been handed over yet, so both the block and the metafile must be
            // released here.
            if (h) GlobalBlockFree(h);
            DeleteMetaFile(hmf);
            return false;
        }
        pict->mm = GetLong(bytes, 0);
        pict->xExt = GetLong(bytes, 4);
        pict->yExt = GetLong(bytes, 8);
        // From here the metafile belongs to the picture and has to be deleted along with it.
        pict->hMF = hmf;
        GlobalBlockUnlock(h);
        medium.tymed = TYMED_MFPICT;
        medium.hMetaFilePict = h;
        return true;
    }
    if (tymed & TYMED_HGLOBAL) {
        HGLOBAL h = BytesToGlobal(bytes.data(), bytes.size());
        if (h == nullptr) return false;
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = h;
        return true;
    }
    if (tymed & TYMED_ISTREAM) {
        HGLOBAL h = BytesToGlobal(bytes.data(), bytes.size());
        IStream *pstm = nullptr;
        if (h == nullptr || FAILED(CreateStreamOnHGlobal(h, TRUE, &pstm))) {
            // A stream that was not created has not taken the block over.
            if (h) GlobalBlockFree(h);
            return false;
        }
        ULARGE_INTEGER size;
        size.QuadPart = bytes.size();
        // Sets the length to the exact byte count, as the block behind the stream may be larger.
        pstm->SetSize(size);
        medium.tymed = TYMED_ISTREAM;
        medium.pstm = pstm;
        return true;
    }
    return false;
}

// --- text ---------------------------------------------------------------------

std::string UnicodeTextToUtf8(const STGMEDIUM &medium)
{
    if (medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) return std::string();
    // Counts whole characters, so a trailing partial one is ignored and the scan below stays
    // within the block.
    SIZE_T n = GlobalBlockSize(medium.hGlobal) / sizeof(wchar_t);
    const auto *p = static_cast<const wchar_t *>(GlobalBlockLock(medium.hGlobal));
    std::wstring text;
    if (p) {
        size_t len = 0;
        while (len < n && p[len] != 0) ++len;  // the block need not hold a terminator
        text.assign(p, len);
    }
    GlobalBlockUnlock(medium.hGlobal);
    return VnWideToUtf8(text);
}

std::string AnsiTextToUtf8(const STGMEDIUM &medium)
{
    if (medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr) return std::string();
    std::string bytes = GlobalToBytes(medium.hGlobal);
    // Cuts at the first zero byte, or keeps everything if there is none; padding after the text is
    // dropped.
    bytes.resize(strnlen(bytes.data(), bytes.size()));
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return std::string();
    // Asks for the length first. The explicit byte count means that no terminator is counted or
    // written.
    int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return std::string();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return VnWideToUtf8(wide);
}

HGLOBAL Utf8ToUnicodeText(const std::string &utf8)
{
    std::wstring wide = VnUtf8ToWide(utf8);
    // Adds one character for the terminator that readers of this format expect; empty text still
    // gives a block holding just that.
    return BytesToGlobal(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

HGLOBAL Utf8ToAnsiText(const std::string &utf8)
{
    std::wstring wide = VnUtf8ToWide(utf8);
    // Leaves room for four bytes per character within the int that the conversion returns.
    if (wide.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 4)) return nullptr;
    int n = wide.empty() ? 0 : WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(std::max(n, 0)), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), n, nullptr, nullptr);
    // Includes the terminating zero; if the conversion yields nothing, the block holds that zero
    // alone.
    return BytesToGlobal(ansi.c_str(), ansi.size() + 1);
}

} // namespace oleimpl
