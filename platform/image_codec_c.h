/* The parts of the PNG and JPEG codecs that talk to libpng and libjpeg.
 *
 * Both libraries report errors by longjmp. These functions are written in C
 * and hold the setjmp themselves, so that a jump never crosses a C++ frame.
 * The C++ side (image_png.cpp, image_jpeg.cpp) supplies callbacks that must
 * not throw; they return 0 / NULL to stop the work.
 */
#ifndef IZAV_PLATFORM_IMAGE_CODEC_C_H
#define IZAV_PLATFORM_IMAGE_CODEC_C_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct izav_image_header {
    int width;
    int height;
    int channels;    /* of the decoded rows: 3 (RGB) or 4 (RGBA) */
    int source_bits; /* bits per pixel of the file */
} izav_image_header;

/* Called once the header is known: returns the first decoded row and its
 * stride in bytes, or NULL to refuse the image (too large, no memory). */
typedef unsigned char* (*izav_image_alloc_fn)(void* ctx, const izav_image_header* header,
                                              size_t* stride);
/* Receives encoded bytes; returns 0 to stop with an error. */
typedef int (*izav_image_sink_fn)(void* ctx, const unsigned char* data, size_t size);

/* Each returns 0 on success, else -1 with a reason in `error`. */
int izav_png_decode(const unsigned char* data, size_t size, int max_side, izav_image_alloc_fn alloc,
                    void* ctx, char* error, size_t error_size);
int izav_png_encode(const unsigned char* pixels, size_t stride, int width, int height, int channels,
                    izav_image_sink_fn sink, void* ctx, char* error, size_t error_size);
int izav_jpeg_decode(const unsigned char* data, size_t size, int max_side,
                     izav_image_alloc_fn alloc, void* ctx, char* error, size_t error_size);
/* As izav_jpeg_decode, but decoded at the smallest of 1/1, 1/2, 1/4 and 1/8
 * of the file's size that is still at least fit_width x fit_height (no
 * reduction when either is 0). */
int izav_jpeg_decode_to_fit(const unsigned char* data, size_t size, int max_side, int fit_width,
                            int fit_height, izav_image_alloc_fn alloc, void* ctx, char* error,
                            size_t error_size);
int izav_jpeg_encode(const unsigned char* pixels, size_t stride, int width, int height, int quality,
                     izav_image_sink_fn sink, void* ctx, char* error, size_t error_size);

#ifdef __cplusplus
}
#endif

#endif
