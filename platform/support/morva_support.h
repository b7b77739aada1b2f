/* The support library: start and stop, plain text of received screen text, time stamps, the
   checksum of TWX files and the REXX script runner.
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

/* ---- Script runner: one REXX script at a time, run by Regina on a worker thread.

   Every command of the script reaches the callback as a number (on the worker thread: the
   caller passes it on to its user-interface thread). Inside the callback the command's
   arguments are read with GetArgCount/GetArgSize/GetArg; the answer is set with SetResult and
   handed over with SignalMORVAComplete, at once or later. The script waits until then, or until
   KillScript. Command 0 reports the end of the script; after it the caller runs Cleanup.

   Command statements never reach a shell: the default environment answers them with RC -1,
   and the worker may not start programs (other environments get RC 127). Regina's own SIGINT,
   SIGTERM and SIGHUP handlers are replaced by the program's around each run. */
typedef void (*MORVAScriptCallback)(int32_t command);

MORVA_EXPORT void MORVAScripting_Init(MORVAScriptCallback callback);
/* Returns 1 when started, 0 when a script is already running. */
MORVA_EXPORT int32_t MORVAScripting_Start(const char *path, const char *scriptText);
/* The same with the script's argument (ARG); NULL for none. */
MORVA_EXPORT int32_t MORVAScripting_StartWithArg(const char *path, const char *scriptText, const char *argument);
MORVA_EXPORT int32_t MORVAScripting_ScriptRunning(void);
/* Halts the script wherever it is (in a command, a delay or a loop of its own). */
MORVA_EXPORT void MORVAScripting_KillScript(void);
MORVA_EXPORT int32_t MORVAScripting_GetArgCount(void);
MORVA_EXPORT int32_t MORVAScripting_GetArgSize(int32_t index);
/* buffer holds GetArgSize(index) bytes; they are overwritten with the argument. */
MORVA_EXPORT void MORVAScripting_GetArg(char *buffer, int32_t index);
/* flag 1: the empty start-of-callback result; 0: the answer. */
MORVA_EXPORT void MORVAScripting_SetResult(const char *text, int32_t flag);
MORVA_EXPORT void MORVAScripting_SignalMORVAComplete(void);
/* 1 while the script waits for an answer that comes later: text awaited in the game (wait,
   wait for one of, wait for a line) or the request window. */
MORVA_EXPORT int32_t MORVAScripting_StillWaiting(void);
/* The lock over the waiting state shared with the caller; it may be taken again by its holder. */
MORVA_EXPORT void MORVAScripting_WaitForData(int32_t unused);
MORVA_EXPORT void MORVAScripting_ReleaseData(void);
/* 0 for a normal end, else the REXX error number (4 when halted, 64 for a syntax error ...). */
MORVA_EXPORT int32_t MORVAScripting_GetErrorCode(void);
/* The value the script's EXIT (or RETURN at its end) gave, when it is a whole number; else 0. */
MORVA_EXPORT int32_t MORVAScripting_GetExitValue(void);
MORVA_EXPORT void MORVAScripting_Cleanup(void);

#ifdef __cplusplus
}
#endif
