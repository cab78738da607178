// Panel messages whose work grows with what the UI applet sends, delivered
// through the exported entry points by the test host: a download-limit
// dialog whose limit holds N placeholders, and a storage-service request
// type holding N suite prefixes nested in one another. The time grows
// linearly with N ("ratio_10x" about 10).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "bench/size_ratio.h"
#include "include/tessaly_app_bl.h"
#include "testing/fake_host.h"
#include "tools/hosting/host_message.h"

namespace {

const char kStartup[] =
    "<CommandLineArguments><appletID>TessalyPanel_BL</appletID><appletVersion>1.0</appletVersion>"
    "<appletInstanceID>panel-inst</appletInstanceID>"
    "<appletDIR>/opt/host/applets/TessalyPanel</appletDIR><isHighDPI>0</isHighDPI>"
    "</CommandLineArguments>";

// The panel is one per process: started once, by the first benchmark.
testhost::FakeHost& StartedHost() {
  static testhost::FakeHost* host = [] {
    auto* started = new testhost::FakeHost;
    started->answer("LocManager_CoreExt", "LocalizeData",
                    "<localizedData><data>{0} until {1}</data></localizedData>");
    initialize(kStartup, started->table());
    return started;
  }();
  return *host;
}

void Deliver(const std::string& name, const std::string& payload) {
  const hosting::HostMessage message = testhost::UiToPanelMessage(name, payload);
  MessageStruct record = message.toStruct();
  FreeOutputFn slot = nullptr;
  const char* answer = processMessage(&record, &slot);
  if (slot != nullptr) slot(answer);
  StartedHost().clearMessages();
  StartedHost().clearLogLines();
}

std::string Repeated(const std::string& text, int64_t times) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(times));
  for (int64_t i = 0; i < times; ++i) out += text;
  return out;
}

void BM_DownloadLimitPlaceholders(benchmark::State& state) {
  StartedHost();
  benchsupport::MeasureSizeRatio(state, [](int64_t placeholders) {
    // An empty date fills every "{1}" with nothing: the text shrinks, and
    // stays within the bound on filled texts.
    const std::string payload =
        "<xmldata><limit>" + Repeated("{1}", placeholders) + "</limit><date></date></xmldata>";
    return [payload] { Deliver("ErrorDownloadLimitReached", payload); };
  });
}

void BM_NestedSuitePrefixes(benchmark::State& state) {
  StartedHost();
  benchsupport::MeasureSizeRatio(state, [](int64_t depth) {
    const std::string type = Repeated("ferrox.SuiteMes", depth) + "ferrox.SuiteMessage." +
                             Repeated("sage.", depth) + "list";
    const std::string payload =
        "<data><requestType>" + type + "</requestType><requestPayload>p</requestPayload></data>";
    return [payload] { Deliver("SendMessageToFerrox", payload); };
  });
}

BENCHMARK(BM_DownloadLimitPlaceholders)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_NestedSuitePrefixes)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
