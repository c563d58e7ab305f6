// An imported products file as the local cloud reads it: the upload's Base64, the UTF-8 check,
// then the CSV rows into products and the reply's list of skipped rows.
#include "product_file.h"
#include "base64_text.h"
#include "utf8_text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)base64_decode(text);
    if (!utf8_length(text))
        return 0;
    const ProductFile file = read_product_file(text);
    (void)file.skipped_rows.dump();
    return 0;
}
