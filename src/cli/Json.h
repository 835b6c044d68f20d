// A small JSON writer for the tool's --json output: one object (or array) at a time, fields
// in the order they are added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrevan::cli {

// Text as a JSON string literal (UTF-8 passes through; control characters are escaped).
std::string JsonString(std::string_view text);

class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::string_view text);
    JsonObject& Add(std::string_view key, const char* text) {
        return Add(key, std::string_view(text));
    }
    JsonObject& Add(std::string_view key, std::int64_t number);
    JsonObject& AddFlag(std::string_view key, bool flag);
    // A value already in JSON form (an object, an array, null).
    JsonObject& AddRaw(std::string_view key, std::string_view json);

    std::string Text() const;
    // The fields without the braces, to be joined into another object.
    std::string Fields() const;

private:
    std::vector<std::string> fields_;
};

// Values already in JSON form as an array.
std::string JsonArray(const std::vector<std::string>& values);

} // namespace ostrevan::cli
