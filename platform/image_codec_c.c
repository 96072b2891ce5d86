/*
 * Decodes PNG and JPEG data held in memory into rows that the caller's alloc callback provides,
 * and encodes rows into bytes handed to a sink callback. Each codec function keeps a state struct
 * on its own stack, which the library callbacks reach again through the library's error or I/O
 * pointer. A failure inside a library call stores its text in the caller's error buffer and jumps
 * to that function's setjmp, where the library objects are freed and -1 is returned. The decoders
 * call alloc once, after the output layout is settled and before the first row is written.
 */
#include "platform/image_codec_c.h"

#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jerror.h>
#include <jpeglib.h>

/* Cuts a long text to error_size - 1 characters; strncpy leaves no terminator in that case, so the
   last byte is set by hand. A null or zero-sized buffer is ignored. */
static void set_error(char* error, size_t error_size, const char* text) {
    if (error && error_size) {
        strncpy(error, text, error_size - 1);
        error[error_size - 1] = '\0';
    }
}

/* ---- PNG ---------------------------------------------------------------- */

typedef struct png_state {
    const unsigned char* data;
    size_t size;
    size_t pos;
    char* error;
    size_t error_size;
    izav_image_sink_fn sink;
    void* ctx;
} png_state;

/* libpng requires that an error handler does not return, so this ends in a jump to the setjmp of
   the running decode or encode. */
static void png_on_error(png_structp png, png_const_charp msg) {
    png_state* st = (png_state*)png_get_error_ptr(png);
    set_error(st->error, st->error_size, msg);
    png_longjmp(png, 1);
}

static void png_on_warning(png_structp png, png_const_charp msg) {
    (void)png;
    (void)msg;
}

/* pos never exceeds size, so the subtraction cannot wrap, whereas pos + count could overflow. With
   size 100 and pos 90, a request for 20 bytes exceeds the 10 left and is refused before anything
   is copied. */
static void png_read_mem(png_structp png, png_bytep out, png_size_t count) {
    png_state* st = (png_state*)png_get_io_ptr(png);
    if (count > st->size - st->pos)
        png_error(png, "PNG data truncated");
    memcpy(out, st->data + st->pos, count);
    st->pos += count;
}

int izav_png_decode(const unsigned char* data, size_t size, int max_side, izav_image_alloc_fn alloc,
                    void* ctx, char* error, size_t error_size) {
    png_state st = {data, size, 0, error, error_size, NULL, NULL};
    png_structp png = NULL;
    png_infop info = NULL;
    set_error(error, error_size, "");
    /* The size test comes first because png_sig_cmp reads 8 bytes. */
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        set_error(error, error_size, "not a PNG file");
        return -1;
    }
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, png_on_error, png_on_warning);
    if (!png) {
        set_error(error, error_size, "out of memory");
        return -1;
    }
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, NULL, NULL);
        set_error(error, error_size, "out of memory");
        return -1;
    }
    /* png and info are both set before this point and not changed until they are destroyed, so
       their values are still valid after a jump back here. */
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, NULL);
        return -1;
    }
    png_set_read_fn(png, &st, png_read_mem);
    /* Makes png_read_info fail on a larger width or height, so the casts to int below stay within
       max_side. */
    png_set_user_limits(png, (png_uint_32)max_side, (png_uint_32)max_side);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, 8u * 1024u * 1024u);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, NULL, NULL, NULL);
    izav_image_header header;
    header.width = (int)width;
    header.height = (int)height;
    /* Taken before the transformations below change the layout: a palette file of 8 bits gives 8 *
       1 = 8, a 16-bit RGBA file 16 * 4 = 64. */
    header.source_bits = bit_depth * png_get_channels(png, info);

    int has_alpha = (color_type & PNG_COLOR_MASK_ALPHA) != 0;
    /* Transparency can also come from a tRNS chunk in a file whose colour type has no alpha; it
       becomes a full alpha channel, so the rows need 4 channels. */
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        has_alpha = 1;
    }
    /* These three bring every colour type to 8-bit RGB or RGBA: palettes and small grey depths are
       expanded, 16-bit samples cut to 8, and grey is spread over three channels. */
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header.channels = has_alpha ? 4 : 3;
    /* The caller sizes its rows from header.channels while libpng writes by its own layout, so a
       mismatch would overrun the buffer. It is refused before alloc is called. */
    if ((int)png_get_channels(png, info) != header.channels || png_get_bit_depth(png, info) != 8)
        png_error(png, "unexpected PNG pixel layout");

    size_t stride = 0;
    unsigned char* rows = alloc(ctx, &header, &stride);
    if (!rows)
        png_error(png, "PNG image refused (too large or out of memory)");
    /* An interlaced file takes several passes over the same rows, each adding pixels to those
       already there, so the rows must stay untouched between passes; other files take one pass. */
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, rows + (size_t)y * stride, NULL);
    png_destroy_read_struct(&png, &info, NULL);
    return 0;
}

static void png_write_mem(png_structp png, png_bytep data, png_size_t count) {
    png_state* st = (png_state*)png_get_io_ptr(png);
    if (!st->sink(st->ctx, data, count))
        png_error(png, "out of memory");
}

/* Has nothing to do, but must be given: with a null flush function libpng falls back to its own,
   which treats the I/O pointer as a FILE. */
static void png_flush_mem(png_structp png) {
    (void)png;
}

/* Rows are 8 bits per channel, top row first; a channels value other than 4 is written as RGB, so
   such rows must hold 3 bytes per pixel. */
int izav_png_encode(const unsigned char* pixels, size_t stride, int width, int height, int channels,
                    izav_image_sink_fn sink, void* ctx, char* error, size_t error_size) {
    png_state st = {NULL, 0, 0, error, error_size, sink, ctx};
    png_structp png = NULL;
    png_infop info = NULL;
    set_error(error, error_size, "");
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, png_on_error, png_on_warning);
    if (!png) {
        set_error(error, error_size, "out of memory");
        return -1;
    }
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, NULL);
        set_error(error, error_size, "out of memory");
        return -1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    png_set_write_fn(png, &st, png_write_mem, png_flush_mem);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, (png_const_bytep)(pixels + (size_t)y * stride));
    png_write_end(png, NULL);
    png_destroy_write_struct(&png, &info);
    return 0;
}

/* ---- JPEG --------------------------------------------------------------- */

#define IZAV_JPEG_MAX_SCANS 500

/* mgr must stay the first member: libjpeg hands back only the jpeg_error_mgr pointer, and the
   callbacks cast it to jpeg_state to reach the rest. */
typedef struct jpeg_state {
    struct jpeg_error_mgr mgr;
    struct jpeg_progress_mgr progress;
    jmp_buf jump;
    char* error;
    size_t error_size;
    int truncated;
    unsigned char* outbuf; /* encoder output, malloc'd by libjpeg */
    unsigned long outsize;
} jpeg_state;

/* Replaces libjpeg's default handler, which ends the process. The message is formatted before the
   jump, while cinfo is still intact. */
static void jpeg_on_error(j_common_ptr cinfo) {
    jpeg_state* st = (jpeg_state*)cinfo->err;
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    set_error(st->error, st->error_size, text);
    longjmp(st->jump, 1);
}

/* Only sets a flag and returns, so the decoder has to test truncated itself. Negative levels are
   warnings, the others trace messages. */
static void jpeg_on_message(j_common_ptr cinfo, int level) {
    jpeg_state* st = (jpeg_state*)cinfo->err;
    /* A file that ends early decodes as grey rows with only a warning; it is
     * refused instead. Other warnings are ignored. */
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        st->truncated = 1;
}

/* Each scan of a progressive file can cover the whole image, so a small file may ask for very long
   work. Scan 500 is still accepted, scan 501 stops the decoding. */
static void jpeg_on_progress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        ((j_decompress_ptr)cinfo)->input_scan_number > IZAV_JPEG_MAX_SCANS) {
        jpeg_state* st = (jpeg_state*)cinfo->err;
        set_error(st->error, st->error_size, "JPEG file has too many scans");
        longjmp(st->jump, 1);
    }
}

int izav_jpeg_decode(const unsigned char* data, size_t size, int max_side,
                     izav_image_alloc_fn alloc, void* ctx, char* error, size_t error_size) {
    return izav_jpeg_decode_to_fit(data, size, max_side, 0, 0, alloc, ctx, error, error_size);
}

int izav_jpeg_decode_to_fit(const unsigned char* data, size_t size, int max_side, int fit_width,
                            int fit_height, izav_image_alloc_fn alloc, void* ctx, char* error,
                            size_t error_size) {
    struct jpeg_decompress_struct cinfo;
    jpeg_state st;
    /* Changed between setjmp and a possible longjmp; without volatile its value in the handler
       would be indeterminate and the free there unreliable. */
    unsigned char* volatile cmyk = NULL;
    /* Zeroed so that the handler can call jpeg_destroy_decompress even when jpeg_create_decompress
       itself fails. */
    memset(&cinfo, 0, sizeof cinfo);
    memset(&st, 0, sizeof st);
    st.error = error;
    st.error_size = error_size;
    set_error(error, error_size, "");
    /* The upper bound keeps the cast to unsigned long below lossless where that type has 32 bits. */
    if (size < 3 || size > (size_t)0xFFFFFFFFu) {
        set_error(error, error_size, "not a JPEG file");
        return -1;
    }
    cinfo.err = jpeg_std_error(&st.mgr);
    st.mgr.error_exit = jpeg_on_error;
    st.mgr.emit_message = jpeg_on_message;
    if (setjmp(st.jump)) {
        free(cmyk);
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    jpeg_create_decompress(&cinfo);
    /* Has to follow jpeg_create_decompress, which clears the struct except for a few fields such
       as err, and which also sets up cinfo.mem. */
    st.progress.progress_monitor = jpeg_on_progress;
    cinfo.progress = &st.progress;
    cinfo.mem->max_memory_to_use = 512L * 1024L * 1024L;
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > (JDIMENSION)max_side || cinfo.image_height > (JDIMENSION)max_side) {
        set_error(error, error_size, "JPEG dimensions too large");
        longjmp(st.jump, 1);
    }
    if (fit_width > 0 && fit_height > 0) {
        /* The largest of libjpeg's reductions that still covers the area: the
         * decoder then skips most of the work instead of a later scale. */
        static const unsigned denoms[] = {8, 4, 2};
        for (size_t i = 0; i < sizeof denoms / sizeof denoms[0]; ++i) {
            const unsigned d = denoms[i];
            /* Rounds up as libjpeg does for its output size. A 4000 x 3000 file for an area of 800
               x 600 fails at 8 (500 x 375) and is taken at 4 (1000 x 750). If no divisor fits, the
               scale stays 1/1. */
            if ((cinfo.image_width + d - 1) / d >= (JDIMENSION)fit_width &&
                (cinfo.image_height + d - 1) / d >= (JDIMENSION)fit_height) {
                cinfo.scale_num = 1;
                cinfo.scale_denom = d;
                break;
            }
        }
    }
    /* libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB, so these files are read
       as CMYK and converted row by row below. */
    const int is_cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = is_cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);

    izav_image_header header;
    /* The size after any reduction, known only once decompression has started; alloc therefore
       gets the reduced size. */
    header.width = (int)cinfo.output_width;
    header.height = (int)cinfo.output_height;
    header.channels = 3;
    header.source_bits = 8 * cinfo.num_components;
    size_t stride = 0;
    unsigned char* rows = alloc(ctx, &header, &stride);
    if (!rows) {
        set_error(error, error_size, "JPEG image refused (too large or out of memory)");
        longjmp(st.jump, 1);
    }
    if (is_cmyk) {
        cmyk = (unsigned char*)malloc((size_t)cinfo.output_width * 4);
        if (!cmyk) {
            set_error(error, error_size, "out of memory");
            longjmp(st.jump, 1);
        }
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* row = rows + (size_t)cinfo.output_scanline * stride;
        JSAMPROW target = is_cmyk ? cmyk : row;
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) {
            set_error(error, error_size, "JPEG data truncated");
            longjmp(st.jump, 1);
        }
        if (is_cmyk) {
            /* Adobe writes CMYK inverted: each byte is 255 - ink. */
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
                const unsigned char* s = cmyk + x * 4;
                const unsigned k = s[3];
                /* With inverted bytes the colour is the product of both values over 255, and 127
                   rounds it: 200 and 128 give (25600 + 127) / 255 = 100. Full black ink (k = 0)
                   gives 0. */
                row[x * 3 + 0] = (unsigned char)((s[0] * k + 127) / 255);
                row[x * 3 + 1] = (unsigned char)((s[1] * k + 127) / 255);
                row[x * 3 + 2] = (unsigned char)((s[2] * k + 127) / 255);
            }
        }
        if (st.truncated) {
            set_error(error, error_size, "JPEG data truncated");
            longjmp(st.jump, 1);
        }
    }
    /* Can still fail and jump, so cmyk is freed only afterwards. */
    jpeg_finish_decompress(&cinfo);
    free(cmyk);
    cmyk = NULL;
    jpeg_destroy_decompress(&cinfo);
    /* Catches an early end noticed only while finishing, after the last row was read. */
    if (st.truncated) {
        set_error(error, error_size, "JPEG data truncated");
        return -1;
    }
    return 0;
}

int izav_jpeg_encode(const unsigned char* pixels, size_t stride, int width, int height, int quality,
                     izav_image_sink_fn sink, void* ctx, char* error, size_t error_size) {
    struct jpeg_compress_struct cinfo;
    jpeg_state st;
    memset(&cinfo, 0, sizeof cinfo);
    memset(&st, 0, sizeof st);
    st.error = error;
    st.error_size = error_size;
    set_error(error, error_size, "");
    cinfo.err = jpeg_std_error(&st.mgr);
    st.mgr.error_exit = jpeg_on_error;
    st.mgr.emit_message = jpeg_on_message;
    if (setjmp(st.jump)) {
        jpeg_destroy_compress(&cinfo);
        free(st.outbuf);
        return -1;
    }
    jpeg_create_compress(&cinfo);
    /* The zeroed outbuf and outsize make libjpeg allocate the buffer itself and enlarge it as
       needed. */
    jpeg_mem_dest(&cinfo, &st.outbuf, &st.outsize);
    cinfo.image_width = (JDIMENSION)width;
    cinfo.image_height = (JDIMENSION)height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    /* Derives its settings from in_color_space, so that must be set first; the quality in turn
       must follow the defaults, which would overwrite it. */
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = (JSAMPROW)(pixels + (size_t)cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    /* outbuf does not belong to the compressor, so it outlives jpeg_destroy_compress; the sink
       receives the whole file in one call. */
    const int ok = sink(ctx, st.outbuf, (size_t)st.outsize);
    free(st.outbuf);
    if (!ok) {
        set_error(error, error_size, "out of memory");
        return -1;
    }
    return 0;
}
