// The network proxy's user name and password as the host container answers
// them to "GetProxyCredentials".
#ifndef TESSALY_CLIENTS_RECORDS_PROXY_CREDENTIALS_H_
#define TESSALY_CLIENTS_RECORDS_PROXY_CREDENTIALS_H_

#include <string>

// password is a secret: it is kept only here and never logged.
struct ProxyCredentials {
  std::string userName;
  std::string password;
};

// Reads "/proxy-preferences/proxy-user" into userName and
// "/proxy-preferences/proxy-password" into password; a field whose element is
// absent keeps its value. False, `out` untouched, when `reply` is not XML;
// true otherwise. Logs nothing that could quote the reply.
bool parseProxyCredentials(ProxyCredentials& out, const std::string& reply);

#endif  // TESSALY_CLIENTS_RECORDS_PROXY_CREDENTIALS_H_
