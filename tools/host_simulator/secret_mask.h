// Hides secrets in every text the simulator prints: the content of elements
// that hold access tokens or passwords, the value after "bearer ", and any
// occurrence of a secret value it has been told about or has seen.
#ifndef TESSALY_TOOLS_HOST_SIMULATOR_SECRET_MASK_H_
#define TESSALY_TOOLS_HOST_SIMULATOR_SECRET_MASK_H_

#include <set>
#include <string>

namespace hostsim {

inline constexpr const char* kMasked = "****";

class SecretMasker {
 public:
  // Masks every later occurrence of `secret`; values shorter than four
  // characters are ignored, as masking them would garble ordinary text.
  void addSecret(const std::string& secret);
  // Remembers the contents of secret elements found in `text`, so that the
  // same values are masked where they appear without their element (a log
  // line, an escaped payload).
  void learnFrom(const std::string& text);
  // `text` with every secret replaced by "****".
  std::string mask(const std::string& text) const;

  // True for element names that carry secrets: any spelling of "accessToken"
  // or "access_token", and any name containing "password".
  static bool IsSecretElementName(const std::string& name);

 private:
  std::set<std::string> secrets;
};

}  // namespace hostsim

#endif  // TESSALY_TOOLS_HOST_SIMULATOR_SECRET_MASK_H_
