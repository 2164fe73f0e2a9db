/*
 * Reads typed members out of a parsed JSON object. The read() overloads look the member up through
 * find(), check its JSON type and assign the field last, so a refused value leaves the field
 * untouched. A null return covers both a value taken and a member not there.
 */
#include "data/JsonMembers.h"

#include <cmath>
#include <limits>

namespace ks {

namespace {

// Doubles at or beyond this magnitude round to infinity as a float.
constexpr double floatLimit = double(std::numeric_limits<float>::max()) + 0x1p103;

} // namespace

const JsonMembers::Json* JsonMembers::find(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

const char* JsonMembers::read(const Json& object, const char* key, std::string& field) {
    const Json* value = find(object, key);
    if (!value) {
        return nullptr;
    }
    if (!value->is_string()) {
        return "must be a string";
    }
    field = value->get_ref<const std::string&>();
    return nullptr;
}

const char* JsonMembers::read(const Json& object, const char* key, std::int32_t& field) {
    const Json* value = find(object, key);
    if (!value) {
        return nullptr;
    }
    if (!value->is_number()) {
        return "must be an integer";
    }
    // Integers too are taken as doubles, so 3, 3.0 and 3e0 meet the same rule; 2.5 is refused as
    // not integral and 2147483648 as out of range.
    return readInt32(value->get<double>(), field);
}

// NaN fails the first test, being unequal to itself; an infinity passes it but fails the range
// test. The cast is thus reached only with a value that fits.
const char* JsonMembers::readInt32(double number, std::int32_t& field) {
    // Every 32-bit integer is exact as a double, so the range check is exact too.
    if (number != std::trunc(number)) {
        return "must be an integer";
    }
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return "is out of range";
    }
    field = static_cast<std::int32_t>(number);
    return nullptr;
}

const char* JsonMembers::read(const Json& object, const char* key, float& field) {
    const Json* value = find(object, key);
    if (!value) {
        return nullptr;
    }
    if (!value->is_number()) {
        return "must be a number";
    }
    const double number = value->get<double>();
    // Tested before the cast: a magnitude slightly above the largest float still rounds down to it
    // and is accepted, while 1e39 is refused.
    if (std::fabs(number) >= floatLimit) {
        return "is out of range";
    }
    field = static_cast<float>(number);
    return nullptr;
}

} // namespace ks
