/* A host written in C: loads the shared object with dlopen, initializes it,
 * delivers messages, frees the answers it owns and finalizes it. Exits 0 when
 * every step behaved as the boundary promises. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "include/tessaly_app_bl.h"
#include "plugin/c_host_test_support.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <shared object>\n", argv[0]);
    return 2;
  }
  EntryPoints entry;
  if (!loadEntryPoints(argv[1], &entry)) return 1;
  InitializeFn initializeFn = entry.initialize;
  ProcessMessageFn processFn = entry.processMessage;
  FinalizeFn finalizeFn = entry.finalize;

  InitializationStructure table;
  memset(&table, 0, sizeof table);
  table.sendMessage = silentSend;
  table.logMessage = countingLog;
  const char* arguments =
      "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
      "<appletVersion>1.0</appletVersion><appletInstanceID>c-host</appletInstanceID>"
      "</CommandLineArguments>";
  initializeFn(arguments, &table);
  check(countedLines > 0, "initialize logged through the host");

  MessageStruct record = panelRecord("NoSuchMessage", "<xmldata/>", "c-host");

  FreeOutputFn freeSlot = NULL;
  const char* answer = processFn(&record, &freeSlot);
  check(answer != NULL, "answer is never null");
  if (answer != NULL && freeSlot != NULL) freeSlot(answer);

  record.xmlData = NULL;
  freeSlot = NULL;
  answer = processFn(&record, &freeSlot);
  check(answer != NULL && strcmp(answer, "InvalidArguments") == 0, "invalid record refused");
  check(freeSlot == NULL, "constant answer comes with a null slot");

  check(finalizeFn(NULL) == 0, "finalize(NULL) gives 0");
  finalizeFn("shutdown");
  dlclose(entry.library);
  if (failures == 0) printf("C host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
