/* The binary boundary between the host container and the TessalyAppBL plug-in:
 * the records that cross it, the host's function types, and the exported
 * functions and globals. Plain C; the records keep the 32-bit x86 layout of
 * the host (4-byte pointers and ints, 1-byte bools, natural alignment). */
#ifndef TESSALY_APP_BL_H_
#define TESSALY_APP_BL_H_

#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define TESSALY_API __attribute__((visibility("default")))

/* A message in its C form, towards the library (processMessage) and towards
 * the host (its send function). All texts are NUL-terminated UTF-8. A record
 * is valid when the nine texts from targetType to xmlData are non-null. */
typedef struct MessageStruct {
  int version; /* the library writes 2; requestID is read from version 2 on */
  const char* targetType;
  const char* targetID;
  const char* targetVersion;
  const char* targetInstanceID;
  const char* sourceID;
  const char* sourceVersion;
  const char* sourceInstanceID;
  const char* message;
  const char* xmlData;
  bool isAsync;
  bool enableLog;
  bool mainThread;
  const char* requestID; /* may be null */
  bool isMsgExternal;    /* read whatever the version */
} MessageStruct;

/* Reads one flag byte of a MessageStruct. A host whose boolean is a byte may
 * store any non-zero value for true, and loading such a byte as a bool is
 * undefined in C and C++ alike: every flag of a record that came from the
 * other side is read through this. */
static inline bool TessalyFlagIsSet(const bool* flag) { return *(const unsigned char*)flag != 0; }

/* Frees a text that came with it; stored in a slot by whoever owns the text. */
typedef bool (*FreeOutputFn)(const void* text);

/* The host's send function: delivers the message and returns the reply text,
 * or null. The caller sets *freeSlot to null before the call; when the host
 * stores a function there, the caller frees the reply with it after use. */
typedef const char* (*SendMessageFn)(const MessageStruct* message, FreeOutputFn* freeSlot);

/* The host's log function: level, module, component, two further texts (empty
 * from this library), then a printf format and its arguments. */
typedef void (*LogMessageFn)(int level, const char* module, const char* component,
                             const char* field1, const char* field2, const char* format, ...);

/* The host's table handed to initialize. The library copies what it needs and
 * keeps no pointer to the table. */
typedef struct InitializationStructure {
  void* word0; /* not read */
  SendMessageFn sendMessage;
  LogMessageFn logMessage;
  void* word3; /* copied, never read */
  void* word4; /* copied, never read */
} InitializationStructure;

/* Module name of every log line of the plug-in; "TessalyAppBL" at load. */
TESSALY_API extern const char* kModuleName;
/* The host's log function, stored by initialize; null at load. */
TESSALY_API extern LogMessageFn kLogMessageFnPtr;
/* The utility library's log targets: its log function (set to the host's by
 * initialize) and a logger object; both null at load. The host may read and
 * write them; a line goes to the function when one is set. */
TESSALY_API extern LogMessageFn briselUtilsLogMessageFnPtr;
TESSALY_API extern void* briselUtilsLogger;

/* Starts the library with the CommandLineArguments XML text and the host's
 * table. Null arguments: 0 and no other effect. Otherwise the result of the
 * message manager's start-up (0 for the panel). */
TESSALY_API int initialize(const char* startupArguments, const InitializationStructure* table);

/* Delivers one message and returns its answer, never null. *freeSlot is set
 * to null, or to the function with which the host frees the answer once; a
 * null slot means the answer is a constant text that must not be freed. An
 * invalid record (or a null slot pointer) gives the constant
 * "InvalidArguments" and leaves the slot unwritten. */
TESSALY_API const char* processMessage(const MessageStruct* message, FreeOutputFn* freeSlot);

/* Stops the library. A null text: 0 and no other effect; otherwise the
 * manager's result (1 for the panel). */
TESSALY_API int finalize(const char* text);

#ifdef __cplusplus
#define TESSALY_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define TESSALY_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

#if defined(__i386__)
TESSALY_STATIC_ASSERT(sizeof(MessageStruct) == 52, "MessageStruct size");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, version) == 0, "version");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, targetType) == 4, "targetType");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, targetID) == 8, "targetID");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, targetVersion) == 12, "targetVersion");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, targetInstanceID) == 16, "targetInstanceID");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, sourceID) == 20, "sourceID");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, sourceVersion) == 24, "sourceVersion");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, sourceInstanceID) == 28, "sourceInstanceID");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, message) == 32, "message");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, xmlData) == 36, "xmlData");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, isAsync) == 40, "isAsync");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, enableLog) == 41, "enableLog");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, mainThread) == 42, "mainThread");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, requestID) == 44, "requestID");
TESSALY_STATIC_ASSERT(offsetof(MessageStruct, isMsgExternal) == 48, "isMsgExternal");
TESSALY_STATIC_ASSERT(sizeof(InitializationStructure) == 20, "InitializationStructure size");
TESSALY_STATIC_ASSERT(offsetof(InitializationStructure, sendMessage) == 4, "sendMessage");
TESSALY_STATIC_ASSERT(offsetof(InitializationStructure, logMessage) == 8, "logMessage");
TESSALY_STATIC_ASSERT(offsetof(InitializationStructure, word3) == 12, "word3");
TESSALY_STATIC_ASSERT(offsetof(InitializationStructure, word4) == 16, "word4");
#endif

#ifdef __cplusplus
}
#endif

#endif /* TESSALY_APP_BL_H_ */
