#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace ks {

// The typed reading of a JSON object's members that the app's files and the
// catalogue share. A member is found by name; an absent one and a JSON null
// count alike and leave the field as it was. A reader gives null when the
// field took the value, or why the value does not fit it (the field then
// kept as it was): the caller says where and decides what follows.
class JsonMembers {
public:
    using Json = nlohmann::json;

    // The member's value; null when it is absent or JSON null.
    static const Json* find(const Json& object, const char* key);

    static const char* read(const Json& object, const char* key, std::string& field);
    // An integral number within 32 bits (1.0 is one).
    static const char* read(const Json& object, const char* key, std::int32_t& field);
    // Any number whose magnitude a float can hold.
    static const char* read(const Json& object, const char* key, float& field);

    // The 32-bit integer rule of read() for a number already taken out of
    // the text (a streamed reader's).
    static const char* readInt32(double number, std::int32_t& field);
};

} // namespace ks
