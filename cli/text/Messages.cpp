/*
 * Cuts a message at its numbered braces and fills in the operands. Operand texts are not searched
 * for braces again, so one that contains {1} is shown as it is.
 */
#include "Messages.h"

std::vector<MessagePiece> SplitMessage(const std::string& message, size_t operands) {
  std::vector<MessagePiece> pieces;
  size_t pos = 0;
  for (size_t open = message.find('{'); open != std::string::npos; open = message.find('{', open + 1)) {
    size_t index = 0, end = open + 1;
    while (end < message.size() && end - open <= 2 && message[end] >= '0' && message[end] <= '9') {
      index = index * 10 + static_cast<size_t>(message[end++] - '0');
    }
    // pos stays where it was, so the rejected brace goes out with the next literal piece: {0},
    // {123}, or {3} with two operands.
    if (end == message.size() || message[end] != '}' || index == 0 || index > operands) continue;
    if (open > pos) pieces.push_back({message.substr(pos, open - pos), 0});
    pieces.push_back({std::string(), index});
    pos = end + 1;
  }
  if (pos < message.size()) pieces.push_back({message.substr(pos), 0});
  return pieces;
}

std::string FillMessage(const std::string& message, const std::vector<std::string>& operands) {
  std::string text;
  for (const MessagePiece& piece : SplitMessage(message, operands.size())) {
    text += piece.operand ? operands[piece.operand - 1] : piece.text;
  }
  return text;
}
