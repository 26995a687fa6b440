// The outlines every built-in kind builds, pinned as digests: each kind at
// several handle sets (defaults, both ends, stored maxima of their own, values
// a damaged document could hold) in rectangles of several shapes. A change of
// one point, one node type or one member moves the digest.
#include "QuickShapesTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

using namespace QuickShapesTest;

namespace {

// Two function pointers turn a kind's own table into test input, so one set works for kinds with
// differing handle counts and maxima. OutlineDigest passes both the table maximum, not the one
// already replaced, so the order of the calls doesn't matter. The functions can't carry state,
// since lambdas with captures don't convert to these pointers.
struct HandleSet
{
    // Appears in the failure text next to the kind number, so a broken digest can be traced to its
    // set.
    const char* name;
    // Left, top, right and bottom of the design rectangle. The boxes differ in origin, proportion
    // and parity, so offsets and roundings of halves reach the digest too; 4001 by 9003, for
    // instance, has no whole centre.
    CRect design;
    // Each handle's value and stored maximum from the kind's table maximum t.
    int (*value)(int n, int t, int defaultValue);
    // The maximum stored in the handle, which may differ from t. With t = 300 "third of twice"
    // stores 200 of 600, which shows whether an outline scales by the stored maximum or by the
    // table's.
    int (*maximum)(int n, int t);
};

// The order here is the column order of kDigests, so a new set belongs at the end, and a changed
// box or formula needs new digests for its column. "past the ends" gives even handles -7 and odd
// ones t + 1000 over a stored maximum of 0, so a division by that maximum would show up. In
// "mixed", with t = 1000, handle 0 gets 200 of 1000 and handle 1 gets 400 of 500.
const HandleSet kHandleSets[] = {
    { "defaults", CRect(1000, 2000, 11000, 8000), [](int, int, int d) { return d; }, [](int, int t) { return t; } },
    { "defaults odd box", CRect(-500, 300, 7277, 12645), [](int, int, int d) { return d; }, [](int, int t) { return t; } },
    { "zero", CRect(0, 0, 9000, 9000), [](int, int, int) { return 0; }, [](int, int t) { return t; } },
    { "top", CRect(0, 0, 4001, 9003), [](int, int t, int) { return t; }, [](int, int t) { return t; } },
    { "third of twice", CRect(100, 100, 20100, 5100), [](int, int t, int) { return 2 * t / 3; },
      [](int, int t) { return 2 * t; } },
    { "past the ends", CRect(0, 0, 6000, 6000), [](int n, int t, int) { return n % 2 == 0 ? -7 : t + 1000; },
      [](int, int) { return 0; } },
    { "mixed", CRect(-3000, -2000, 3000, 2001), [](int n, int t, int) { return t * (n + 1) / 5; },
      [](int n, int t) { return n == 1 ? t / 2 : t; } },
    { "tiny", CRect(0, 0, 3, 2), [](int, int, int d) { return d; }, [](int, int t) { return t; } },
};

// Sizes the columns of kDigests as well. A set added without digests leaves zeros in its column,
// which the comparison then reports; a set removed without its digests doesn't compile.
constexpr int kSetCount = static_cast<int>(std::size(kHandleSets));
// Kinds 0 to 30. The file kinds start at 31 and draw from the symbol library, so their outlines
// depend on what is loaded and can't be pinned here.
constexpr int kKindCount = 31;

// FNV-1a over the members, curves, points, node types and closed flags.
struct Digest
{
    // The FNV-1a 64-bit starting value. It has to stay as it is, like the multiplier below, or all
    // the pinned digests change at once.
    uint64_t h { 14695981039346656037ULL };
    void Add(long long v)
    {
        // Eight bytes are taken from the low end up by shifting, so the result doesn't depend on
        // the byte order of the machine. Widening to long long first gives an int and an INT_PTR
        // of equal value the same bytes.
        for (int i = 0; i < 8; ++i) {
            // The mask keeps one byte a step, and the XOR comes before the multiplication, which
            // is what makes this FNV-1a and not FNV-1. The product wraps at 64 bits by design.
            h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
            h *= 1099511628211ULL;
        }
    }
};

// Builds the kind's outline with the set's handles and folds it into one number. The kind must be
// one MakeGeometry can create, because the result is used without a null check.
uint64_t OutlineDigest(int kind, const HandleSet& set)
{
    // MakeGeometry also sets the size and calls Reset(-1), so the handles read below hold their
    // starting values, on which the "defaults" sets rely.
    std::unique_ptr<CQuickShapeInfo> geometry = MakeGeometry(kind, set.design);
    for (int n = 0; n < geometry->GetHandleCount(); ++n) {
        // Maximum and value are read before SetHandle replaces them; read afterwards, they would
        // be the set's own numbers and not the table's.
        const int table = geometry->GetHandle(n).maximum;
        const int defaultValue = geometry->GetHandle(n).value;
        // Working on a copy of the handle keeps its other members as the kind set them.
        CQuickShapeInfo::Handle handle = geometry->GetHandle(n);
        handle.value = set.value(n, table, defaultValue);
        handle.maximum = set.maximum(n, table);
        geometry->SetHandle(n, handle);
    }
    Q2DPolyPolyCurve curves;
    geometry->BuildCurves(curves);
    Digest d;
    // The counts go in ahead of what they count, so the grouping matters: one member with two
    // curves and two members with one curve give different digests even when the points are the
    // same.
    d.Add(curves.GetSize());
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        const Q2DPolyCurve& member = *curves.GetAt(i);
        d.Add(member.GetSize());
        for (INT_PTR j = 0; j < member.GetSize(); ++j) {
            const Q2DCurve& curve = *member.GetAt(j);
            // The closed flag goes in on its own, since an open and a closed curve can have the
            // same points and types.
            d.Add(curve.IsClosed());
            d.Add(curve.GetPointCount());
            for (INT_PTR p = 0; p < curve.GetPointCount(); ++p) {
                d.Add(curve.GetPoint(p).x);
                d.Add(curve.GetPoint(p).y);
                // The raw type is added without masking with Q2DPR_MASK, so flags beside the
                // on-curve bits are pinned as well.
                d.Add(curve.GetType(p));
            }
        }
    }
    return d.h;
}

// Kind by kind, one digest for each handle set in kHandleSets' order.
const uint64_t kDigests[kKindCount][kSetCount] = {
    { 0x86a5a14f5c9fa610ULL, 0xa3272ff18f932027ULL, 0x17609ecebd3abdefULL, 0x141c5c8feeca7ab0ULL, 0x8ed5f2ac187da25aULL, 0x1f9005189226397dULL, 0xcc15ebef74363f9cULL, 0xd873d52c7a62a390ULL, },
    { 0x965cb7a6920e120fULL, 0x4606a8c839b7d21cULL, 0xbce6e67369363f6fULL, 0x40ae3afa063347a5ULL, 0x3e4e1aafdef4894bULL, 0xbc9a67f15bdb479dULL, 0x0d4aef5b3c4dbe87ULL, 0x3a196712a6b1a899ULL, },
    { 0xa9167f4edac4cbafULL, 0x543bbcff27ddcc6bULL, 0x19ec8b1937ddc5ccULL, 0x7f719e2c4666bc9aULL, 0xda728722fec3fc4aULL, 0xe288a524280f07ceULL, 0x977f94c81556fb62ULL, 0xa137520a5a325f22ULL, },
    { 0xae618f7090c94817ULL, 0x1f4dcc302361bb55ULL, 0xc193168a54077299ULL, 0x4b11ca4ecc287704ULL, 0xc812788949ebaa9aULL, 0x8f03e99be3c374c1ULL, 0x8926e84e86a02b6fULL, 0xeee4d1e38c482a6fULL, },
    { 0x47d874a0307be74eULL, 0xc9688b5cde83bf07ULL, 0x67cd029a3b1161c4ULL, 0x46041e4a8ae2041dULL, 0x56575836bdf78002ULL, 0x916800bdd537766aULL, 0x7a0dac5b796f298eULL, 0xe1bdc789feb0589dULL, },
    { 0x03b8e32269800f94ULL, 0xccff380efece528aULL, 0x2c97dbf8ddd545b4ULL, 0xe595b95bf9cbf2d1ULL, 0xe7e490447b2ee3f9ULL, 0xd2d5bc81839bb7a4ULL, 0xc5c721c6b12abc46ULL, 0x81dd3f8247745033ULL, },
    { 0xb15d1a21aa3bc75aULL, 0x1cda0253971c5a4fULL, 0x751a0d00e4722808ULL, 0x4de3bbffa984b3f1ULL, 0xdc39c00c8036bb99ULL, 0x3fd30a01f05e4f96ULL, 0x08c22dd7b08b95cfULL, 0xc48f44f432390ca4ULL, },
    { 0x862949ee93fd70eeULL, 0xa11c52afbf293a90ULL, 0x5c0d00c7a5876869ULL, 0xd556ddb1a67d4944ULL, 0x91d2f6ceaa3bda12ULL, 0x97f8e07018910f40ULL, 0x6a2798ba4c9ef11bULL, 0x18f3f15b11e70ddcULL, },
    { 0x980d7a1084cc910eULL, 0xb39677594c61cc98ULL, 0x752556b07035c364ULL, 0x99c4fa737dd59d14ULL, 0x33edef696a15472eULL, 0x5fc902c5b40a2cfcULL, 0x6b58f09de18cab8fULL, 0x23200739062505ccULL, },
    { 0x78553b6be7efdc1dULL, 0x247aabcc049c06e5ULL, 0x30e83d7aa113b0e6ULL, 0x6038456428181082ULL, 0xa19cc6a64a12f8c8ULL, 0x6fd06481f50e4bd7ULL, 0x4279ba7b6307a26aULL, 0x0e44b9b5b9ced93dULL, },
    { 0x43c810dcc8d147f1ULL, 0xd5f2acc2d302c2d6ULL, 0x628ec0baec9a986aULL, 0x94ee8eb0339c2a3fULL, 0x08d1c261b483ce41ULL, 0x2c311dbbe7254d81ULL, 0x0ec490c2c310194dULL, 0x7a43341092fe38baULL, },
    { 0x6074a8f26d2135d2ULL, 0x90175717c4d4c3a6ULL, 0x9f048b677c1e32c3ULL, 0x8d3388114b434fa3ULL, 0xd32bc5e5a987aafbULL, 0x569722252d27ece9ULL, 0x34d8f645439aa0f5ULL, 0xc27ffb544a355014ULL, },
    { 0x2d704e90d8e7e7f9ULL, 0x472a56717f2eb591ULL, 0x693f2cd3d79730edULL, 0x26b5a2f07a70cb60ULL, 0x26a42541a97786f8ULL, 0x3f6a80940c3911d5ULL, 0xa6b536fd5dcca987ULL, 0x52c7f64e72bbbc65ULL, },
    { 0x5e2f7361ae10eb34ULL, 0xb34566747be38e7dULL, 0xf86da286e29ff502ULL, 0xb466faca2647f8abULL, 0xc7dd51b85cd1c630ULL, 0xc5d54b1163750da4ULL, 0x8d02477c743a141eULL, 0xa74f9b43dca86a46ULL, },
    { 0x8c002fef2632d437ULL, 0xd3a4ed1a2c75a571ULL, 0x7702d1738573e7d5ULL, 0xf6fb13d97b07e080ULL, 0x4a6cdfe46c4a3b7dULL, 0xa6ce2566a27289dcULL, 0xaa396723aa25d762ULL, 0xa0f0bfd3b0bf52bdULL, },
    { 0x5b731356e699fee8ULL, 0x67ea16408532cda9ULL, 0xbc70e14854eb89abULL, 0xb3784b634dfe6ddaULL, 0xd88a7cedcc6a2776ULL, 0x41ce772513336433ULL, 0x4192a6ce25d387faULL, 0xb425f68ebef99240ULL, },
    { 0x99dc94748816c919ULL, 0xfe88d7009e10d0c6ULL, 0xb0274d32ede805b9ULL, 0xea056922d0cd4c05ULL, 0xce3581c4317825acULL, 0x9fa1e9c69977bec6ULL, 0x6edda4f58da6b9f6ULL, 0xc020b5a4d986562cULL, },
    { 0x34be9a756791b580ULL, 0x955ee1948749572cULL, 0x7ba13b474857bbc7ULL, 0xa716ecbb3202ea82ULL, 0xb183cdf0a788e548ULL, 0x875cac2212c69523ULL, 0x5fd38ab1a148d983ULL, 0x698187d544a88c3eULL, },
    { 0x6a4e69be4042e412ULL, 0x0000b1627c58b40bULL, 0x5a081c431ef3ef74ULL, 0x4736b05949c7fbd9ULL, 0x530ae339314a0b8aULL, 0x42b641a8885c0490ULL, 0xa9e6646a395fa2d3ULL, 0xbd592749ce7a8a9cULL, },
    { 0xa609d7e3d0ba2e26ULL, 0x2110d903388ec64dULL, 0x64962d2942029f60ULL, 0xf6f614d31681a0e8ULL, 0x740c7db2487d4ae0ULL, 0x09d2cd1b892ca137ULL, 0x78ad9c912f050b6bULL, 0x47914095f561db79ULL, },
    { 0x3cb3b11e9d670b24ULL, 0x8671122bf7631273ULL, 0x055091f6b6110b46ULL, 0x145bd5b20f23cb2dULL, 0xc71b3a70db6eb1e1ULL, 0xcc925b25ae0e40c5ULL, 0x56bed63df42f57ceULL, 0x8910153c8d446c17ULL, },
    { 0x3b79995e192e1705ULL, 0x2160159aa31881edULL, 0x685f9cddb0b0701cULL, 0xbf1d432ac0ddffbfULL, 0x68c06f1579ebbcecULL, 0xb053a2c4e68d2aaaULL, 0x67b86c221ed004f0ULL, 0xb3d8a4e0f1d70302ULL, },
    { 0x8bc142b613d9df9eULL, 0xa4bfafe3fcde13e2ULL, 0xedc1e059d49fcc71ULL, 0x48d6d8e2e69ad602ULL, 0x3b88a22f880e2998ULL, 0x5fa7bf667fc1bb22ULL, 0xd00877063809bc5fULL, 0x8daa908bcdd14e5eULL, },
    { 0x6cc91bb9b6c05044ULL, 0xfc84f65a324d78c5ULL, 0x279a89c9698c047fULL, 0xfa082f233ad9863cULL, 0x5234f23e944eb523ULL, 0x0737a8f6fb442055ULL, 0x674d6000eed670c2ULL, 0x4cbed2c57c788119ULL, },
    { 0xdd905ed4554251daULL, 0xcbd3954b66ffafc4ULL, 0xb0c0984362b92e90ULL, 0x7c61fd9bed27bbdcULL, 0x1f0ccb9da4f0b0cdULL, 0xe4fde44f8e45450cULL, 0x460304bd7899e958ULL, 0x3c11887f9494af8eULL, },
    { 0x15b030aa8db7e021ULL, 0x5d6efbbd691c9c9aULL, 0xe35527f82728719bULL, 0x1e245eefa578f32fULL, 0xd3b4eac510404af3ULL, 0xecc80b9bf38b7093ULL, 0x9f1c5772ffb9805cULL, 0x59a0cbec3667142dULL, },
    { 0xe7090ba5ac8a7090ULL, 0x76270d584a0d2cceULL, 0xd3f3582f20463230ULL, 0xdfbb672ba36b709eULL, 0xf64915603ba56332ULL, 0x19683d204d5d1c9dULL, 0x8f7fea2e2caba042ULL, 0x9047cac3f66d5b31ULL, },
    { 0xe8b1d0affeb4077cULL, 0x5abc4d749bfa99b7ULL, 0x7262348c4ac9bd4eULL, 0x63339620a2f6c371ULL, 0x8789b74a8764f4b6ULL, 0x9804d736e6ff7935ULL, 0x7981844030fcf5b4ULL, 0x75570e22c311ac35ULL, },
    { 0x1aa10ec281be9175ULL, 0x3be4fdc43d5340b5ULL, 0x3c60e8b6d46c875cULL, 0xd70bc3202aea57aeULL, 0xc48980331d1958c4ULL, 0xbf5fc897b6bfa51aULL, 0x5bf066e79533516eULL, 0x0a79cf54f1ae9c30ULL, },
    { 0xe3b47c52541042f7ULL, 0x1dfec83c8c4b0e57ULL, 0x5715b866595fc8b5ULL, 0x69e2ad07732bc6bbULL, 0x4b663ae411c1162eULL, 0xffb99827c2a4549fULL, 0xc822fec1242ef12aULL, 0xae566078d38a15ddULL, },
    { 0xf08c3bc1935adfd3ULL, 0x5bab6a009120b756ULL, 0x735c90f812af839cULL, 0x6dd96f9fe18a1021ULL, 0x6f6efd1477ba9948ULL, 0xcf7fdc0452d9a507ULL, 0xe9e2111268b8b566ULL, 0x16ba990e91557e6aULL, },
};

} // namespace

// Compares with EXPECT and not ASSERT, so that after a mismatch the loops still run through the
// remaining kinds and sets and the table printed at the end is complete.
TEST(QuickShapeOutlines, EveryKindBuildsThePinnedOutlines)
{
    // Collects the digests in the same layout as the rows of kDigests, so the output can replace
    // them after an intended change of outline. Before that, the new shapes need a look, for
    // instance in the picture test.
    std::string table;
    for (int kind = 0; kind < kKindCount; ++kind) {
        // An entry takes 23 characters and the opening 5, so eight sets need 189 with the final
        // null. The buffer holds up to 17 sets; more need a larger one, because used counts what
        // snprintf wanted to write, not what fitted.
        char row[400];
        int used = std::snprintf(row, sizeof row, "    {");
        for (int s = 0; s < kSetCount; ++s) {
            const uint64_t digest = OutlineDigest(kind, kHandleSets[s]);
            // Padding to 16 digits keeps leading zeros, as in 0x0000b1627c58b40b, so the columns
            // stay aligned.
            used += std::snprintf(row + used, sizeof row - used, " 0x%016llxULL,", static_cast<unsigned long long>(digest));
            EXPECT_EQ(digest, kDigests[kind][s]) << "kind " << kind << ", " << kHandleSets[s].name;
        }
        table += std::string(row) + " },\n";
    }
    // The table is printed whole, with the unchanged rows too, and a passing run stays quiet.
    if (HasFailure())
        std::printf("The digests built now:\n%s", table.c_str());
}
