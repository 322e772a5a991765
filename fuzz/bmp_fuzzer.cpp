// libFuzzer target: any bytes at all go to the decoder, which must either
// hand back a sound record or refuse, with a reason, without leaving one
// behind.
#include <cstdint>
#include <cstdlib>

#include "bmp/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageRecord* image = nullptr;
    BmpFailure failure;
    const BmpError error = decodeDibImage(data, size, &image, &failure);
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
