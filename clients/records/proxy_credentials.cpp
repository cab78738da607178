#include "clients/records/proxy_credentials.h"

#include "utils/logging.h"
#include "utils/xml_parser.h"

namespace {

// Swallows the parser's lines while it reads the reply: a parse error's
// description may quote the reply, and the reply holds the password.
class SilentLogger final : public BriselUtils::ILogger {
 public:
  void log(int, const char*, const char*, const char*, ...) override {}
};

}  // namespace

bool parseProxyCredentials(ProxyCredentials& out, const std::string& reply) {
  SilentLogger silent;
  BriselUtils::XMLParser parser(static_cast<BriselUtils::ILogger*>(&silent));
  if (!parser.initWithXMLString(reply)) return false;
  // The lookups log only their queries, never a value, so they may be heard.
  parser.setLogger(nullptr);
  parser.stringValueForXQuery("/proxy-preferences/proxy-user", out.userName);
  parser.stringValueForXQuery("/proxy-preferences/proxy-password", out.password);
  return true;
}
