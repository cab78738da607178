// The simulated preferences service's storage: values by application id and
// key, of which those written with persist on survive in an optional file.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_PREFERENCE_STORE_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_PREFERENCE_STORE_H_

#include <map>
#include <string>
#include <utility>

namespace hostsim {

class PreferenceStore {
 public:
  // Loads the persisted values of `path`. A file that does not exist is an
  // empty store (true); false with `error` ("<path>:<line>: ...") for a file
  // that cannot be read, is not a regular file, is larger than a whole-file
  // read takes, or does not follow the format.
  bool load(const std::string& path, std::string& error);
  // Writes the persisted values to `path` through a new temporary file that
  // is synced and renamed over it, keeping the old file's mode, so a failed
  // or interrupted write leaves the previous file. False with `error`.
  bool save(const std::string& path, std::string& error) const;

  // A value for this run only, as a session's seed gives it.
  void seed(const std::string& appID, const std::string& key, const std::string& value);
  // A value written by SetValue; with `persist` it also goes to the file.
  void set(const std::string& appID, const std::string& key, const std::string& value,
           bool persist);
  // The current value; false, `value` unchanged, when there is none.
  bool get(const std::string& appID, const std::string& key, std::string& value) const;

  // The document `save` writes.
  std::string persistedXml() const;

 private:
  using Key = std::pair<std::string, std::string>;
  std::map<Key, std::string> current;
  std::map<Key, std::string> persisted;
};

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_PREFERENCE_STORE_H_
