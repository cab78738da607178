/*
 * Checks the masker with literal texts and their exact expected output. The first test leaves the
 * masker empty, so its results come from the markup and bearer scans inside mask() alone. The
 * second stores values through addSecret and learnFrom, then looks for them in texts where those
 * scans find nothing. The last one tests the name rule that decides which elements and attributes
 * count as secret.
 */
#include "tools/host_simulator/secret_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hostsim {
namespace {

struct MaskCase {
  std::string input;
  std::string expected;
};

TEST(SecretMaskerTest, MasksTokensPasswordsAndBearerValues) {
  const std::vector<MaskCase> cases = {
      {"<profileData><AccessToken>abc.def</AccessToken></profileData>",
       "<profileData><AccessToken>****</AccessToken></profileData>"},
      {"<xmldata><accessToken>t1</accessToken><locale>en_US</locale></xmldata>",
       "<xmldata><accessToken>****</accessToken><locale>en_US</locale></xmldata>"},
      {"<a:access_token x=\"1\">zz</a:access_token>",
       "<a:access_token x=\"1\">****</a:access_token>"},
      {"<proxy-preferences><proxy-user>me</proxy-user><proxy-password>pw</proxy-password>",
       "<proxy-preferences><proxy-user>me</proxy-user><proxy-password>****</proxy-password>"},
      {"<JumpUrlData><proxyPassword>s3</proxyPassword></JumpUrlData>",
       "<JumpUrlData><proxyPassword>****</proxyPassword></JumpUrlData>"},
      {"<login password='hunter2' user=\"me\"/>", "<login password='****' user=\"me\"/>"},
      {"<header param=\"Authorization\">bearer eyJ.x-y</header>",
       "<header param=\"Authorization\">bearer ****</header>"},
      {"token is Bearer  abc123, count 7", "token is Bearer  ****, count 7"},
      // Nothing secret: unchanged.
      {"<AccessToken/><AccessToken></AccessToken>", "<AccessToken/><AccessToken></AccessToken>"},
      // Any word after "bearer" counts as a token: masking too much is the safe side.
      {"the bearer of news", "the bearer **** news"},
      {"<assetId>TA-1</assetId>", "<assetId>TA-1</assetId>"},
      {"a < b and <unclosed", "a < b and <unclosed"},
      // A quoted value holding markup does not hide the secrets in it, whether
      // its tag is closed or not.
      {"<cmd data=\"<AccessToken>s1</AccessToken>\">",
       "<cmd data=\"<AccessToken>****</AccessToken>\">"},
      {"<cmd data=\"<AccessToken>s1</AccessToken>\"",
       "<cmd data=\"<AccessToken>****</AccessToken>\""},
      {"<cmd password=\"p<w\" x=\"1\">", "<cmd password=\"****\" x=\"1\">"},
      {"", ""},
  };
  // One masker can serve all the cases because mask() is const and stores nothing, so a value seen
  // in one case cannot affect the next. The four-character minimum of addSecret does not apply to
  // spans found by the scans, which is why "t1" and "pw" are masked.
  SecretMasker masker;
  for (const MaskCase& c : cases) EXPECT_EQ(masker.mask(c.input), c.expected) << c.input;
}

TEST(SecretMaskerTest, MasksKnownAndLearnedValuesAnywhere) {
  SecretMasker masker;
  masker.addSecret("tok-12345");
  masker.addSecret("ab");  // too short to be masked safely
  // learnFrom passes the element's content through addSecret, so the same length limit holds for
  // learned values.
  masker.learnFrom("<AccessToken>learned-9876</AccessToken>");
  EXPECT_EQ(masker.mask("renewed tok-12345 and learned-9876; ab stays"),
            "renewed **** and ****; ab stays");
  // The escaped text holds no "<", so the markup scan finds no element here and only the stored
  // value produces the mask.
  EXPECT_EQ(masker.mask("&lt;AccessToken&gt;tok-12345&lt;/AccessToken&gt;"),
            "&lt;AccessToken&gt;****&lt;/AccessToken&gt;");
  // Overlapping matches give one mask.
  EXPECT_EQ(masker.mask("<AccessToken>tok-12345</AccessToken>"), "<AccessToken>****</AccessToken>");
}

TEST(SecretMaskerTest, RecognisesSecretElementNames) {
  // Case, "-" and "_" are dropped, and so is the text up to the last colon, before the search:
  // "x:accessToken" is compared as "accesstoken". It is a substring search, which lets
  // "userAccessToken" match.
  for (const char* name :
       {"AccessToken", "accessToken", "access_token", "x:accessToken", "userAccessToken",
        "password", "proxy-password", "ProxyPassword", "refreshToken"}) {
    EXPECT_TRUE(SecretMasker::IsSecretElementName(name)) << name;
  }
  // "token" and "access" each hold only half of "accesstoken", so neither is enough.
  for (const char* name : {"token", "assetId", "header", "UserGuid", "access"}) {
    EXPECT_FALSE(SecretMasker::IsSecretElementName(name)) << name;
  }
}

}  // namespace
}  // namespace hostsim
