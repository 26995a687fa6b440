// JPEG 2000 over OpenJPEG, as a bare code stream or in its file boxes, read
// from and written to memory. Three components are red, green and blue, a
// fourth (or a second after grey) alpha.
#include "Picture.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

namespace imaging {

namespace {

// Decoding and encoding share one in-memory stream, Memory, whose position moves through four
// callbacks that OpenJPEG calls. Reading builds a Decoder, which reads the header, has Shape turn
// it into picture facts and, for a decode, goes on to the samples, which Sample reduces to 8 bits.
// Encoding splits packed rows into component planes and lets OpenJPEG write through the same
// callbacks into the caller's vector. The boxed flag picks the JP2 or the bare code stream codec
// and is fixed by the small wrappers that the two codec tables point to.
constexpr BYTE kJp2Signature[12] = { 0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A };
constexpr BYTE kJ2kSignature[4] = { 0xFF, 0x4F, 0xFF, 0x51 };

// Serves both directions: a null out means reading data up to size, and a set out means writing to
// that vector. Skip and Seek pick their limits by testing out.
struct Memory {
    const BYTE* data { nullptr };
    size_t size { 0 };
    size_t at { 0 };
    std::vector<BYTE>* out { nullptr };
};

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    // OpenJPEG takes -1, not 0, as the end of the stream. Before the end a short count is fine:
    // with 100 bytes, position 90 and 64 wanted, 10 are copied.
    if (m->at >= m->size)
        return OPJ_SIZE_T(-1);
    const size_t n = std::min<size_t>(count, m->size - m->at);
    std::memcpy(buffer, m->data + m->at, n);
    m->at += n;
    return n;
}

OPJ_SIZE_T Write(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    const size_t end = m->at + count;
    // The vector grows only when the write passes its end. After a Seek back, bytes are
    // overwritten in place and the tail stays, which lets the encoder fill in a length once it is
    // known.
    if (end > m->out->size())
        m->out->resize(end);
    std::memcpy(m->out->data() + m->at, buffer, count);
    m->at = end;
    return count;
}

OPJ_OFF_T Skip(OPJ_OFF_T count, void* user)
{
    auto* m = static_cast<Memory*>(user);
    const size_t limit = m->out ? SIZE_MAX / 2 : m->size;
    // Subtracting from the limit avoids an overflow in at + count, and the inner min keeps the
    // difference from going below zero. When reading 100 bytes from position 90, a skip of 10
    // succeeds and one of 11 returns -1 with the position unchanged.
    if (count < 0 || size_t(count) > limit - std::min(limit, m->at))
        return -1;
    m->at += size_t(count);
    // A skip while writing leaves a gap, which resize fills with zeros, so that the position never
    // lies beyond the vector's end.
    if (m->out && m->at > m->out->size())
        m->out->resize(m->at);
    return count;
}

OPJ_BOOL Seek(OPJ_OFF_T to, void* user)
{
    auto* m = static_cast<Memory*>(user);
    // Writing may seek only within what has been written so far. The end itself is a valid target
    // in both modes.
    const size_t limit = m->out ? m->out->size() : m->size;
    if (to < 0 || size_t(to) > limit)
        return OPJ_FALSE;
    m->at = size_t(to);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

bool MatchesJp2(const BYTE* data, size_t size)
{
    return size >= 12 && std::memcmp(data, kJp2Signature, 12) == 0;
}

bool MatchesJ2k(const BYTE* data, size_t size)
{
    return size >= 4 && std::memcmp(data, kJ2kSignature, 4) == 0;
}

opj_stream_t* InputStream(Memory& m)
{
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (!stream)
        return nullptr;
    // The stream keeps the address of m, so m must outlive it and stay in place. The null free
    // function leaves ownership of m with the caller.
    opj_stream_set_user_data(stream, &m, nullptr);
    // OpenJPEG works out from this length how many bytes are left, so it has to match the buffer.
    opj_stream_set_user_data_length(stream, m.size);
    opj_stream_set_read_function(stream, Read);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    return stream;
}

// Owns the three OpenJPEG objects for one read. The stream points at the memory member, so a
// Decoder has to stay where it was built and not be copied.
struct Decoder {
    Memory memory;
    opj_stream_t* stream { nullptr };
    opj_codec_t* codec { nullptr };
    opj_image_t* image { nullptr };
    Decoder(const BYTE* data, size_t size, bool boxed)
    {
        memory.data = data;
        memory.size = size;
        stream = InputStream(memory);
        codec = opj_create_decompress(boxed ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
        if (!codec)
            return;
        opj_set_info_handler(codec, Quiet, nullptr);
        opj_set_warning_handler(codec, Quiet, nullptr);
        opj_set_error_handler(codec, Quiet, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        if (!opj_setup_decoder(codec, &parameters)) {
            opj_destroy_codec(codec);
            // Cleared so that the destructor does not destroy the codec a second time and
            // ReadHeader reports failure.
            codec = nullptr;
        }
    }
    ~Decoder()
    {
        if (image)
            opj_image_destroy(image);
        if (codec)
            opj_destroy_codec(codec);
        if (stream)
            opj_stream_destroy(stream);
    }
    // A constructor that failed part way shows up here as a null stream or codec. The image is
    // allocated by opj_read_header and released by the destructor.
    bool ReadHeader() { return stream && codec && opj_read_header(stream, codec, &image) && image; }
};

// The picture's shape from the header: false when it is not one we show.
bool Shape(const opj_image_t* image, IMGFILEINFO& info)
{
    if (image->numcomps == 0 || image->x1 <= image->x0 || image->y1 <= image->y0)
        return false;
    // The size is the extent on the reference grid, which need not start at 0: x0 = 16 and x1 =
    // 656 give 640. The cap keeps the unsigned difference from turning negative as a LONG.
    info.Width = LONG(std::min<OPJ_UINT32>(image->x1 - image->x0, 0x7FFFFFFF));
    info.Height = LONG(std::min<OPJ_UINT32>(image->y1 - image->y0, 0x7FFFFFFF));
    // One component gives 8 bits, two give grey with alpha and so 32, three give 24, four or more
    // give 32.
    const OPJ_UINT32 colours = image->numcomps >= 3 ? 3 : 1;
    const bool alpha = image->numcomps > colours;
    info.BitsPerPixel = alpha ? 32 : colours == 3 ? 24 : 8;
    if (alpha)
        info.Flags |= IMG_INFO_ALPHA;
    return true;
}

int InfoOf(const BYTE* data, size_t size, int page, IMGFILEINFO& info, bool boxed)
{
    if (page > 0)
        return IMG_ERROR_PAGE;
    Decoder d(data, size, boxed);
    if (!d.ReadHeader() || !Shape(d.image, info))
        return IMG_ERROR_BAD_DATA;
    return IMG_SUCCESS;
}

// Returns one component's value at a picture position as 0 to 255. The component must have
// samples, a nonzero size and a precision of 1 to 31, which DecodeOf checks beforehand.
BYTE Sample(const opj_image_comp_t& comp, LONG x, LONG y, OPJ_UINT32 x0, OPJ_UINT32 y0)
{
    // Components may be subsampled; their samples are signed or not, of any precision.
    const OPJ_UINT32 dx = std::max<OPJ_UINT32>(comp.dx, 1), dy = std::max<OPJ_UINT32>(comp.dy, 1);
    // Picture position to component column: with dx = 2 and no offsets, x = 5 reads column 2. The
    // min keeps the index inside the row.
    const OPJ_UINT32 cx = std::min<OPJ_UINT32>((OPJ_UINT32(x) + x0) / dx - comp.x0 + 0, comp.w - 1);
    const OPJ_UINT32 cy = std::min<OPJ_UINT32>((OPJ_UINT32(y) + y0) / dy - comp.y0 + 0, comp.h - 1);
    long v = comp.data[size_t(cy) * comp.w + cx];
    // Moves signed samples up by half their range, so 8-bit -128 becomes 0 and 127 becomes 255.
    if (comp.sgnd)
        v += 1L << (comp.prec - 1);
    // Deep samples lose their low bits (12-bit 4095 >> 4 is 255), while shallow ones are stretched
    // to the full range (4-bit 8 becomes 8 * 255 / 15 = 136).
    if (comp.prec > 8)
        v >>= comp.prec - 8;
    else if (comp.prec < 8)
        v = v * 255 / ((1L << comp.prec) - 1);
    return BYTE(std::clamp(v, 0L, 255L));
}

int DecodeOf(const BYTE* data, size_t size, int page, Picture& picture, bool boxed)
{
    if (page > 0)
        return IMG_ERROR_PAGE;
    Decoder d(data, size, boxed);
    IMGFILEINFO info {};
    if (!d.ReadHeader() || !Shape(d.image, info))
        return IMG_ERROR_BAD_DATA;
    picture.width = info.Width;
    picture.height = info.Height;
    picture.fileBits = info.BitsPerPixel;
    picture.alpha = (info.Flags & IMG_INFO_ALPHA) != 0;
    picture.grey = d.image->numcomps < 3;
    // Tested on header values alone, before opj_decode spends time and memory on the samples.
    if (!SizeAllowed(picture.width, picture.height) || d.image->numcomps > 16)
        return IMG_ERROR_TOO_LARGE;
    if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream))
        return IMG_ERROR_BAD_DATA;
    // Only the components that the loop below reads are checked; a fifth and later ones are
    // ignored.
    const OPJ_UINT32 used = std::min<OPJ_UINT32>(d.image->numcomps, 4);
    for (OPJ_UINT32 c = 0; c < used; ++c) {
        const opj_image_comp_t& comp = d.image->comps[c];
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.prec == 0 || comp.prec > 31)
            return IMG_ERROR_BAD_DATA;
    }
    if (!AllocatePicture(picture, false))
        return IMG_ERROR_TOO_LARGE;
    const opj_image_t& image = *d.image;
    for (LONG y = 0; y < picture.height; ++y) {
        BYTE* out = &picture.rgba[size_t(y) * size_t(picture.width) * 4];
        for (LONG x = 0; x < picture.width; ++x, out += 4) {
            // Without an alpha component out[3] is not written here, so its value is the one
            // AllocatePicture left.
            if (image.numcomps >= 3) {
                for (int c = 0; c < 3; ++c)
                    out[c] = Sample(image.comps[c], x, y, image.x0, image.y0);
                if (image.numcomps >= 4)
                    out[3] = Sample(image.comps[3], x, y, image.x0, image.y0);
            } else {
                out[0] = out[1] = out[2] = Sample(image.comps[0], x, y, image.x0, image.y0);
                if (image.numcomps == 2)
                    out[3] = Sample(image.comps[1], x, y, image.x0, image.y0);
            }
        }
    }
    return IMG_SUCCESS;
}

int EncodeOf(const Rows& rows, int qualityFactor, std::vector<BYTE>& out, bool boxed)
{
    // Bytes per pixel are also the component count: 24 bits give 3, 32 give 4.
    const OPJ_UINT32 count = OPJ_UINT32(rows.bits / 8);
    std::vector<opj_image_cmptparm_t> parameters(count);
    for (opj_image_cmptparm_t& p : parameters) {
        p = opj_image_cmptparm_t {};
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(rows.width);
        p.h = OPJ_UINT32(rows.height);
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(count, parameters.data(), OPJ_CLRSPC_SRGB);
    if (!image)
        return IMG_ERROR_NO_MEMORY;
    // opj_image_create sizes the components but leaves the image's own extent to the caller.
    image->x1 = OPJ_UINT32(rows.width);
    image->y1 = OPJ_UINT32(rows.height);
    if (count == 4)
        image->comps[3].alpha = 1;
    for (LONG y = 0; y < rows.height; ++y) {
        const BYTE* row = rows.Row(y);
        // Packed pixels become separate planes: in a 24-bit picture 4 wide, pixel (1, 2) reads row
        // bytes 3 to 5 and writes index 9 of each plane.
        for (LONG x = 0; x < rows.width; ++x)
            for (OPJ_UINT32 c = 0; c < count; ++c)
                image->comps[c].data[size_t(y) * size_t(rows.width) + size_t(x)] = row[size_t(x) * count + c];
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    // Makes the encoder allocate by tcp_rates, which are compression ratios: factor 20 asks for
    // about 20:1, 150 is held to 100, and 0 means no loss.
    settings.cp_disto_alloc = 1;
    // Quality factor 1 is lossless; larger ones compress harder.
    settings.tcp_rates[0] = qualityFactor <= 1 ? 0.0f : float(std::clamp(qualityFactor, 2, 100));
    // Lossless output needs the reversible wavelet as well as rate 0, so both follow the same test
    // on the factor.
    settings.irreversible = qualityFactor > 1 ? 1 : 0;
    settings.tcp_mct = count >= 3 ? 1 : 0;
    int levels = 0;
    // Halves the shorter side until it is 32 or less, at most five times: 100 goes to 50 and 25,
    // giving 2 levels and 3 resolutions.
    for (LONG side = std::min(rows.width, rows.height); side > 32 && levels < 5; side /= 2)
        ++levels;
    settings.numresolution = levels + 1;
    opj_codec_t* codec = opj_create_compress(boxed ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    Memory m;
    // Writing starts at position 0 and never shrinks the vector, so out should arrive empty. After
    // a failure it may hold part of a file.
    m.out = &out;
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_FALSE);
    int result = codec && stream ? IMG_SUCCESS : IMG_ERROR_NO_MEMORY;
    if (result == IMG_SUCCESS) {
        opj_set_info_handler(codec, Quiet, nullptr);
        opj_set_warning_handler(codec, Quiet, nullptr);
        opj_set_error_handler(codec, Quiet, nullptr);
        opj_stream_set_user_data(stream, &m, nullptr);
        opj_stream_set_write_function(stream, Write);
        opj_stream_set_skip_function(stream, Skip);
        opj_stream_set_seek_function(stream, Seek);
        // OpenJPEG needs these four calls in this order, and the first failure stops the chain.
        if (!opj_setup_encoder(codec, &settings, image) || !opj_start_compress(codec, image, stream) ||
            !opj_encode(codec, stream) || !opj_end_compress(codec, stream))
            result = IMG_ERROR_FILE_WRITE;
    }
    // Reached on success and failure alike, with either pointer possibly null. The stream goes
    // while m, which it points to, still exists.
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(image);
    return result;
}

int InfoJ2k(const BYTE* d, size_t s, int p, IMGFILEINFO& i) { return InfoOf(d, s, p, i, false); }
int InfoJp2(const BYTE* d, size_t s, int p, IMGFILEINFO& i) { return InfoOf(d, s, p, i, true); }
int DecodeJ2k(const BYTE* d, size_t s, int p, Picture& pic) { return DecodeOf(d, s, p, pic, false); }
int DecodeJp2(const BYTE* d, size_t s, int p, Picture& pic) { return DecodeOf(d, s, p, pic, true); }
int EncodeJ2k(const Rows& r, int q, std::vector<BYTE>& o) { return EncodeOf(r, q, o, false); }
int EncodeJp2(const Rows& r, int q, std::vector<BYTE>& o) { return EncodeOf(r, q, o, true); }

} // namespace

// The depth bits follow 1 << (bits / 8), so both writers take 24 and 32 bits but not 8-bit palette
// rows.
const Codec kJ2kCodec { IMG_FILE_J2K, MatchesJ2k, InfoJ2k, DecodeJ2k, (1u << 3) | (1u << 4), EncodeJ2k };
const Codec kJp2Codec { IMG_FILE_JP2, MatchesJp2, InfoJp2, DecodeJp2, (1u << 3) | (1u << 4), EncodeJp2 };

} // namespace imaging
