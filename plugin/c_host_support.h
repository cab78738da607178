/* What the C hosts of the tests share: a check that counts failures, a log
 * function that counts lines, a send function whose peers never answer, and a
 * record from the UI applet. */
#ifndef TESSALY_PLUGIN_C_HOST_SUPPORT_H_
#define TESSALY_PLUGIN_C_HOST_SUPPORT_H_

#include <stdio.h>
#include <string.h>

#include "include/tessaly_app_bl.h"

static int failures = 0;

static void check(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

/* A log function that only counts its lines. */
static int countedLines = 0;
static void countingLog(int level, const char* module, const char* component, const char* field1,
                        const char* field2, const char* format, ...) {
  (void)level;
  (void)module;
  (void)component;
  (void)field1;
  (void)field2;
  (void)format;
  ++countedLines;
}

static const char* silentSend(const MessageStruct* message, FreeOutputFn* freeSlot) {
  (void)message;
  *freeSlot = NULL;
  return NULL;
}

/* A version 2 record from the UI applet to the panel instance; its texts are
 * the caller's. */
static MessageStruct panelRecord(const char* name, const char* payload, const char* instance) {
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

#endif /* TESSALY_PLUGIN_C_HOST_SUPPORT_H_ */
