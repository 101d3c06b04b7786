#include "escape.h"

#include <cstdio>

namespace mixinfo {
namespace {

bool printable_ascii(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

std::string escape_for_text(const std::string& bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    if (byte == '\\' || byte == '"') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (printable_ascii(byte)) {
      out += static_cast<char>(byte);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

std::string escape_for_json(const std::string& bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    if (byte == '\\' || byte == '"') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (printable_ascii(byte)) {
      out += static_cast<char>(byte);
    } else {
      char hex[7];
      std::snprintf(hex, sizeof hex, "\\u%04X", byte);
      out += hex;
    }
  }
  return out;
}

}  // namespace mixinfo
