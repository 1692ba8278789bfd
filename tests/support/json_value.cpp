#include "support/json_value.h"

#include <charconv>
#include <stdexcept>

#include "console/core/cp437.h"

namespace nuv::testing {

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    JsonValue Document() {
        JsonValue value = Value();
        SkipBlanks();
        if (at_ != text_.size()) Fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error("JSON: " + why + " at byte " + std::to_string(at_));
    }

    void SkipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r')) ++at_;
    }

    bool Take(char expected) {
        SkipBlanks();
        if (at_ < text_.size() && text_[at_] == expected) {
            ++at_;
            return true;
        }
        return false;
    }

    void Expect(char expected) {
        if (!Take(expected)) Fail(std::string("expected '") + expected + "'");
    }

    bool TakeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    JsonValue Value() {
        SkipBlanks();
        if (at_ >= text_.size()) Fail("missing value");
        const char first = text_[at_];
        if (first == '{') return ObjectValue();
        if (first == '[') return ArrayValue();
        if (first == '"') return JsonValue(StringValue());
        if (TakeWord("true")) return JsonValue(true);
        if (TakeWord("false")) return JsonValue(false);
        if (TakeWord("null")) return JsonValue();
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), number);
        if (error != std::errc{}) Fail("bad value");
        at_ = static_cast<std::size_t>(end - text_.data());
        return JsonValue(number);
    }

    JsonValue ObjectValue() {
        Expect('{');
        JsonValue::Object members;
        std::vector<std::string> order;
        if (!Take('}')) {
            do {
                SkipBlanks();
                std::string key = StringValue();
                Expect(':');
                order.push_back(key);
                members[key] = Value();
            } while (Take(','));
            Expect('}');
        }
        JsonValue value(std::move(members));
        value.keyOrder_ = std::move(order);
        return value;
    }

    JsonValue ArrayValue() {
        Expect('[');
        JsonValue::Array items;
        if (!Take(']')) {
            do {
                items.push_back(Value());
            } while (Take(','));
            Expect(']');
        }
        return JsonValue(std::move(items));
    }

    std::string StringValue() {
        if (at_ >= text_.size() || text_[at_] != '"') Fail("expected a string");
        ++at_;
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) Fail("broken escape");
            c = text_[at_++];
            switch (c) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    unsigned code = 0;
                    if (at_ + 4 > text_.size()) Fail("broken \\u escape");
                    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
                    if (error != std::errc{} || end != text_.data() + at_ + 4) Fail("broken \\u escape");
                    at_ += 4;
                    AppendUtf8(out, static_cast<char32_t>(code));
                    break;
                }
                default: out += c; break;
            }
        }
        if (at_ >= text_.size()) Fail("unterminated string");
        ++at_;
        return out;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

JsonValue JsonValue::Parse(std::string_view text) { return JsonParser(text).Document(); }

}  // namespace nuv::testing
