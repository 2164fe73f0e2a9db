/*
 * Decides whether an id may name a piece's files, first as a whole and then byte by byte.
 */
#include "data/PieceId.h"

#include <algorithm>

namespace ks {

bool PieceId::isUsable(std::string_view id) {
    if (id.empty() || id.size() > maxLength || id.find("..") != std::string_view::npos) {
        return false;
    }
    // The unsigned parameter keeps bytes from 0x80 up, as in UTF-8 text, from comparing as
    // negative and being refused as control characters.
    return std::none_of(id.begin(), id.end(), [](unsigned char c) {
        return c < 0x20 || c == 0x7f || c == '_' || c == '/' || c == '\\';
    });
}

} // namespace ks
