/*
 * Turns packed RGB into JPEG bytes and back through libjpeg, keeping the library's jump-based
 * error handling away from C++ objects. The public functions own the vectors and strings, while
 * compress and decompress hold the setjmp targets and work with plain C structures. Failures
 * travel back as text in a buffer the public function provides, and become the error of the
 * returned std::expected. Decoding checks the header against the limits before it asks for pixel
 * memory.
 */
#include "media/screenshare/jpeg_codec.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace quorvane::media {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// the setjmp of the call that failed. Only plain C data lives between the two.
struct ErrorJump {
    // Has to stay the first member: libjpeg hands back a pointer to this part, and the callbacks
    // cast it to the whole ErrorJump.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

// Formats the message before jumping, since the setjmp branch copies err->text out and then
// destroys the libjpeg object the message was built from.
void jump_out(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, err->text);
    std::longjmp(err->jump, 1);
}

// Replaces libjpeg's default output, which prints messages to stderr.
void no_output(j_common_ptr) {}

// Stops a progressive picture that holds more scans than a frame needs.
struct ScanLimit {
    // First for the same reason as in ErrorJump: check_scans casts the progress pointer back to
    // ScanLimit.
    jpeg_progress_mgr mgr;
    int max_scans;
};

// Called by libjpeg while it works. A picture with too many scans leaves by the same jump as a
// library error, so decompress needs no separate path for it.
void check_scans(j_common_ptr info) {
    if (!info->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    auto* limit = reinterpret_cast<ScanLimit*>(info->progress);
    if (d->input_scan_number > limit->max_scans) {
        auto* err = reinterpret_cast<ErrorJump*>(info->err);
        std::snprintf(err->text, sizeof err->text, "too many scans");
        std::longjmp(err->jump, 1);
    }
}

// Runs the compression with the jump target; false and the text on failure. The output buffer
// is libjpeg's (malloc) and is freed by the caller.
bool compress(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int quality, unsigned char** out,
              unsigned long* out_size, char* text) {
    jpeg_compress_struct c;
    ErrorJump err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jump_out;
    err.mgr.output_message = no_output;
    // setjmp gives 0 when first called and the program goes on below; a later longjmp comes back
    // here with 1. The text is copied because err ends with this function.
    if (setjmp(err.jump)) {
        std::snprintf(text, JMSG_LENGTH_MAX, "%s", err.text);
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_mem_dest(&c, out, out_size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space, so that has to be set before this call, and
    // settings of our own such as the quality come after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&c, TRUE);
    const std::size_t stride = std::size_t(width) * 3;
    // libjpeg advances next_scanline itself as rows are written, so it serves as both loop counter
    // and row index.
    while (c.next_scanline < c.image_height) {
        // The cast is needed because libjpeg's row type is not const; the compressor only reads
        // the row.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + stride * c.next_scanline);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

// The header only: the size and the component count, before anything is allocated for pixels.
enum class Step { Ok, Failed, TooLarge };

// Reads the header, checks the size, then decodes the whole picture into memory obtained from
// grow. That memory belongs to the caller, so a jump out of the middle of decoding skips no
// destructor here. Width and height are written only once the limits are passed.
Step decompress(const std::uint8_t* jpeg, std::size_t size, const DecodeLimits& limits, std::uint8_t* (*grow)(void*, std::size_t),
                void* grow_ctx, std::uint32_t* width, std::uint32_t* height, char* text) {
    jpeg_decompress_struct d;
    ErrorJump err;
    ScanLimit scans{};
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jump_out;
    err.mgr.output_message = no_output;
    if (setjmp(err.jump)) {
        std::snprintf(text, JMSG_LENGTH_MAX, "%s", err.text);
        jpeg_destroy_decompress(&d);
        return Step::Failed;
    }
    jpeg_create_decompress(&d);
    // libjpeg's own working memory (coefficient buffers of progressive pictures) is bounded too.
    d.mem->max_memory_to_use = 64L * 1024 * 1024;
    // Installed before the header is read, so the scan limit holds throughout the decoding.
    scans.mgr.progress_monitor = check_scans;
    scans.max_scans = limits.max_scans;
    d.progress = &scans.mgr;
    jpeg_mem_src(&d, jpeg, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(text, JMSG_LENGTH_MAX, "no picture");
        jpeg_destroy_decompress(&d);
        return Step::Failed;
    }
    // The area is limited as well as the sides: with the default limits 4096×4096 passes both side
    // checks, but its 16,777,216 pixels exceed the 8,388,608 allowed.
    const std::uint64_t pixels = std::uint64_t(d.image_width) * d.image_height;
    if (d.image_width == 0 || d.image_height == 0 || d.image_width > limits.max_width ||
        d.image_height > limits.max_height || pixels > limits.max_pixels) {
        std::snprintf(text, JMSG_LENGTH_MAX, "picture of %ux%u is beyond the limits", unsigned(d.image_width),
                      unsigned(d.image_height));
        jpeg_destroy_decompress(&d);
        return Step::TooLarge;
    }
    // Reading the header sets a default output colour space, so this choice must follow it and
    // precede the start of decompression. The stride of 3 bytes a pixel depends on it.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    *width = d.output_width;
    *height = d.output_height;
    const std::size_t stride = std::size_t(d.output_width) * 3;
    std::uint8_t* pixels_out = grow(grow_ctx, stride * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = pixels_out + stride * d.output_scanline;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return Step::Ok;
}

// The grow callback of decode_jpeg: sizes the vector behind ctx and returns its storage. The
// pointer holds only while that vector is not resized.
std::uint8_t* grow_vector(void* ctx, std::size_t bytes) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
    v->assign(bytes, 0);
    return v->data();
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(std::span<const std::uint8_t> rgb, std::uint32_t width,
                                                                  std::uint32_t height, int quality) {
    // compress trusts its pointer and reads height rows of width × 3 bytes, so a shorter buffer
    // has to be turned away here.
    if (width == 0 || height == 0 || rgb.size() < std::size_t(width) * height * 3)
        return std::unexpected(std::string("no picture to encode"));
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    char text[JMSG_LENGTH_MAX] = {};
    const bool ok = compress(rgb.data(), width, height, quality, &out, &out_size, text);
    std::vector<std::uint8_t> bytes;
    if (ok) {
        bytes.reserve(98'304);
        bytes.assign(out, out + out_size);
    }
    // Reached on success and on failure alike, and after the bytes were copied. Freeing null does
    // nothing, which covers a failure before a buffer existed.
    std::free(out);
    if (!ok) return std::unexpected(std::string(text));
    return bytes;
}

std::expected<api::ShareImage, std::string> decode_jpeg(std::span<const std::uint8_t> jpeg, const DecodeLimits& limits) {
    if (jpeg.empty()) return std::unexpected(std::string("no picture"));
    api::ShareImage image;
    char text[JMSG_LENGTH_MAX] = {};
    const Step step = decompress(jpeg.data(), jpeg.size(), limits, grow_vector, &image.rgb, &image.width, &image.height, text);
    // Both kinds of refusal end as their text, and a partly filled image is discarded with this
    // function.
    if (step != Step::Ok) return std::unexpected(std::string(text));
    return image;
}

}  // namespace quorvane::media
