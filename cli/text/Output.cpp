/*
 * Converts texts of several kinds to UTF-8, replaces what cannot be shown by escapes, and sends
 * the result to standard output or standard error. The methods that take text differ in the
 * conversion and quoting they ask for and meet in WriteUtf8, which encodes for the stream.
 * WriteBytes then decides whether the bytes are held, buffered or written at once. Held text is
 * already encoded and passes through WriteBytes alone when it is written later.
 */
#include "Output.h"

#include <cstdint>
#include <cstdio>

#include "Messages.h"
#include "Platform.h"

namespace {

// Reaching this size empties the buffer even without a line end, so one very long line does not
// pile up in memory.
constexpr size_t kOutBufferLimit = size_t{64} * 1024;

std::string ByteEscape(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", byte);
  return text;
}

// The size of the sequence that `lead` begins in well-formed UTF-8, as the
// converters write it.
size_t Utf8Size(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

std::string CodePointEscape(const std::string& utf8) {
  const unsigned char lead = static_cast<unsigned char>(utf8[0]);
  const size_t size = Utf8Size(lead);
  uint32_t codePoint = size == 1 ? lead : lead & (0x7F >> size);
  for (size_t i = 1; i < size && i < utf8.size(); ++i) {
    codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  }
  char text[16];
  std::snprintf(text, sizeof text, codePoint > 0xFFFF ? "\\U%08X" : "\\u%04X", static_cast<unsigned>(codePoint));
  return text;
}

// Going byte by byte is enough here: in UTF-8 the bytes of a longer character are all 0x80 or
// above, so none looks like a control character or a backslash.
void AppendWithNameEscapes(const std::string& utf8, std::string& out) {
  for (const char c : utf8) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      out += ByteEscape(byte);
    } else if (c == '\\' && !kWindowsBuild) {
      // Where a backslash separates a path's parts, no name holds one.
      out += "\\\\";
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string DisplayText(const CTerminal& terminal, TextKind kind, const std::string& text, bool nameEscapes) {
  std::string utf8;
  std::string out;
  if (terminal.Recode(kind, TextKind::utf8, text, utf8)) {
    if (!nameEscapes) return utf8;
    AppendWithNameEscapes(utf8, out);
    return out;
  }
  // Character by character: the shortest run of bytes from here that
  // converts is one character; a byte with which none of up to four does
  // is shown as its escape.
  for (size_t pos = 0; pos < text.size();) {
    size_t size = 0;
    for (size_t n = 1; n <= 4 && pos + n <= text.size(); ++n) {
      if (terminal.Recode(kind, TextKind::utf8, text.substr(pos, n), utf8)) {
        size = n;
        break;
      }
    }
    // One byte is given up, not four, so that a good character right after a bad byte is still
    // found.
    if (size == 0) {
      out += ByteEscape(static_cast<unsigned char>(text[pos]));
      ++pos;
      continue;
    }
    if (nameEscapes) {
      AppendWithNameEscapes(utf8, out);
    } else {
      out += utf8;
    }
    pos += size;
  }
  return out;
}

COutput::COutput(const CTerminal& terminal) : m_terminal(terminal) {}

void COutput::Write(OutStream stream, TextKind kind, const std::string& text) {
  WriteUtf8(stream, DisplayText(m_terminal, kind, text, false));
}

void COutput::WriteName(OutStream stream, const std::string& name) {
  WriteUtf8(stream, DisplayText(m_terminal, TextKind::names, name, true));
}

// Name escapes are off because a backslash inside a POSIX shell's single quotes stands for itself,
// and doubling it would name another file.
void COutput::WriteQuoted(OutStream stream, const std::string& text) {
  std::string quoted = "'";
  for (const char c : DisplayText(m_terminal, TextKind::names, text, false)) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      quoted += ByteEscape(byte);
    } else if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  WriteUtf8(stream, quoted + "'");
}

void COutput::WritePath(OutStream stream, const std::string& path) {
  WriteUtf8(stream, DisplayText(m_terminal, TextKind::names, path, kPathSeparator != '\\'));
}

void COutput::WriteMessage(OutStream stream, const std::string& message,
                           const std::vector<MessageOperand>& operands) {
  std::string utf8;
  for (const MessagePiece& piece : SplitMessage(message, operands.size())) {
    if (piece.operand == 0) {
      utf8 += DisplayText(m_terminal, TextKind::program, piece.text, false);
    } else {
      // Operand numbers start at 1, and SplitMessage lets through none above operands.size(), so
      // the index is in range. Each operand is converted by its own kind, apart from the
      // message's.
      const MessageOperand& operand = operands[piece.operand - 1];
      utf8 += DisplayText(m_terminal, operand.kind, operand.text, operand.nameEscapes);
    }
  }
  WriteUtf8(stream, utf8);
}

void COutput::WriteUtf8(OutStream stream, const std::string& utf8) {
  std::string bytes;
  if (!m_terminal.EncodeForStream(stream, utf8, bytes)) {
    // The whole text did not encode, so it is done again character by character, and just the
    // characters that the stream's encoding lacks turn into escapes, which are plain ASCII.
    bytes.clear();
    for (size_t pos = 0; pos < utf8.size();) {
      const std::string character = utf8.substr(pos, Utf8Size(static_cast<unsigned char>(utf8[pos])));
      std::string piece;
      if (!m_terminal.EncodeForStream(stream, character, piece)) {
        m_terminal.EncodeForStream(stream, CodePointEscape(character), piece);
      }
      bytes += piece;
      pos += character.size();
    }
  }
  WriteBytes(stream, bytes);
}

void COutput::HoldOut(bool hold) { m_holding = hold; }

std::string COutput::TakeHeldOut() {
  std::string held;
  // The swap leaves m_held empty for the next stretch; whether output is being held does not
  // change.
  held.swap(m_held);
  return held;
}

// Holding must be off by now, or WriteBytes puts the text back into m_held.
void COutput::WriteHeldOut(const std::string& held) { WriteBytes(OutStream::out, held); }

void COutput::WriteBytes(OutStream stream, const std::string& bytes) {
  if (stream == OutStream::out && m_holding) {
    m_held += bytes;
    return;
  }
  // After a failed write, later standard output is dropped without another try; standard error
  // goes on.
  if (bytes.empty() || (stream == OutStream::out && m_outLost)) return;
  if (stream == OutStream::out && !m_terminal.IsTerminal(OutStream::out)) {
    // Whole lines: a pass interrupted halfway has told every rename it made.
    m_outBuffer += bytes;
    if (m_outBuffer.back() == '\n' || m_outBuffer.size() >= kOutBufferLimit) Flush();
    return;
  }
  // What was printed earlier goes out first, so that the two streams keep their order when both
  // end in the same place.
  if (stream == OutStream::err) Flush();
  // Standard error that cannot be written has nowhere left to say so.
  if (!m_terminal.WriteToStream(stream, bytes) && stream == OutStream::out) m_outLost = true;
}

void COutput::Flush() {
  if (m_outBuffer.empty()) return;
  if (!m_terminal.WriteToStream(OutStream::out, m_outBuffer)) m_outLost = true;
  // Cleared after a failure too: the text is lost then, and m_outLost records it. Text without a
  // line end may wait in the buffer until this is called, so the last output needs a call of its
  // own.
  m_outBuffer.clear();
}
