#include "cli/Json.h"

#include <cstdio>

namespace ostrevan::cli {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text) {
    return AddRaw(key, JsonString(text));
}

JsonObject& JsonObject::Add(std::string_view key, std::int64_t number) {
    return AddRaw(key, std::to_string(number));
}

JsonObject& JsonObject::AddFlag(std::string_view key, bool flag) {
    return AddRaw(key, flag ? "true" : "false");
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json) {
    fields_.push_back(JsonString(key) + ":" + std::string(json));
    return *this;
}

std::string JsonObject::Fields() const {
    std::string out;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        out += (i > 0 ? "," : "") + fields_[i];
    }
    return out;
}

std::string JsonObject::Text() const {
    return "{" + Fields() + "}";
}

std::string JsonArray(const std::vector<std::string>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += (i > 0 ? "," : "") + values[i];
    }
    return out + "]";
}

} // namespace ostrevan::cli
