#include "clients/records/jump_url_data.h"

#include "clients/records/record_xml.h"

std::string serializeJumpUrlData(const QDMJumpUrlData& data) {
  RecordXml::Writer writer("<JumpUrlData/>");
  writer.addText("clientId", data.clientId);
  writer.addText("redirectURI", data.redirectURI);
  writer.addText("scope", data.scope);
  writer.addText("responseType", data.responseType);
  writer.addText("proxyUserName", data.proxyUserName);
  writer.addText("proxyPassword", data.proxyPassword);
  writer.addText("errorHandlingEnabled", data.errorHandlingEnabled);
  return writer.text();
}
