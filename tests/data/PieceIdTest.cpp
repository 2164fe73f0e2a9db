/*
 * Checks with accepted and refused examples which ids PieceId::isUsable takes for naming a stored
 * file.
 */
#include "data/PieceId.h"

#include <gtest/gtest.h>

#include <string>

namespace ks {
namespace {

TEST(PieceId, TakesOnlyIdsThatNameOneStoredFileAndReadBackTheSame) {
    // The limit itself passes; one character more fails.
    const std::string longest(PieceId::maxLength, 'a');
    // The id with a NUL is given its length of 3, since a plain literal would end at "a".
    const struct {
        std::string id;
        bool usable;
    } cases[] = {
        {"42", true},
        {"demo-ode-to-joy", true},
        {"a.b", true},
        {longest, true},
        {longest + "a", false},
        {"", false},
        {"a_b", false}, // read back as "b"
        {"dir/x", false},
        {"dir\\x", false},
        {"..", false},
        {"a..b", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\x7f", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PieceId::isUsable(c.id), c.usable) << c.id;
    }
}

} // namespace
} // namespace ks
