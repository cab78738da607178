/* A host written in C that breaks the habits of a well-behaved one, one way
 * per run: misbehaving_host_test <shared object> <case>. It loads the shared
 * object with dlopen, delivers every panel message and checks what the
 * boundary promises whatever the host does: every answer is non-null, a valid
 * record's slot is written, an invalid one's is left alone, every reply the
 * host hands out with its free function is freed exactly once, and nothing
 * crashes. Exits 0 when every check held. */
#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugin/c_host_test_support.h"

/* main fills these three from the loaded library before any helper runs, so the helpers can call
   through them without a null test. */
static InitializeFn initializeFn;
static ProcessMessageFn processFn;
static FinalizeFn finalizeFn;

/* The folder is one that should not exist, so the plug-in has to cope without its resource files.
   There is no isHighDPI element either. */
static const char kArguments[] =
    "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
    "<appletVersion>1.0</appletVersion><appletInstanceID>c-host</appletInstanceID>"
    "<appletDIR>/nonexistent/TessalyPanel</appletDIR></CommandLineArguments>";

/* The last name is one the plug-in should not know. Keep it last: the initialize-many case picks
   entries with i % 40, which covers the 40 names before it and leaves this one out. */
static const char* const kMessageNames[] = {"Init",
                                            "ShowView",
                                            "OnUIQuit",
                                            "WillShowPreview",
                                            "SigningOut",
                                            "WillStartDownload",
                                            "GetAuthToken",
                                            "Search",
                                            "FilterChanged",
                                            "AssetDownloadAnalytics",
                                            "UserContextData",
                                            "AlertResponseDownloadTessalyAsset",
                                            "AlertResponseFileSync",
                                            "AlertResponseFreeUser",
                                            "ErrorDownloadUnauthorized",
                                            "ErrorDownloadLimitReached",
                                            "AlertResponseStorageLimitReached",
                                            "ErrorTessalyCustomerSupportClicked",
                                            "ErrorNoNetwork",
                                            "NoInternetScrimClick",
                                            "SignInComplete",
                                            "ShowingProxyDialog",
                                            "ShowMoodshelfSyncStatusBar",
                                            "HideMoodshelfSyncStatusBar",
                                            "OpenURL",
                                            "ErrorLearnMoreClicked",
                                            "DumpUILogs",
                                            "LearnMoreClickedOnMaskScreen",
                                            "UpdateAccessToken",
                                            "SendMessageToFerrox",
                                            "ConnectToStorageServiceRequest",
                                            "freezePanel",
                                            "unFreezePanel",
                                            "UpdateCloudList",
                                            "OneUpLearnMoreClick",
                                            "xelt.files.QuotaResponse",
                                            "xelt.files.QuotaPush",
                                            "ziradevarud.service.QueryResponse",
                                            "ziradevarud.service.Initialized",
                                            "any.twel.app.UpdateActiveCloudCompleted",
                                            "NoSuchMessage"};

/* Payloads that take the handlers past their first checks. */
static const char* const kPayloads[] = {
    "<xmldata/>",
    "<xmldata><action>download</action><assetId>TA-1</assetId><sort>featured</sort>"
    "<category>icons</category><isCopyOnly>false</isCopyOnly>"
    "<isDownloadOnly>false</isDownloadOnly><ContinueDownload>Accept</ContinueDownload>"
    "<url>https://example.com/</url><accessToken>t</accessToken></xmldata>",
    "not xml"};

enum ReplyKind { kReplyNull, kReplyEmpty, kReplyConstant, kReplyHuge, kReplyOwned };

/* The defaults describe a host that answers with owned replies and a free function, so a case that
   changes nothing here runs with those. */
static struct {
  enum ReplyKind reply;
  int withoutFreeFunction; /* owned replies come with a null slot */
  size_t hugeSize;
  int hugeLeft; /* huge replies still to give before the delivery's other sends get null */
} host = {kReplyOwned, 0, 0, 0};

/* Owned replies handed out; an entry is cleared when freed. */
#define kMaxReplies 65536
/* handedOut counts replies over the whole run and entries are not reused, so the array bounds the
   total and not just the replies alive at one time. */
static const void* outstanding[kMaxReplies];
static int handedOut = 0;
static int freedCount = 0;

static int findReply(const void* text) {
  for (int i = 0; i < handedOut; ++i) {
    if (outstanding[i] == text) return i;
  }
  return -1;
}

/* Installed in the slot of owned replies. Clearing the entry before the free makes a second free
   of the same address fail the lookup, and lets malloc give out that address again without two
   live entries for it. */
static bool hostFree(const void* text) {
  int at = findReply(text);
  check(at >= 0, "the library freed a reply twice or one the host never handed out");
  /* The failed check above is only recorded, so this return is what keeps free() away from a
     pointer the host did not allocate. */
  if (at < 0) return false;
  outstanding[at] = NULL;
  ++freedCount;
  free((void*)text);
  return true;
}

/* The size leaves out the terminator. An empty text with size 0 still gets a one-byte block, so it
   has an address of its own that can be tracked and freed like a longer reply. */
static char* ownedCopy(const char* text, size_t size) {
  char* reply = malloc(size + 1);
  if (reply == NULL) return NULL;
  memcpy(reply, text, size);
  reply[size] = '\0';
  return reply;
}

/* Plays the host's side of a send. Only replies that reach the end of the function are entered in
   outstanding and counted; the null and constant answers return early with the slot still null, so
   they ask for no free. */
static const char* hostSend(const MessageStruct* message, FreeOutputFn* freeSlot) {
  check(message != NULL && freeSlot != NULL, "send with a record and a slot");
  if (message == NULL || freeSlot == NULL) return NULL;
  check(*freeSlot == NULL, "the slot is cleared before a send");
  char* reply = NULL;
  switch (host.reply) {
    case kReplyNull:
      return NULL;
    case kReplyEmpty:
      reply = ownedCopy("", 0);
      break;
    case kReplyConstant:
      return "true";
    case kReplyHuge:
      /* Once the allowance is used up the remaining sends of the delivery get null, which keeps
         the number of 100 MB blocks small. */
      if (host.hugeLeft == 0) return NULL;
      --host.hugeLeft;
      reply = malloc(host.hugeSize + 1);
      if (reply == NULL) return NULL;
      memset(reply, 'x', host.hugeSize);
      /* The 21 bytes are the two opening tags without a terminator. The text goes on with x to its
         end and never closes them, so the library gets a huge reply that is also malformed XML.
         hugeSize must be at least 21. */
      memcpy(reply, "<localizedData><data>", 21);
      reply[host.hugeSize] = '\0';
      break;
    case kReplyOwned:
      reply = ownedCopy("<output>true</output>", 21);
      break;
  }
  /* Covers a failed allocation and a full table together, as free(NULL) does nothing. A reply that
     cannot be recorded must not go out, or its later free would count as an error. */
  if (reply == NULL || handedOut == kMaxReplies) {
    free(reply);
    return NULL;
  }
  outstanding[handedOut++] = reply;
  /* In the no-free-function case the slot stays null although the reply is owned. The entry
     remains in outstanding, and main releases it at the end. */
  if (!host.withoutFreeFunction) *freeSlot = hostFree;
  return reply;
}

/* The finished line is thrown away. Formatting it still matters, because it makes vsnprintf read
   the arguments the format names, so a bad text pointer can show up as a crash. Lines longer than
   the buffer are cut. */
static void hostLog(int level, const char* module, const char* component, const char* field1,
                    const char* field2, const char* format, ...) {
  char line[1024];
  va_list args;
  (void)level;
  check(module && component && field1 && field2 && format, "log lines carry every text");
  if (format == NULL) return;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
}

/* Static storage keeps the address valid until the process ends, whether or not the library holds
   on to the pointer. */
static InitializationStructure table;

static MessageStruct record(const char* name, const char* payload) {
  MessageStruct m = panelRecord(name, payload, "c-host");
  m.requestID = "request-1";
  return m;
}

/* A slot value the library never writes: shows whether it wrote the slot. */
static bool neverCalled(const void* text) {
  (void)text;
  check(0, "the sentinel slot function is never called");
  return false;
}

/* Starts the slot at the sentinel, so an untouched slot can be told from one set to null. Null is
   a valid result and means the answer needs no release; another function must be called once with
   the answer, after its last use. */
static void deliverRecord(const MessageStruct* m) {
  FreeOutputFn slot = neverCalled;
  const char* answer = processFn(m, &slot);
  check(answer != NULL, "an answer is never null");
  check(slot != neverCalled, "a valid record's slot is written");
  if (answer != NULL && slot != NULL && slot != neverCalled) slot(answer);
}

/* Sends every name with every payload: 41 names times 3 payloads make 123 deliveries per call. The
   library stays loaded throughout, so state left by one message is still there for the next. */
static void deliverAll(int version, const char* requestID) {
  size_t names = sizeof kMessageNames / sizeof kMessageNames[0];
  size_t payloads = sizeof kPayloads / sizeof kPayloads[0];
  for (size_t p = 0; p < payloads; ++p) {
    for (size_t n = 0; n < names; ++n) {
      MessageStruct m = record(kMessageNames[n], kPayloads[p]);
      m.version = version;
      m.requestID = requestID;
      deliverRecord(&m);
    }
  }
}

/* The sentinel must survive a refusal. The answer is therefore not released here, since no
   function came with it. */
static void expectRefused(const MessageStruct* m, const char* what) {
  FreeOutputFn slot = neverCalled;
  const char* answer = processFn(m, &slot);
  check(answer != NULL && strcmp(answer, "InvalidArguments") == 0, what);
  check(slot == neverCalled, "an invalid record's slot is left alone");
}

static void nullFields(void) {
  MessageStruct m = record("Init", "<data/>");
  /* These point into m itself. Assigning a new record to m later changes the texts but not the
     addresses, so the array stays usable. requestID is left out on purpose, because a null there
     is accepted. */
  const char** fields[] = {&m.targetType,       &m.targetID, &m.targetVersion,
                           &m.targetInstanceID, &m.sourceID, &m.sourceVersion,
                           &m.sourceInstanceID, &m.message,  &m.xmlData};
  size_t count = sizeof fields / sizeof fields[0];
  for (size_t i = 0; i < count; ++i) {
    /* A fresh record on each round restores the field nulled in the round before, so exactly one
       text is null and each field is tested alone. */
    m = record("Init", "<data/>");
    *fields[i] = NULL;
    expectRefused(&m, "a record with a null text is refused");
  }
  m = record("Init", "<data/>");
  for (size_t i = 0; i < count; ++i) *fields[i] = NULL;
  m.requestID = NULL;
  expectRefused(&m, "a record with every text null is refused");
  expectRefused(NULL, "a null record is refused");
  m = record("Init", "<data/>");
  check(strcmp(processFn(&m, NULL), "InvalidArguments") == 0, "a null slot pointer is refused");
  /* The other texts are still valid here, so this shows that a missing request identifier alone
     does not make a record invalid. */
  m.requestID = NULL;
  deliverRecord(&m);
  check(initializeFn(NULL, &table) == 0, "initialize without arguments gives 0");
  check(initializeFn(kArguments, NULL) == 0, "initialize without a table gives 0");
  check(initializeFn(NULL, NULL) == 0, "initialize without anything gives 0");
  check(finalizeFn(NULL) == 0, "finalize without a text gives 0");
}

/* Hosts older than the request identifier have no such field: whatever lies
 * there must not be read. */
static void versions(void) {
  /* Reading a string at address 1 should crash the process, so a library that looks at requestID
     in an older record cannot pass unnoticed. */
  const char* poison = (const char*)(uintptr_t)0x1;
  /* The negative versions test that the comparison is signed. Taken as unsigned, -1 would look
     newer than 2 and the poisoned field would be read. */
  int older[] = {0, 1, -1, INT_MIN};
  for (size_t i = 0; i < sizeof older / sizeof older[0]; ++i) deliverAll(older[i], poison);
  deliverAll(INT_MAX, "request-1");
  deliverAll(2, "request-1");
}

/* Exits with 2 for wrong usage or an unknown case, 1 when the library does not load or a check
   failed, and 0 otherwise. The table and host settings must be complete before the first
   initialize call. */
int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <shared object> <case>\n", argv[0]);
    return 2;
  }
  const char* name = argv[2];
  EntryPoints entry;
  if (!loadEntryPoints(argv[1], &entry)) return 1;
  initializeFn = entry.initialize;
  processFn = entry.processMessage;
  finalizeFn = entry.finalize;
  memset(&table, 0, sizeof table);
  table.sendMessage = hostSend;
  table.logMessage = hostLog;

  int known = 1;
  int initializeFirst = 1;
  if (strcmp(name, "reply-null") == 0) {
    host.reply = kReplyNull;
  } else if (strcmp(name, "reply-empty") == 0) {
    host.reply = kReplyEmpty;
  } else if (strcmp(name, "reply-constant") == 0) {
    host.reply = kReplyConstant;
  } else if (strcmp(name, "reply-100MB") == 0) {
    host.reply = kReplyHuge;
    host.hugeSize = (size_t)100 << 20;
  } else if (strcmp(name, "no-free-function") == 0) {
    host.withoutFreeFunction = 1;
  } else if (strcmp(name, "no-log-function") == 0) {
    table.logMessage = NULL;
  } else if (strcmp(name, "no-send-function") == 0) {
    table.sendMessage = NULL;
  } else if (strcmp(name, "before-initialize") == 0) {
    initializeFirst = 0;
  } else if (strcmp(name, "after-finalize") != 0 && strcmp(name, "initialize-many") != 0 &&
             strcmp(name, "null-fields") != 0 && strcmp(name, "versions") != 0) {
    known = 0;
  }
  if (!known) {
    fprintf(stderr, "unknown case %s\n", name);
    return 2;
  }

  /* Messages and a finalize arrive before the library has seen a table. The run then goes on as
     usual, so it also shows that a later initialize still works. */
  if (!initializeFirst) {
    deliverAll(2, "request-1");
    finalizeFn("early");
  }
  initializeFn(kArguments, &table);
  /* The second call finds everything already shut down. The full set of messages is still
     delivered below, followed by a third finalize. */
  if (strcmp(name, "after-finalize") == 0) {
    finalizeFn("shutdown");
    finalizeFn("again");
  }
  if (strcmp(name, "initialize-many") == 0) {
    /* Initializes again before each message, with no finalize between. The 100 rounds use the
       first 20 names three times and the next 20 twice. */
    for (int i = 0; i < 100; ++i) {
      initializeFn(kArguments, &table);
      MessageStruct m = record(kMessageNames[i % 40], kPayloads[1]);
      deliverRecord(&m);
    }
  }
  if (strcmp(name, "null-fields") == 0) {
    nullFields();
  } else if (strcmp(name, "versions") == 0) {
    versions();
  } else if (host.reply == kReplyHuge) {
    /* The first sends of each message get 100 MB, the rest null: a few
     * messages with many requests each are enough to show it. */
    const char* const names[] = {"Init", "WillStartDownload", "UpdateAccessToken",
                                 "ConnectToStorageServiceRequest"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
      MessageStruct m = record(names[i], kPayloads[1]);
      /* Set anew for each message, so the four messages draw at most 12 huge replies in all. */
      host.hugeLeft = 3;
      deliverRecord(&m);
    }
  } else {
    deliverAll(2, "request-1");
  }
  /* Comes before the counts are compared, so replies the library held until shutdown have had
     their chance to be freed. */
  finalizeFn("shutdown");

  if (host.withoutFreeFunction) {
    /* Without a free function the replies stay the host's own. */
    check(freedCount == 0, "the library frees nothing without a free function");
    for (int i = 0; i < handedOut; ++i) free((void*)outstanding[i]);
  } else {
    /* Null and constant replies are not counted, so in those cases this compares 0 with 0. */
    check(freedCount == handedOut, "every reply the host handed out was freed");
  }
  dlclose(entry.library);
  if (failures == 0) {
    printf("misbehaving host %s: all checks passed, %d replies handed out\n", name, handedOut);
  }
  return failures == 0 ? 0 : 1;
}
