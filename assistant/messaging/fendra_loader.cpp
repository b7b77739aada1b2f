/*
 * Loads the Twofish shared library with dlopen, looks up its five entry points into a
 * FendraLibrary, and wraps one cipher object created from it in clsTwofish. Each clsTwofish holds
 * a shared_ptr to the library, so the library stays loaded until the last object made from it is
 * gone, and Release destroys the object through that library's destroy. Enciphering and
 * deciphering both go through Run, which asks the library for the output size first and then fills
 * a buffer of exactly that size. When loading or creation fails, object_ stays null, error_ says
 * why, and every operation gives an empty result.
 */
#include "messaging/fendra_loader.h"

#include <dlfcn.h>

#include <limits>
#include <type_traits>
#include <utility>

#include "fendra/fendra.h"

namespace morva {
namespace {

// The class identifier handed to the library's create for every object made here.
constexpr const char* kClassId = FENDRA_CLASS_TWOFISH;

// The pointers must match the library's own declarations.
static_assert(std::is_same_v<decltype(FendraLibrary::create), decltype(&fendra_create)>);
static_assert(std::is_same_v<decltype(FendraLibrary::destroy), decltype(&fendra_destroy)>);
static_assert(std::is_same_v<decltype(FendraLibrary::key), decltype(&fendra_bKey)>);
static_assert(std::is_same_v<decltype(FendraLibrary::encrypt), decltype(&fendra_bEncrypt)>);
static_assert(std::is_same_v<decltype(FendraLibrary::decrypt), decltype(&fendra_bDecrypt)>);

// On failure the target is left null and the missing symbol's name goes into error, if one was
// given.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& target, std::string* error) {
    target = reinterpret_cast<Fn>(dlsym(handle, name));
    if (target) return true;
    if (error) *error = std::string("entry point missing: ") + name;
    return false;
}

}  // namespace

std::shared_ptr<FendraLibrary> FendraLibrary::Load(const std::string& folder, std::string* error) {
    // An empty folder gives the bare file name, which the next step turns into "./libfendra.so"; a
    // folder "/opt/m" gives "/opt/m/libfendra.so".
    std::string path = folder.empty() ? std::string(kFileName) : folder + "/" + kFileName;
    // A bare name would make dlopen search the system; always name the file itself.
    if (path.find('/') == std::string::npos) path = "./" + path;
    // RTLD_NOW resolves every symbol at load time, so a broken library fails here; RTLD_LOCAL
    // keeps its symbols out of the global namespace.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            // dlerror may give nothing, so a message naming the path is the fallback.
            const char* why = dlerror();
            *error = why ? why : "cannot load " + path;
        }
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it and plain new is used.
    std::shared_ptr<FendraLibrary> library(new FendraLibrary);
    // The handle is stored before any lookup, so when a lookup fails, dropping this only
    // shared_ptr runs the destructor, which closes the handle.
    library->handle_ = handle;
    // The lookups stop at the first missing entry point, and that name is the one reported in
    // error.
    if (!Resolve(handle, "fendra_create", library->create, error) ||
        !Resolve(handle, "fendra_destroy", library->destroy, error) ||
        !Resolve(handle, "fendra_bKey", library->key, error) ||
        !Resolve(handle, "fendra_bEncrypt", library->encrypt, error) ||
        !Resolve(handle, "fendra_bDecrypt", library->decrypt, error))
        return nullptr;
    return library;
}

FendraLibrary::~FendraLibrary() {
    if (handle_) dlclose(handle_);
}

// If Load fails, error_ already holds its reason and object_ stays null.
clsTwofish::clsTwofish(const std::string& programFolder) {
    library_ = FendraLibrary::Load(programFolder, &error_);
    if (library_) {
        object_ = library_->create(kClassId);
        if (!object_) error_ = std::string("the library does not create ") + kClassId;
    }
}

// Several objects can share one loaded library this way; Messaging makes its three ciphers like
// this.
clsTwofish::clsTwofish(std::shared_ptr<FendraLibrary> library) : library_(std::move(library)) {
    if (!library_) {
        error_ = "library not loaded";
        return;
    }
    object_ = library_->create(kClassId);
    if (!object_) error_ = std::string("the library does not create ") + kClassId;
}

clsTwofish::~clsTwofish() { Release(); }

// The moved-from object is left with a null library and a null object, so its destructor does
// nothing.
clsTwofish::clsTwofish(clsTwofish&& other) noexcept
    : library_(std::move(other.library_)), object_(std::exchange(other.object_, nullptr)),
      error_(std::move(other.error_)) {}

clsTwofish& clsTwofish::operator=(clsTwofish&& other) noexcept {
    if (this != &other) {
        // The current object must be destroyed through its own library before library_ is
        // replaced, because destroy is called through library_.
        Release();
        library_ = std::move(other.library_);
        object_ = std::exchange(other.object_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

void clsTwofish::Release() {
    if (object_ && library_) library_->destroy(object_);
    object_ = nullptr;
}

void clsTwofish::bKey(int32_t lMinKeyLength, const std::vector<uint8_t>& key) {
    // An empty key, or one too long for an int32 length, is ignored without notice and the
    // previous key stays in force.
    if (!object_ || key.empty() || key.size() > size_t(std::numeric_limits<int32_t>::max())) return;
    library_->key(object_, lMinKeyLength, key.data(), static_cast<int32_t>(key.size()));
}

void clsTwofish::bKey(int32_t lMinKeyLength, const std::string& key) {
    // Each char becomes one byte.
    bKey(lMinKeyLength, std::vector<uint8_t>(key.begin(), key.end()));
}

std::vector<uint8_t> clsTwofish::Run(bool encipher, const uint8_t* data, size_t size) {
    // Inputs too long for the library's int32 length give the empty result.
    if (!object_ || size > size_t(std::numeric_limits<int32_t>::max())) return {};
    auto call = encipher ? library_->encrypt : library_->decrypt;
    // A zero-length array still needs a pointer, or the component sees no array at all.
    static const uint8_t none = 0;
    const uint8_t* input = size ? data : &none;
    const int32_t length = static_cast<int32_t>(size);
    // The sizing call passes no output buffer and zero capacity and gets back the length needed;
    // zero or less means failure.
    const int32_t needed = call(object_, input, length, nullptr, 0);
    if (needed <= 0) return {};
    std::vector<uint8_t> result(static_cast<size_t>(needed));
    // The filling call must write exactly the length the sizing call announced, otherwise the
    // result is discarded.
    if (call(object_, input, length, result.data(), needed) != needed) return {};
    return result;
}

std::vector<uint8_t> clsTwofish::bEncrypt(const std::vector<uint8_t>& input) {
    return Run(true, input.data(), input.size());
}

std::vector<uint8_t> clsTwofish::bDecrypt(const std::vector<uint8_t>& input) {
    return Run(false, input.data(), input.size());
}

std::string clsTwofish::bEncrypt(const std::string& input) {
    auto out = Run(true, reinterpret_cast<const uint8_t*>(input.data()), input.size());
    // Each output byte becomes one char.
    return std::string(out.begin(), out.end());
}

std::string clsTwofish::bDecrypt(const std::string& input) {
    auto out = Run(false, reinterpret_cast<const uint8_t*>(input.data()), input.size());
    return std::string(out.begin(), out.end());
}

}  // namespace morva
