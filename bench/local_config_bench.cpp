// Reading the local configuration file, as the panel does on start-up,
// through the preferences client and a host that points it at the file: N
// host redirections and N properties, and a configuration nested N levels
// deep in properties. The time grows linearly with N ("ratio_10x" about 10).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/size_ratio.h"
#include "clients/prefs_manager_wrapper.h"
#include "plugin/external_gateway.h"
#include "testing/fake_host.h"

namespace {

std::string ConfigWith(int64_t entries) {
  std::string text = "<Q7Config><config><namespace name=\"com.pelmora.xelt.tessaly\">";
  for (int64_t i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "<property name=\"Url" + n + "\">https://site.test/" + n + "?a=1&amp;b=2</property>";
  }
  text += "</namespace></config><redirections><hostRedirections>";
  for (int64_t i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "<link><from>h" + n + ".test</from><to>n" + n + ".test</to></link>";
  }
  return text + "</hostRedirections></redirections></Q7Config>";
}

// The file that `config` gives for each size, read by a new client as the
// panel reads it; `read` says whether the client holds what the file does.
void MeasureReading(benchmark::State& state, const std::function<std::string(int64_t)>& config,
                    const std::function<bool(PrefsManagerWrapper&, int64_t)>& read) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("local_config_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  testhost::FakeHost host;
  ExternalGatewayBase gateway;
  gateway.registerHost(host.table());
  PrefsManagerClientInfo info;
  info.targetID = "Q7Prefs_CoreExt";
  info.targetVersion = "1.0";

  benchsupport::MeasureSizeRatio(state, [&](int64_t size) {
    const std::string path = (folder / ("Q7Config" + std::to_string(size) + ".xml")).string();
    std::ofstream(path, std::ios::binary) << config(size);
    const std::string answer = "<output>" + path + "</output>";
    return [&state, &host, &gateway, &read, info, answer, size] {
      host.answer("Q7Prefs_CoreExt", "GetLocalConfigXmlPath", answer);
      PrefsManagerWrapper client(&gateway, info);
      client.initLocalConfig();
      host.clearMessages();
      if (!read(client, size)) state.SkipWithError("the file was not read whole");
    };
  });
  std::filesystem::remove_all(folder);
}

void BM_ReadLocalConfig(benchmark::State& state) {
  MeasureReading(state, ConfigWith, [](PrefsManagerWrapper& client, int64_t entries) {
    const std::string last = std::to_string(entries - 1);
    return client.getRedirectionUrl("https://h" + last + ".test/") == "https://n" + last + ".test/";
  });
}

BENCHMARK(BM_ReadLocalConfig)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A configuration in a property of a configuration, N levels deep, each level
// with 10 KB of text of its own: a file that grows linearly with N.
std::string NestedConfig(int64_t levels) {
  const std::string text(10000, 'x');
  std::string open;
  std::string close;
  for (int64_t i = 0; i < levels; ++i) {
    open +=
        "<Q7Config><config><namespace name=\"n" + std::to_string(i) + "\"><p name=\"key\">" + text;
    close += "</p></namespace></config></Q7Config>";
  }
  return open + close;
}

void BM_ReadNestedLocalConfig(benchmark::State& state) {
  MeasureReading(state, NestedConfig, [](PrefsManagerWrapper& client, int64_t) {
    return !client.getNamespaceProperty("n0", "key", "").empty();
  });
}

// 60 levels of four elements stay inside the parser's bound on depth.
BENCHMARK(BM_ReadNestedLocalConfig)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
