// The PDF publishing calls over libHaru, which writes the pages' content, and
// qpdf, which finishes the document: the version, the document information,
// page boxes and notes, the PDF/X keys and output intent, the security
// handler and linearisation. The content never reaches the disk
// unencrypted: libHaru writes into memory, and only the finished document is
// written, to a file beside the target that is renamed over it when complete.
#include "vnpdflib.h"

#include <hpdf.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vnpdf {

// Where the named profiles of PDF/X output intents are found: the
// PostScript interpreter's CMYK profile is the US press characterisation.
struct NamedProfile {
    const char* name;
    const char* file;
};
constexpr NamedProfile kProfiles[] = {
    { "CGATS TR 001", "/usr/share/color/icc/ghostscript/default_cmyk.icc" },
};

// The standard security handler's passwords are at most 32 bytes.
constexpr size_t kMaxPassword = 32;

// A text annotation kept until Finish, where it becomes a PDF object. The four numbers are the
// corners of its rectangle, in page coordinates.
struct Note {
    double llx, lly, urx, ury;
    std::string contents, title, icon;
    bool open;
};

// What libHaru is not told about a page. Entry i belongs to the document's page i, because
// PDF_begin_page appends one entry for each page it adds, and Finish pairs the two lists by index.
struct PageExtras {
    double width { 0 }, height { 0 };
    // Keyed by the PDF name without its slash, such as "TrimBox". Each vector holds exactly four
    // numbers (llx, lly, urx, ury), and Finish reads elements 0 to 3 without checking the size.
    std::map<std::string, std::vector<double>> boxes;
    std::vector<Note> notes;
};

// An empty file counts as a failure, like one that cannot be opened, so a caller that gets true
// has at least one byte.
bool ReadFile(const char* path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

} // namespace vnpdf

using namespace vnpdf;

// The state behind a PDF handle. Settings such as the passwords, info entries and output intent
// outlive Discard, while pages, images, fonts and the temporary file belong to one document and go
// with it. Once failed is set nothing clears it, so a handle that has failed cannot begin another
// document.
struct PDF_s {
    PDF_errorhandler handler { nullptr };
    void* opaque { nullptr };
    bool failed { false };

    HPDF_Doc doc { nullptr };
    HPDF_Page page { nullptr };
    bool inDocument { false };
    std::string path;
    // The temporary file's name. Empty means there is nothing for Discard to unlink.
    std::string partPath;
    // The descriptor mkstemp returned for partPath, or -1 when none is open. qpdf writes to the
    // file by name; this descriptor serves to sync it before the rename.
    int partFile { -1 };
    bool linearize { false };

    std::string compatibility { "1.4" };
    std::string pdfx;
    std::string userPassword, masterPassword;
    bool noPrint { false }, noModify { false }, noCopy { false }, noAnnots { false };
    std::string openAction;
    // Kept here and not in libHaru's graphics state, so PDF_save and PDF_restore do not affect it
    // and it carries over from page to page.
    bool evenOdd { false };
    int compress { 6 };
    std::vector<std::pair<std::string, std::string>> info;
    std::string outputIntent;     // the profile's bytes
    std::string outputCondition;  // its name

    std::vector<PageExtras> pages;
    // The numbers handed to callers are indexes into this vector and the two like it, gstates and
    // fonts. Entries are only appended while a document is open, so a number stays valid until
    // Discard.
    std::vector<HPDF_Image> images;
    std::vector<HPDF_ExtGState> gstates;
    // Fonts by file and face, and what they were loaded as.
    std::map<std::string, int> fontFiles;
    std::vector<HPDF_Font> fonts;
    HPDF_Font font { nullptr };
    double fontSize { 12 };
    // While a font is tried, libHaru's errors only refuse the font.
    bool tryingFont { false };
    // Set by HaruError while tryingFont is true, and read by PDF_load_font after each libHaru call
    // to learn that the font was turned down.
    bool fontRefused { false };

    // Only the first error reaches the handler. The flag is set before the handler is called, so a
    // drawing call made from inside it on this document already returns without effect. Without a
    // handler the error shows only through PDF_failed.
    void Fail(int type, const std::string& message)
    {
        if (failed)
            return;
        failed = true;
        if (handler)
            handler(this, type, message.c_str());
    }
    // True between PDF_begin_page and PDF_end_page as long as nothing has failed. It also
    // guarantees that pages is not empty, which the callers using pages.back() rely on.
    bool Drawing() const { return !failed && page != nullptr; }
    bool IsPdfX() const { return !pdfx.empty(); }
    void Discard();
    bool Finish(const std::string& content);
};

namespace {

// The error callback given to HPDF_New, with the PDF_s as its user pointer. An error during a font
// trial is only noted; any other error fails the whole document, which is why most drawing calls
// ignore libHaru's return values.
void HaruError(HPDF_STATUS error, HPDF_STATUS detail, void* user)
{
    PDF* p = static_cast<PDF*>(user);
    if (p->tryingFont) {
        p->fontRefused = true;
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "PDF error 0x%04X (detail %u) while writing the document",
                  static_cast<unsigned>(error), static_cast<unsigned>(detail));
    p->Fail(PDF_RuntimeError, text);
}

// "opacityfill=0.5 opacitystroke=1": the value of a key, or -1.
double OptionValue(const char* list, const char* key)
{
    if (!list)
        return -1;
    const size_t n = std::strlen(key);
    // A hit counts only as a whole key: at the start of the list or after a space, and followed by
    // '='. Looking for "fill" in "opacityfill=0.5" finds the letters, but the character before
    // them is 'y', so the search moves on by one character.
    for (const char* at = std::strstr(list, key); at; at = std::strstr(at + 1, key)) {
        // atof stops at the first character that is not part of the number, so "opacityfill=0.5
        // opacitystroke=1" gives 0.5 for the first key.
        if ((at == list || at[-1] == ' ') && at[n] == '=')
            return std::atof(at + n + 1);
    }
    return -1;
}

} // namespace

// Ends the open document without touching the target file. It can be called repeatedly and in any
// state: PDF_close uses it after success as well as failure, and PDF_delete uses it for a document
// left open.
void PDF_s::Discard()
{
    // HPDF_Free also releases the pages, images, graphics states and fonts that belong to the
    // document, so every handle kept here dangles from this point and is cleared below.
    if (doc)
        HPDF_Free(doc);
    doc = nullptr;
    page = nullptr;
    images.clear();
    gstates.clear();
    fonts.clear();
    fontFiles.clear();
    font = nullptr;
    pages.clear();
    if (partFile >= 0)
        ::close(partFile);
    partFile = -1;
    // After a successful Finish partPath is empty, so this removes only a file that was not put in
    // place.
    if (!partPath.empty())
        ::unlink(partPath.c_str());
    partPath.clear();
    inDocument = false;
}

// Takes libHaru's finished bytes, adds what was collected in this object, and writes the result to
// partPath before renaming it to path. Any exception from qpdf becomes a failure of the document.
// On a false return partPath is still set, so the Discard that follows in PDF_close removes the
// partial file.
bool PDF_s::Finish(const std::string& content)
{
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        // qpdf reads from this buffer without copying it, so content has to stay alive and
        // unchanged until the writer is done.
        q.processMemoryFile("document", content.data(), content.size());
        QPDFObjectHandle trailer = q.getTrailer();
        QPDFObjectHandle root = q.getRoot();
        QPDFObjectHandle docInfo = trailer.getKey("/Info");
        // The information dictionary is created if libHaru left none, since both the info entries
        // and the PDF/X keys go into it.
        if (!docInfo.isDictionary()) {
            docInfo = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", docInfo);
        }
        for (const auto& [key, value] : info) {
            // Trapped is a name object in PDF, not a string: the value "False" is written as
            // /False. Every other key becomes a Unicode text string.
            if (key == "Trapped")
                docInfo.replaceKey("/Trapped", QPDFObjectHandle::newName("/" + value));
            else
                docInfo.replaceKey("/" + key, QPDFObjectHandle::newUnicodeString(value));
        }

        std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(q).getAllPages();
        // Both bounds are checked, so a difference between the two page counts cannot read past
        // either list.
        for (size_t i = 0; i < all.size() && i < pages.size(); ++i) {
            QPDFObjectHandle pageObject = all[i].getObjectHandle();
            for (const auto& [name, box] : pages[i].boxes)
                pageObject.replaceKey("/" + name, QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                                       box[0], box[1], box[2], box[3])));
            if (pages[i].notes.empty())
                continue;
            QPDFObjectHandle annots = QPDFObjectHandle::newArray();
            for (const Note& note : pages[i].notes) {
                QPDFObjectHandle a = QPDFObjectHandle::newDictionary();
                a.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
                a.replaceKey("/Subtype", QPDFObjectHandle::newName("/Text"));
                a.replaceKey("/Rect", QPDFObjectHandle::newArray(
                                          QPDFObjectHandle::Rectangle(note.llx, note.lly, note.urx, note.ury)));
                a.replaceKey("/Contents", QPDFObjectHandle::newUnicodeString(note.contents));
                a.replaceKey("/T", QPDFObjectHandle::newUnicodeString(note.title));
                // Callers give icon names in lower case while PDF names are case-sensitive and
                // begin with a capital: "comment" becomes /Comment. The empty name is replaced
                // first, so icon[0] exists.
                std::string icon = note.icon.empty() ? "Note" : note.icon;
                icon[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(icon[0])));
                a.replaceKey("/Name", QPDFObjectHandle::newName("/" + icon));
                a.replaceKey("/Open", QPDFObjectHandle::newBool(note.open));
                // The annotation refers back to its page, so pageObject has to be the indirect
                // page object and not a copy of its dictionary.
                a.replaceKey("/P", pageObject);
                annots.appendItem(q.makeIndirectObject(a));
            }
            pageObject.replaceKey("/Annots", annots);
        }

        // Any other openAction value, including none, leaves the document's opening view as
        // libHaru wrote it.
        if (!all.empty() && (openAction == "fitpage" || openAction == "fitwidth")) {
            QPDFObjectHandle dest = QPDFObjectHandle::newArray();
            dest.appendItem(all[0].getObjectHandle());
            if (openAction == "fitpage") {
                dest.appendItem(QPDFObjectHandle::newName("/Fit"));
            } else {
                dest.appendItem(QPDFObjectHandle::newName("/FitH"));
                // FitH takes the vertical coordinate to place at the top of the window. The first
                // page's height shows the page from its upper edge, so a page 842 units high gives
                // [page /FitH 842].
                dest.appendItem(QPDFObjectHandle::newReal(pages.empty() ? 0.0 : pages[0].height, 2));
            }
            root.replaceKey("/OpenAction", dest);
        }

        // This runs after the info loop, so the PDF/X keys replace any entries of the same name
        // set through PDF_set_info.
        if (IsPdfX()) {
            docInfo.replaceKey("/GTS_PDFXVersion", QPDFObjectHandle::newString("PDF/X-1:2001"));
            if (pdfx == "PDF/X-1a:2001")
                docInfo.replaceKey("/GTS_PDFXConformance", QPDFObjectHandle::newString("PDF/X-1a:2001"));
            QPDFObjectHandle profile = q.newStream(outputIntent);
            // The number of colour components in the profile. It is fixed at 4 because the one
            // entry in kProfiles is a CMYK profile; adding a profile of another colour space means
            // deriving this number.
            profile.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(4));
            QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
            intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
            intent.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFX"));
            intent.replaceKey("/OutputCondition", QPDFObjectHandle::newString(outputCondition));
            intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newString(outputCondition));
            intent.replaceKey("/RegistryName", QPDFObjectHandle::newString("http://www.color.org"));
            intent.replaceKey("/Info", QPDFObjectHandle::newString(outputCondition));
            intent.replaceKey("/DestOutputProfile", profile);
            QPDFObjectHandle intents = QPDFObjectHandle::newArray();
            intents.appendItem(q.makeIndirectObject(intent));
            root.replaceKey("/OutputIntents", intents);
        }

        QPDFWriter w(q);
        w.setOutputFilename(partPath.c_str());
        w.setStaticID(false);
        // PDF/X output is written as 1.3 whatever compatibility says. Forcing the version only
        // changes what the file declares, so features newer than that have to be kept out earlier,
        // as PDF_create_gstate and PDF_open_image do.
        w.forcePDFVersion(IsPdfX() ? "1.3" : compatibility);
        w.setLinearization(linearize);
        // Passwords are left unused for PDF/X, which does not permit encryption. Otherwise either
        // password alone is enough to encrypt.
        const bool secure = !IsPdfX() && (!userPassword.empty() || !masterPassword.empty());
        if (secure) {
            // Without a master password nothing is restricted.
            const bool restrict = !masterPassword.empty();
            // PDF 1.3 knows only revision 2 of the security handler, with a 40-bit key and four
            // permissions; later versions get revision 3, with 128 bits. qpdf's flags say what is
            // allowed, hence the negations. Revision 3 splits the rights more finely, so noModify
            // covers both page assembly and other changes, and noAnnots covers both annotations
            // and form filling.
            if (compatibility == "1.3")
                w.setR2EncryptionParametersInsecure(userPassword.c_str(), masterPassword.c_str(),
                                                    !(restrict && noPrint), !(restrict && noModify),
                                                    !(restrict && noCopy), !(restrict && noAnnots));
            else
                w.setR3EncryptionParametersInsecure(userPassword.c_str(), masterPassword.c_str(), true,
                                                    !(restrict && noCopy), !(restrict && noModify),
                                                    !(restrict && noAnnots), !(restrict && noAnnots),
                                                    !(restrict && noModify),
                                                    restrict && noPrint ? qpdf_r3p_none : qpdf_r3p_full);
        }
        w.write();
    } catch (const std::exception& e) {
        Fail(PDF_IOError, std::string("The PDF document could not be finished: ") + e.what());
        return false;
    }
    // The data is forced to disk before the rename, so a crash cannot leave the target's name on a
    // file whose contents were not yet stored. The writer has gone out of scope by now, so nothing
    // is still buffered in it.
    if (::fsync(partFile) != 0 || ::close(partFile) != 0) {
        partFile = -1;
        Fail(PDF_IOError, "The PDF file could not be written: " + std::string(std::strerror(errno)));
        return false;
    }
    partFile = -1;
    // Both names are in the same directory, so the rename replaces the target in one step: a
    // reader sees the old file or the complete new one.
    if (::rename(partPath.c_str(), path.c_str()) != 0) {
        Fail(PDF_IOError, "The PDF file could not be put in place: " + std::string(std::strerror(errno)));
        return false;
    }
    partPath.clear();
    return true;
}

extern "C" {

void PDF_boot() {}
void PDF_shutdown() {}

// The allocator callbacks are unnamed and unused; the object comes from new and has to be released
// with PDF_delete.
PDF* PDF_new2(PDF_errorhandler errorhandler, void* (*)(PDF*, size_t, const char*),
              void* (*)(PDF*, void*, size_t, const char*), void (*)(PDF*, void*), void* opaque)
{
    PDF* p = new PDF_s;
    p->handler = errorhandler;
    p->opaque = opaque;
    return p;
}

// Deleting a document that was begun but not closed drops it and its temporary file, and the
// target keeps its earlier content. Null is accepted.
void PDF_delete(PDF* p)
{
    if (!p)
        return;
    p->Discard();
    delete p;
}

void* PDF_get_opaque(PDF* p) { return p ? p->opaque : nullptr; }
// A null handle counts as failed, so a caller can test the result of PDF_new2 with this call
// alone.
int PDF_failed(PDF* p) { return !p || p->failed ? 1 : 0; }

// Most values are only stored and take effect later, many of them in Finish. Set compatibility and
// pdfx before creating graphics states or pictures, because those calls check them at that moment
// and Finish does not look again. Unknown keys are ignored, while an unknown compatibility or
// PDF/X level fails the document.
void PDF_set_parameter(PDF* p, const char* key, const char* value)
{
    if (!p || p->failed || !key || !value)
        return;
    const std::string k = key, v = value;
    if (k == "compatibility") {
        if (v != "1.3" && v != "1.4" && v != "1.5")
            return p->Fail(PDF_ValueError, "Unknown PDF compatibility " + v);
        p->compatibility = v;
    } else if (k == "pdfx") {
        if (v == "none")
            p->pdfx.clear();
        else if (v == "PDF/X-1:2001" || v == "PDF/X-1a:2001")
            p->pdfx = v;
        else
            return p->Fail(PDF_ValueError, "Unknown PDF/X level " + v);
    } else if (k == "userpassword" || k == "masterpassword") {
        if (v.size() > kMaxPassword)
            return p->Fail(PDF_ValueError, "A PDF password holds at most 32 characters");
        (k == "userpassword" ? p->userPassword : p->masterPassword) = v;
    } else if (k == "permissions") {
        // The list replaces the earlier one as a whole: "noprint nocopy" followed by "noprint"
        // allows copying again.
        p->noPrint = v.find("noprint") != std::string::npos;
        p->noModify = v.find("nomodify") != std::string::npos;
        p->noCopy = v.find("nocopy") != std::string::npos;
        p->noAnnots = v.find("noannots") != std::string::npos;
    } else if (k == "openaction") {
        p->openAction = v;
    }
    // "warning", "fontwarning" and "autosubsetting" change nothing here:
    // warnings never stop the document, and libHaru embeds a TrueType font
    // with the outlines of the glyphs the document uses only (a subset,
    // always: it has no switch for the whole font, nor a subset limit).
}

void PDF_set_value(PDF* p, const char* key, double value)
{
    if (!p || p->failed || !key)
        return;
    // Only whether the value is above zero matters, and only when PDF_begin_document runs; 1 and 9
    // give the same result, and a later change waits for the next document.
    if (std::strcmp(key, "compress") == 0)
        p->compress = static_cast<int>(value);
}

// A repeated key overwrites its earlier value. Entries are read in Finish, so they can be set at
// any time before PDF_close.
void PDF_set_info(PDF* p, const char* key, const char* value)
{
    if (!p || p->failed || !key || !*key || !value)
        return;
    for (auto& entry : p->info) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    p->info.emplace_back(key, value);
}

// Returns 1 for a known and readable profile, not an index, and -1 otherwise; neither case fails
// the document. The bytes are kept only with "usage=outputintent", so without it the call merely
// checks that the profile is available.
int PDF_load_iccprofile(PDF* p, const char* profilename, int len, const char* optlist)
{
    if (!p || p->failed || !profilename)
        return -1;
    // A positive len gives the number of bytes to take; zero or less means the name ends at its
    // terminator. PDF_begin_document and PDF_load_font read their names the same way.
    const std::string name = len > 0 ? std::string(profilename, static_cast<size_t>(len)) : std::string(profilename);
    for (const NamedProfile& profile : kProfiles) {
        if (name != profile.name)
            continue;
        std::string bytes;
        if (!ReadFile(profile.file, bytes))
            return -1;
        if (optlist && std::strstr(optlist, "usage=outputintent")) {
            p->outputIntent = std::move(bytes);
            p->outputCondition = name;
        }
        return 1;
    }
    return -1;
}

// Returns 1 on success and -1 on refusal. The members describing the file are assigned only after
// every step has succeeded, so a refused call leaves no descriptor or temporary file behind.
int PDF_begin_document(PDF* p, const char* filename, int len, const char* optlist)
{
    if (!p || p->failed || p->inDocument || !filename)
        return -1;
    const std::string path = len > 0 ? std::string(filename, static_cast<size_t>(len)) : std::string(filename);
    if (path.empty())
        return -1;
    struct stat st {};
    // Renaming needs write permission on the directory only and would replace even a read-only
    // file, so an existing target is checked here. Directories and devices are refused too. A
    // target that does not exist yet passes.
    if (::stat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || ::access(path.c_str(), W_OK) != 0))
        return -1;
    // The document is written beside its file under a name of its own.
    std::string part = path + ".XXXXXX";
    // mkstemp replaces the six X characters in place, so part holds the real name afterwards and
    // data() must point to writable storage.
    const int fd = ::mkstemp(part.data());
    if (fd < 0)
        return -1;
    // mkstemp creates the file readable by its owner alone. The mask can only be read by setting
    // it, so it is set and put back, and the file then gets the mode an ordinary new file would
    // have: a mask of 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    p->doc = HPDF_New(&HaruError, p);
    if (!p->doc) {
        ::close(fd);
        ::unlink(part.c_str());
        return -1;
    }
    p->path = path;
    p->partPath = part;
    p->partFile = fd;
    p->inDocument = true;
    p->linearize = optlist && std::strstr(optlist, "linearize=true") != nullptr;
    HPDF_SetCompressionMode(p->doc, p->compress > 0 ? HPDF_COMP_ALL : HPDF_COMP_NONE);
    // Makes the "UTF-8" encoding known to this document; PDF_load_font asks for it by name, so
    // this has to come first.
    HPDF_UseUTFEncodings(p->doc);
    return 1;
}

// Completes the document or drops it, and leaves the handle without an open document either way.
// Failures are reported through the handler and PDF_failed, as there is no return value.
void PDF_close(PDF* p)
{
    if (!p || !p->inDocument)
        return;
    // A page the caller left open is ended here, so a missing PDF_end_page does not lose it.
    if (!p->failed && p->page)
        PDF_end_page(p);
    if (!p->failed && p->IsPdfX() && p->outputIntent.empty())
        p->Fail(PDF_RuntimeError, "A PDF/X document needs an output intent");
    // Nothing written (a publication cancelled before its first page)
    // leaves whatever was there.
    if (p->failed || p->pages.empty()) {
        p->Discard();
        return;
    }
    std::string content;
    // The whole document is built in libHaru's memory stream and then copied into content, so for
    // a moment both copies exist. An error here goes through HaruError, which sets failed and
    // keeps Finish from running.
    if (HPDF_SaveToStream(p->doc) == HPDF_OK) {
        HPDF_UINT32 size = HPDF_GetStreamSize(p->doc);
        content.resize(size);
        HPDF_UINT32 read = size;
        if (HPDF_ReadFromStream(p->doc, reinterpret_cast<HPDF_BYTE*>(content.data()), &read) != HPDF_OK &&
            read != size)
            p->Fail(PDF_IOError, "The PDF document could not be written");
    }
    if (!p->failed)
        p->Finish(content);
    p->Discard();
}

// Does nothing if a page is already open: PDF_end_page has to come first, or later drawing
// continues on the old page.
void PDF_begin_page(PDF* p, double width, double height)
{
    if (!p || p->failed || !p->inDocument || p->page)
        return;
    // Written as a negated range so that NaN, for which every comparison is false, is refused as
    // well. The limits are in points; 14400 is 200 inches.
    if (!(width >= 3 && height >= 3 && width <= 14400 && height <= 14400))
        return p->Fail(PDF_ValueError, "The page size lies outside what a PDF page can be");
    p->page = HPDF_AddPage(p->doc);
    if (!p->page || p->failed)
        return;
    HPDF_Page_SetWidth(p->page, static_cast<HPDF_REAL>(width));
    HPDF_Page_SetHeight(p->page, static_cast<HPDF_REAL>(height));
    PageExtras extras;
    extras.width = width;
    extras.height = height;
    p->pages.push_back(std::move(extras));
}

// libHaru needs no call to end a page; clearing the pointer makes Drawing() false. Boxes and notes
// therefore have to be added before this call.
void PDF_end_page(PDF* p)
{
    if (!p || p->failed)
        return;
    p->page = nullptr;
}

// Applies to the open page, and a box set twice keeps the last rectangle. MediaBox is refused here
// because the size given to PDF_begin_page determines it.
void PDF_set_pagebox(PDF* p, const char* box, double llx, double lly, double urx, double ury)
{
    if (!p || !p->Drawing() || !box)
        return;
    const std::string name = box;
    if (name != "TrimBox" && name != "BleedBox" && name != "CropBox" && name != "ArtBox")
        return p->Fail(PDF_ValueError, "Unknown page box " + name);
    p->pages.back().boxes[name] = { llx, lly, urx, ury };
}

void PDF_add_note(PDF* p, double llx, double lly, double urx, double ury, const char* contents, const char* title,
                  const char* icon, int open)
{
    if (!p || !p->Drawing())
        return;
    // A missing icon becomes "note", which Finish turns into /Note.
    p->pages.back().notes.push_back(
        { llx, lly, urx, ury, contents ? contents : "", title ? title : "", icon ? icon : "note", open != 0 });
}

void PDF_save(PDF* p)
{
    if (p && p->Drawing())
        HPDF_Page_GSave(p->page);
}

// Brings back the state libHaru saved, such as the matrix, colours and clip. The font chosen by
// PDF_setfont and the fill rule are held in PDF_s and stay as they are.
void PDF_restore(PDF* p)
{
    if (p && p->Drawing())
        HPDF_Page_GRestore(p->page);
}

// The matrix is combined with the current one, so repeated calls add up; undoing it takes a
// PDF_save before and a PDF_restore after.
void PDF_concat(PDF* p, double a, double b, double c, double d, double e, double f)
{
    if (p && p->Drawing())
        HPDF_Page_Concat(p->page, HPDF_REAL(a), HPDF_REAL(b), HPDF_REAL(c), HPDF_REAL(d), HPDF_REAL(e), HPDF_REAL(f));
}

void PDF_setlinewidth(PDF* p, double width)
{
    if (p && p->Drawing())
        HPDF_Page_SetLineWidth(p->page, HPDF_REAL(width));
}

void PDF_setcolor(PDF* p, const char* type, const char* space, double c1, double c2, double c3, double c4)
{
    if (!p || !p->Drawing() || !type || !space)
        return;
    const bool fill = std::strcmp(type, "fill") == 0 || std::strcmp(type, "both") == 0;
    const bool stroke = std::strcmp(type, "stroke") == 0 || std::strcmp(type, "both") == 0;
    // Clamps each component to 0..1, so a rounding result such as 1.0000001 becomes 1 and does not
    // reach libHaru out of range.
    auto f = [](double v) { return HPDF_REAL(v < 0 ? 0 : v > 1 ? 1 : v); };
    if (std::strcmp(space, "rgb") == 0) {
        if (fill)
            HPDF_Page_SetRGBFill(p->page, f(c1), f(c2), f(c3));
        if (stroke)
            HPDF_Page_SetRGBStroke(p->page, f(c1), f(c2), f(c3));
    } else if (std::strcmp(space, "cmyk") == 0) {
        if (fill)
            HPDF_Page_SetCMYKFill(p->page, f(c1), f(c2), f(c3), f(c4));
        if (stroke)
            HPDF_Page_SetCMYKStroke(p->page, f(c1), f(c2), f(c3), f(c4));
    } else if (std::strcmp(space, "gray") == 0) {
        if (fill)
            HPDF_Page_SetGrayFill(p->page, f(c1));
        if (stroke)
            HPDF_Page_SetGrayStroke(p->page, f(c1));
    } else {
        p->Fail(PDF_ValueError, std::string("Unknown colour space ") + space);
    }
}

// Opacity needs PDF 1.4, so PDF/X and 1.3 documents get -1. That is not a failure: PDF_set_gstate
// ignores -1, and the drawing goes on opaque.
int PDF_create_gstate(PDF* p, const char* optlist)
{
    if (!p || p->failed || !p->doc || p->IsPdfX() || p->compatibility == "1.3")
        return -1;
    HPDF_ExtGState gs = HPDF_CreateExtGState(p->doc);
    if (!gs)
        return -1;
    const double fill = OptionValue(optlist, "opacityfill"), stroke = OptionValue(optlist, "opacitystroke");
    // OptionValue gives -1 for a key that is absent, and that opacity is then left at its default.
    // Values above 1 are cut to 1.
    if (fill >= 0)
        HPDF_ExtGState_SetAlphaFill(gs, HPDF_REAL(fill > 1 ? 1 : fill));
    if (stroke >= 0)
        HPDF_ExtGState_SetAlphaStroke(gs, HPDF_REAL(stroke > 1 ? 1 : stroke));
    p->gstates.push_back(gs);
    return static_cast<int>(p->gstates.size()) - 1;
}

void PDF_set_gstate(PDF* p, int gstate)
{
    if (!p || !p->Drawing() || gstate < 0 || gstate >= static_cast<int>(p->gstates.size()))
        return;
    HPDF_Page_SetExtGState(p->page, p->gstates[static_cast<size_t>(gstate)]);
}

void PDF_moveto(PDF* p, double x, double y)
{
    if (p && p->Drawing())
        HPDF_Page_MoveTo(p->page, HPDF_REAL(x), HPDF_REAL(y));
}

void PDF_lineto(PDF* p, double x, double y)
{
    if (p && p->Drawing())
        HPDF_Page_LineTo(p->page, HPDF_REAL(x), HPDF_REAL(y));
}

void PDF_curveto(PDF* p, double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (p && p->Drawing())
        HPDF_Page_CurveTo(p->page, HPDF_REAL(x1), HPDF_REAL(y1), HPDF_REAL(x2), HPDF_REAL(y2), HPDF_REAL(x3),
                          HPDF_REAL(y3));
}

void PDF_rect(PDF* p, double x, double y, double width, double height)
{
    if (p && p->Drawing())
        HPDF_Page_Rectangle(p->page, HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(width), HPDF_REAL(height));
}

void PDF_closepath(PDF* p)
{
    if (p && p->Drawing())
        HPDF_Page_ClosePath(p->page);
}

void PDF_fill(PDF* p)
{
    if (!p || !p->Drawing())
        return;
    // Painting consumes the path, so filling and then stroking the same shape needs the path to be
    // built twice.
    if (p->evenOdd)
        HPDF_Page_Eofill(p->page);
    else
        HPDF_Page_Fill(p->page);
}

void PDF_stroke(PDF* p)
{
    if (p && p->Drawing())
        HPDF_Page_Stroke(p->page);
}

void PDF_clip(PDF* p)
{
    if (!p || !p->Drawing())
        return;
    if (p->evenOdd)
        HPDF_Page_Eoclip(p->page);
    else
        HPDF_Page_Clip(p->page);
    // In PDF the clip operator only marks the path, and the clip takes effect with the operator
    // that ends it. Ending it here without painting applies the clip and leaves no path open for
    // the next drawing call.
    HPDF_Page_EndPath(p->page);
}

void PDF_endpath(PDF* p)
{
    if (p && p->Drawing())
        HPDF_Page_EndPath(p->page);
}

// Any value other than "evenodd" selects the nonzero winding rule. The choice applies to both
// PDF_fill and PDF_clip until the next call.
void PDF_set_fillrule(PDF* p, const char* rule)
{
    if (p && !p->failed && rule)
        p->evenOdd = std::strcmp(rule, "evenodd") == 0;
}

// Returns an index into fonts, or -1 when the font cannot be used. A refusal does not fail the
// document, so the caller can try another family.
int PDF_load_font(PDF* p, const char* fontname, int len, const char* encoding, const char* optlist)
{
    if (!p || p->failed || !p->doc || !fontname)
        return -1;
    if (encoding && std::strcmp(encoding, "unicode") != 0)
        return -1;
    const std::string family = len > 0 ? std::string(fontname, static_cast<size_t>(len)) : std::string(fontname);
    const bool bold = optlist && std::strstr(optlist, "fontstyle=bold");
    const bool italic = optlist && (std::strstr(optlist, "italic") != nullptr);
    // The file fontconfig gives for the family and style.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // fontconfig returns its nearest match even when the family is not installed, so a result does
    // not mean that the requested family was found.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return -1;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    int index = 0;
    std::string path;
    bool trueType = false;
    // The strings belong to match, so the path is copied and the format compared before the
    // pattern is destroyed below.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        path = reinterpret_cast<const char*>(file);
        trueType = FcPatternGetString(match, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
                   std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0;
    }
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
    if (!trueType || path.empty())
        return -1;
    // The face index is part of the key because one collection file holds several fonts: "a.ttc#0"
    // and "a.ttc#1" are separate entries. Different family names that resolve to the same face
    // share one id.
    const std::string key = path + "#" + std::to_string(index);
    // A refused font is remembered as -1, so asking for it again returns at once without another
    // load.
    if (auto found = p->fontFiles.find(key); found != p->fontFiles.end())
        return found->second;
    // From here until the flag is cleared, HaruError records a refusal and does not fail the
    // document. Every path has to clear it, or later real errors would go unnoticed.
    p->tryingFont = true;
    p->fontRefused = false;
    // A collection needs the call that takes a face index; the plain loader has no such argument.
    const bool collection = path.size() > 4 && (path.compare(path.size() - 4, 4, ".ttc") == 0);
    const char* name = collection ? HPDF_LoadTTFontFromFile2(p->doc, path.c_str(), HPDF_UINT(index), HPDF_TRUE)
                                  : HPDF_LoadTTFontFromFile(p->doc, path.c_str(), HPDF_TRUE);
    HPDF_Font loaded = name && !p->fontRefused ? HPDF_GetFont(p->doc, name, "UTF-8") : nullptr;
    p->tryingFont = false;
    if (!loaded || p->fontRefused) {
        // libHaru keeps its error status and refuses further work until it is reset, so without
        // this one rejected font would spoil the rest of the document.
        HPDF_ResetError(p->doc);
        p->fontFiles[key] = -1;
        return -1;
    }
    p->fonts.push_back(loaded);
    const int id = static_cast<int>(p->fonts.size()) - 1;
    p->fontFiles[key] = id;
    return id;
}

// Only remembers the choice, so it can be called before a page is open and holds across pages.
// PDF_show_xy hands the font to libHaru.
void PDF_setfont(PDF* p, int font, double fontsize)
{
    if (!p || p->failed || font < 0 || font >= static_cast<int>(p->fonts.size()))
        return;
    if (!(fontsize > 0 && fontsize <= 1000))
        return p->Fail(PDF_ValueError, "A font size outside what a PDF holds");
    p->font = p->fonts[static_cast<size_t>(font)];
    p->fontSize = fontsize;
}

void PDF_show_xy(PDF* p, const char* text, double x, double y)
{
    if (!p || !p->Drawing() || !p->font || !text || !*text)
        return;
    HPDF_Page_BeginText(p->page);
    // The font is set inside every text object because a new page starts without one and
    // PDF_restore may bring back an older one.
    HPDF_Page_SetFontAndSize(p->page, p->font, HPDF_REAL(p->fontSize));
    HPDF_Page_TextOut(p->page, HPDF_REAL(x), HPDF_REAL(y), text);
    HPDF_Page_EndText(p->page);
}

// Accepts uncompressed 8-bit samples from memory only, with 1, 3 or 4 components for gray, RGB or
// CMYK. Returns the picture's index; an unsupported kind fails the whole document, unlike an
// unusable font.
int PDF_open_image(PDF* p, const char* imagetype, const char* source, const char* data, long length, int width,
                   int height, int components, int bpc, const char* params)
{
    if (!p || p->failed || !p->doc || !data)
        return -1;
    // The buffer has to hold every sample: 100 by 50 pixels with 3 components needs at least 15000
    // bytes. width is widened to long first, so the product is computed in that type.
    if (!imagetype || std::strcmp(imagetype, "raw") != 0 || !source || std::strcmp(source, "memory") != 0 ||
        bpc != 8 || width < 1 || height < 1 || (components != 1 && components != 3 && components != 4) ||
        length < static_cast<long>(width) * height * components) {
        p->Fail(PDF_ValueError, "A picture of a kind the PDF document cannot hold");
        return -1;
    }
    const HPDF_ColorSpace space =
        components == 1 ? HPDF_CS_DEVICE_GRAY : components == 3 ? HPDF_CS_DEVICE_RGB : HPDF_CS_DEVICE_CMYK;
    HPDF_Image image = HPDF_LoadRawImageFromMem(p->doc, reinterpret_cast<const HPDF_BYTE*>(data), HPDF_UINT(width),
                                                HPDF_UINT(height), space, 8);
    if (!image || p->failed)
        return -1;
    // "masked=3" names the picture with index 3 as the opacity of this one, so the mask has to be
    // opened first. Soft masks need PDF 1.4, hence the refusal for PDF/X and 1.3.
    const double masked = OptionValue(params, "masked");
    if (masked >= 0) {
        const size_t mask = static_cast<size_t>(masked);
        if (mask >= p->images.size() || !p->images[mask] || p->IsPdfX() || p->compatibility == "1.3") {
            p->Fail(PDF_ValueError, "A picture's opacity the PDF document cannot hold");
            return -1;
        }
        HPDF_Image_AddSMask(image, p->images[mask]);
    }
    p->images.push_back(image);
    return static_cast<int>(p->images.size()) - 1;
}

void PDF_close_image(PDF* p, int image)
{
    // libHaru keeps its pictures until the document is written; the number
    // stays taken.
    (void)p;
    (void)image;
}

// scale is the size of one pixel in page units: a picture 200 pixels wide at 0.24 covers 48 units.
// The same factor applies to both directions, and x and y give the lower left corner.
void PDF_place_image(PDF* p, int image, double x, double y, double scale)
{
    if (!p || !p->Drawing() || image < 0 || image >= static_cast<int>(p->images.size()))
        return;
    HPDF_Image img = p->images[static_cast<size_t>(image)];
    HPDF_Page_DrawImage(p->page, img, HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(HPDF_Image_GetWidth(img) * scale),
                        HPDF_REAL(HPDF_Image_GetHeight(img) * scale));
}

} // extern "C"
