// A thin owner of one component object, calling only the library's C interface.
#pragma once

#include <optional>
#include <vector>

#include "fendra/fendra.h"

// Owns one object created for FENDRA_CLASS_TWOFISH and destroys it on scope exit. Copying is
// deleted so two owners never destroy the same object.
class Component {
public:
    Component() : object_(fendra_create(FENDRA_CLASS_TWOFISH)) {}
    ~Component() { fendra_destroy(object_); }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    void Key(int32_t minBits, const std::vector<uint8_t>& key) {
        fendra_bKey(object_, minBits, key.data(), int32_t(key.size()));
    }
    // nullopt is the empty result.
    std::optional<std::vector<uint8_t>> Encrypt(const std::vector<uint8_t>& in) { return Run(fendra_bEncrypt, in); }
    std::optional<std::vector<uint8_t>> Decrypt(const std::vector<uint8_t>& in) { return Run(fendra_bDecrypt, in); }
    fendra_object* get() { return object_; }

private:
    // Calls the entry point twice. The first call, with no output buffer, returns the length n.
    // The second writes into n + 8 bytes prefilled with 0xCD. Any other length, or a changed fill
    // byte past n, gives nullopt. A 20-byte message gives n = 32 and a 40-byte buffer.
    template <typename Fn>
    std::optional<std::vector<uint8_t>> Run(Fn fn, const std::vector<uint8_t>& in) {
        static const uint8_t none = 0;
        // The envelope tests expect -1 for a null input pointer, so an empty vector must still
        // pass a real address.
        const uint8_t* data = in.empty() ? &none : in.data();  // zero-length, not absent
        int32_t n = fn(object_, data, int32_t(in.size()), nullptr, 0);
        if (n < 0) return std::nullopt;
        std::vector<uint8_t> out(size_t(n) + 8, 0xCD);
        if (fn(object_, data, int32_t(in.size()), out.data(), int32_t(out.size())) != n) return std::nullopt;
        for (size_t i = size_t(n); i < out.size(); ++i)
            if (out[i] != 0xCD) return std::nullopt;  // wrote past its result
        out.resize(size_t(n));
        return out;
    }
    fendra_object* object_;
};

// Copies the string's bytes up to, not including, its terminating zero.
inline std::vector<uint8_t> Bytes(const char* text) {
    std::vector<uint8_t> v;
    while (*text) v.push_back(uint8_t(*text++));
    return v;
}
