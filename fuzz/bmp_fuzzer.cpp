// libFuzzer target: any bytes at all go to the decoder, which must either
// hand back a sound record or refuse, with a reason, without leaving one
// behind; and the first bmpUsefulBytes of them must get the same answer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bmp/bmp_decoder.h"

// What a reader that stops at bmpUsefulBytes hands the decoder must get the
// same answer as the whole input: the same error and reason, or the same
// picture.
void checkUsefulBytes(const uint8_t* data, size_t size, BmpError error, const BmpFailure& failure,
                      const ImageRecord* image) {
    const uint64_t useful = bmpUsefulBytes(data, size < bmpHeaderBytes ? size : bmpHeaderBytes);
    if (useful >= size) return;
    ImageRecord* part = nullptr;
    BmpFailure partFailure;
    if (decodeDibImage(data, size_t(useful), &part, &partFailure) != error ||
        bmpFailureReason(partFailure) != bmpFailureReason(failure))
        std::abort();
    if (image != nullptr &&
        (part->width != image->width || part->height != image->height ||
         std::memcmp(part->pixels, image->pixels, size_t(image->width) * size_t(image->height) * 3) != 0))
        std::abort();
    freeImageRecord(part);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageRecord* image = nullptr;
    BmpFailure failure;
    const BmpError error = decodeDibImage(data, size, &image, &failure);
    checkUsefulBytes(data, size, error, failure, image);
    if (error != BmpError::none) {
        if (image != nullptr || failure.error != error || bmpMessageFor(error) == BmpMessage::none ||
            bmpFailureReason(failure).empty())
            std::abort();
        return 0;
    }
    if (image == nullptr || image->width <= 0 || image->height <= 0 || image->width > bmpMaxSide ||
        image->height > bmpMaxSide)
        std::abort();
    // Touch both ends of the pixel block so that a short allocation shows.
    const size_t bytes = size_t(image->width) * size_t(image->height) * 3;
    volatile unsigned char sink = image->pixels[0] ^ image->pixels[bytes - 1];
    (void)sink;
    freeImageRecord(image);
    return 0;
}
