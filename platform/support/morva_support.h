/* The support library: start and stop, plain text of received screen text, time stamps.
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

#ifdef __cplusplus
}
#endif
