// The Twofish component, loaded at run time from libfendra.so in the program folder and created
// by its class identifier. Without the library the assistant keeps working, only unenciphered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct fendra_object;

namespace morva {

// The loaded library; every cipher object made from it keeps it loaded.
class FendraLibrary {
public:
    static constexpr const char* kFileName = "libfendra.so";

    // nullptr when the library is missing or lacks an entry point; error then says why.
    static std::shared_ptr<FendraLibrary> Load(const std::string& folder, std::string* error = nullptr);

    ~FendraLibrary();
    FendraLibrary(const FendraLibrary&) = delete;
    FendraLibrary& operator=(const FendraLibrary&) = delete;

    fendra_object* (*create)(const char*) = nullptr;
    void (*destroy)(fendra_object*) = nullptr;
    void (*key)(fendra_object*, int32_t, const uint8_t*, int32_t) = nullptr;
    int32_t (*encrypt)(fendra_object*, const uint8_t*, int32_t, uint8_t*, int32_t) = nullptr;
    int32_t (*decrypt)(fendra_object*, const uint8_t*, int32_t, uint8_t*, int32_t) = nullptr;

private:
    FendraLibrary() = default;
    void* handle_ = nullptr;
};

// One cipher object of the component. A message window owns one for the run, so the last key
// given stays in force.
class clsTwofish {
public:
    // Loads the library from the program folder and creates one object.
    explicit clsTwofish(const std::string& programFolder);
    explicit clsTwofish(std::shared_ptr<FendraLibrary> library);
    ~clsTwofish();
    clsTwofish(clsTwofish&& other) noexcept;
    clsTwofish& operator=(clsTwofish&& other) noexcept;
    clsTwofish(const clsTwofish&) = delete;
    clsTwofish& operator=(const clsTwofish&) = delete;

    // False when the component could not be loaded or created; every call is then a no-op and
    // gives the empty result.
    bool Available() const { return object_ != nullptr; }
    const std::string& LoadError() const { return error_; }

    // An empty key is an array without elements: the key stays as it was.
    void bKey(int32_t lMinKeyLength, const std::vector<uint8_t>& key);
    void bKey(int32_t lMinKeyLength, const std::string& key);

    // An empty input to bEncrypt is the zero-length array (one block comes out). An empty result
    // means failure.
    std::vector<uint8_t> bEncrypt(const std::vector<uint8_t>& input);
    std::vector<uint8_t> bDecrypt(const std::vector<uint8_t>& input);
    // The same on 8-bit text, one byte a character.
    std::string bEncrypt(const std::string& input);
    std::string bDecrypt(const std::string& input);

private:
    std::vector<uint8_t> Run(bool encipher, const uint8_t* data, size_t size);
    void Release();

    std::shared_ptr<FendraLibrary> library_;
    fendra_object* object_ = nullptr;
    std::string error_;
};

}  // namespace morva
