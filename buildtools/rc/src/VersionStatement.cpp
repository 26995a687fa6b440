// VERSIONINFO: a VS_VERSIONINFO tree with the fixed file information.
#include "ByteWriter.h"
#include "Statements.h"

#include <string>

namespace Vnrc {
namespace {

// The length is kept beside the bytes because its unit varies: the text "1.0" with its terminator
// has valueLength 4 but takes 8 bytes.
struct Node {
    std::u16string key;
    bool text { false };          // wType 1 (text) or 0 (binary)
    std::vector<uint8_t> value;
    uint16_t valueLength { 0 };   // characters for text, bytes for binary
    std::vector<Node> children;
};

void WriteNode(ByteWriter &w, const Node &n)
{
    // Aligning before start is recorded keeps the padding out of this node's own length. It still
    // counts in the parent's, whose start lies further back.
    w.Align(4);
    size_t start = w.Size();
    w.U16(0); // wLength, patched below
    w.U16(n.valueLength);
    w.U16(n.text ? 1 : 0);
    w.Text(n.key);
    w.Align(4);
    w.Bytes(n.value);
    for (const Node &child : n.children) WriteNode(w, child);
    // The length is known only once the children are written, and it covers them. The cast may cut
    // an oversized length, but CompileVersionInfo then rejects the whole tree, since the root
    // contains every node.
    w.PatchU16(start, static_cast<uint16_t>(w.Size() - start));
}

Node ParseValue(TokenCursor &c)
{
    Node n;
    n.key = c.String("the value name");
    bool anyString = false, anyNumber = false;
    std::u16string text;
    ByteWriter binary;
    while (c.AcceptPunct(",")) {
        if (c.AtString()) {
            text += c.String("the value");
            anyString = true;
        } else {
            ExprValue v = c.Number("the value");
            // The L suffix decides the width per number: 0x409, 1200 makes two WORDs and a
            // valueLength of 4, while 0x409L alone makes one DWORD of the same length.
            if (v.isLong) binary.U32(static_cast<uint32_t>(v.value));
            else binary.U16(static_cast<uint16_t>(v.value));
            anyNumber = true;
        }
    }
    // Tested after the list so that either order is caught. A VALUE with no items passes and
    // becomes a binary node of length 0.
    if (anyString && anyNumber) c.Fail("a version VALUE cannot mix strings and numbers");
    if (anyString) {
        // Old scripts end their strings with "\0"; the terminator comes once.
        while (!text.empty() && text.back() == 0) text.pop_back();
        n.text = true;
        ByteWriter w;
        w.Text(text);
        n.value = w.Take();
        n.valueLength = static_cast<uint16_t>(text.size() + 1);
    } else {
        n.text = false;
        n.value = binary.Take();
        n.valueLength = static_cast<uint16_t>(n.value.size());
    }
    return n;
}

std::vector<Node> ParseChildren(TokenCursor &c, int depth)
{
    // Bounds the recursion here and in WriteNode. The outer block is depth 0, so BLOCKs may nest
    // 16 deep inside it.
    if (depth > 16) c.Fail("version blocks nested too deeply");
    c.ExpectBegin("for the version block");
    std::vector<Node> children;
    for (;;) {
        // Reports a missing END as such, before the end token could reach the "expected BLOCK or
        // VALUE" error.
        c.CheckNotAtEnd("a version block");
        if (c.AcceptEnd()) return children;
        if (c.AcceptKeyword("BLOCK")) {
            Node b;
            b.key = c.String("the block name");
            b.text = true;
            b.children = ParseChildren(c, depth + 1);
            children.push_back(std::move(b));
        } else if (c.AcceptKeyword("VALUE")) {
            children.push_back(ParseValue(c));
        } else {
            c.Fail("expected BLOCK or VALUE" + (c.Peek().text.empty() ? std::string() : ", found '" + c.Peek().text + "'"));
        }
    }
}

// Packs two 16-bit parts into each DWORD, with absent parts left at 0: 1,2,3,4 gives ms 0x00010002
// and ls 0x00030004, and 5 alone gives 0x00050000 and 0.
void ParseVersionNumbers(TokenCursor &c, uint32_t &ms, uint32_t &ls)
{
    uint32_t parts[4] = { 0, 0, 0, 0 };
    parts[0] = static_cast<uint16_t>(c.Word("version number"));
    for (int i = 1; i < 4 && c.AcceptPunct(","); ++i) parts[i] = static_cast<uint16_t>(c.Word("version number"));
    ms = (parts[0] << 16) | parts[1];
    ls = (parts[2] << 16) | parts[3];
}

} // namespace

std::vector<uint8_t> CompileVersionInfo(TokenCursor &c, uint16_t &language)
{
    uint32_t fileMs = 0, fileLs = 0, productMs = 0, productLs = 0;
    uint32_t flagsMask = 0, flags = 0, os = 0, type = 0, subtype = 0, dateMs = 0, dateLs = 0;
    c.SkipMemoryFlags();
    // The statements may come in any order before BEGIN. A repeated one overwrites the earlier
    // value, and an omitted one stays 0.
    for (;;) {
        if (c.ResourceOption(language)) continue;
        if (c.AcceptKeyword("FILEVERSION")) ParseVersionNumbers(c, fileMs, fileLs);
        else if (c.AcceptKeyword("PRODUCTVERSION")) ParseVersionNumbers(c, productMs, productLs);
        else if (c.AcceptKeyword("FILEFLAGSMASK")) flagsMask = c.Dword("file flags mask");
        else if (c.AcceptKeyword("FILEFLAGS")) flags = c.Dword("file flags");
        else if (c.AcceptKeyword("FILEOS")) os = c.Dword("file OS");
        else if (c.AcceptKeyword("FILETYPE")) type = c.Dword("file type");
        else if (c.AcceptKeyword("FILESUBTYPE")) subtype = c.Dword("file subtype");
        else if (c.AcceptKeyword("FILEDATE")) {
            dateMs = c.Dword("file date");
            c.ExpectComma("in FILEDATE");
            dateLs = c.Dword("file date");
        } else break;
    }
    Node root;
    root.key = u"VS_VERSION_INFO";
    ByteWriter fixed;
    // The order of this list is the layout of VS_FIXEDFILEINFO: 13 DWORDs, so 52 bytes. Reordering
    // it would put values into the wrong fields.
    for (uint32_t v : { 0xFEEF04BDu, 0x00010000u, fileMs, fileLs, productMs, productLs, flagsMask, flags, os, type,
                        subtype, dateMs, dateLs })
        fixed.U32(v);
    root.value = fixed.Take();
    root.valueLength = static_cast<uint16_t>(root.value.size());
    root.children = ParseChildren(c, 0);
    ByteWriter w;
    WriteNode(w, root);
    // The length fields have 16 bits. Checking the whole tree covers the nested nodes too, as none
    // is longer than the root.
    if (w.Size() > 0xFFFF) c.Fail("version information is larger than 65535 bytes");
    return w.Take();
}

} // namespace Vnrc
