#include "image/JpegPicture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace vz {

namespace {

// The library reports fatal errors through error_exit, which must not
// return; we jump back to the decode call. Nothing with a destructor lives
// between the setjmp and the library calls in the functions below.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void OnFatal(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr) {}  // warnings (corrupt data the library can skip) stay silent

// The working memory the library may take beyond the output picture.
constexpr long kMaxDecoderMemory = 256L << 20;
// Even a picture of one flat colour needs a few bits per 8 x 8 block; a file
// claiming far more pixels than its bytes could describe is refused before
// its picture is allocated.
constexpr uint64_t kMaxPixelsPerByte = 1024;

uint32_t Argb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// Decodes into out.pixels; returns the rows decoded (-1 when the header or
// the start failed). Kept free of C++ objects for the sake of longjmp.
int DecodeRows(jpeg_decompress_struct* cinfo, const uint8_t* data, size_t size, WindowsBitmap* out,
               uint8_t* rowBuffer[1], bool* cmyk) {
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return -1;
    uint64_t pixels = uint64_t(cinfo->image_width) * cinfo->image_height;
    if (pixels == 0 || pixels > kMaxPicturePixels || pixels > uint64_t(size) * kMaxPixelsPerByte) return -1;
    *cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = *cmyk ? JCS_CMYK : JCS_RGB;
    cinfo->mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_start_decompress(cinfo);
    out->width = static_cast<int>(cinfo->output_width);
    out->height = static_cast<int>(cinfo->output_height);
    out->pixels.assign(size_t(out->width) * size_t(out->height), 0);
    int comps = cinfo->output_components;
    *rowBuffer = static_cast<uint8_t*>((*cinfo->mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, cinfo->output_width * JDIMENSION(comps), 1)[0]);
    int rows = 0;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = *rowBuffer;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) break;
        uint32_t* dst = out->pixels.data() + size_t(rows) * size_t(out->width);
        for (int x = 0; x < out->width; ++x) {
            const uint8_t* p = row + x * comps;
            if (*cmyk) {
                // Adobe writes CMYK inverted: the stored value is already
                // the share of each ink that is left out.
                unsigned k = p[3];
                dst[x] = Argb(uint8_t(p[0] * k / 255), uint8_t(p[1] * k / 255), uint8_t(p[2] * k / 255));
            } else if (comps == 1) {
                dst[x] = Argb(p[0], p[0], p[0]);
            } else {
                dst[x] = Argb(p[0], p[1], p[2]);
            }
        }
        ++rows;
    }
    return rows;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, WindowsBitmap& out) {
    out = WindowsBitmap();
    if (!data || size < 4) return false;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnFatal;
    err.pub.output_message = OnMessage;
    uint8_t* rowBuffer = nullptr;
    bool cmyk = false;
    volatile int rows = -1;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        rows = DecodeRows(&cinfo, data, size, &out, &rowBuffer, &cmyk);
        if (rows >= 0 && cinfo.output_scanline >= cinfo.output_height) jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    if (rows <= 0) {
        out = WindowsBitmap();
        return false;
    }
    out.bitsPerPixel = 24;
    return true;
}

namespace {

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
};

bool EncodeRows(EncodeState* st, const WindowsBitmap* bitmap, int quality, unsigned char** buffer,
                unsigned long* length, uint8_t* row) {
    if (setjmp(st->err.jump) != 0) return false;
    jpeg_mem_dest(&st->cinfo, buffer, length);
    st->cinfo.image_width = JDIMENSION(bitmap->width);
    st->cinfo.image_height = JDIMENSION(bitmap->height);
    st->cinfo.input_components = 3;
    st->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&st->cinfo);
    jpeg_set_quality(&st->cinfo, quality, TRUE);
    jpeg_start_compress(&st->cinfo, TRUE);
    for (int y = 0; y < bitmap->height; ++y) {
        const uint32_t* src = bitmap->pixels.data() + size_t(y) * size_t(bitmap->width);
        for (int x = 0; x < bitmap->width; ++x) {
            row[x * 3] = uint8_t(src[x] >> 16);
            row[x * 3 + 1] = uint8_t(src[x] >> 8);
            row[x * 3 + 2] = uint8_t(src[x]);
        }
        JSAMPROW r = row;
        jpeg_write_scanlines(&st->cinfo, &r, 1);
    }
    jpeg_finish_compress(&st->cinfo);
    return true;
}

}  // namespace

Bytes EncodeJpeg(const WindowsBitmap& bitmap, int quality) {
    if (bitmap.Empty() || bitmap.pixels.size() != size_t(bitmap.width) * size_t(bitmap.height)) return {};
    EncodeState st;
    st.cinfo.err = jpeg_std_error(&st.err.pub);
    st.err.pub.error_exit = OnFatal;
    st.err.pub.output_message = OnMessage;
    jpeg_create_compress(&st.cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    Bytes row(size_t(bitmap.width) * 3);
    bool ok = EncodeRows(&st, &bitmap, quality < 1 ? 1 : quality > 100 ? 100 : quality, &buffer, &length, row.data());
    jpeg_destroy_compress(&st.cinfo);
    Bytes result;
    if (ok && buffer) result.assign(buffer, buffer + length);
    std::free(buffer);
    return result;
}

}  // namespace vz
