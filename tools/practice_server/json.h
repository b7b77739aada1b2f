// A small JSON reader for scenario files and the writer helpers of the record
// and the universe dump.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace practice::json {

struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    long long number = 0;  // the whole part
    double real = 0;
    bool fraction = false;  // written with a decimal part
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> members;

    const Value* Find(const std::string& key) const {
        auto it = members.find(key);
        return it == members.end() ? nullptr : &it->second;
    }
};

// Throws std::runtime_error with "line N: what" on bad input.
Value Parse(const std::string& text);

// "text" with quotes and escapes.
std::string Quote(const std::string& text);

}  // namespace practice::json
