// --json's texts: every line plain ASCII, so that it is the same bytes in
// every code page that a pipe may be read in; what is not ASCII is written
// as \u escapes of its UTF-16 code units, as JSON allows.
#pragma once

#include <string>

// A UTF-8 text as a JSON string, quotes included.
std::string JsonString(const std::string& utf8);

// Bytes in base64 (RFC 4648, with padding).
std::string Base64(const std::string& bytes);
