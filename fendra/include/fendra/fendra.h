/* fendra: the Twofish component. A plain C interface so the assistant can load it at run time. */
#ifndef FENDRA_FENDRA_H
#define FENDRA_FENDRA_H

#include <stdint.h>

#if defined(FENDRA_BUILDING)
#define FENDRA_API __attribute__((visibility("default")))
#else
#define FENDRA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The class identifier the assistant creates its cipher objects by. */
#define FENDRA_CLASS_TWOFISH "fendra.clsTwofish"

typedef struct fendra_object fendra_object;

/* "fendra.clsTwofish" gives a new object; any other identifier (or NULL) gives NULL. */
FENDRA_API fendra_object *fendra_create(const char *class_id);
FENDRA_API void fendra_destroy(fendra_object *object);

/* Sets the key. key NULL (or a negative length) is an array without elements: the key stays as it
 * was. lMinKeyLength is a bit count (0, 64, 128, 196, 256 or any whole number). */
FENDRA_API void fendra_bKey(fendra_object *object, int32_t lMinKeyLength, const uint8_t *key,
                            int32_t length);

/* Both return the length of the result and write it to output only when capacity is at least that
 * length (output may be NULL to ask for the length). -1 is the empty result. input NULL is an array
 * without elements; input not NULL with length 0 is a zero-length array. */
FENDRA_API int32_t fendra_bEncrypt(fendra_object *object, const uint8_t *input, int32_t length,
                                   uint8_t *output, int32_t capacity);
FENDRA_API int32_t fendra_bDecrypt(fendra_object *object, const uint8_t *input, int32_t length,
                                   uint8_t *output, int32_t capacity);

#ifdef __cplusplus
}
#endif

#endif
