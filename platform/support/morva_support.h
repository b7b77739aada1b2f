/* The support library: start and stop, plain text of received screen text, time stamps, the
   checksum of TWX files.
   Plain C interface with 8-bit text buffers and 32-bit integers. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(MORVA_SUPPORT_BUILD)
#define MORVA_EXPORT __attribute__((visibility("default")))
#else
#define MORVA_EXPORT
#endif

MORVA_EXPORT void MORVA_Init(void);
MORVA_EXPORT void MORVA_Done(void);
/* Translates one received display piece to plain text; returns its length n. */
MORVA_EXPORT int32_t MORVA_Translate_Packet(const char *buffer, int32_t length);
/* buffer holds n bytes (spaces); filled with the plain text of the last Translate call. */
MORVA_EXPORT void MORVA_Get_Packet(char *buffer);
/* Seconds since 1970-01-01 UTC. */
MORVA_EXPORT int32_t MORVA_Time(void);

/* TWX file checksum: the XOR of every 4-byte word of the file, taken with the word at byte 32
   set to zero, stored at byte 32 little-endian (the format's other fields are big-endian; the
   other TWX tools read and write it this way).
   updateCRCinTWXFile writes it into the file and returns it; 0xFFFFFFFF when the file cannot be
   read or written or is shorter than 36 bytes.
   confirmCRCinTWXFile returns the XOR of all words, the stored checksum included: 0 for a sound
   file; 0xFFFFFFFF when the file cannot be read or is shorter than 36 bytes. */
MORVA_EXPORT uint32_t updateCRCinTWXFile(const char *path);
MORVA_EXPORT uint32_t confirmCRCinTWXFile(const char *path);

#ifdef __cplusplus
}
#endif
