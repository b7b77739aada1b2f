/* A libfendra.so that lacks one entry point, for the loader's refusal. */
#include <stddef.h>
#include <stdint.h>

void *fendra_create(const char *class_id) { (void)class_id; return NULL; }
void fendra_destroy(void *object) { (void)object; }
void fendra_bKey(void *object, int32_t min_bits, const uint8_t *key, int32_t length) {
    (void)object; (void)min_bits; (void)key; (void)length;
}
int32_t fendra_bEncrypt(void *object, const uint8_t *in, int32_t length, uint8_t *out, int32_t capacity) {
    (void)object; (void)in; (void)length; (void)out; (void)capacity;
    return -1;
}
