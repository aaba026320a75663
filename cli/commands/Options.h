// The command line's options and operands, and its usage and help texts.
#pragma once

#include <string>
#include <vector>

#include "Terminal.h"
#include "plan/NaturalOrder.h"

struct CommandOptions {
  bool replaceAll = false;  // --all; --first (the default) sets it back
  bool modeGiven = false;   // --first or --all was given
  bool remove = false;
  bool regex = false;       // --regex, -e: SEARCH is a pattern
  bool ignoreCase = false;  // --ignore-case, -i
  // --start N: the number that {n} of a pattern's replacement gives the
  // first file of each folder.
  long long start = 1;
  bool dryRun = false;
  bool quiet = false;
  bool json = false;  // --json: the listing and the counts as JSON lines
  bool help = false;
  bool version = false;
  bool undo = false;       // --undo [DIR | ID]
  bool redo = false;       // --redo [DIR | ID]
  bool history = false;    // --history
  bool noHistory = false;  // --no-history: the pass is not recorded
  // --fix-conflicts: a later file that wants an earlier one's new name
  // gets " (2)", " (3)"... before its extension instead of failing.
  bool fixConflicts = false;
  // --atomic: all or nothing. A plan with any failure renames nothing; a
  // rename refused during the run, or Ctrl-C, has the renames made taken
  // back through the history.
  bool atomic = false;
  NameEncoding encoding = NameEncoding::automatic;
  // --sort KEY and --reverse: the order in which a pass takes its files
  // (PassOrder.h).
  SortKey sort = SortKey::natural;
  bool reverse = false;
  // --from FILE: the new names from a list of "OLD<TAB>NEW" lines, FILE as
  // given ("-": standard input); DIR is then the only operand.
  bool fromList = false;
  CommandArgument from;
  // -R, --recursive: DIR and every folder under it, to --max-depth N
  // folders below DIR (-1: no limit).
  bool recursive = false;
  int maxDepth = -1;
  // --dirs: folders take part too, as entries of their folder's batch;
  // with -R a folder is renamed after everything inside it.
  bool dirs = false;
  bool hidden = false;  // --hidden: hidden files and folders take part too
  // --include GLOB, --exclude GLOB, as given (each may come again).
  std::vector<CommandArgument> includes;
  std::vector<CommandArgument> excludes;
  // DIR, SEARCH and REPLACEMENT, as many as were given (with --undo and
  // --redo, DIR or ID at most).
  std::vector<CommandArgument> operands;
};

// A usage error: its message in English (TrNoop; translated where it is
// shown) and the text of the command line that its {1} names, if any.
struct UsageError {
  const char* message = "";
  std::string operand;
};

// Reads the options and operands; false with the usage error. Options may
// come anywhere before "--"; everything after it is an operand. Of --first
// and --all the last one counts.
bool ParseOptions(const std::vector<CommandArgument>& args, CommandOptions& options, UsageError& error);

// The synopsis and a pointer to --help, after a usage error; and --help.
// In the user's language.
std::string UsageText();
std::string HelpText();
