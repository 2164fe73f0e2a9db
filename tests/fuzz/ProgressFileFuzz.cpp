/*
 * Feeds the fuzzer's bytes through loadMeta and metaToJson; the text of a loaded record must load
 * back to the same text.
 */
#include "FuzzInput.h"
#include "data/FileParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ks::fuzz::checkRoundTrip(data, size, ks::FileParser::loadMeta, ks::FileParser::metaToJson);
    return 0;
}
