#include "tools/host_simulator/secret_mask.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace hostsim {
namespace {

using Span = std::pair<size_t, size_t>;  // [begin, end)

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == ':' ||
         c == '.';
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The characters of an HTTP authorization token (token68).
bool IsTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
         std::string_view("-._~+/=").find(c) != std::string_view::npos;
}

// Spans of the contents of secret elements and the values of secret
// attributes. The scan is lexical on purpose: the texts it sees (payloads,
// log lines) need not be well-formed documents.
void FindSecretMarkup(const std::string& text, std::vector<Span>& spans) {
  size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string::npos) {
    size_t nameEnd = pos + 1;
    while (nameEnd < text.size() && IsNameChar(text[nameEnd])) ++nameEnd;
    if (nameEnd == pos + 1) {
      ++pos;
      continue;
    }
    const std::string name = text.substr(pos + 1, nameEnd - pos - 1);
    // Walk the attributes up to the end of the tag.
    size_t cursor = nameEnd;
    bool selfClosing = false;
    bool closed = false;
    while (cursor < text.size()) {
      const char c = text[cursor];
      if (c == '>') {
        closed = true;
        selfClosing = cursor > 0 && text[cursor - 1] == '/';
        break;
      }
      if (c == '<') break;
      if (IsNameChar(c)) {
        size_t attrEnd = cursor;
        while (attrEnd < text.size() && IsNameChar(text[attrEnd])) ++attrEnd;
        const std::string attr = text.substr(cursor, attrEnd - cursor);
        size_t eq = attrEnd;
        while (eq < text.size() && IsSpace(text[eq])) ++eq;
        if (eq < text.size() && text[eq] == '=') {
          size_t quote = eq + 1;
          while (quote < text.size() && IsSpace(text[quote])) ++quote;
          if (quote < text.size() && (text[quote] == '"' || text[quote] == '\'')) {
            const size_t valueEnd = text.find(text[quote], quote + 1);
            if (valueEnd == std::string::npos) break;
            if (SecretMasker::IsSecretElementName(attr) && valueEnd > quote + 1) {
              spans.emplace_back(quote + 1, valueEnd);
            }
            // A tag's values hold no "<": a value that does ends the walk, and
            // the scan goes on from the "<" inside it. Each stretch of the
            // text is so walked once, not once for every tag start before it,
            // and the markup in such a value is seen.
            if (std::memchr(text.data() + quote + 1, '<', valueEnd - quote - 1) != nullptr) break;
            cursor = valueEnd + 1;
            continue;
          }
        }
        cursor = attrEnd;
        continue;
      }
      ++cursor;
    }
    if (!closed) {
      pos = nameEnd;
      continue;
    }
    const size_t contentBegin = cursor + 1;
    if (!selfClosing && SecretMasker::IsSecretElementName(name)) {
      const size_t close = text.find("</" + name, contentBegin);
      const size_t contentEnd = close == std::string::npos ? text.size() : close;
      if (contentEnd > contentBegin) spans.emplace_back(contentBegin, contentEnd);
      pos = contentEnd;
      continue;
    }
    pos = contentBegin;
  }
}

// Spans of the token after every "bearer " (any case, one or more blanks).
void FindBearerValues(const std::string& text, std::vector<Span>& spans) {
  const std::string lower = Lower(text);
  size_t pos = 0;
  while ((pos = lower.find("bearer", pos)) != std::string::npos) {
    size_t begin = pos + 6;
    pos = begin;
    if (begin >= text.size() || text[begin] != ' ') continue;
    while (begin < text.size() && text[begin] == ' ') ++begin;
    size_t end = begin;
    while (end < text.size() && IsTokenChar(text[end])) ++end;
    if (end > begin) spans.emplace_back(begin, end);
    pos = end;
  }
}

}  // namespace

bool SecretMasker::IsSecretElementName(const std::string& name) {
  std::string normalized;
  const size_t colon = name.rfind(':');
  for (char c : Lower(colon == std::string::npos ? name : name.substr(colon + 1))) {
    if (c != '-' && c != '_') normalized += c;
  }
  return normalized.find("accesstoken") != std::string::npos ||
         normalized.find("refreshtoken") != std::string::npos ||
         normalized.find("password") != std::string::npos;
}

void SecretMasker::addSecret(const std::string& secret) {
  if (secret.size() >= 4) secrets.insert(secret);
}

void SecretMasker::learnFrom(const std::string& text) {
  std::vector<Span> spans;
  FindSecretMarkup(text, spans);
  FindBearerValues(text, spans);
  for (const Span& span : spans) addSecret(text.substr(span.first, span.second - span.first));
}

std::string SecretMasker::mask(const std::string& text) const {
  std::vector<Span> spans;
  FindSecretMarkup(text, spans);
  FindBearerValues(text, spans);
  for (const std::string& secret : secrets) {
    for (size_t pos = text.find(secret); pos != std::string::npos;
         pos = text.find(secret, pos + secret.size())) {
      spans.emplace_back(pos, pos + secret.size());
    }
  }
  if (spans.empty()) return text;
  std::sort(spans.begin(), spans.end());
  std::string out;
  size_t copied = 0;
  bool masking = false;
  for (const Span& span : spans) {
    if (masking && span.first <= copied) {
      copied = std::max(copied, span.second);
      continue;
    }
    out.append(text, copied, span.first - copied);
    out += kMasked;
    copied = span.second;
    masking = true;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

}  // namespace hostsim
