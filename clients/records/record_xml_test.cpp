#include "clients/records/record_xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "clients/records/alert_data.h"
#include "clients/records/alert_with_list_data.h"
#include "clients/records/header_bar_data.h"
#include "clients/records/jump_url_data.h"
#include "clients/records/self_update_data.h"
#include "clients/records/status_bar_data.h"
#include "clients/records/tray_notification_data.h"
#include "utils/xml_parser.h"

namespace {

// A record travels whole or not at all: a field that XML cannot hold, at any
// depth, makes the writer give the empty text instead of a document that
// lacks that field.
TEST(RecordXmlTest, EveryRecordWithAFieldXmlCannotHoldWritesNothing) {
  struct Case {
    const char* label;
    std::function<std::string(const std::string& text)> write;
  };
  const std::vector<Case> cases = {
      {"alert text",
       [](const std::string& text) {
         AlertData alert;
         alert.alertText = text;
         return alert.toXmlString();
       }},
      {"alert receiver",
       [](const std::string& text) {
         AlertData alert;
         alert.receiver.instanceId = text;
         return alert.toXmlString();
       }},
      {"list alert row",
       [](const std::string& text) {
         AlertWithListData alert;
         AlertWithListData::MessageDetails row;
         row.onActionMessage = text;
         alert.addMessageDetails(row);
         return alert.toXmlString();
       }},
      {"list alert button",
       [](const std::string& text) {
         AlertWithListData alert;
         alert.tertiatyButtonText = text;
         return alert.toXmlString();
       }},
      {"status bar",
       [](const std::string& text) {
         StatusBarData bar;
         bar.message = text;
         return bar.toXmlString();
       }},
      {"tray notification",
       [](const std::string& text) {
         TrayNotificationData tray;
         tray.title = text;
         return tray.toXmlString();
       }},
      {"header bar",
       [](const std::string& text) {
         HeaderBarData bar;
         bar.buttonText = text;
         return bar.toXmlString();
       }},
      {"jump URL password",
       [](const std::string& text) {
         QDMJumpUrlData jump;
         jump.proxyPassword = text;
         return serializeJumpUrlData(jump);
       }},
      {"self-update key",
       [](const std::string& text) {
         SelfUpdateData update;
         update.arguments = {{text, "1"}, {"z", "2"}};
         return serializeSelfUpdateData(update);
       }},
      {"self-update value",
       [](const std::string& text) {
         SelfUpdateData update;
         update.arguments = {{"a", text}};
         return serializeSelfUpdateData(update);
       }},
  };
  const std::string refused[] = {"caf\xE9", "\xC0\xAF", std::string("a\0b", 3), "\x01"};
  for (const Case& c : cases) {
    const std::string written = c.write("fine & <well>");
    BriselUtils::XMLParser parser;
    EXPECT_TRUE(parser.initWithXMLString(written)) << c.label << "\n" << written;
    for (const std::string& text : refused) EXPECT_EQ(c.write(text), "") << c.label;
  }
}

}  // namespace
