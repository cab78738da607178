/*
 * Turns session XML into a Session, or into one error message that names the file and, where
 * known, the line. ReadSessionFile loads the bytes and works out the directory for relative names,
 * ReadSessionText parses them, and SessionReader walks the tree. The walk stores start-up
 * arguments, peers and messages as it meets them. Message defaults and expectations wait until the
 * walk is over, because they depend on the panel identity and on the full list of steps. The first
 * failure sets the error and comes back as false through all the callers.
 */
#include "tools/host_simulator/session.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

#include "tools/host_simulator/input_file.h"
#include "tools/host_simulator/xml_text.h"

namespace hostsim {
namespace {

// Stands in for a session without <CommandLineArguments>. It goes through readIdentity like a
// given element, so its ID, version and instance also become the default target of the messages.
const char kDefaultStartup[] =
    "<CommandLineArguments><appletID>TessalyPanel_BL</appletID>"
    "<appletVersion>1.0</appletVersion><appletInstanceID>panel-1</appletInstanceID>"
    "<appletDIR>/opt/tessaly-host/applets/TessalyPanel</appletDIR>"
    "<isHighDPI>0</isHighDPI></CommandLineArguments>";

// Empty text counts as blank too, since the search then finds nothing.
bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Strips blanks at both ends and keeps those inside: for " off\n" begin is 1 and end is 3, which
// gives "off". Text of blanks only gives an empty string.
std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// "cfg.xml" under "/base" becomes "/base/cfg.xml", while an absolute name is kept as it is. An
// empty name stays empty and does not turn into the directory itself.
std::string JoinPath(const std::string& directory, const std::string& name) {
  if (name.empty() || name[0] == '/' || directory.empty()) return name;
  return directory + "/" + name;
}

// Serves a single read: the identity and explicitFields collected on the way are not cleared by
// read(). It keeps references to its four arguments, so they must outlive it.
class SessionReader {
 public:
  SessionReader(const std::string& path, const std::string& directory, Session& out,
                std::string& error)
      : path(path), directory(directory), out(out), error(error) {}

  // Accepts the top-level elements in any order. To allow that, it works in three stages: collect
  // everything, fill in message defaults, then resolve expectations.
  bool read(xmlNode* root) {
    // Steps, answers and expectations are appended below, so anything left in `out` by an earlier
    // read has to go first.
    out = Session();
    out.path = path;
    if (NodeName(root) != "session") {
      return fail(root, "the root element must be <session>, not <" + NodeName(root) + ">");
    }
    bool ok = true;
    bool sawStartup = false;
    // These pointers lead into the parsed document, which the caller keeps alive until read()
    // returns.
    std::vector<xmlNode*> expectationBlocks;
    forEachElement(root, ok, [&](xmlNode* child, const std::string& name) {
      if (name == "description") {
        out.description = Trimmed(NodeText(child));
      } else if (name == "CommandLineArguments") {
        // A second identity would silently replace parts of the first, so it is refused.
        // <messages>, <peers> and <expectations> may be repeated, and their entries add up in
        // document order.
        if (sawStartup) return fail(child, "<CommandLineArguments> is given twice");
        sawStartup = true;
        out.startupArguments = SerializeNode(child);
        readIdentity(child);
      } else if (name == "peers") {
        return readPeers(child);
      } else if (name == "messages") {
        return readMessages(child);
      } else if (name == "finalize") {
        out.finalizeText = NodeText(child);
      } else if (name == "expectations") {
        expectationBlocks.push_back(child);
      } else {
        return unknown(child, "session");
      }
      return true;
    });
    if (!ok) return false;
    // The default applies as a whole or not at all. A given <CommandLineArguments> without an
    // appletVersion leaves panelVersion empty and does not borrow "1.0" from the default text.
    if (!sawStartup) {
      out.startupArguments = kDefaultStartup;
      std::string ignored;
      int line = 0;
      XmlDocPtr doc = ParseXml(kDefaultStartup, ignored, line);
      if (doc != nullptr) readIdentity(xmlDocGetRootElement(doc.get()));
    }
    // Messages read before the identity was known take the defaults now.
    for (SessionStep& step : out.steps) applyDefaults(step);
    // Resolving a step needs the final number of messages and all their names, so an
    // <expectations> block placed before <messages> works as well.
    for (xmlNode* block : expectationBlocks) {
      if (!readExpectations(block)) return false;
    }
    return true;
  }

 private:
  // Calls visit(child, name) for the child elements in document order until one returns false.
  // `ok` is both the loop condition and the result, so the caller must set it to true first. Text
  // other than blanks is an error, which catches stray words between elements; other nodes, such
  // as comments, are passed over.
  template <typename Visit>
  void forEachElement(xmlNode* parent, bool& ok, Visit visit) {
    for (xmlNode* child = parent->children; ok && child != nullptr; child = child->next) {
      if (child->type == XML_ELEMENT_NODE) {
        ok = visit(child, NodeName(child));
      } else if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) &&
                 !IsBlank(NodeText(child))) {
        ok = fail(child, "unexpected text in <" + NodeName(parent) + ">");
      }
    }
  }

  // Returns false so that a caller can report and leave in one statement. The line is left out
  // when it is not known, giving "s.xml: ..." and not "s.xml:0: ...".
  bool fail(const xmlNode* node, const std::string& message) {
    const long line = node != nullptr ? xmlGetLineNo(node) : 0;
    error = path + (line > 0 ? ":" + std::to_string(line) : "") + ": " + message;
    return false;
  }

  bool unknown(const xmlNode* node, const std::string& parent) {
    return fail(node, "unknown element <" + NodeName(node) + "> in <" + parent + ">");
  }

  // A absent attribute is no error and yields the fallback. A given one must match exactly:
  // "True", "1" or " true" are refused, as the text is not trimmed.
  bool readBool(xmlNode* node, const char* attribute, bool fallback, bool& value) {
    if (!HasAttribute(node, attribute)) {
      value = fallback;
      return true;
    }
    const std::string text = NodeAttribute(node, attribute);
    if (text != "true" && text != "false") {
      return fail(node, std::string("attribute ") + attribute + " must be \"true\" or \"false\"");
    }
    value = text == "true";
    return true;
  }

  // Callers check first that the attribute exists, since an empty text is refused here.
  bool readInt(xmlNode* node, const char* attribute, int& value) {
    const std::string text = NodeAttribute(node, attribute);
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old value would make a
    // good number fail.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The empty test is needed because strtol stops at once on "" with *end already '\0'. The
    // range 0 to 1000000 makes the cast to int lossless and keeps a session from writing -1, the
    // value that means "not given" for count and level.
    if (text.empty() || *end != '\0' || errno != 0 || parsed < 0 || parsed > 1000000) {
      return fail(
          node, std::string("attribute ") + attribute + " must be a number, not \"" + text + "\"");
    }
    value = static_cast<int>(parsed);
    return true;
  }

  // Takes the texts untrimmed, and a field given twice keeps its last value. Fields not present
  // leave the members as they are, which is empty on the first call.
  void readIdentity(xmlNode* startup) {
    for (xmlNode* child = FirstElementChild(startup); child != nullptr; child = child->next) {
      if (child->type != XML_ELEMENT_NODE) continue;
      const std::string name = NodeName(child);
      if (name == "appletID") panelID = NodeText(child);
      if (name == "appletVersion") panelVersion = NodeText(child);
      if (name == "appletInstanceID") panelInstance = NodeText(child);
    }
  }

  // Overwrites only the settings the session names, so the others keep the defaults of
  // PeerSettings. Single values given twice keep the last one, while preferences and answers
  // accumulate.
  bool readPeers(xmlNode* peers) {
    PeerSettings& settings = out.peers;
    bool ok = true;
    forEachElement(peers, ok, [&](xmlNode* child, const std::string& name) {
      if (name == "fileSync") {
        settings.fileSync = Trimmed(NodeText(child));
      } else if (name == "privateCloud") {
        settings.privateCloud = Trimmed(NodeText(child));
      } else if (name == "clientID") {
        settings.clientID = NodeText(child);
      } else if (name == "profile") {
        // The attribute says "absent" but the setting says "has", hence the negation. A plain
        // <profile accessToken="tok"/> keeps the profile and the default userGuid.
        bool absent = false;
        if (!readBool(child, "absent", false, absent)) return false;
        settings.hasProfile = !absent;
        settings.userGuid = NodeAttribute(child, "userGuid", settings.userGuid);
        settings.accessToken = NodeAttribute(child, "accessToken", settings.accessToken);
      } else if (name == "localConfig") {
        if (!HasAttribute(child, "path")) return fail(child, "<localConfig> needs a path");
        settings.localConfigPath = JoinPath(directory, NodeAttribute(child, "path"));
      } else if (name == "dictionary") {
        if (!HasAttribute(child, "path")) return fail(child, "<dictionary> needs a path");
        settings.dictionaryPath = JoinPath(directory, NodeAttribute(child, "path"));
      } else if (name == "preferences") {
        return readPreferenceSeeds(child);
      } else if (name == "answer") {
        // Selectors left out become empty strings, which match anything.
        PeerAnswer answer;
        answer.line = static_cast<int>(xmlGetLineNo(child));
        answer.targetType = NodeAttribute(child, "targetType");
        answer.targetID = NodeAttribute(child, "targetID");
        answer.message = NodeAttribute(child, "message");
        if (!readBool(child, "noReply", false, answer.noReply)) return false;
        answer.reply = PayloadText(child);
        settings.answers.push_back(answer);
      } else {
        return unknown(child, "peers");
      }
      return true;
    });
    return ok;
  }

  // Seeds are appended in document order without looking for a repeated key. One without an appID
  // belongs to the panel's own preferences.
  bool readPreferenceSeeds(xmlNode* block) {
    bool ok = true;
    forEachElement(block, ok, [&](xmlNode* child, const std::string& name) {
      if (name != "pref") return unknown(child, "preferences");
      if (!HasAttribute(child, "key")) return fail(child, "<pref> needs a key");
      out.peers.preferences.push_back({NodeAttribute(child, "appID", kPanelPrefsAppID),
                                       NodeAttribute(child, "key"), NodeText(child)});
      return true;
    });
    return ok;
  }

  bool readMessages(xmlNode* block) {
    bool ok = true;
    forEachElement(block, ok, [&](xmlNode* child, const std::string& name) {
      if (name != "command") return unknown(child, "messages");
      return readCommand(child);
    });
    return ok;
  }

  // The `command` form of a message. Fields it leaves out take the values a
  // host uses for a message from the panel's UI applet to the panel.
  bool readCommand(xmlNode* command) {
    SessionStep step;
    step.line = static_cast<int>(xmlGetLineNo(command));
    step.name = NodeAttribute(command, "name");
    HostMessage& m = step.message;
    // Both maps point into the local `step`, so the values must be filled in before it is copied
    // into out.steps at the end.
    std::map<std::string, std::string*> texts = {{"requestID", &m.requestID},
                                                 {"targetType", &m.targetType},
                                                 {"targetID", &m.targetID},
                                                 {"targetVersion", &m.targetVersion},
                                                 {"targetInstanceID", &m.targetInstanceID},
                                                 {"sourceID", &m.sourceID},
                                                 {"sourceVersion", &m.sourceVersion},
                                                 {"sourceInstanceID", &m.sourceInstanceID},
                                                 {"message", &m.message}};
    std::map<std::string, bool*> flags = {{"isAsync", &m.isAsync},
                                          {"enableLog", &m.enableLog},
                                          {"mainThread", &m.mainThread},
                                          {"isMsgExternal", &m.isMsgExternal}};
    // Also covers <xmlData> and the flags: insert() reports false in `second` when the name is
    // already there.
    std::set<std::string> seen;
    bool sawMessage = false;
    bool ok = true;
    forEachElement(command, ok, [&](xmlNode* child, const std::string& name) {
      if (!seen.insert(name).second) {
        return fail(child, "<" + name + "> is given twice in this command");
      }
      if (auto text = texts.find(name); text != texts.end()) {
        *text->second = NodeText(child);
        // The step is not in out.steps yet, so the current size is the index it will get.
        // applyDefaults looks the field up under that same index.
        explicitFields.insert({out.steps.size(), name});
        if (name == "message") sawMessage = true;
      } else if (auto flag = flags.find(name); flag != flags.end()) {
        // Flags may have blanks around them, whereas the text fields above are stored exactly as
        // written.
        const std::string value = Trimmed(NodeText(child));
        if (value != "true" && value != "false") {
          return fail(child, "<" + name + "> must be \"true\" or \"false\"");
        }
        *flag->second = value == "true";
      } else if (name == "xmlData") {
        m.xmlData = PayloadText(child);
      } else {
        return unknown(child, "command");
      }
      return true;
    });
    if (!ok) return false;
    // An empty <message/> is refused like none at all.
    if (!sawMessage || m.message.empty()) return fail(command, "the command has no <message>");
    out.steps.push_back(step);
    return true;
  }

  // `step` must be an element of out.steps, because its index comes from its distance to the start
  // of the array. The flags, xmlData and message are not touched here.
  void applyDefaults(SessionStep& step) {
    const size_t index = static_cast<size_t>(&step - out.steps.data());
    // Goes by whether the element was written, not by whether the value is empty: an explicit
    // <targetID/> stays empty and lets a session send a message without a target.
    auto fill = [&](const char* field, std::string& value, const std::string& fallback) {
      if (explicitFields.count({index, field}) == 0) value = fallback;
    };
    HostMessage& m = step.message;
    fill("targetType", m.targetType, "Applet");
    fill("targetID", m.targetID, panelID);
    fill("targetVersion", m.targetVersion, panelVersion);
    fill("targetInstanceID", m.targetInstanceID, panelInstance);
    fill("sourceID", m.sourceID, "TessalyPanel_UI");
    fill("sourceVersion", m.sourceVersion, "1.0");
    fill("sourceInstanceID", m.sourceInstanceID, "ui-1");
    // Numbers from 1 over all messages, including those with their own ID: if only the second of
    // three gives one, the others get "req-1" and "req-3".
    fill("requestID", m.requestID, "req-" + std::to_string(index + 1));
  }

  // Turns the step attribute into a step number. Without the attribute, an optional step leaves
  // e.step at kAnyStep. The order of the tests settles ambiguous texts: the two reserved words win
  // over command names, and names win over numbers.
  bool resolveStep(xmlNode* node, bool required, Expectation& e) {
    if (!HasAttribute(node, "step")) {
      if (required) return fail(node, "<" + NodeName(node) + "> needs a step");
      return true;
    }
    const std::string text = NodeAttribute(node, "step");
    e.stepText = text;
    const int last = static_cast<int>(out.steps.size());
    if (text == "initialize") {
      e.step = 0;
      return true;
    }
    if (text == "finalize") {
      // With three messages, finalize is step 4.
      e.step = last + 1;
      return true;
    }
    for (int i = 0; i < last; ++i) {
      // The test for an empty name stops step="" from matching the first unnamed command. When
      // several commands share a name, the first one is taken.
      if (!out.steps[i].name.empty() && out.steps[i].name == text) {
        e.step = i + 1;
        return true;
      }
    }
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // A number too large for long comes back as the largest long, so the comparison with `last`
    // refuses it without a look at errno.
    if (!text.empty() && *end == '\0' && number >= 1 && number <= last) {
      e.step = static_cast<int>(number);
      return true;
    }
    return fail(node, "step \"" + text + "\" is neither a message number from 1 to " +
                          std::to_string(last) +
                          ", a command name, \"initialize\" nor \"finalize\"");
  }

  // Builds one Expectation per child element. Fields that do not belong to its kind keep their
  // initial values.
  bool readExpectations(xmlNode* block) {
    bool ok = true;
    forEachElement(block, ok, [&](xmlNode* child, const std::string& name) {
      Expectation e;
      e.line = static_cast<int>(xmlGetLineNo(child));
      if (name == "answer") {
        e.kind = ExpectKind::kAnswer;
        if (!resolveStep(child, true, e)) return false;
        // resolveStep also accepts "initialize" (0) and "finalize" (n + 1), which are not messages
        // and so cannot carry an <answer>.
        if (e.step < 1 || e.step > static_cast<int>(out.steps.size())) {
          return fail(child, "an answer belongs to a message step");
        }
        e.value = PayloadText(child);
      } else if (name == "sent" || name == "notSent") {
        // <notSent> shares this kind and differs only in its count of 0.
        e.kind = ExpectKind::kSent;
        if (!resolveStep(child, false, e)) return false;
        e.targetType = NodeAttribute(child, "targetType");
        e.targetID = NodeAttribute(child, "targetID");
        e.message = NodeAttribute(child, "message");
        // A targetType alone does not count as a selector.
        if (e.targetID.empty() && e.message.empty()) {
          return fail(child, "<" + name + "> needs a targetID or a message");
        }
        if (name == "notSent") {
          // The count attribute is read for <sent> only. Without it, e.count stays -1, meaning at
          // least one.
          e.count = 0;
        } else if (HasAttribute(child, "count") && !readInt(child, "count", e.count)) {
          return false;
        }
        // The nested walk needs its own flag, as the outer one belongs to the loop that is calling
        // this visitor.
        bool payloadOk = true;
        forEachElement(child, payloadOk, [&](xmlNode* check, const std::string& checkName) {
          if (checkName != "payload") return unknown(check, name);
          if (!HasAttribute(check, "path")) return fail(check, "<payload> needs a path");
          PayloadCheck p;
          p.path = NodeAttribute(check, "path");
          // Writing the attribute at all, even as present="true", turns the check into one of
          // presence alone. <payload path="//a">b</payload> compares the value instead.
          p.onlyPresence = HasAttribute(check, "present");
          if (!readBool(check, "present", true, p.present)) return false;
          p.value = NodeText(check);
          e.payload.push_back(p);
          return true;
        });
        if (!payloadOk) return false;
      } else if (name == "preference") {
        e.kind = ExpectKind::kPreference;
        if (!HasAttribute(child, "key")) return fail(child, "<preference> needs a key");
        e.appID = NodeAttribute(child, "appID", kPanelPrefsAppID);
        e.key = NodeAttribute(child, "key");
        if (!readBool(child, "present", true, e.present)) return false;
        e.value = NodeText(child);
      } else if (name == "log") {
        e.kind = ExpectKind::kLog;
        if (!resolveStep(child, false, e)) return false;
        if (HasAttribute(child, "level") && !readInt(child, "level", e.level)) return false;
        // Tells component="" from no component attribute, as both leave an empty string.
        e.hasComponent = HasAttribute(child, "component");
        e.component = NodeAttribute(child, "component");
        if (!readBool(child, "present", true, e.present)) return false;
        e.value = NodeText(child);
      } else {
        return unknown(child, "expectations");
      }
      out.expectations.push_back(e);
      return true;
    });
    return ok;
  }

  const std::string& path;
  const std::string& directory;
  Session& out;
  std::string& error;
  std::string panelID;
  std::string panelVersion;
  std::string panelInstance;
  // Pairs of step index and element name for the text fields written in a command, filled by
  // readCommand and read by applyDefaults.
  std::set<std::pair<size_t, std::string>> explicitFields;
};

}  // namespace

bool ReadSessionText(const std::string& text, const std::string& path, const std::string& directory,
                     Session& out, std::string& error) {
  std::string parseError;
  int line = 0;
  XmlDocPtr doc = ParseXml(text, parseError, line);
  if (doc == nullptr) {
    error = path + (line > 0 ? ":" + std::to_string(line) : "") +
            ": not a well-formed session file: " + parseError;
    return false;
  }
  // `doc` owns the nodes and must live through this call. The Session holds copies in strings, so
  // the document can be freed afterwards.
  return SessionReader(path, directory, out, error).read(xmlDocGetRootElement(doc.get()));
}

bool ReadSessionFile(const std::string& path, Session& out, std::string& error) {
  std::string bytes;
  if (!ReadInputFile(path, "session file", bytes, error)) return false;
  const size_t slash = path.rfind('/');
  // "dir/s.xml" gives "dir" and "s.xml" gives ".". For "/s.xml" the part before the slash is
  // empty, which the call below turns into "/".
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  return ReadSessionText(bytes, path, directory.empty() ? "/" : directory, out, error);
}

}  // namespace hostsim
