/*
 * Checks what the request builder does with text XML cannot hold: in the panel's own text it fails
 * the build, in a peer's text it is replaced and logged. The tests run on a started panel because
 * the log lines are read from the host.
 */
#include "panel/panel_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "panel/panel_test_support.h"

namespace {

using TessalyUtils::BuildRequestXml;
using TessalyUtils::TextSource;
using Texts = std::vector<std::pair<std::string, std::string>>;

class PanelXmlTest : public paneltest::PanelTest {
 protected:
  std::vector<std::string> repairLines() const {
    std::vector<std::string> lines;
    for (const testhost::LogLine& line : host.logLines()) {
      if (line.component == "XMLParser" && line.level == 20) lines.push_back(line.message);
    }
    return lines;
  }
};

TEST_F(PanelXmlTest, OwnTextXmlCannotHoldBuildsNothing) {
  // In turn a cut-off UTF-8 sequence, an embedded NUL, a control character and an encoded
  // surrogate. The explicit length 3 keeps the NUL, at which a plain C string would end.
  for (const std::string& bad : {std::string("caf\xE9"), std::string("a\0b", 3),
                                 std::string("\x01"), std::string("\xED\xA0\x80")}) {
    std::string xml = "kept";
    EXPECT_FALSE(BuildRequestXml("<data/>", {{"first", "1"}, {"value", bad}, {"last", "2"}}, xml));
    EXPECT_EQ(xml, "kept");
  }
}

TEST_F(PanelXmlTest, PeerTextIsRepairedAndTheRepairLogged) {
  host.clearLogLines();
  std::string xml;
  ASSERT_TRUE(BuildRequestXml("<data></data>",
                              {{"accessToken", "tok\xE9n", TextSource::peer},
                               {"plain", "a & <b>", TextSource::peer},
                               {"own", "1"}},
                              xml));
  EXPECT_EQ(testhost::RootName(xml), "data");
  EXPECT_EQ(testhost::ChildTexts(xml),
            (Texts{{"accessToken", "tok\xEF\xBF\xBDn"}, {"plain", "a & <b>"}, {"own", "1"}}));
  // Three children give one line: "a & <b>" needs escaping only, which is no repair.
  EXPECT_EQ(repairLines(),
            (std::vector<std::string>{"Characters XML cannot hold were replaced in the text of "
                                      "accessToken"}));
}

}  // namespace
