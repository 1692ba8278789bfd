// A small JSON reader for tests that check the headless runner's output the
// way outside tools read it: parsed, not matched as text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nuv::testing {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue>;

    JsonValue() = default;
    template <typename T>
    explicit JsonValue(T value) : value_(std::move(value)) {}

    // Throws std::runtime_error on text that is not one JSON value.
    static JsonValue Parse(std::string_view text);

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool AsBool() const { return std::get<bool>(value_); }
    std::int64_t AsInt() const { return std::get<std::int64_t>(value_); }
    const std::string& AsString() const { return std::get<std::string>(value_); }
    const Array& AsArray() const { return std::get<Array>(value_); }
    const Object& AsObject() const { return std::get<Object>(value_); }

    // Member of an object; throws when absent.
    const JsonValue& operator[](const std::string& key) const { return AsObject().at(key); }
    const JsonValue& operator[](std::size_t index) const { return AsArray().at(index); }
    // The keys of an object in the order they were written.
    const std::vector<std::string>& KeyOrder() const { return keyOrder_; }

private:
    friend class JsonParser;
    std::variant<std::monostate, bool, std::int64_t, std::string, Array, Object> value_;
    std::vector<std::string> keyOrder_;
};

}  // namespace nuv::testing
