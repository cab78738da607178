/* What the C hosts of the tests share: a check that counts failures, a log
 * function that counts lines, a send function whose peers never answer, a
 * record from the UI applet, and the entry points of a loaded shared object.
 * The helpers are inline, so that a host may use only some of them. */
#ifndef TESSALY_PLUGIN_C_HOST_TEST_SUPPORT_H_
#define TESSALY_PLUGIN_C_HOST_TEST_SUPPORT_H_

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "include/tessaly_app_bl.h"

static int failures = 0;

static inline void check(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

/* A log function that only counts its lines. */
static int countedLines = 0;
static inline void countingLog(int level, const char* module, const char* component,
                               const char* field1, const char* field2, const char* format, ...) {
  (void)level;
  (void)module;
  (void)component;
  (void)field1;
  (void)field2;
  (void)format;
  ++countedLines;
}

static inline const char* silentSend(const MessageStruct* message, FreeOutputFn* freeSlot) {
  (void)message;
  *freeSlot = NULL;
  return NULL;
}

/* A version 2 record from the UI applet to the panel instance; its texts are
 * the caller's. */
static inline MessageStruct panelRecord(const char* name, const char* payload,
                                        const char* instance) {
  MessageStruct record;
  memset(&record, 0, sizeof record);
  record.version = 2;
  record.targetType = "Applet";
  record.targetID = "TessalyPanel_BL";
  record.targetVersion = "1.0";
  record.targetInstanceID = instance;
  record.sourceID = "TessalyPanel_UI";
  record.sourceVersion = "1.0";
  record.sourceInstanceID = "ui";
  record.message = name;
  record.xmlData = payload;
  record.enableLog = true;
  return record;
}

typedef int (*InitializeFn)(const char*, const InitializationStructure*);
typedef const char* (*ProcessMessageFn)(const MessageStruct*, FreeOutputFn*);
typedef int (*FinalizeFn)(const char*);

typedef struct EntryPoints {
  void* library;
  InitializeFn initialize;
  ProcessMessageFn processMessage;
  FinalizeFn finalize;
} EntryPoints;

/* Loads the shared object and resolves the three entry points; 0, with the
 * reason on stderr, when it cannot be loaded or an entry point is missing. */
static inline int loadEntryPoints(const char* path, EntryPoints* out) {
  memset(out, 0, sizeof *out);
  out->library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (out->library == NULL) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 0;
  }
  out->initialize = (InitializeFn)dlsym(out->library, "initialize");
  out->processMessage = (ProcessMessageFn)dlsym(out->library, "processMessage");
  out->finalize = (FinalizeFn)dlsym(out->library, "finalize");
  if (!out->initialize || !out->processMessage || !out->finalize) {
    fprintf(stderr, "entry points missing\n");
    return 0;
  }
  return 1;
}

#endif /* TESSALY_PLUGIN_C_HOST_TEST_SUPPORT_H_ */
