// Writes the seed corpora of the fuzz targets: small valid inputs of each
// form, made with the library's own writers and the formats' reference
// libraries where there are any, and the example sessions' messages.
//   fuzz_seeds <source folder>   writes <source folder>/fuzz/corpus/<target>/
#include <plist/plist.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "clients/records/alert_data.h"
#include "clients/records/alert_with_list_data.h"
#include "clients/records/dock_data.h"
#include "clients/records/header_bar_data.h"
#include "clients/records/notification_icon_data.h"
#include "clients/records/pin_data.h"
#include "clients/records/status_bar_data.h"
#include "clients/records/tray_notification_data.h"
#include "fuzz/fuzz_input.h"
#include "utils/file_utils.h"
#include "utils/xml_parser.h"

namespace {

namespace fs = std::filesystem;
using fuzzing::kFieldSeparator;

// Set once in main before the seed functions run, since write() builds each path from it.
fs::path gCorpus;

// Puts the separator between parts but not after the last, so {"a", "", "b"} keeps its empty
// middle field as two separators in a row. Parts are not escaped, so none may hold the separator
// itself.
std::string fields(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += kFieldSeparator;
    out += parts[i];
  }
  return out;
}

// Replaces a seed of the same name. Nothing clears the folder, so a renamed seed leaves its old
// file behind.
void write(const std::string& target, const std::string& name, const std::string& content) {
  const fs::path folder = gCorpus / target;
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << content;
}

// Building the first byte by count keeps selector 0 as a real NUL byte, which a C string would
// drop.
std::string withSelector(unsigned char selector, const std::string& text) {
  return std::string(1, static_cast<char>(selector)) + text;
}

// The replies a host's peers give most often, queued before a message.
const char* const kCommonReplies[] = {
    "R<relation><relative_name>Q7Container_BL</relative_name>"
    "<relative_version>1.0</relative_version></relation>",
    "R<localizedData><data>Download {0} of {1}</data></localizedData>",
    "R<filePrefs><fileSync>paused</fileSync></filePrefs>",
    "Rtrue",
    "R<profile><profileData><UserGuid>0C5D4E2A-7B1F-4E4B-9A63-2F0D8C1B5E77</UserGuid>"
    "<AccessToken>token-1</AccessToken></profileData></profile>",
    "RSuccess",
    "C1",
    "Z",
};

// Turns each example session into one seed. A command with a name adds ten fields: the eight
// common replies, the message and its payload.
void pluginSeeds(const fs::path& examples) {
  for (const auto& entry : fs::directory_iterator(examples)) {
    // q7config is the configuration example, which configSeeds reads instead.
    if (entry.path().extension() != ".xml" || entry.path().stem() == "q7config") continue;
    BriselUtils::XMLParser session;
    if (!session.initWithXMLPath(entry.path().string())) continue;
    std::vector<std::string> steps;
    int count = 0;
    void* commands = session.getNodeListForXQuery("//messages/command", &count);
    for (int i = 0; i < count; ++i) {
      void* command = session.getNodeAtIndexFromNodeList(commands, i);
      int childCount = 0;
      void* children = session.getChildrenNodeList(command, &childCount);
      // Declared anew for each command, so one without xmlData gets an empty payload and not the
      // previous command's.
      std::string name;
      std::string payload;
      for (int j = 0; j < childCount; ++j) {
        void* child = session.getNodeAtIndexFromNodeList(children, j);
        std::string tag;
        session.getNodeTag(child, tag);
        if (tag == "message") session.getNodeValueAtIndexFromNodeList(children, j, name);
        if (tag == "xmlData") session.getNodeXMLString(child, payload);
      }
      // Skipped before the replies are added, so no replies are queued for a message that never
      // follows.
      if (name.empty()) continue;
      for (const char* reply : kCommonReplies) steps.push_back(reply);
      steps.push_back("M" + name);
      // Added even when empty, so that an M field is followed by its own payload and not by the
      // next command's reply.
      steps.push_back(payload);
    }
    write("plugin", entry.path().stem().string(), fields(steps));
  }
  write("plugin", "reentrant",
        fields({"EInit", "<data/>", "Rtrue", "MWillStartDownload",
                "<xmldata><assetId>TA-1</assetId><isCopyOnly>false</isCopyOnly></xmldata>"}));
  // The backslashed digits are octal escapes: raw bytes 1, 1, 1, 1, 3 after the X, not digit
  // characters.
  write("plugin", "flags", fields({std::string("X\1\1\1\1\3"), "N\7", "<xmldata/>"}));
  write("plugin", "restart",
        fields({"Fshutdown", "MInit", "<data/>",
                "I<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
                "<appletVersion>2.0</appletVersion><appletInstanceID>again</appletInstanceID>"
                "</CommandLineArguments>",
                "N\1", "<xmldata/>"}));
}

// One xml step: operation, two selectors, text.
std::string op(char code, unsigned char first, unsigned char second, const std::string& text) {
  // The xml target reads the text from offset 3, so both selector bytes must be there even for
  // steps that ignore them.
  std::string out(1, code);
  out += static_cast<char>(first);
  out += static_cast<char>(second);
  return out + text;
}

void xmlSeeds() {
  const std::string doc =
      "<root a=\"1\" xmlns:p=\"urn:p\"><item id=\"x\">one</item><!-- note --><p:item>two</p:item>"
      "<![CDATA[raw <text>]]></root>";
  const std::string other = "<other><slot/></other>";
  // T keeps the root as node 0, which the a and t steps then pick with selector 0. Each \x1f ends
  // its own literal because a hex escape would take in any hex digits after it.
  write("xml", "build",
        fields({op('S', 0, 0, doc), op('S', 1, 0, other), op('T', 0, 0, ""),
                op('a', 0, 0, std::string("child\x1f") + "value & <more>"),
                op('t', 0, 0, std::string("attr\x1f") + "q\"uote"), op('w', 0, 0, "")}));
  // The queries keep item of parser 0 as node 0 and slot of parser 1 as node 1, so m moves item
  // across documents. In d, the byte 2 means parser 0 (low bit 0) and node 1 (2 >> 1), which is
  // slot.
  write("xml", "move",
        fields({op('S', 0, 0, doc), op('S', 1, 0, other), op('Q', 0, 0, "//item"),
                op('Q', 1, 0, "//slot"), op('m', 0, 1, ""), op('d', 2, 0, ""), op('X', 1, 0, ""),
                op('w', 0, 0, "")}));
  // The list holds root, item and p:item; selector 1 keeps item, then the last entry is kept too.
  // The closing w with byte 2 therefore reads node 1, p:item.
  write("xml", "queries",
        fields({op('S', 0, 0, doc), op('L', 0, 1, "//*"), op('K', 0, 0, ""), op('V', 0, 0, "//@a"),
                op('Q', 0, 0, "//@id"), op('s', 0, 0, std::string("//item\x1f") + "new"),
                op('w', 2, 0, "")}));
  // No step parses a text into parser 0 here, so c meets a parser without a document.
  write("xml", "create",
        fields({op('c', 0, 0, std::string("fresh\x1f") + "text"), op('S', 1, 0, other),
                op('T', 1, 0, ""), op('m', 0, 1, ""),
                op('p', 1, 0, std::string("k1=v1\x1f") + "k2=v2"), op('w', 1, 0, "")}));
  // The open element is never closed, so this text needs the lenient P step instead of S.
  write("xml", "lenient", fields({op('P', 0, 0, "<root><open>text</root>"), op('w', 0, 0, "")}));
}

template <typename Record>
std::string sample() {
  Record record;
  return record.toXmlString();
}

void recordsSeeds() {
  AlertData alert;
  alert.titleText = "No network";
  alert.alertText = "Check the connection";
  alert.receiver = {"TessalyPanel_UI", "1.0", "ui-1"};
  StatusBarData status;
  status.message = "Syncing 3 files";
  // The order must match cases 0 to 7 of the records target, because the index becomes the
  // selector. Swapping two entries would feed each text to the wrong record type.
  const std::string texts[] = {alert.toXmlString(),     sample<AlertWithListData>(),
                               status.toXmlString(),    sample<NotificationIconData>(),
                               sample<DockData>(),      sample<PinData>(),
                               sample<HeaderBarData>(), sample<TrayNotificationData>()};
  for (unsigned char i = 0; i < 8; ++i) {
    write("records", "record-" + std::to_string(i), withSelector(i, texts[i]));
  }
  // Selectors 8 to 11 take a record and three receiver texts. The first three use texts 0 to 2,
  // but 11 is the tray notification, whose text is at index 7.
  for (unsigned char i = 8; i < 12; ++i) {
    write("records", "receiver-" + std::to_string(i),
          withSelector(i, fields({texts[i == 8    ? 0
                                        : i == 9  ? 1
                                        : i == 10 ? 2
                                                  : 7],
                                  "TessalyPanel_UI", "1.0", "ui-1"})));
  }
  // After the record's text come seven values in the order alertFields assigns them, the
  // receiver's id last.
  write("records", "alert-fields",
        withSelector(12, fields({texts[0], "Title", "Text", "OnAction", "context", "OK", "Cancel",
                                 "Receiver"})));
  // The first seven fields fill the jump data; the rest are read as key and value pairs, here one
  // pair with the key url.
  write("records", "serialised",
        withSelector(13, fields({"client", "https://example.com/back", "openid", "code", "user",
                                 "secret", "true", "url", "https://example.com/update"})));
  const char* const proxyReply =
      "<proxy-preferences><proxy-user>user</proxy-user>"
      "<proxy-password>secret</proxy-password></proxy-preferences>";
  const char* const replies[] = {
      "true",
      proxyReply,
      "<profile><profileData><UserGuid>G</UserGuid></profileData></profile>",
      "1",
      "PII_ShowingNow",
      "/opt/apps/app",
  };
  // File names come from the position in the array, so a reply inserted in the middle renames
  // those after it.
  int n = 0;
  for (const char* reply : replies)
    write("records", "reply-" + std::to_string(n++), withSelector(14, reply));
}

void configSeeds(const fs::path& examples) {
  std::string config;
  BriselUtils::FileUtils::LoadContentOfFileAtPath((examples / "q7config.xml").string(), config,
                                                  nullptr);
  // The seed holds a copy of the example's text, so a change to the example reaches the corpus
  // when this program runs again.
  write("config", "q7config",
        withSelector(0, fields({config, "xelt.panel.tessaly", "UpgradeNowURL",
                                "https://stage.example.com/path?x=1"})));
  write("config", "path-answer",
        withSelector(1, "<q7prefs><output>/nonexistent</output></q7prefs>"));
  write("config", "localize",
        withSelector(2, fields({"IDS_TITLE=Title {0}",
                                "<localizedData><data>Assets {0} of {1}</data></localizedData>",
                                "1", "2", "IDS_EMPTY=Empty", "<localizedData/>", "", ""})));
}

std::string gzipOf(const std::string& text) {
  z_stream stream{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // Asked after the init because the bound depends on the stream's settings. With this much room a
  // single Z_FINISH call can complete.
  std::string out(deflateBound(&stream, text.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Cuts the unused zero bytes that would otherwise follow the gzip data.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string plistOf(bool binary, const char* key, const char* value) {
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, key, plist_new_string(value));
  plist_t list = plist_new_array();
  plist_array_append_item(list, plist_new_uint(7));
  plist_dict_set_item(dict, "Extras", list);
  char* data = nullptr;
  uint32_t length = 0;
  if (binary) {
    plist_to_bin(dict, &data, &length);
  } else {
    plist_to_xml(dict, &data, &length);
  }
  // Copied by length, since a binary property list contains NUL bytes.
  std::string out(data, length);
  free(data);
  // The dictionary owns the string and the array put into it, so freeing it frees them as well.
  plist_free(dict);
  return out;
}

// Writes in the host's byte order; memcpy makes any offset fine for alignment. The four bytes from
// `at` must already lie inside the image.
void putWord(std::string& image, size_t at, uint32_t word) {
  std::memcpy(&image[at], &word, sizeof word);
}

// A 32-bit Mach-O header with one __TEXT segment holding an __info_plist
// section, followed by the section's property list.
std::string machImageWith(const std::string& plist) {
  const size_t header = 28, segment = 56, section = 68;
  // Zero filling leaves unset header fields at 0 and pads the 16-byte segment and section names.
  std::string image(header + segment + section, '\0');
  putWord(image, 0, 0xFEEDFACE);
  putWord(image, 4, 7);   // x86
  putWord(image, 12, 6);  // dynamic library
  putWord(image, 16, 1);
  putWord(image, 20, static_cast<uint32_t>(segment + section));
  putWord(image, header, 1);
  // The command's size counts the section header behind it: 56 + 68 = 124, the same as the
  // header's total for its one command.
  putWord(image, header + 4, static_cast<uint32_t>(segment + section));
  std::memcpy(&image[header + 8], "__TEXT", 6);
  putWord(image, header + 48, 1);
  const size_t sect = header + segment;
  std::memcpy(&image[sect], "__info_plist", 12);
  std::memcpy(&image[sect + 16], "__TEXT", 6);
  putWord(image, sect + 36, static_cast<uint32_t>(plist.size()));
  // The image is still 28 + 56 + 68 = 152 bytes here, exactly where the list is appended below;
  // taken after appending, the offset would be wrong.
  putWord(image, sect + 40, static_cast<uint32_t>(image.size()));
  return image + plist;
}

void formatsSeeds() {
  write("formats", "gzip", withSelector(0, gzipOf("<xmldata><assetId>TA-1</assetId></xmldata>")));
  write("formats", "plist-xml", withSelector(1, plistOf(false, "CFBundleExecutable", "Fuzz")));
  write("formats", "plist-binary", withSelector(1, plistOf(true, "CFBundleExecutable", "Fuzz")));
  write("formats", "macho",
        withSelector(2, machImageWith(plistOf(false, "CFBundleVersion", "4.2.1.7"))));
  write("formats", "macho-binary",
        withSelector(2, machImageWith(plistOf(true, "CFBundleVersion", "1.0"))));
  write("formats", "base64", withSelector(3, "VGVzc2FseSBhc3NldHM="));
  write("formats", "guid", withSelector(3, "{0C5D4E2A-7B1F-4E4B-9A63-2F0D8C1B5E77}"));
  write("formats", "url", withSelector(4, "https%3A%2F%2Fexample.com%2Fa+b%E2%82%AC"));
  // As numbers 4.10 is the later version, 10 against 2, yet as plain text it sorts before 4.2.1.7.
  write("formats", "versions", withSelector(5, fields({"4.2.1.7", "4.10"})));
  write("formats", "numbers", withSelector(6, "0x7fffffff"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <source folder>\n", argv[0]);
    return 2;
  }
  const fs::path source(argv[1]);
  gCorpus = source / "fuzz" / "corpus";
  // Runs first: a missing examples folder throws here, which ends the program before any seed is
  // written.
  pluginSeeds(source / "examples");
  xmlSeeds();
  recordsSeeds();
  configSeeds(source / "examples");
  formatsSeeds();
  return 0;
}
