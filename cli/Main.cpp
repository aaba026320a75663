// nomvane-cli: the window's pass from a terminal, on Linux and on Windows.
#include "Command.h"
#include "FileException.h"
#include "Output.h"
#include "Terminal.h"

int main(int argc, char** argv) {
  CTerminal terminal;
  COutput output(terminal);
  CCommand command(terminal, output);
  // The program's outer boundary, as the framework's message wrapper is the
  // window's: a file error that ends the pass is reported here, by its
  // kind's text.
  try {
    return command.Run(terminal.CommandArguments(argc, argv));
  } catch (const CFileException& error) {
    return command.ReportFileError(error);
  }
}
