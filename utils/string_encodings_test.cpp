/*
 * Exercises the encoding helpers through tables that pair a plain text with its encoded form.
 * Calls with a logger also check which lines are logged, and failing calls check that the caller's
 * variables keep their values. Base64 is tested both through the generic templates, which take
 * empty input, and through the checked functions, which refuse it. URL escaping is tested as a
 * round trip and decoding again on its own, since it accepts more spellings than the encoder
 * writes. Version fields are preset to 9, which makes an untouched field visible.
 */
#include "utils/string_encodings.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "testing/recording_logger.h"

namespace {

using StringUtils::PackageVersion;

// These repeat the logged messages word for word, so rewording one in the implementation means
// changing it here too.
const char kEncodeInvalid[] = "Invalid arguments to utilEncodeDataInBase64.";
const char kDecodeInvalid[] = "Invalid arguments to utilDecodeBase64Data.";
const char kDecodeFailed[] = "Failed to decode from base 64.";

// Serves the Base64, GUID and URL tables alike. `plain` is the decoded side in each of them, also
// where the test only decodes.
struct Vector {
  std::string plain;
  std::string encoded;
};

// RFC 4648, section 10.
const std::vector<Vector> kRfcVectors = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

// Decodes through the generic routine, which also takes the empty input.
bool decodeGeneric(const std::string& text, std::string& out) {
  bool success = false;
  // Base64Decode appends through the inserter, so leftovers from an earlier call must be cleared
  // first.
  out.clear();
  StringUtils::Base64Decode(text.begin(), text.end(), std::back_inserter(out), success);
  return success;
}

TEST(Base64Encode, FollowsRfcVectorsAndAppends) {
  for (const Vector& v : kRfcVectors) {
    std::string out;
    StringUtils::Base64Encode(v.plain.begin(), v.plain.end(), std::back_inserter(out));
    EXPECT_EQ(out, v.encoded) << v.plain;
    // EncodeDataInBase64 refuses a length of 0, so the empty vector is tested with the template
    // only.
    if (v.plain.empty()) continue;
    // The prefix shows that the function appends to `out` and does not replace it.
    out = "keep:";
    testhost::RecordingLogger rec;
    EXPECT_TRUE(StringUtils::EncodeDataInBase64(v.plain.data(), static_cast<int>(v.plain.size()),
                                                out, rec.asArg()))
        << v.plain;
    EXPECT_EQ(out, "keep:" + v.encoded) << v.plain;
    EXPECT_TRUE(rec.lines().empty()) << v.plain;
  }
}

TEST(Base64Encode, EncodesEveryByteValueAndEmbeddedZeros) {
  // The explicit length is needed because the text begins with a zero byte, where a plain literal
  // would end. 00 FF FE splits into the values 0, 15, 63 and 62, which are "AP/+"; the last 00
  // gives "AA==".
  const std::string bytes("\x00\xFF\xFE\x00", 4);
  std::string out;
  EXPECT_TRUE(StringUtils::EncodeDataInBase64(bytes.data(), 4, out, nullptr));
  EXPECT_EQ(out, "AP/+AA==");
  std::string back;
  EXPECT_TRUE(
      StringUtils::DecodeBase64Data(out.c_str(), static_cast<int>(out.size()), back, nullptr));
  EXPECT_EQ(back, bytes);
}

TEST(Base64Encode, RefusesNullDataAndNonPositiveLength) {
  struct Case {
    const char* data;
    int length;
  };
  const std::vector<Case> cases = {{"abc", 0}, {nullptr, 3}, {"abc", -1}};
  for (const Case& c : cases) {
    testhost::RecordingLogger rec;
    std::string out = "unchanged";
    EXPECT_FALSE(StringUtils::EncodeDataInBase64(c.data, c.length, out, rec.asArg())) << c.length;
    EXPECT_EQ(out, "unchanged") << c.length;
    // A fatal check, as the lines below index the first entry and must not run on an empty list.
    ASSERT_EQ(rec.lines().size(), 1u) << c.length;
    EXPECT_EQ(rec.lines()[0].level, 40);
    EXPECT_EQ(rec.lines()[0].component, "StringUtils");
    EXPECT_EQ(rec.lines()[0].message, kEncodeInvalid);
  }
}

TEST(Base64Decode, FollowsRfcVectors) {
  for (const Vector& v : kRfcVectors) {
    std::string out;
    EXPECT_TRUE(decodeGeneric(v.encoded, out)) << v.encoded;
    EXPECT_EQ(out, v.plain) << v.encoded;
    // The checked function refuses a length of 0, so the empty text stops at the generic decoder.
    if (v.encoded.empty()) continue;
    // Unlike encoding, decoding replaces the old content of `out`.
    out = "old";
    EXPECT_TRUE(StringUtils::DecodeBase64Data(v.encoded.c_str(), static_cast<int>(v.encoded.size()),
                                              out, nullptr))
        << v.encoded;
    EXPECT_EQ(out, v.plain) << v.encoded;
  }
}

TEST(Base64Decode, TakenAndSkippedCharactersAndPadding) {
  // The decoder takes the character run from "0" to "z", which also holds ":", "@", "^" and "_";
  // these count as 0. In "Zm:v" the values are 25, 38, 0 and 47, giving the bytes 102, 96 and 47,
  // or "f`/". Skipped characters do not count towards a group of four, so line breaks may fall
  // anywhere.
  const std::vector<Vector> cases = {
      {"foobar", "Zm9v\r\nYmFy\n"},
      {"foo", " Z m\t9 v "},
      {"foo", "Zm-9v"},     // "-" lies outside the taken range
      {"foo", "Z|m~9v"},    // so do "|" and "~"
      {"foo", "\xC3Zm9v"},  // and every byte above 127
      {"ff", "Zg==Zg=="},   // decoding goes on after padding
      {"fo"
       "foo",
       "Zm8=Zm9v"},
      {std::string(3, '\0'), "::::"},  // taken outside the alphabet: value of "A"
      {"f`/", "Zm:v"},                 // the same as ZmAv
      {"f`/", "Zm@v"},
      {std::string(3, '\0'), "AA^_"},
      {"", "   \n"},
  };
  for (const Vector& c : cases) {
    std::string out;
    EXPECT_TRUE(decodeGeneric(c.encoded, out)) << c.encoded;
    EXPECT_EQ(out, c.plain) << c.encoded;
  }
}

TEST(Base64Decode, MalformedGroupsFailAndLeaveOutputUntouched) {
  // A group fails when it is complete but wrongly padded, or when the text ends inside it. "Zm9v="
  // decodes "foo" and then ends with one character pending, so the whole text is refused.
  const std::vector<std::string> cases = {
      "Zm9",      // last group of three
      "Zm9vY",    // last group of one
      "Zm9v=",    // padding alone after a full group
      "=m9v",     // group starting with padding
      "Z=9v",     // padding in second place
      "Zg=v",     // third "=" without a fourth
      "Zg==Zg=",  // second group incomplete
      "====",
  };
  for (const std::string& input : cases) {
    std::string scratch;
    EXPECT_FALSE(decodeGeneric(input, scratch)) << input;

    testhost::RecordingLogger rec;
    std::string out = "unchanged";
    EXPECT_FALSE(StringUtils::DecodeBase64Data(input.c_str(), static_cast<int>(input.size()), out,
                                               rec.asArg()))
        << input;
    EXPECT_EQ(out, "unchanged") << input;
    EXPECT_EQ(rec.messages(), std::vector<std::string>{kDecodeFailed}) << input;

    rec.clear();
    // The recorder's own address serves as a value that decoding would not produce; it is only
    // compared, never read through. In the same way -5 cannot be a decoded size.
    unsigned char* sentinel = reinterpret_cast<unsigned char*>(&rec);
    unsigned char* bytes = sentinel;
    int length = -5;
    EXPECT_FALSE(StringUtils::DecodeBase64Data(input.c_str(), static_cast<int>(input.size()),
                                               &bytes, length, rec.asArg()))
        << input;
    EXPECT_EQ(bytes, sentinel) << input;
    EXPECT_EQ(length, -5) << input;
    EXPECT_EQ(rec.messages(), std::vector<std::string>{kDecodeFailed}) << input;
  }
}

TEST(Base64Decode, RefusesNullDataAndZeroLength) {
  struct Case {
    const char* data;
    int length;
  };
  const std::vector<Case> cases = {{"Zg==", 0}, {nullptr, 4}};
  for (const Case& c : cases) {
    testhost::RecordingLogger rec;
    std::string out = "unchanged";
    EXPECT_FALSE(StringUtils::DecodeBase64Data(c.data, c.length, out, rec.asArg()));
    EXPECT_EQ(out, "unchanged");
    int length = -5;
    EXPECT_FALSE(StringUtils::DecodeBase64Data(c.data, c.length, nullptr, length, rec.asArg()));
    EXPECT_EQ(length, -5);
    // Each of the two calls must log its own line. The null array pointer in the second is
    // allowed, so the refusal comes from the data or the length.
    EXPECT_EQ(rec.messages(), (std::vector<std::string>{kDecodeInvalid, kDecodeInvalid}));
  }
}

TEST(Base64Decode, LengthIsOnlyCheckedForZero) {
  std::string out;
  // A length of 1 still decodes all eight characters, as the end of the text is found by its
  // terminating zero.
  EXPECT_TRUE(StringUtils::DecodeBase64Data("Zm9vYmFy", 1, out, nullptr));
  EXPECT_EQ(out, "foobar");
}

TEST(Base64Decode, ByteFormHandsOverANewArray) {
  unsigned char* bytes = nullptr;
  int length = 0;
  ASSERT_TRUE(StringUtils::DecodeBase64Data("AP/+", 4, &bytes, length, nullptr));
  // Length and pointer are checked fatally before the array is read. A full group without padding
  // gives three bytes.
  ASSERT_EQ(length, 3);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0xFF);
  EXPECT_EQ(bytes[2], 0xFE);
  delete[] bytes;
}

TEST(Base64Decode, ByteFormWithNullPointerReportsLengthOnly) {
  int length = 0;
  EXPECT_TRUE(StringUtils::DecodeBase64Data("Zm9vYg==", 8, nullptr, length, nullptr));
  // The eight characters stand for "foob", whose 4 bytes are counted although no array is handed
  // over.
  EXPECT_EQ(length, 4);
}

TEST(Base64Decode, ByteFormEmptyResultLeavesPointerTarget) {
  unsigned char marker = 0;
  unsigned char* bytes = &marker;
  int length = 7;
  // Blanks and line breaks are skipped, so no group is ever started: that is a success with no
  // bytes. No array is made then, and a caller may call delete[] on the pointer only if it was
  // null beforehand or the length is above 0.
  EXPECT_TRUE(StringUtils::DecodeBase64Data(" \n", 2, &bytes, length, nullptr));
  EXPECT_EQ(length, 0);
  EXPECT_EQ(bytes, &marker);
}

TEST(GUIDToBase64, GivesUrlSafeFormWithoutPadding) {
  // Braces, dashes and letter case make no difference to the result. The bytes 00 11 22 give the
  // values 0, 1, 4 and 34, or "ABEi", which shows that the text's byte order is kept. The last
  // GUID is made of bits that encode to "+" and "/", so it covers both replacements: FB FF BF
  // gives "+/+/" and then "-_-_".
  const std::vector<Vector> cases = {
      {"{00000000-0000-0000-0000-000000000000}", std::string(22, 'A')},
      {"00112233-4455-6677-8899-AABBCCDDEEFF", "ABEiM0RVZneImaq7zN3u_w"},
      {"00112233445566778899aabbccddeeff", "ABEiM0RVZneImaq7zN3u_w"},
      {"{FBFFBFFB-EFBE-FBEF-BEFB-FFBFFBEFBEFB}", "-_-_---------_-_-----w"},
  };
  for (const Vector& c : cases) {
    std::string guid = c.plain;
    testhost::RecordingLogger rec;
    EXPECT_TRUE(StringUtils::GUIDToBase64(guid, rec.asArg())) << c.plain;
    EXPECT_EQ(guid, c.encoded) << c.plain;
    EXPECT_TRUE(rec.lines().empty()) << c.plain;
  }
}

TEST(GUIDToBase64, PairsThatAreNotHexGiveZeroBytes) {
  std::string guid = "zz";
  EXPECT_TRUE(StringUtils::GUIDToBase64(guid, nullptr));
  // One zero byte encodes to "AA==", and the two padding characters are cut.
  EXPECT_EQ(guid, "AA");
}

TEST(GUIDToBase64, NoBytesFailsWithGlobalThenPerCallLine) {
  // Both inputs leave no digits once braces and dashes are removed. The list holds C strings, so
  // each round builds its own std::string.
  for (const std::string input : {"", "{}--"}) {
    testhost::GlobalLogCapture global;
    testhost::RecordingLogger rec;
    std::string guid = input;
    EXPECT_FALSE(StringUtils::GUIDToBase64(guid, rec.asArg())) << input;
    EXPECT_EQ(guid, input);
    // Two different lines are expected in two places: the encoder's complaint in the process-wide
    // log alone, the GUID failure in the caller's logger alone.
    ASSERT_EQ(global.lines().size(), 1u) << input;
    EXPECT_EQ(global.lines()[0].level, 40);
    EXPECT_EQ(global.lines()[0].module, "BriselUtils");
    EXPECT_EQ(global.lines()[0].component, "StringUtils");
    EXPECT_EQ(global.lines()[0].message, kEncodeInvalid);
    ASSERT_EQ(rec.lines().size(), 1u) << input;
    EXPECT_EQ(rec.lines()[0].level, 40);
    EXPECT_EQ(rec.lines()[0].component, "StringUtils");
    EXPECT_EQ(rec.lines()[0].message, "Failed to convert GUID to Base64");
  }
}

TEST(IsValidUTF8, TakesWellFormedTextAndRefusesEveryIllFormedSequence) {
  struct Case {
    std::string text;
    bool valid;
  };
  // The longest accepted row ends with F4 8F BF BF, which is U+10FFFF, the highest code point. A
  // zero byte inside the text is valid, so the length must come from the string and not from a
  // terminator.
  const std::vector<Case> cases = {
      {"", true},
      {"plain ASCII", true},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},
      {std::string("a\0b", 3), true},
      {"\x80", false},              // a continuation byte alone
      {"\xC3", false},              // cut short
      {"\xE2\x82", false},          // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xF0\x80\x80\xAF", false},  // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},  // no such lead byte
      {"ok\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StringUtils::IsValidUTF8(c.text), c.valid) << c.text;
}

TEST(URLEncoding, EscapesAllButUnreservedBytes) {
  const std::vector<Vector> cases = {
      {"", ""},
      {"a b", "a%20b"},
      {"&/", "%26%2F"},
      {"~", "~"},
      {"100%", "100%25"},
      {"\xC3\xA9", "%C3%A9"},
      {"AZaz09-_.!~*'()", "AZaz09-_.!~*'()"},
      {":/?#[]@$&+,;= ", "%3A%2F%3F%23%5B%5D%40%24%26%2B%2C%3B%3D%20"},
      {"\"<>\\^`{|}\n", "%22%3C%3E%5C%5E%60%7B%7C%7D%0A"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const Vector& c : cases) {
    std::string text = c.plain;
    EXPECT_TRUE(StringUtils::GetURLEncodedString(text)) << c.plain;
    EXPECT_EQ(text, c.encoded) << c.plain;
    // Decoding the encoder's output must give the start text back. A plus sign survives because it
    // is written as "%2B", and a space is written as "%20", never as "+".
    EXPECT_TRUE(StringUtils::GetURLDecodedString(text)) << c.encoded;
    EXPECT_EQ(text, c.plain) << c.encoded;
  }
}

const std::vector<std::string> kInvalidUTF8 = {
    "\xC3",              // truncated
    "\xC0\xAF",          // overlong
    "\xE0\x80\xAF",      // overlong, three bytes
    "\xED\xA0\x80",      // surrogate
    "\xF4\x90\x80\x80",  // above U+10FFFF
    "\xF5\x80\x80\x80",
    "\xFF",
    "a\x80",
};

TEST(URLEncoding, InvalidUTF8FailsAndLeavesText) {
  // Raw bytes are refused in both directions: the decoder checks its input before it looks for
  // escapes, though these texts contain none.
  for (const std::string& input : kInvalidUTF8) {
    std::string text = input;
    EXPECT_FALSE(StringUtils::GetURLEncodedString(text)) << input;
    EXPECT_EQ(text, input);
    EXPECT_FALSE(StringUtils::GetURLDecodedString(text)) << input;
    EXPECT_EQ(text, input);
  }
}

TEST(URLDecoding, UnescapesPlusAndPercentEscapes) {
  // Covers forms the encoder does not write: "+" for a space, lower-case digits, unescaped UTF-8
  // and incomplete escapes. In "%2b+" the escaped plus stays a plus while the bare one becomes a
  // space.
  const std::vector<Vector> cases = {
      {"a b", "a+b"},
      {"+", "%2B"},
      {"+ ", "%2b+"},
      {"\xC3\xA9", "%C3%a9"},
      {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"%", "%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"%A", "%%41"},
      {"%41", "%2541"},  // unescaped once only
      {std::string("\0", 1), "%00"},
  };
  for (const Vector& c : cases) {
    std::string text = c.encoded;
    EXPECT_TRUE(StringUtils::GetURLDecodedString(text)) << c.encoded;
    EXPECT_EQ(text, c.plain) << c.encoded;
  }
}

TEST(URLDecoding, EscapesGivingInvalidUTF8FailAndLeaveText) {
  // All of these are plain ASCII and pass the first UTF-8 check; only the decoded bytes are
  // refused. "%C3+" becomes C3 followed by a space, which is not a continuation byte.
  for (const std::string input : {"%FF", "%80", "a%C3", "%C0%AF", "%ED%A0%80", "%C3+"}) {
    std::string text = input;
    EXPECT_FALSE(StringUtils::GetURLDecodedString(text)) << input;
    EXPECT_EQ(text, input);
  }
}

void expectVersion(const PackageVersion& v, const PackageVersion& expected,
                   const std::string& label) {
  EXPECT_EQ(v.major, expected.major) << label;
  EXPECT_EQ(v.minor, expected.minor) << label;
  EXPECT_EQ(v.patch, expected.patch) << label;
  EXPECT_EQ(v.build, expected.build) << label;
}

TEST(PackageVersion, FillsOnlyTheFieldsTheTextNames) {
  struct Case {
    std::string text;
    PackageVersion expected;
  };
  // A field without a piece keeps its 9, while an empty piece sets 0: "1.2" would leave the patch
  // at 9, but "1.2." makes it 0. Pieces are read as atoi does, so " 10" gives 10, "3x" gives 3 and
  // "a" gives 0. A fifth piece is ignored.
  const std::vector<Case> cases = {
      {"1.2.3", {1, 2, 3, 9}}, {"1.2.3.4", {1, 2, 3, 4}}, {"1.2.3.4.5", {1, 2, 3, 4}},
      {"1..3", {1, 0, 3, 9}},  {"", {9, 9, 9, 9}},        {"7", {7, 9, 9, 9}},
      {"1.2.", {1, 2, 0, 9}},  {"a.b", {0, 0, 9, 9}},     {" 10.-2.3x", {10, -2, 3, 9}},
  };
  for (const Case& c : cases) {
    PackageVersion v{9, 9, 9, 9};
    EXPECT_TRUE(StringUtils::GetPackageVersionFromPackageVersionString(c.text, v)) << c.text;
    expectVersion(v, c.expected, c.text);
  }
}

TEST(PackageVersion, ComparesFieldByField) {
  struct Case {
    PackageVersion a, b;
    int expected;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 4}, {1, 2, 10, 0}, -1}, {{1, 2, 10, 0}, {1, 2, 3, 4}, 1},
      {{1, 2, 3, 4}, {1, 2, 3, 4}, 0},   {{2, 0, 0, 0}, {1, 9, 9, 9}, 1},
      {{1, 0, 0, 0}, {1, 0, 0, 1}, -1},  {{-1, 0, 0, 0}, {0, 0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringUtils::ComparePackageVersion(c.a, c.b), c.expected)
        << c.a.major << "." << c.a.minor << "." << c.a.patch << "." << c.a.build;
  }
}

}  // namespace
