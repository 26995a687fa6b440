#include "readers/jpeg/JPEGDecoder.h"

#include "engine/bitmaps/Bitmap.h"

#include <afx.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

// The platform's INT32 stands; libjpeg's own would clash with it.
#define XMD_H
#include <jpeglib.h>

namespace QuarnAV {

namespace {

constexpr size_t InputBufferSize = 1024;
constexpr LONGLONG MaxPixels = LONGLONG(1) << 26;

// libjpeg's source manager first, so libjpeg's pointer is ours.
struct FileSource {
    jpeg_source_mgr manager;
    CFile* file;
    JOCTET buffer[InputBufferSize];
    size_t bytesRead;
    bool startOfFile;
};

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void InitSource(j_decompress_ptr info)
{
    reinterpret_cast<FileSource*>(info->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<FileSource*>(info->src);
    size_t count = 0;
    // A file error must not pass through libjpeg's frames: it counts as the end.
    try {
        count = source->file->Read(source->buffer, InputBufferSize);
    } catch (CException* e) {
        e->Delete();
        count = 0;
    }
    if (count == 0) {
        if (source->startOfFile)
            return FALSE;
        // Cut short: an end-of-image marker lets the decoder finish with what it has.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->bytesRead = count;
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    source->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    auto* source = reinterpret_cast<FileSource*>(info->src);
    if (count <= 0)
        return;
    while (size_t(count) > source->manager.bytes_in_buffer) {
        count -= long(source->manager.bytes_in_buffer);
        // With no data at all libjpeg gets an error; it never returns here then.
        if (!FillInputBuffer(info)) {
            source->manager.bytes_in_buffer = 0;
            return;
        }
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

void ExitOnError(j_common_ptr info)
{
    // The message is not kept: the caller only learns that the file did not decode.
    std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->back, 1);
}

void QuietMessage(j_common_ptr) {}

void InstallSource(j_decompress_ptr info, CFile* file)
{
    if (!info->src)
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(FileSource)));
    auto* source = reinterpret_cast<FileSource*>(info->src);
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.next_input_byte = nullptr;
    source->manager.bytes_in_buffer = 0;
    source->file = file;
    source->bytesRead = 0;
    source->startOfFile = true;
}

// One decompression. Only plain data lives in the frames between setjmp and the
// longjmp of an error, so nothing is skipped that needed destroying.
struct Session {
    jpeg_decompress_struct info;
    ErrorExit error;
    bool created { false };

    ~Session()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

void SetScale(jpeg_decompress_struct& info, UINT denominator)
{
    info.scale_num = 1;
    info.scale_denom = CJPEGDecoder::EffectiveDenominator(denominator);
}

// Returns false when libjpeg failed; the session is left for its destructor.
bool StartAndSize(Session& session, CFile* file, UINT denominator, LONG& width, LONG& height)
{
    jpeg_decompress_struct& info = session.info;
    info.err = jpeg_std_error(&session.error.manager);
    session.error.manager.error_exit = ExitOnError;
    session.error.manager.output_message = QuietMessage;
    if (setjmp(session.error.back))
        return false;
    jpeg_create_decompress(&info);
    session.created = true;
    InstallSource(&info, file);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    SetScale(info, denominator);
    jpeg_calc_output_dimensions(&info);
    width = LONG(info.output_width);
    height = LONG(info.output_height);
    return true;
}

// The rows, converted to blue, green, red, 255 into the bitmap made at the output size.
bool DecodeRows(Session& session, CBitmap* bitmap)
{
    jpeg_decompress_struct& info = session.info;
    if (setjmp(session.error.back))
        return false;
    info.out_color_space = JCS_RGB;
    info.quantize_colors = FALSE;
    jpeg_start_decompress(&info);
    const LONG width = LONG(info.output_width);
    const LONG height = LONG(info.output_height);
    // A header may claim any size: pictures beyond what a frame can hold are refused.
    if (LONGLONG(width) * height > MaxPixels)
        return false;
    if (info.output_components != 3 || !bitmap->CreateEx(width, height, Kernel::PixelFormat(4), false, true))
        return false;
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               JDIMENSION(width) * 3, 1);
    BYTE* out = bitmap->GetBits(CPoint(0, 0));
    const LONG rowSkip = bitmap->GetRowByteInc() - width * 4;
    while (info.output_scanline < info.output_height) {
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            return false;
        const JSAMPLE* in = row[0];
        for (LONG x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 255;
        }
        out += rowSkip;
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

UINT CJPEGDecoder::EffectiveDenominator(UINT denominator)
{
    if (denominator >= 8)
        return 8;
    if (denominator >= 4)
        return 4;
    if (denominator >= 2)
        return 2;
    return 1;
}

bool CJPEGDecoder::ReadSize(CFile* file, LONG& width, LONG& height)
{
    if (!file)
        return false;
    auto session = std::make_unique<Session>();
    return StartAndSize(*session, file, m_denominator, width, height);
}

bool CJPEGDecoder::Decode(CBitmap* bitmap, CFile* file)
{
    if (!bitmap || !file)
        return false;
    auto session = std::make_unique<Session>();
    LONG width = 0, height = 0;
    return StartAndSize(*session, file, m_denominator, width, height) && DecodeRows(*session, bitmap);
}

} // namespace QuarnAV
