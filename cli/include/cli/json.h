#pragma once
// A small streaming JSON writer for korvane-merge's --json output.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::cli {

// JSON string literal of a UTF-8 text: quotes, backslashes and control characters escaped;
// a malformed UTF-8 sequence (a file name from the command line may hold one) becomes
// U+FFFD so that the document stays valid UTF-8.
std::string jsonString(std::string_view text);

// The shortest text that reads back as the same double; null for NaN and infinities,
// which JSON cannot hold.
std::string jsonNumber(double v);

// Writes one document without spaces; commas are placed automatically.
class JsonWriter final {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view k);

    JsonWriter& value(std::string_view s);
    JsonWriter& value(const char* s) { return value(std::string_view(s)); }
    JsonWriter& value(double v);
    JsonWriter& value(std::int64_t v);
    JsonWriter& value(int v) { return value(static_cast<std::int64_t>(v)); }
    JsonWriter& value(bool v);
    JsonWriter& null();
    JsonWriter& stringArray(const std::vector<std::string>& items);

    const std::string& text() const { return m_out; }

private:
    void beforeValue();

    std::string m_out;
    std::vector<bool> m_first; // per open container: no member written yet
    bool m_afterKey = false;
};

} // namespace korvane::cli
