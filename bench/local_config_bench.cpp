// Reading the local configuration file, as the panel does on start-up,
// through the preferences client and a host that points it at the file: N
// host redirections and N properties. The time grows linearly with N
// ("ratio_10x" about 10).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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

void BM_ReadLocalConfig(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("local_config_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  testhost::FakeHost host;
  ExternalGatewayBase gateway;
  gateway.registerHost(host.table());
  PrefsManagerClientInfo info;
  info.targetID = "Q7Prefs_CoreExt";
  info.targetVersion = "1.0";

  benchsupport::MeasureSizeRatio(state, [&](int64_t entries) {
    const std::string path = (folder / ("Q7Config" + std::to_string(entries) + ".xml")).string();
    std::ofstream(path, std::ios::binary) << ConfigWith(entries);
    const std::string answer = "<output>" + path + "</output>";
    return [&state, &host, &gateway, info, answer, entries] {
      host.answer("Q7Prefs_CoreExt", "GetLocalConfigXmlPath", answer);
      PrefsManagerWrapper client(&gateway, info);
      client.initLocalConfig();
      host.clearMessages();
      const std::string last = std::to_string(entries - 1);
      if (client.getRedirectionUrl("https://h" + last + ".test/") !=
          "https://n" + last + ".test/") {
        state.SkipWithError("the last link was not read");
      }
    };
  });
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_ReadLocalConfig)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
