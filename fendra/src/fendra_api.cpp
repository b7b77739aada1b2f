// The exported C interface; everything else in the library stays hidden.
#include "fendra/fendra.h"

#include <cstring>
#include <new>

#include "cls_twofish.h"

// The opaque handle the C interface hands out holds exactly one clsTwofish, so each created object
// keeps its own key.
struct fendra_object {
    fendra::clsTwofish impl;
};

extern "C" {

fendra_object* fendra_create(const char* class_id) {
    // A null identifier or any other string gives null, and nothrow new also gives null when
    // allocation fails, so no exception crosses the C boundary.
    if (!class_id || std::strcmp(class_id, FENDRA_CLASS_TWOFISH) != 0) return nullptr;
    return new (std::nothrow) fendra_object;
}

void fendra_destroy(fendra_object* object) { delete object; }

void fendra_bKey(fendra_object* object, int32_t lMinKeyLength, const uint8_t* key, int32_t length) {
    if (object) object->impl.bKey(lMinKeyLength, key, length);
}

int32_t fendra_bEncrypt(fendra_object* object, const uint8_t* input, int32_t length, uint8_t* output,
                        int32_t capacity) {
    // A null object gives -1, the same value as the empty result; fendra_bKey likewise ignores a
    // null object.
    return object ? object->impl.bEncrypt(input, length, output, capacity) : -1;
}

int32_t fendra_bDecrypt(fendra_object* object, const uint8_t* input, int32_t length, uint8_t* output,
                        int32_t capacity) {
    return object ? object->impl.bDecrypt(input, length, output, capacity) : -1;
}

}  // extern "C"
