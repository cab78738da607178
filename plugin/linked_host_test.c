/* A host written in C and linked against the shared object, as a container
 * built with the library on its link line is: it reads and writes the
 * exported globals through its own references to them, and every change must
 * reach the library and every change of the library must reach the host.
 * Exits 0 when all of them are shared. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "include/tessaly_app_bl.h"
#include "plugin/c_host_test_support.h"

typedef struct Line {
  int level;
  char module[64];
  char component[64];
} Line;

static Line hostLines[16];
static int hostLineCount = 0;

static void keep(Line* lines, int* count, int level, const char* module, const char* component) {
  if (*count >= 16) return;
  lines[*count].level = level;
  snprintf(lines[*count].module, sizeof lines[*count].module, "%s", module ? module : "");
  snprintf(lines[*count].component, sizeof lines[*count].component, "%s",
           component ? component : "");
  ++*count;
}

static void hostLog(int level, const char* module, const char* component, const char* field1,
                    const char* field2, const char* format, ...) {
  (void)field1;
  (void)field2;
  (void)format;
  keep(hostLines, &hostLineCount, level, module, component);
}

static void deliver(const char* name, const char* payload) {
  const MessageStruct record = panelRecord(name, payload, "linked-host");
  FreeOutputFn freeSlot = NULL;
  const char* answer = processMessage(&record, &freeSlot);
  if (answer != NULL && freeSlot != NULL) freeSlot(answer);
}

static int sawLine(const char* module, const char* component) {
  for (int i = 0; i < hostLineCount; ++i) {
    if (strcmp(hostLines[i].module, module) == 0 && strcmp(hostLines[i].component, component) == 0)
      return 1;
  }
  return 0;
}

int main(void) {
  check(kModuleName != NULL && strcmp(kModuleName, "TessalyAppBL") == 0,
        "the host reads the library's module name");
  check(kLogMessageFnPtr == NULL && briselUtilsLogMessageFnPtr == NULL && briselUtilsLogger == NULL,
        "the log targets are null at load");

  /* initialize hands the utility library the host's log function and no
   * logger object: that null must reach the host's copy of the global too. */
  static int marker;
  briselUtilsLogger = &marker;

  InitializationStructure table;
  memset(&table, 0, sizeof table);
  table.sendMessage = silentSend;
  table.logMessage = hostLog;
  const char* arguments =
      "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
      "<appletVersion>1.0</appletVersion><appletInstanceID>linked-host</appletInstanceID>"
      "</CommandLineArguments>";
  initialize(arguments, &table);
  check(kLogMessageFnPtr == hostLog, "the host reads the log function initialize stored");
  check(briselUtilsLogMessageFnPtr == hostLog,
        "the host reads the utility library's log function after SetLogger");
  check(briselUtilsLogger == NULL, "the host reads the logger object SetLogger cleared");

  /* The library's writes reached the host; now the host's writes must reach
   * the library. */
  kModuleName = "HostChosenModule";
  hostLineCount = 0;
  deliver("NoSuchMessage", "<xmldata/>");
  check(sawLine("HostChosenModule", "ProcessMessageManager"),
        "the library logs under the module name the host wrote");

  briselUtilsLogMessageFnPtr = countingLog;
  hostLineCount = 0;
  deliver("ShowView", "not xml");
  check(countedLines > 0, "the utility library logs through the function the host wrote");
  check(!sawLine("BriselUtils", "XMLParser"), "and no longer through the one it had");

  kLogMessageFnPtr = NULL;
  hostLineCount = 0;
  deliver("NoSuchMessage", "<xmldata/>");
  check(hostLineCount == 0, "the library stops logging when the host clears its log function");

  finalize("shutdown");
  if (failures == 0) printf("linked C host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
