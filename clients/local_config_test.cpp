#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "clients/prefs_manager_wrapper.h"
#include "clients/prefs_test_support.h"
#include "testing/fake_host.h"
#include "testing/recording_logger.h"
#include "testing/xml_children.h"

namespace {

using prefstest::ExpectPrefsRequest;
using prefstest::PanelInfo;
using testhost::FakeHost;

constexpr const char* kService = "Q7Prefs_CoreExt";

struct Lookup {
  const char* ns;
  const char* property;
  const char* expected;  // the default "<default>" when absent
};

struct Rewrite {
  const char* url;
  const char* expected;
};

class LocalConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "prefs-config-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    ASSERT_TRUE(gateway.registerHost(host.table()));
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Writes the configuration file and has the service point at it.
  std::string writeConfig(const std::string& content) {
    const std::string path = (folder / "Q7Config.xml").string();
    std::ofstream(path, std::ios::binary) << content;
    pointAt(path);
    return path;
  }
  void pointAt(const std::string& path) {
    host.answer(kService, "GetLocalConfigXmlPath",
                "<q7prefs><output>" + path + "</output></q7prefs>");
  }
  bool load() { return client.initLocalConfig(); }
  std::string property(const char* ns, const char* name) {
    return client.getNamespaceProperty(ns, name, "<default>");
  }
  void expectLookups(const std::vector<Lookup>& lookups) {
    for (const Lookup& l : lookups) {
      EXPECT_EQ(property(l.ns, l.property), l.expected) << l.ns << " / " << l.property;
    }
  }
  void expectRewrites(const std::vector<Rewrite>& rewrites) {
    for (const Rewrite& r : rewrites)
      EXPECT_EQ(client.getRedirectionUrl(r.url), r.expected) << r.url;
  }
  // Nothing was stored: lookups give their default and URLs stay as they are.
  void expectNothingLoaded() {
    EXPECT_EQ(property("app", "key"), "<default>");
    EXPECT_EQ(client.getRedirectionUrl("https://old.example.com/a?b"),
              "https://old.example.com/a?b");
  }

  std::filesystem::path folder;
  FakeHost host;
  ExternalGatewayBase gateway;
  PrefsManagerClientInfo info = PanelInfo();
  PrefsManagerWrapper client{&gateway, info};
};

constexpr const char* kShapes = R"(<?xml version="1.0" encoding="UTF-8"?>
<Q7Config>
  <config>
    <namespace name="empty" owner="site"/>
    <namespace name="app" owner="site">
      <!-- site overrides -->
      <property name="key">first</property>
      <property name="key">second</property>
      <property name="selfClosed"/>
      <url name="amp">https://a.example.com/?x=1&amp;y=2</url>
      <property name="markup"><b>bold</b> tail</property>
      <property name="commented"><!-- note -->after comment</property>
      <property name="onlyComment"><!-- note --></property>
      <property>unnamed</property>
      <property name="spaced">  padded  </property>
    </namespace>
    <namespace><property name="key">nameless namespace</property></namespace>
    <namespace name="app">
      <property name="key">from the second element</property>
      <property name="later">added later</property>
    </namespace>
  </config>
  <redirections>
    <hostRedirections>
      <link><from>old.example.com</from><to>new.example.com</to></link>
      <link><from>empty-to.example.com</from><to></to></link>
      <link><to>no-from.example.com</to></link>
      <link><from>old.example.com</from><to>duplicate.example.com</to></link>
    </hostRedirections>
    <hostRedirections>
      <link><from>second-a.example.com</from><to>x.example.com</to></link>
      <link><from>second-b.example.com</from><to>y.example.com</to></link>
    </hostRedirections>
  </redirections>
</Q7Config>
)";

TEST_F(LocalConfigTest, AsksTheServiceOnceForThePath) {
  writeConfig("<Q7Config/>");
  ASSERT_TRUE(load());
  ASSERT_EQ(host.messages().size(), 1u);
  ExpectPrefsRequest(host.messages()[0], info, "GetLocalConfigXmlPath");
  EXPECT_EQ(testhost::ChildTexts(host.messages()[0].xmlData),
            (std::vector<std::pair<std::string, std::string>>{{"appID", info.appID}}));
  property("app", "key");
  client.getRedirectionUrl("https://old.example.com/");
  EXPECT_EQ(host.messages().size(), 1u);
}

TEST_F(LocalConfigTest, ReadsNamespacesKeepingTheFirstOfEachName) {
  writeConfig(kShapes);
  ASSERT_TRUE(load());
  expectLookups({
      {"app", "key", "first"},
      {"app", "later", "added later"},
      {"app", "selfClosed", "<default>"},
      {"app", "amp", "https://a.example.com/?x=1&amp;y=2"},
      {"app", "markup", "<b>bold</b>"},
      {"app", "commented", "after comment"},
      {"app", "onlyComment", "<default>"},
      {"app", "", "unnamed"},
      {"app", "spaced", "  padded  "},
      {"empty", "", "<default>"},
      {"", "key", "<default>"},
      {"missing", "key", "<default>"},
  });
}

TEST_F(LocalConfigTest, PropertyTextResolvesReferencesAndCData) {
  writeConfig(R"(<Q7Config><config><namespace name="app">
      <url name="amp">https://a.example.com/?x=1&amp;y=2</url>
      <url name="cdata"><![CDATA[https://a.example.com/?x=1&y=2]]></url>
      <url name="laidOut">
        <![CDATA[https://a.example.com/?x=1&y=2]]>
      </url>
      <url name="ownLine">
        https://a.example.com/
      </url>
      <url name="character">https://a.example.com/&#x263A;&lt;</url>
      <property name="markup"><b>bold</b> tail</property>
      <property name="commented"><!-- note -->after <!-- note -->comment</property>
      <property name="spaced">  padded  </property>
      <property name="selfClosed"/>
    </namespace></config></Q7Config>)");
  ASSERT_TRUE(load());
  struct Case {
    const char* property;
    const char* xmlText;
    const char* text;
  };
  const Case cases[] = {
      {"amp", "https://a.example.com/?x=1&amp;y=2", "https://a.example.com/?x=1&y=2"},
      {"cdata", "<![CDATA[https://a.example.com/?x=1&y=2]]>", "https://a.example.com/?x=1&y=2"},
      // Blank text between elements is not kept by the file parse.
      {"laidOut", "<![CDATA[https://a.example.com/?x=1&y=2]]>", "https://a.example.com/?x=1&y=2"},
      {"ownLine", "\n        https://a.example.com/\n      ",
       "\n        https://a.example.com/\n      "},
      {"character", "https://a.example.com/\xe2\x98\xba&lt;",
       "https://a.example.com/\xe2\x98\xba<"},
      {"markup", "<b>bold</b>", "bold tail"},
      {"commented", "after ", "after comment"},
      {"spaced", "  padded  ", "  padded  "},
      {"selfClosed", "<default>", "<default>"},
      {"absent", "<default>", "<default>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(property("app", c.property), c.xmlText) << c.property;
    EXPECT_EQ(client.getNamespacePropertyText("app", c.property, "<default>"), c.text)
        << c.property;
  }
  EXPECT_EQ(client.getNamespacePropertyText("other", "amp", nullptr), "");
}

TEST_F(LocalConfigTest, ReadsOnlyTheLinksOfTheFirstHostRedirections) {
  writeConfig(kShapes);
  ASSERT_TRUE(load());
  expectRewrites({
      {"https://old.example.com/a", "https://new.example.com/a"},
      {"https://empty-to.example.com/a", "https://empty-to.example.com/a"},
      {"https://no-from.example.com/a", "https://no-from.example.com/a"},
      {"https://second-a.example.com/a", "https://second-a.example.com/a"},
      {"https://second-b.example.com/a", "https://second-b.example.com/a"},
  });
}

TEST_F(LocalConfigTest, LinkFieldsComeFromTheFirstLinkAtTheirPosition) {
  // Position 2 takes its `to` from the first element's second link and its
  // `from` from the second element's, which is where "link[2]/from" and
  // "link[2]/to" first select something; other children do not count.
  writeConfig(R"(<Q7Config><redirections>
    <hostRedirections>
      <link><from>a.example.com</from><to>b.example.com</to></link>
      <!-- a comment --><other><from>o.example.com</from><to>p.example.com</to></other>
      <link><to>c.example.com</to></link>
    </hostRedirections>
    <hostRedirections>
      <link><from>x.example.com</from><to>y.example.com</to></link>
      <link><from>d.example.com</from><from>e.example.com</from><to>f.example.com</to></link>
      <link><from>g.example.com</from><to>h.example.com</to></link>
    </hostRedirections>
  </redirections></Q7Config>)");
  ASSERT_TRUE(load());
  expectRewrites({
      {"https://a.example.com/", "https://b.example.com/"},
      {"https://d.example.com/", "https://c.example.com/"},
      {"https://x.example.com/", "https://x.example.com/"},
      {"https://e.example.com/", "https://e.example.com/"},
      {"https://o.example.com/", "https://o.example.com/"},
      {"https://g.example.com/", "https://h.example.com/"},
  });
}

TEST_F(LocalConfigTest, ReadsEveryLinkOfALargeFile) {
  const int kLinks = 20000;
  std::string content = "<Q7Config><redirections><hostRedirections>";
  for (int i = 0; i < kLinks; ++i) {
    const std::string n = std::to_string(i);
    content += "<link><from>h" + n + ".example.com</from><to>n" + n + ".example.com</to></link>";
  }
  content += "</hostRedirections></redirections></Q7Config>";
  writeConfig(content);
  ASSERT_TRUE(load());
  for (int i : {0, 1, kLinks / 2, kLinks - 1}) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(client.getRedirectionUrl("https://h" + n + ".example.com/a"),
              "https://n" + n + ".example.com/a");
  }
}

// A configuration inside a property or a link is that property's or link's
// text and nothing of its own, so that nesting one in another keeps each
// part of the file once, not once per level.
TEST_F(LocalConfigTest, AConfigurationInsideAPropertyOrALinkIsOnlyItsText) {
  const std::string innerNamespace =
      "<Q7Config><config><namespace name=\"inner\"><p name=\"y\">v</p></namespace></config>"
      "</Q7Config>";
  const std::string innerLink =
      "<Q7Config><redirections><hostRedirections><link><from>in.example.com</from>"
      "<to>in2.example.com</to></link></hostRedirections></redirections></Q7Config>";
  writeConfig("<Q7Config><config><namespace name=\"outer\"><p name=\"x\">" + innerNamespace +
              "</p><p name=\"z\">w</p></namespace></config><redirections><hostRedirections>"
              "<link><from>out.example.com" +
              innerLink +
              "</from><to>out2.example.com</to></link>"
              "<link><from>b.example.com</from><to>b2.example.com</to></link>"
              "</hostRedirections></redirections></Q7Config>");
  ASSERT_TRUE(load());
  expectLookups(
      {{"outer", "x", innerNamespace.c_str()}, {"outer", "z", "w"}, {"inner", "y", "<default>"}});
  expectRewrites({
      {"https://in.example.com/a", "https://in.example.com/a"},
      {"https://b.example.com/a", "https://b2.example.com/a"},
      {"https://out.example.comin.example.comin2.example.com/a", "https://out2.example.com/a"},
  });
}

TEST_F(LocalConfigTest, AWellShapedFileLoadsWithoutLogLines) {
  testhost::GlobalLogCapture log;
  writeConfig(
      "<Q7Config><config><namespace name=\"app\"><p name=\"key\">v</p></namespace></config>"
      "<redirections><hostRedirections><link><from>a.example.com</from><to>b.example.com</to>"
      "</link></hostRedirections></redirections></Q7Config>");
  ASSERT_TRUE(load());
  EXPECT_EQ(property("app", "key"), "v");
  EXPECT_EQ(client.getRedirectionUrl("https://a.example.com/"), "https://b.example.com/");
  EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}

TEST_F(LocalConfigTest, FindsTheConfigurationAnywhereInTheDocument) {
  writeConfig(
      "<site><Q7Config><config><namespace name=\"app\"><p name=\"key\">nested</p></namespace>"
      "</config></Q7Config></site>");
  ASSERT_TRUE(load());
  EXPECT_EQ(property("app", "key"), "nested");
}

TEST_F(LocalConfigTest, AFileWithoutSectionsStillCountsAsRead) {
  for (const char* content : {"<Q7Config/>", "<Q7Config><config/></Q7Config>", "<other/>"}) {
    PrefsManagerWrapper fresh(&gateway, info);
    writeConfig(content);
    EXPECT_TRUE(fresh.initLocalConfig()) << content;
    EXPECT_EQ(fresh.getNamespaceProperty("app", "key", "d"), "d") << content;
  }
}

TEST_F(LocalConfigTest, TheLenientParseRepairsUnclosedMarkup) {
  writeConfig(
      "<Q7Config><config><namespace name=\"app\"><p name=\"key\">kept</p></namespace>"
      "<namespace name=\"cut\"><p name=\"key\">open");
  ASSERT_TRUE(load());
  EXPECT_EQ(property("app", "key"), "kept");
}

TEST_F(LocalConfigTest, NoPathOrNoDocumentLoadsNothing) {
  struct Case {
    const char* label;
    std::function<void()> arrange;
  };
  const std::vector<Case> cases = {
      {"null answer", [this] { host.answerNull(kService, "GetLocalConfigXmlPath"); }},
      {"answer not xml",
       [this] { host.answer(kService, "GetLocalConfigXmlPath", "/tmp/Q7Config.xml"); }},
      {"no output element",
       [this] {
         host.answer(kService, "GetLocalConfigXmlPath", "<q7prefs><path>/tmp/x</path></q7prefs>");
       }},
      {"empty output",
       [this] { host.answer(kService, "GetLocalConfigXmlPath", "<q7prefs><output/></q7prefs>"); }},
      {"missing file", [this] { pointAt((folder / "absent.xml").string()); }},
      {"folder", [this] { pointAt(folder.string()); }},
      {"text file", [this] { writeConfig("old.example.com = new.example.com\n"); }},
      {"empty file", [this] { writeConfig(""); }},
      {"internal DTD subset",
       [this] {
         writeConfig(
             "<!DOCTYPE Q7Config [<!ENTITY h \"new.example.com\">]><Q7Config><redirections>"
             "<hostRedirections><link><from>old.example.com</from><to>&h;</to></link>"
             "</hostRedirections></redirections></Q7Config>");
       }},
  };
  for (const Case& c : cases) {
    c.arrange();
    PrefsManagerWrapper fresh(&gateway, info);
    EXPECT_FALSE(fresh.initLocalConfig()) << c.label;
    EXPECT_EQ(fresh.getNamespaceProperty("app", "key", "d"), "d") << c.label;
    EXPECT_EQ(fresh.getRedirectionUrl("https://old.example.com/a"), "https://old.example.com/a")
        << c.label;
  }
}

TEST_F(LocalConfigTest, GetNamespacePropertyReturnsTheDefaultText) {
  EXPECT_EQ(client.getNamespaceProperty("app", "key", "fallback"), "fallback");
  EXPECT_EQ(client.getNamespaceProperty("app", "key", ""), "");
  EXPECT_EQ(client.getNamespaceProperty("app", "key", nullptr), "");
}

TEST(LocalConfigUrlTest, SplitsSchemeAndHostWithPort) {
  ExternalGatewayBase gateway;
  PrefsManagerWrapper client(&gateway, PanelInfo());
  struct Case {
    const char* url;
    const char* protocol;
    const char* host;
  };
  const std::vector<Case> cases = {
      {"", "", ""},
      {"https://a.example.com/x", "https://", "a.example.com"},
      {"http://a.example.com:8080/path/to?q=1", "http://", "a.example.com:8080"},
      {"a.example.com/x", "http://", "a.example.com"},
      {"ftp://a.example.com", "ftp://", "a.example.com"},
      {"https://a.example.com?q=1#top", "https://", "a.example.com?q=1#top"},
      {"x://y://z/w", "x://", "y:"},
      {"://a/b", "://", "a"},
      {"/just/a/path", "http://", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client.getProtocolFromURL(c.url), c.protocol) << c.url;
    EXPECT_EQ(client.getHostNameWithPortFromURL(c.url), c.host) << c.url;
  }
}

TEST_F(LocalConfigTest, RedirectsWholeUrlThenSchemeAndHostThenHost) {
  writeConfig(R"(<Q7Config><redirections><hostRedirections>
    <link><from>https://a.example.com/page</from><to>https://b.example.com/other</to></link>
    <link><from>http://old.example.com:8080</from><to>https://new.example.com</to></link>
    <link><from>cdn.example.com</from><to>cdn2.example.com</to></link>
    <link><from>https://p.example.com/x</from><to>https://whole.example.com/</to></link>
    <link><from>https://p.example.com</from><to>https://scheme.example.com</to></link>
    <link><from>p.example.com</from><to>host.example.com</to></link>
    <link><from>loop.example.com</from><to>loop.example.com.mirror</to></link>
  </hostRedirections></redirections></Q7Config>)");
  ASSERT_TRUE(load());
  expectRewrites({
      {"", ""},
      {"https://a.example.com/page", "https://b.example.com/other"},
      {"https://a.example.com/page?q=1&r=2", "https://b.example.com/other?q=1&r=2"},
      {"https://a.example.com/page/more", "https://a.example.com/page/more"},
      {"http://old.example.com:8080/path/x?back=http://old.example.com:8080/y",
       "https://new.example.com/path/x?back=https://new.example.com/y"},
      {"https://old.example.com:8080/path", "https://old.example.com:8080/path"},
      {"http://old.example.com/path", "http://old.example.com/path"},
      {"ftp://cdn.example.com/file?v=cdn.example.com",
       "ftp://cdn2.example.com/file?v=cdn2.example.com"},
      {"cdn.example.com/file", "cdn2.example.com/file"},
      {"https://p.example.com/x?q", "https://whole.example.com/?q"},
      {"https://p.example.com/y", "https://scheme.example.com/y"},
      {"http://p.example.com/y", "http://host.example.com/y"},
      {"https://loop.example.com/a", "https://loop.example.com.mirror/a"},
      {"https://unknown.example.com/a", "https://unknown.example.com/a"},
  });
}

}  // namespace
