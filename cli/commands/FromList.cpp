// --from FILE: the list read whole before anything else is done, and a list
// that cannot be taken refused with the number of its first line that
// cannot be, before any file is renamed (the pass reads the lines against
// the folder it holds: PlanPass.cpp).

#include <string>
#include <vector>

#include "Command.h"
#include "Interrupt.h"
#include "ListFile.h"
#include "Messages.h"
#include "plan/NameList.h"

namespace {

// What a refused line is told with: {1} the list, {2} the line, {3} the
// name it is about, {4} the line that gave that name first.
const char* WhyRefused(NameListError error) {
  switch (error) {
    case NameListError::noTab:
      return TrNoop("{1}, line {2}: no tab: each line is OLD, a tab, and NEW");
    case NameListError::secondTab:
      return TrNoop("{1}, line {2}: more than one tab: no name holds one");
    case NameListError::emptyName:
      return TrNoop("{1}, line {2}: OLD or NEW is empty");
    case NameListError::zeroByte:
      return TrNoop("{1}, line {2}: a name holds a zero byte");
    case NameListError::separator:
      return TrNoop("{1}, line {2}: a name holds a path separator: both are names of files directly in DIR");
    case NameListError::dotName:
      return TrNoop("{1}, line {2}: '.' and '..' name no file in DIR");
    case NameListError::oldTwice:
      return TrNoop("{1}, line {2}: '{3}' is renamed on line {4} already");
    case NameListError::newTwice:
      return TrNoop("{1}, line {2}: '{3}' is the new name on line {4} already");
    case NameListError::missing:
      return TrNoop("{1}, line {2}: DIR holds no file named '{3}'");
    case NameListError::folder:
      return TrNoop("{1}, line {2}: '{3}' is a folder (--dirs lets folders take part)");
    case NameListError::hidden:
      return TrNoop("{1}, line {2}: '{3}' is hidden (--hidden lets hidden files take part)");
    case NameListError::none:
      break;
  }
  return "";
}

// The list as a message names it: its path as given, or standard input.
MessageOperand ListOperand(const CommandOptions& options) {
  if (options.from.text == "-") return ProgramOperand(Tr("standard input"));
  return {TextKind::arguments, "'" + options.from.text + "'", true};
}

}  // namespace

bool CCommand::ReadList(const CommandOptions& options, int& status) {
  const char* why = nullptr;
  if (options.from.text == "-") {
    why = ReadStandardInput(m_listText);
  } else {
    std::string path;
    if (!NameText(options.from, TrNoop("the list '{1}' cannot be written in {2}"), m_terminal.PathsAreNames(), path,
                  status)) {
      return false;
    }
    why = ReadListFile(path, m_listText);
  }
  // Ctrl-C while the list was typed or piped: what came of it is no list.
  if (Interrupted()) {
    status = kExitInterrupted;
    return false;
  }
  if (why == nullptr) return true;
  status = Refuse(TrNoop("{1} cannot be read: {2}"), {ListOperand(options), ProgramOperand(Tr(why))}, false);
  return false;
}

int CCommand::RefuseList(const CommandOptions& options) {
  const CNameList& list = m_list;
  return Refuse(WhyRefused(list.error),
                {ListOperand(options), ProgramOperand(std::to_string(list.line)), NameOperand(list.name.str()),
                 ProgramOperand(std::to_string(list.earlier))},
                false);
}
