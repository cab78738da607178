// The parameters of an identity-service jump URL that the host container is
// to open; travels as the payload of "OpenQDMJumpURL".
#ifndef TESSALY_CLIENTS_RECORDS_JUMP_URL_DATA_H_
#define TESSALY_CLIENTS_RECORDS_JUMP_URL_DATA_H_

#include <string>

// All texts, empty by default. proxyPassword is a secret: it goes only into
// the payload and is never logged.
struct QDMJumpUrlData {
  std::string clientId;
  std::string redirectURI;
  std::string scope;
  std::string responseType;
  std::string proxyUserName;
  std::string proxyPassword;
  // Carried as the caller gives it, not as a boolean.
  std::string errorHandlingEnabled;
};

// A <JumpUrlData> document with one child per field, in field order, empty
// texts included; the empty text when the document cannot be built or a field holds text XML cannot
// hold.
std::string serializeJumpUrlData(const QDMJumpUrlData& data);

#endif  // TESSALY_CLIENTS_RECORDS_JUMP_URL_DATA_H_
