#include "Program.h"

#include <string>

#include "Command.h"
#include "File.h"
#include "FileException.h"
#include "Interrupt.h"
#include "Messages.h"
#include "Terminal.h"

int RunProgram(int argc, char** argv, PassListenerMaker extraListener) {
  ChooseMessageLanguage();
  CatchInterruptions();
  // A probe of a run that was killed in its middle goes first, whatever
  // this run is: an undo, a dry run, a pass, the history.
  CFile::RemoveLeftOverProbes();
  CTerminal terminal;
  COutput output(terminal);
  const std::unique_ptr<CPassObserver> extra = extraListener ? extraListener(output) : nullptr;
  CCommand command(terminal, output, extra.get());
  // The program's outer boundary, as the framework's message wrapper is the
  // window's: a file error that ends the pass is reported here, by its
  // kind's text.
  int status = kExitDone;
  try {
    status = command.Run(terminal.CommandArguments(argc, argv));
  } catch (const CFileException& error) {
    status = command.ReportFileError(error);
  }
  // A script must be able to tell that what it reads of the listing is not
  // all that was done. A refusal or a file error keeps its own status.
  output.Flush();
  InterruptionHandled();
  if (!output.OutLost()) return status;
  output.Write(OutStream::err, TextKind::program, std::string(kProgramPrefix) + Tr(command.LostOutput()) + "\n");
  return status == kExitDone || status == kExitSomeFailed ? kExitOutputLost : status;
}
