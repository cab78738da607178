// Messages delivered through the shared object's entry points, one message
// type per row, with a host that answers every request at once. Every row
// also reports against the bare libxml2 floor: the bare work of
// xml_workload.h for a 300-byte payload, run alternately with the row's own
// work in the same loop (paired_timing.h). Time is one message.
// Counters:
//   x_floor        time per message over that floor
//   out_per_msg    messages the library sent to the host per incoming one
//   heap_x_payload, parsed_copy_x_payload, heap_x_parsed_copy
//                  peak heap of one message over its payload size, one bare
//                  parse with its tree kept over the payload size, and the
//                  ratio of the two (the download road by payload size)
//   heap_growth_bytes   live heap after the run minus before it
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/heap_counter.h"
#include "bench/paired_timing.h"
#include "bench/xml_workload.h"
#include "include/tessaly_app_bl.h"

namespace {

long gSent = 0;

const std::string& floorPayload() {
  static const std::string payload = benchxml::MakePayload(300);
  return payload;
}

void floorWork() {
  static std::string answer;
  benchxml::BareWork(floorPayload(), answer);
}

struct Reply {
  const char* targetID;
  const char* message;  // empty: any message to the target
  const char* text;
};

// What the host and its peers answer on a normal day: file sync on, a signed-in
// profile, preferences that say an asset was downloaded before (so a download
// takes the direct road), every command accepted.
const Reply kReplies[] = {
    {"Q7Container_BL", "GetUserProfileXml",
     "<userProfile><profileData><UserGuid>G-1</UserGuid><AccessToken>"
     "0123456789abcdef0123456789abcdef</AccessToken></profileData></userProfile>"},
    {"Q7Container_BL", "getQDMClientID", "tessaly-bench-client"},
    {"Q7Container_BL", "", "true"},
    {"Q7Container_UINative", "", "true"},
    {"FilesPanel_BL", "GetFileSyncPref", "<filePrefs><fileSync>on</fileSync></filePrefs>"},
    {"FilesPanel_BL", "IsPrivateCloudAvailable", "false"},
    {"FilesPanel_BL", "", "true"},
    {"Q7Prefs_CoreExt", "GetValue", "true"},
    {"Q7Prefs_CoreExt", "GetLocalConfigXmlPath", "<output/>"},
    {"Q7Prefs_CoreExt", "", "Success"},
    {"LocManager_CoreExt", "", "<localizedData><data>Localized text</data></localizedData>"},
    {"Analytics_CoreExt", "", "Success"},
    {"TessalyPanel_UI", "", "Success"},
};

const char* hostSend(const MessageStruct* message, FreeOutputFn* freeSlot) {
  ++gSent;
  *freeSlot = nullptr;
  if (std::strcmp(message->targetType, "Core") == 0) {
    if (std::strcmp(message->message, "GetAppletRelation") == 0) {
      return "<relation><relative_name>Q7Container_BL</relative_name>"
             "<relative_version>1.0</relative_version></relation>";
    }
    return "true";
  }
  if (std::strcmp(message->targetType, "CmdCtr") == 0) return "1";
  for (const Reply& reply : kReplies) {
    if (std::strcmp(reply.targetID, message->targetID) == 0 &&
        (reply.message[0] == '\0' || std::strcmp(reply.message, message->message) == 0)) {
      return reply.text;
    }
  }
  return nullptr;
}

void hostLog(int, const char*, const char*, const char*, const char*, const char*, ...) {}

InitializationStructure gTable{nullptr, &hostSend, &hostLog, nullptr, nullptr};

const char kStartup[] =
    "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
    "<appletVersion>1.0</appletVersion><appletInstanceID>panel-inst</appletInstanceID>"
    "<appletDIR>/opt/host/applets/TessalyPanel</appletDIR><isHighDPI>0</isHighDPI>"
    "</CommandLineArguments>";

// The entry points of one loaded copy of the library.
struct Library {
  int (*initialize)(const char*, const InitializationStructure*) = &::initialize;
  const char* (*processMessage)(const MessageStruct*, FreeOutputFn*) = &::processMessage;
  int (*finalize)(const char*) = &::finalize;
};

// A message from the panel's UI applet; the record points into `name` and
// `payload`, which must outlive it.
MessageStruct uiMessage(const std::string& name, const std::string& payload) {
  MessageStruct record{};
  record.version = 2;
  record.targetType = "Applet";
  record.targetID = "TessalyPanel_BL";
  record.targetVersion = "1.0";
  record.targetInstanceID = "panel-inst";
  record.sourceID = "TessalyPanel_UI";
  record.sourceVersion = "1.0";
  record.sourceInstanceID = "ui-1";
  record.message = name.c_str();
  record.xmlData = payload.c_str();
  record.requestID = "req-1";
  return record;
}

void deliver(const Library& library, const MessageStruct& record) {
  FreeOutputFn freeSlot = nullptr;
  const char* answer = library.processMessage(&record, &freeSlot);
  benchmark::DoNotOptimize(answer);
  if (freeSlot != nullptr) freeSlot(answer);
}

void setCommonCounters(benchmark::State& state, double ratio, long sent, long messages) {
  state.counters["x_floor"] = ratio;
  state.counters["out_per_msg"] = static_cast<double>(sent) / static_cast<double>(messages);
}

// `calls` messages per floor run: cheap messages need several to be timed.
void runMessage(benchmark::State& state, const std::string& name, const std::string& payload,
                int calls = 1) {
  const Library library;
  const MessageStruct record = uiMessage(name, payload);
  deliver(library, record);
  const long sentBefore = gSent;
  const double ratio =
      benchpair::RunPaired(state, 1, &floorWork, calls, [&] { deliver(library, record); });
  setCommonCounters(state, ratio, gSent - sentBefore,
                    static_cast<long>(state.iterations()) * calls);
}

void BM_BareFloor(benchmark::State& state) {
  const double ratio = benchpair::RunPaired(state, 1, &floorWork, 1, &floorWork);
  setCommonCounters(state, ratio, 0, static_cast<long>(state.iterations()));
}

// The download road by payload size: file sync on, quota free, an asset
// downloaded before, the shared-library feature off.
void BM_WillStartDownload(benchmark::State& state) {
  const std::string payload = benchxml::MakePayload(static_cast<size_t>(state.range(0)));
  runMessage(state, "WillStartDownload", payload);
  const Library library;
  const std::string name = "WillStartDownload";
  const MessageStruct record = uiMessage(name, payload);
  const double peak = static_cast<double>(benchheap::PeakAbove([&] { deliver(library, record); }));
  const double parsed = static_cast<double>(benchxml::ParsedCopyBytes(payload));
  const double size = static_cast<double>(payload.size());
  state.counters["heap_x_payload"] = peak / size;
  state.counters["parsed_copy_x_payload"] = parsed / size;
  state.counters["heap_x_parsed_copy"] = peak / parsed;
  // A small floor run right after a large message runs on cold caches; the
  // ratio is kept for the payload size of the floor only.
  if (payload.size() > floorPayload().size() + 50) state.counters.erase("x_floor");
  state.SetComplexityN(static_cast<int64_t>(payload.size()));
}

// The first "Init" of a freshly loaded library: nothing localized yet. Each
// iteration loads a new copy of the shared object (untimed).
void BM_InitFirst(benchmark::State& state) {
  const std::string name = "Init";
  const std::string payload = "<xmldata/>";
  const MessageStruct record = uiMessage(name, payload);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tessaly_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  long sent = 0;
  double seconds = 0;
  double floorSeconds = 0;
  static int copy = 0;  // a name once loaded is never loaded afresh
  for (auto _ : state) {
    const std::filesystem::path path = folder / ("copy" + std::to_string(copy++) + ".so");
    std::filesystem::copy_file(TESSALY_LIBRARY_PATH, path,
                               std::filesystem::copy_options::overwrite_existing);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      state.SkipWithError(dlerror());
      state.SetIterationTime(0);
      break;
    }
    Library library;
    library.initialize =
        reinterpret_cast<decltype(library.initialize)>(dlsym(handle, "initialize"));
    library.processMessage =
        reinterpret_cast<decltype(library.processMessage)>(dlsym(handle, "processMessage"));
    library.finalize = reinterpret_cast<decltype(library.finalize)>(dlsym(handle, "finalize"));
    library.initialize(kStartup, &gTable);
    const long sentBefore = gSent;
    const double floorStart = benchxml::ThreadSeconds();
    floorWork();
    const double start = benchxml::ThreadSeconds();
    floorSeconds += start - floorStart;
    deliver(library, record);
    const double end = benchxml::ThreadSeconds();
    seconds += end - start;
    state.SetIterationTime(end - start);
    sent += gSent - sentBefore;
    library.finalize("");
    dlclose(handle);
    std::filesystem::remove(path);
  }
  std::filesystem::remove_all(folder);
  setCommonCounters(state, floorSeconds > 0 ? seconds / floorSeconds : 0, sent,
                    static_cast<long>(state.iterations()));
}

// Dispatch of a name no handler has, and the live heap over a million of them.
void BM_UnknownName(benchmark::State& state) {
  const size_t before = benchheap::LiveBytes();
  runMessage(state, "NoSuchMessage", "<xmldata><assetId>A-1</assetId></xmldata>",
             static_cast<int>(state.range(0)));
  state.counters["heap_growth_bytes"] =
      static_cast<double>(benchheap::LiveBytes()) - static_cast<double>(before);
}

struct Row {
  const char* label;
  const char* name;
  const char* payload;
};

const Row kRows[] = {
    {"FilterChanged", "FilterChanged",
     "<xmldata><sort>popular</sort><category>icons</category></xmldata>"},
    {"Search", "Search", "<xmldata><query>mountain sunset</query></xmldata>"},
    {"WillShowPreview", "WillShowPreview",
     "<xmldata><assetId>A-20391</assetId><category>icons</category></xmldata>"},
    {"AssetDownloadAnalytics", "AssetDownloadAnalytics",
     "<xmldata><user_action>DownloadAsset</user_action><libraryName>Mood board</libraryName>"
     "<libraryId>L-77</libraryId><elementId>E-12</elementId></xmldata>"},
    {"InitLater", "Init", "<xmldata/>"},
};

void registerBenchmarks() {
  benchmark::RegisterBenchmark("BM_BareFloor", &BM_BareFloor)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  for (const Row& row : kRows) {
    const std::string name = row.name;
    const std::string payload = row.payload;
    benchmark::RegisterBenchmark(
        (std::string("BM_Message/") + row.label).c_str(),
        [name, payload](benchmark::State& state) { runMessage(state, name, payload); })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  auto* download = benchmark::RegisterBenchmark("BM_WillStartDownload", &BM_WillStartDownload);
  for (int64_t size : {300, 3000, 30000, 300000, 3000000}) download->Arg(size);
  download->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
  benchmark::RegisterBenchmark("BM_InitFirst", &BM_InitFirst)
      ->Iterations(40)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  // The argument is the number of messages per floor run.
  benchmark::RegisterBenchmark("BM_UnknownName", &BM_UnknownName)
      ->Arg(100)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_UnknownName/million", &BM_UnknownName)
      ->Arg(10000)
      ->Iterations(100)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  initialize(kStartup, &gTable);
  // The panel's UI starts once, so "Init" rows after this one are later ones.
  const std::string init = "Init";
  const std::string initPayload = "<xmldata/>";
  deliver(Library(), uiMessage(init, initPayload));
  registerBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  finalize("");
  return 0;
}
