/*
 * Parses JSON text into Value trees by recursive descent, and quotes strings for output. Reader
 * walks the text with one index and skips whitespace before tokens, and Read dispatches on the
 * first character. Every error throws through Fail with the line where the index stopped.
 */
#include "json.h"

#include <cctype>
#include <stdexcept>

namespace practice::json {

namespace {

class Reader {
public:
    // Keeps a reference to the text, so the text must outlive the Reader, as it does inside Parse.
    explicit Reader(const std::string& text) : s_(text) {}

    Value Document() {
        Value v = Read(0);
        Space();
        // Only whitespace may follow the top-level value, so "1 2" fails here.
        if (i_ < s_.size()) Fail("text after the end of the document");
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        int line = 1;
        for (std::size_t k = 0; k < i_ && k < s_.size(); ++k)
            if (s_[k] == '\n') ++line;
        throw std::runtime_error("line " + std::to_string(line) + ": " + what);
    }
    void Space() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool Take(char c) {
        Space();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c)) Fail(std::string("expected '") + c + "'");
    }
    Value Read(int depth) {
        // Bounds the recursion: a value nested deeper than depth 32 fails.
        if (depth > 32) Fail("nested too deeply");
        Space();
        if (i_ >= s_.size()) Fail("unexpected end");
        Value v;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            v.kind = Value::Kind::Object;
            if (Take('}')) return v;
            do {
                Space();
                // A trailing comma, as in {"a":1,}, fails here with "expected a key".
                if (i_ >= s_.size() || s_[i_] != '"') Fail("expected a key");
                std::string key = String();
                Expect(':');
                // A repeated key keeps its last value, because the later one overwrites the map
                // entry.
                v.members[key] = Read(depth + 1);
            } while (Take(','));
            Expect('}');
        } else if (c == '[') {
            ++i_;
            v.kind = Value::Kind::Array;
            if (Take(']')) return v;
            // In [1,] the ']' reaches Read and fails there as an unexpected character.
            do v.items.push_back(Read(depth + 1));
            while (Take(','));
            Expect(']');
        } else if (c == '"') {
            v.kind = Value::Kind::String;
            v.text = String();
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            v.kind = Value::Kind::Number;
            const bool negative = c == '-';
            if (negative) ++i_;
            std::size_t digits = 0;
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
                // Fifteen digits stay below 10^15, so the whole part fits a long long and converts
                // to double exactly; leading zeros count as digits.
                if (++digits > 15) Fail("number too large");
                v.number = v.number * 10 + (s_[i_++] - '0');
            }
            if (digits == 0) Fail("expected a number");
            // real starts from the whole part and the fraction digits add to it, while number
            // keeps only the whole part: 2.75 gives number 2 and real 2.75.
            v.real = static_cast<double>(v.number);
            if (i_ < s_.size() && s_[i_] == '.') {
                ++i_;
                double scale = 0.1;
                if (i_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i_]))) Fail("expected a digit");
                while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
                    v.real += (s_[i_++] - '0') * scale;
                    scale /= 10;
                }
                v.fraction = true;
            }
            if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) Fail("exponents are not supported");
            if (negative) {
                v.number = -v.number;
                v.real = -v.real;
            }
        } else if (s_.compare(i_, 4, "true") == 0) {
            i_ += 4;
            v.kind = Value::Kind::Bool;
            v.boolean = true;
        } else if (s_.compare(i_, 5, "false") == 0) {
            i_ += 5;
            v.kind = Value::Kind::Bool;
        } else if (s_.compare(i_, 4, "null") == 0) {
            i_ += 4;
        } else {
            Fail("unexpected character");
        }
        return v;
    }
    std::string String() {
        ++i_;  // the opening quote
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            // Raw bytes below 0x20 must be escaped; bytes from 0x80 up pass through unchanged.
            if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
            if (c == '\\') {
                if (i_ >= s_.size()) Fail("unexpected end");
                const char e = s_[i_++];
                switch (e) {
                    case 'n': c = '\n'; break;
                    case 't': c = '\t'; break;
                    case 'r': c = '\r'; break;
                    case '"': case '\\': case '/': c = e; break;
                    default: Fail("unsupported escape");
                }
            }
            out += c;
        }
        if (i_ >= s_.size()) Fail("unterminated string");
        ++i_;
        return out;
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

}  // namespace

Value Parse(const std::string& text) { return Reader(text).Document(); }

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace practice::json
