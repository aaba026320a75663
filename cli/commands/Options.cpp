/*
 * Turns the command line into a CommandOptions, or into one UsageError, and builds the usage and
 * help texts. ParseOptions first runs getopt_long over copies of the arguments, storing flags,
 * values and operands as they come, and then checks which of them may stand together. Because
 * those checks wait for the end of the scan, the order in which options are typed does not matter
 * to them. Errors are returned untranslated for the caller to show. The scan uses getopt's global
 * variables, so two of them must not run at once.
 */
#include "Options.h"

#include <getopt.h>

#include <cctype>

#include "Messages.h"
#include "Platform.h"

namespace {

// Heads both the short usage text and --help, and is not translated in either. A new option has to
// be added here as well as to kHelpParts.
const char kSynopsis[] =
    "Usage: nomvane-cli [--first | --all] [--remove] [-e [--start N]] [-i] [-n | --dry-run] [--no-history]\n"
    "                   [-R [--max-depth N]] [--dirs] [--hidden] [--include GLOB]... [--exclude GLOB]...\n"
    "                   [--sort natural|name|mtime|size] [--reverse] [--fix-conflicts] [--atomic]\n"
    "                   [--name-encoding auto|cp932|utf-8|bytes] [-q | --quiet] [--json]\n"
    "                   DIR SEARCH [REPLACEMENT]\n"
    "       nomvane-cli --from FILE [options] DIR\n"
    "       nomvane-cli --undo | --redo [--dry-run] [--quiet] [DIR | ID]\n"
    "       nomvane-cli --history\n";

// --help, one part a paragraph or an option, each translated on its own so
// that an option added or changed leaves the other parts' translations.
const char* const kHelpParts[] = {
    TrNoop("Renames the files directly in DIR as Nomvane's window does: SEARCH in each\n"
           "name becomes REPLACEMENT. No file is renamed over another or renamed twice,\n"
           "hidden files (names beginning with a dot on Linux) and folders are left\n"
           "alone, and subfolders are not entered unless -R is given. Letter case\n"
           "counts.\n"),
    "\n",  // not translated: a paragraph's end, the examples
    TrNoop("Options:\n"),
    TrNoop("  --first            replace only the first occurrence in each name (default)\n"),
    TrNoop("  --all              replace every occurrence, left to right\n"),
    TrNoop("  --remove           remove SEARCH from the names; takes no REPLACEMENT\n"),
    TrNoop("  -e, --regex        SEARCH is a regular expression (Perl's syntax, by\n"
           "                     Oniguruma) matched in the names' character set;\n"
           "                     REPLACEMENT may name its groups: $1 to $9, ${N},\n"
           "                     ${name}, $0 (the whole match); $$ is a dollar sign\n"),
    TrNoop("                     With -e REPLACEMENT also takes:\n"
           "                       {n} {n:W}  the file's number among the files of its\n"
           "                                  folder that match, in the listing's order\n"
           "                                  (from 1, or --start), W digits wide\n"
           "                       {base}     the name before its last dot\n"
           "                       {ext}      that dot and what follows it\n"
           "                       {parent}   the name of the file's folder\n"
           "                       {mtime:FORMAT}  the modification time (local)\n"
           "                       {exif:FORMAT}   the photo's EXIF date; a file\n"
           "                                  without one fails: no EXIF date\n"
           "                       FORMAT: %Y %y %m %d %H %M %S %j %% and text\n"
           "                       {{ }}      a brace\n"
           "                       \\U \\L      upper, lower case up to \\E (or the end)\n"
           "                       \\u \\l      upper, lower case of the next character\n"
           "                       \\\\         a backslash\n"),
    TrNoop("  --start N          with -e: the number {n} gives the first file of each\n"
           "                     folder (0 or more; 1 without it)\n"),
    TrNoop("  -i, --ignore-case  letters match in either case, in SEARCH as text or\n"
           "                     as a pattern: ASCII letters, and with UTF-8 names\n"
           "                     every letter by Unicode's simple case folding\n"),
    TrNoop("  -n, --dry-run      list what the pass would do, one 'old -> new' a line,\n"
           "                     and rename nothing; nothing in or under DIR is\n"
           "                     written, not even its modification time\n"),
    TrNoop("  --name-encoding E  the character set of the names in DIR:\n"
           "                       auto   the system's (Linux: the locale's character set;\n"
           "                              Windows: every name the file system holds, as\n"
           "                              UTF-8, paths of any length too)\n"
           "                       cp932  code page 932 (Shift_JIS), as files from a\n"
           "                              Japanese Windows; SEARCH and REPLACEMENT are\n"
           "                              converted to it. On Windows the window's view:\n"
           "                              a name outside code page 932 fails\n"
           "                       utf-8  UTF-8 (on Windows the same as auto)\n"
           "                       bytes  byte by byte, nothing converted (not on Windows)\n"
           "                     On Windows a console shows every name; a pipe or a file\n"
           "                     gets the console's code page (chcp), with \\u escapes\n"
           "                     for what it lacks; --json gives exact names.\n"),
    TrNoop("  -q, --quiet        no progress bar and no line per file\n"),
    TrNoop("  --json             list each file as one JSON object a line (old, new,\n"
           "                     status, reason, message), then the counts as one;\n"
           "                     no progress bar\n"),
    TrNoop("  -R, --recursive    also every folder under DIR, each folder's files as one\n"
           "                     pass; links (on Windows junctions too) are not followed,\n"
           "                     hidden folders not entered, and no folder is passed\n"
           "                     twice; files are listed by their path inside DIR, with\n"
           "                     one pair of counts for the run. REPLACEMENT may not\n"
           "                     hold a path separator then\n"),
    TrNoop("  --max-depth N      with -R: at most N folders below DIR (0: DIR alone)\n"),
    TrNoop("  --dirs             folders take part too: their names are matched and\n"
           "                     renamed as the files' are, in the same batch; with -R\n"
           "                     a folder is renamed after everything inside it\n"),
    TrNoop("  --hidden           hidden files and folders take part too\n"),
    TrNoop("  --include GLOB     only files whose names match GLOB (* ? [...]); may come\n"
           "                     again. Matched by whole characters of the names'\n"
           "                     character set; on Windows A-Z match either case\n"),
    TrNoop("  --exclude GLOB     no file whose name matches GLOB; may come again\n"),
    TrNoop("  --sort KEY         the order in which the files are taken, listed and\n"
           "                     counted, which also decides which of two files that\n"
           "                     want one name has it: natural (the default: IMG_2\n"
           "                     before IMG_10), name (byte by byte), mtime (the oldest\n"
           "                     first) or size (the smallest first); ties in natural\n"
           "                     order\n"),
    TrNoop("  --reverse          the order turned round\n"),
    TrNoop("  --from FILE        the new names from FILE ('-': standard input): one\n"
           "                     'OLD<TAB>NEW' a line, both names of files directly in\n"
           "                     DIR, in the names' character set; empty lines and lines\n"
           "                     beginning with '#' are skipped. A line that cannot be\n"
           "                     taken (no tab, a path separator, a missing file, a name\n"
           "                     given twice) refuses the list, with its number, before\n"
           "                     anything is renamed. DIR is then the only operand\n"),
    TrNoop("  --fix-conflicts    when files want one new name, the later ones get\n"
           "                     ' (2)', ' (3)'... before the extension instead of failing\n"),
    TrNoop("  --atomic           all or nothing: when a file of the batch would fail,\n"
           "                     nothing is renamed; when the system refuses a rename\n"
           "                     during the pass, or Ctrl-C comes, the renames made are\n"
           "                     taken back through the history (exit 1). A take-back\n"
           "                     that fails is listed file by file (exit 3), and the\n"
           "                     next --undo finishes it; so it does a pass that was\n"
           "                     killed. With -R, for the whole run. Not with\n"
           "                     --no-history\n"),
    TrNoop("  --no-history       rename without recording the pass (it cannot be\n"
           "                     undone); without it, a pass whose history cannot be\n"
           "                     written stops before its first unrecorded rename\n"),
    TrNoop("  --undo [DIR | ID]  undo the newest pass over DIR (or of all) that is not\n"
           "                     undone yet, or the pass ID that --history shows; an\n"
           "                     undo that was killed or left files behind is finished\n"
           "                     first. Each rename back, newest first, never over\n"
           "                     another file, and only where the file under the new\n"
           "                     name is still the one renamed. A pass that a later\n"
           "                     pass renamed further is refused until that one is\n"
           "                     undone. With --dry-run, list what it would do.\n"),
    TrNoop("  --redo [DIR | ID]  rename forward again what the newest undo over DIR\n"
           "                     (or the undo of pass ID) took back\n"),
    TrNoop("  --history          list the recorded passes, undos and redos (of the last\n"
           "                     50 runs) of the window and the command line, each with\n"
           "                     its ID; a recursive run is one entry\n"),
    TrNoop("  -h, --help         show this text\n"),
    TrNoop("  -V, --version      show the version\n"),
    TrNoop("  --                 end of the options: what follows is DIR, SEARCH and\n"
           "                     REPLACEMENT, also a text that begins with '-'\n"),
    "\n",
    TrNoop("Each file renamed is listed as 'old -> new'; each that could not be renamed\n"
           "as 'old -> new: failed: ' and why. Then come the counts of files renamed and\n"
           "not renamed. A progress bar is drawn on standard error when it is a terminal.\n"
           "The files are taken in natural order (IMG_2 before IMG_10) or as --sort\n"
           "says (with -R also the folders of one parent, each folder's files before\n"
           "its subfolders), and each folder's batch is planned before its first\n"
           "rename: a file may take a name another gives up, a swap goes through a free\n"
           "stand-in name, and when two files want one name the first in order has it.\n"),
    "\n",
    TrNoop("Exit status:\n"
           "  0  nothing failed\n"
           "  1  some files were not renamed: the new name was taken, no file can\n"
           "     have it, or the system refused that file's rename (with --atomic\n"
           "     then none is renamed)\n"
           "  2  the input was refused; nothing was touched\n"
           "  3  the pass's journal cannot be placed, or another pass works on the\n"
           "     folder (then nothing is renamed), the history cannot record a rename\n"
           "     (the renames before it keep their new names), or, with --atomic, a\n"
           "     rename could not be taken back\n"
           "  4  standard output could not be written (a full disk, a closed pipe):\n"
           "     the pass went on to its end, but its listing is lost\n"
           "  With --undo and --redo: 0 every rename undone (redone), 1 some not (listed\n"
           "  with why), or renames the history could not know of, 2 nothing to undo\n"
           "  (redo) or refused, 3 the file system refused a rename back, another copy\n"
           "  is renaming in the folder, or the history cannot be read or written.\n"),
    TrNoop("  130  interrupted (Ctrl-C; SIGTERM on Linux): the rename under way was\n"
           "     finished, nothing more was renamed, the counts so far were shown\n"),
    "\n",
    TrNoop("Examples:\n"),
};

// The examples as the platform's own shell takes them: on Windows cmd.exe,
// where only double quotes quote (a single quote is part of the text).
const char* const kWindowsExamples[] = {
    "  nomvane-cli.exe --dry-run C:\\pics IMG_ photo_\n"
    "  nomvane-cli.exe --all C:\\pics IMG_ photo_\n"
    "  nomvane-cli.exe --remove C:\\music \" (copy)\"\n"
    "  nomvane-cli.exe -n --regex C:\\pics \"^IMG_(\\d+)\" \"trip_$1\"\n"
    "  nomvane-cli.exe --all -i C:\\pics .jpg .jpg\n"
    "  nomvane-cli.exe --undo C:\\pics\n"
    "  nomvane-cli.exe -R --include \"*.JPG\" C:\\DCIM .JPG .jpg\n"
    "  nomvane-cli.exe --redo C:\\pics\n"
    "  nomvane-cli.exe --history\n"
    "  nomvane-cli.exe --undo 12\n"
    "  nomvane-cli.exe --sort mtime --reverse C:\\pics IMG_ photo_\n"
    "  nomvane-cli.exe --from renames.txt C:\\pics\n",
};
// Literals with no comma between them are one element, and so one text for Tr. There are three
// elements here: the examples before the translated one, that one, and those after it. A comma
// added or lost changes what is looked up for translation.
const char* const kPosixExamples[] = {
    "  nomvane-cli --dry-run ~/photos IMG_ photo_\n"
    "  nomvane-cli --all ~/photos IMG_ photo_\n"
    "  nomvane-cli --remove ~/music ' (copy)'\n"
    "  nomvane-cli -n --regex ~/photos '^IMG_(\\d+)' 'trip_$1'\n"
    "  nomvane-cli -e ~/photos '^.*\\.jpg$' 'holiday_{n:3}{ext}'\n"
    "  nomvane-cli -e ~/photos '^.*(\\.jpg)$' '{exif:%Y-%m-%d_%H%M%S}$1'\n"
    "  nomvane-cli -e --all ~/photos '\\.[^.]+$' '\\L$0'\n"
    "  nomvane-cli --all -i ~/photos .jpg .jpg\n",
    // An example of the language's own texts, so that it can be typed in
    // any locale the language is shown in.
    TrNoop("  nomvane-cli --name-encoding cp932 /mnt/archive draft final\n"),
    "  nomvane-cli --undo ~/photos\n"
    "  nomvane-cli -R --include '*.JPG' ~/DCIM .JPG .jpg\n"
    "  nomvane-cli --redo ~/photos\n"
    "  nomvane-cli --history\n"
    "  nomvane-cli --undo 12\n"
    "  nomvane-cli --sort mtime --reverse ~/photos IMG_ photo_\n"
    "  printf 'a.jpg\\tb.jpg\\nb.jpg\\ta.jpg\\n' | nomvane-cli --from - ~/photos\n",
};

}  // namespace

// The short text: the synopsis and a pointer to --help.
std::string UsageText() {
  return std::string(kSynopsis) + Tr("Try 'nomvane-cli --help' for more information.\n");
}

// Puts the synopsis, the option texts and one platform's examples together, in the language that
// Tr gives at the time of the call.
std::string HelpText() {
  std::string text = kSynopsis;
  text += "\n";
  // The parts are joined with nothing between them, so each must end its own last line. The bare
  // "\n" elements make the empty lines between sections.
  for (const char* part : kHelpParts) text += Tr(part);
  // Both tables are compiled on every platform; this only chooses which one is shown.
  if (kWindowsBuild) {
    for (const char* part : kWindowsExamples) text += Tr(part);
  } else {
    for (const char* part : kPosixExamples) text += Tr(part);
  }
  return text;
}

namespace {

// Names as a user or another program writes them, in any letter case.
bool ParseEncoding(const std::string& value, NameEncoding& encoding) {
  // Several spellings lead to one encoding: six of them mean code page 932. They are written in
  // lower case because the value is lowered before it is compared; an entry with a capital letter
  // would never match.
  const struct {
    const char* name;
    NameEncoding encoding;
  } kEncodings[] = {{"auto", NameEncoding::automatic},  {"cp932", NameEncoding::cp932},
                    {"sjis", NameEncoding::cp932},      {"shift_jis", NameEncoding::cp932},
                    {"shift-jis", NameEncoding::cp932}, {"windows-31j", NameEncoding::cp932},
                    {"ms932", NameEncoding::cp932},     {"utf-8", NameEncoding::utf8},
                    {"utf8", NameEncoding::utf8},       {"bytes", NameEncoding::bytes}};
  std::string lower;
  // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
  // "Shift_JIS" becomes "shift_jis" and is found.
  for (const char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& known : kEncodings) {
    if (lower == known.name) {
      encoding = known.encoding;
      return true;
    }
  }
  // `encoding` keeps its earlier value when the name is unknown.
  return false;
}

// A number of at most 15 digits: wide enough for any numbering, narrow
// enough that no count from it overflows.
bool ParseStart(const std::string& text, long long& start) {
  // The tests come before the conversion because stoll throws on an empty text and on a number too
  // large for it. Allowing digits alone also shuts out "-1", "+1" and " 1", which stoll would
  // take. The largest number accepted is 999999999999999.
  if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  start = std::stoll(text);
  return true;
}

// Built like ParseStart, but with a limit of 9 digits for an int: 999999999 fits in 32 bits, while
// ten digits could reach past 2147483647.
bool ParseDepth(const std::string& text, int& depth) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  depth = std::stoi(text);
  return true;
}

// The long-only options' codes, past every character a short option can be.
enum LongOnly : int {
  // A character code ends at 255, so counting from 256 also keeps clear of getopt's own answers 1,
  // ':' and '?'. The values are used only inside this file, so their order is free.
  kFirst = 256,
  kAll,
  kRemove,
  kJson,
  kUndo,
  kRedo,
  kHistory,
  kHidden,
  kNoHistory,
  kFixConflicts,
  kAtomic,
  kMaxDepth,
  kInclude,
  kExclude,
  kNameEncoding,
  kSort,
  kReverse,
  kFrom,
  kDirs,
  kStart,
};

// The null third field makes getopt_long return the fourth one. An option with a short form
// returns its letter, so both forms share a case below; the others return a LongOnly code.
// getopt_long also takes a shortened name while it fits one entry, as "--hist" does for --history,
// so a new entry can make a shortening ambiguous. The entry of zeros ends the table and must stay
// last.
const struct option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"first", no_argument, nullptr, kFirst},
    {"all", no_argument, nullptr, kAll},
    {"remove", no_argument, nullptr, kRemove},
    {"regex", no_argument, nullptr, 'e'},
    {"ignore-case", no_argument, nullptr, 'i'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"quiet", no_argument, nullptr, 'q'},
    {"json", no_argument, nullptr, kJson},
    {"undo", no_argument, nullptr, kUndo},
    {"redo", no_argument, nullptr, kRedo},
    {"history", no_argument, nullptr, kHistory},
    {"recursive", no_argument, nullptr, 'R'},
    {"hidden", no_argument, nullptr, kHidden},
    {"no-history", no_argument, nullptr, kNoHistory},
    {"fix-conflicts", no_argument, nullptr, kFixConflicts},
    {"atomic", no_argument, nullptr, kAtomic},
    {"max-depth", required_argument, nullptr, kMaxDepth},
    {"include", required_argument, nullptr, kInclude},
    {"exclude", required_argument, nullptr, kExclude},
    {"name-encoding", required_argument, nullptr, kNameEncoding},
    {"sort", required_argument, nullptr, kSort},
    {"reverse", no_argument, nullptr, kReverse},
    {"from", required_argument, nullptr, kFrom},
    {"dirs", no_argument, nullptr, kDirs},
    {"start", required_argument, nullptr, kStart},
    {nullptr, 0, nullptr, 0},
};
// "-": operands come back in their place (code 1), so that nothing is
// reordered and POSIXLY_CORRECT changes nothing; ":": a missing value is
// told apart from an unknown option, and getopt itself says nothing.
const char kShortOptions[] = "-:hVeinqR";

// Finds the table entry for a code that getopt left in optopt, or null when there is none.
const struct option* LongOption(int code) {
  for (const struct option& known : kLongOptions) {
    // The name is tested because the closing entry has the code 0 and no name: a search for 0
    // would otherwise return it.
    if (known.name && known.val == code) return &known;
  }
  return nullptr;
}

}  // namespace

// Expects `options` with its defaults. It is filled as the scan goes, so after false it holds
// whatever came before the error and should not be used. `error` is set only with false, and it
// tells the first fault found, even when there are more.
bool ParseOptions(const std::vector<CommandArgument>& args, CommandOptions& options, UsageError& error) {
  // getopt_long reads a program's argv: the texts, behind a name it skips.
  std::string programName = "nomvane-cli";
  // The program's name takes place 0, which puts args[0] at argv[1]; this shift by one is what
  // `argument` takes off again.
  std::vector<char*> argv = {programName.data()};
  std::vector<std::string> texts;
  texts.reserve(args.size());
  // Serves the "/?" test alone: after "--" that text is an ordinary operand. getopt finds the "--"
  // for itself.
  bool optionsEnd = false;
  for (const CommandArgument& arg : args) {
    // "/?": Windows' own way to ask a program for its usage; no folder
    // has that name there.
    if (kWindowsBuild && !optionsEnd && arg.text == "/?") options.help = true;
    if (arg.text == "--") optionsEnd = true;
    texts.push_back(arg.text);
  }
  // Pointers are taken only now that `texts` has its full size. Growing the vector later could
  // move the strings and leave argv pointing at freed memory, so nothing may be added to it from
  // here on.
  for (std::string& text : texts) argv.push_back(text.data());
  // An argv ends with a null pointer, which argc does not count.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);
  // The argument getopt has just read, by its index in `args`.
  const auto argument = [&](int index) -> const CommandArgument& { return args[static_cast<size_t>(index - 1)]; };
  optind = 0;  // a fresh scan (glibc and mingw-w64 alike)
  opterr = 0;
  bool depthGiven = false;
  bool startGiven = false;
  for (;;) {
    // The index of the argument about to be read, kept for the message about an unknown option.
    // Before the first call optind is still the 0 set above, while the first argument stands at 1.
    const int before = optind == 0 ? 1 : optind;
    // Cleared so that a value found after the call is known to come from this call and not from an
    // earlier option.
    optarg = nullptr;
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    // The end: either no arguments are left or "--" was read.
    if (code == -1) break;
    // A value's argument is the last one read: "--opt=value" or the one
    // after "--opt".
    CommandArgument value;
    // For "--sort=name" as the first argument optind moves to 2, so argument(1) is the whole
    // "--sort=name"; for "--sort name" it moves to 3 and argument(2) is "name". The copy keeps
    // what else the argument carries, and its text is then cut down to the value. An operand comes
    // through here too, with itself as the value.
    if (optarg) {
      value = argument(optind - 1);
      value.text = optarg;
    }
    switch (code) {
      case 1:
        // On Windows a "/?" ahead of "--" has already set `help` and is not kept as an operand.
        if (!(kWindowsBuild && value.text == "/?")) options.operands.push_back(value);
        break;
      case 'h': options.help = true; break;
      case 'V': options.version = true; break;
      // The last of --first and --all wins. `modeGiven` remembers that one was typed at all, since
      // --first leaves replaceAll as it is by default and the check for --from could not see it
      // otherwise.
      case kFirst: options.replaceAll = false; options.modeGiven = true; break;
      case kAll: options.replaceAll = true; options.modeGiven = true; break;
      case kRemove: options.remove = true; break;
      case 'e': options.regex = true; break;
      case 'i': options.ignoreCase = true; break;
      case 'n': options.dryRun = true; break;
      case 'q': options.quiet = true; break;
      case kJson: options.json = true; break;
      case kUndo: options.undo = true; break;
      case kRedo: options.redo = true; break;
      case kHistory: options.history = true; break;
      case 'R': options.recursive = true; break;
      case kHidden: options.hidden = true; break;
      case kNoHistory: options.noHistory = true; break;
      case kFixConflicts: options.fixConflicts = true; break;
      case kDirs: options.dirs = true; break;
      case kAtomic: options.atomic = true; break;
      case kMaxDepth:
        // A number that cannot be taken ends the scan at once. When the option is repeated, the
        // later value replaces the earlier one.
        if (!ParseDepth(value.text, options.maxDepth)) {
          error = {TrNoop("--max-depth takes a number of folders below DIR (0 or more), not '{1}'"), value.text};
          return false;
        }
        // Remembered apart from the value, so that the check after the scan sees the option
        // whatever number it was given, and whether -R came before or after it.
        depthGiven = true;
        break;
      case kStart:
        if (!ParseStart(value.text, options.start)) {
          error = {TrNoop("--start takes the number of the first file (0 or more), not '{1}'"), value.text};
          return false;
        }
        startGiven = true;
        break;
      // The globs add up instead of replacing each other, and each keeps its whole argument, not
      // just its text.
      case kInclude: options.includes.push_back(value); break;
      case kExclude: options.excludes.push_back(value); break;
      case kNameEncoding:
        if (!ParseEncoding(value.text, options.encoding)) {
          error = {TrNoop("--name-encoding takes auto, cp932, utf-8 or bytes, not '{1}'"), value.text};
          return false;
        }
        break;
      case kSort:
        // `options.sort` is the natural order unless this sets another, a fact the check of
        // `ordered` below builds on.
        if (!ParseSortKey(value.text.c_str(), options.sort)) {
          error = {TrNoop("--sort takes natural, name, mtime or size, not '{1}'"), value.text};
          return false;
        }
        break;
      case kReverse: options.reverse = true; break;
      case kFrom:
        // "--from=" arrives here with an empty value; "--from" as the last argument ends in the
        // ':' case instead. The file is not opened here, so one that does not exist is still
        // accepted.
        if (value.text.empty()) {
          error = {TrNoop("--from needs a file: a list of OLD<TAB>NEW lines, or '-' for standard input"), ""};
          return false;
        }
        options.fromList = true;
        options.from = value;
        break;
      case ':':
        // mingw-w64's getopt_long also answers ':' for "--all=yes", a value
        // given to an option that takes none, where glibc's answers '?'.
        if (const struct option* missing = LongOption(optopt); missing && missing->has_arg == required_argument) {
          // optopt holds the code of the option that lacks its value. Two options list what they
          // take; the others get the general sentence, as in "--max-depth needs a value".
          error = optopt == kNameEncoding ? UsageError{TrNoop("--name-encoding needs a value: auto, cp932, utf-8 or bytes"), ""}
                  : optopt == kSort       ? UsageError{TrNoop("--sort needs a value: natural, name, mtime or size"), ""}
                                          : UsageError{TrNoop("{1} needs a value"), std::string("--") + missing->name};
          return false;
        }
        // Here the option takes no value but was given one, so it is told as an unknown option
        // with its full text.
        [[fallthrough]];
      // getopt moves optind on only when it has finished an argument. For a lone "-x" at index 1
      // it becomes 2, so the argument is optind - 1. In "-xn" the fault lies at the x with n still
      // to read: optind stays at 1, and `before` is the right index.
      default:
        // The whole argument, as given: a bundle of short options, or a
        // long option with what followed it.
        error = {TrNoop("unknown option '{1}' (a text that begins with '-' goes after '--')"),
                 argument(optind > before ? optind - 1 : before).text};
        return false;
    }
  }
  // Operands ahead of "--" came through the loop, so these are the ones behind it. For "-- -a b"
  // the scan stops with optind at 2, and "-a" and "b" are added as they are.
  for (int rest = optind; rest < argc; ++rest) options.operands.push_back(argument(rest));
  // Help and version pass over the checks of combinations, so "--help --undo --redo" still shows
  // the help. An unknown option or a bad value has already failed by now, even beside --help.
  if (options.help || options.version) return true;
  if (depthGiven && !options.recursive) {
    error = {TrNoop("--max-depth goes with --recursive"), ""};
    return false;
  }
  // Together with later checks this also keeps --start away from --from and --undo: without -e it
  // fails here, and with -e it fails there.
  if (startGiven && !options.regex) {
    error = {TrNoop("--start goes with --regex: it numbers the files for {n} in REPLACEMENT"), ""};
    return false;
  }
  // From here on the order of the checks decides which message a line with several faults gets.
  // "--json --undo --redo" is told about --json, since that check comes before the one for --undo
  // and --redo together.
  const bool selects = options.recursive || options.hidden || !options.includes.empty() || !options.excludes.empty();
  if (selects && (options.undo || options.redo || options.history)) {
    error = {TrNoop("--recursive, --hidden, --include and --exclude choose the files of a pass, not of --undo or --history"),
             ""};
    return false;
  }
  if (options.dirs && (options.undo || options.redo || options.history)) {
    error = {TrNoop("--dirs goes with a pass, not with --undo or --history (an undo takes back the folders a pass renamed)"),
             ""};
    return false;
  }
  if (options.json && (options.undo || options.redo || options.history)) {
    error = {TrNoop("--json lists a pass; --undo and --history list as text"), ""};
    return false;
  }
  // Each flag counts as 0 or 1, so any two of the three make 2. Repeating one, as in "--undo
  // --undo", still counts once and is accepted.
  if (static_cast<int>(options.undo) + static_cast<int>(options.redo) + static_cast<int>(options.history) > 1) {
    error = {TrNoop("--undo, --redo and --history go alone"), ""};
    return false;
  }
  if (options.fixConflicts && (options.undo || options.redo || options.history)) {
    error = {TrNoop("--fix-conflicts goes with a pass (not with --undo or --history)"), ""};
    return false;
  }
  // Judged by the resulting order and not by what was typed: "--sort natural" changes nothing and
  // so passes beside --undo, while "--sort name" does not.
  const bool ordered = options.sort != SortKey::natural || options.reverse;
  if (ordered && (options.undo || options.redo || options.history)) {
    error = {TrNoop("--sort and --reverse order the files of a pass, not of --undo or --history"), ""};
    return false;
  }
  // A list names files directly in one folder, so it has no way to say which subfolder a name
  // belongs to.
  if (options.fromList && (options.recursive || options.undo || options.redo || options.history)) {
    error = {TrNoop("--from goes with a pass over one folder (not with -R, --undo or --history)"), ""};
    return false;
  }
  // These options choose files or shape the search, and the list has already done both. Those that
  // say how the renames are carried out, such as --dry-run, --fix-conflicts and --atomic, remain
  // allowed with it.
  if (options.fromList && (options.regex || options.ignoreCase || options.remove || options.modeGiven ||
                           !options.includes.empty() || !options.excludes.empty())) {
    error = {TrNoop("--from names the files and their new names itself: not with -e, -i, --remove, --first, --all, "
                    "--include or --exclude"),
             ""};
    return false;
  }
  // Fewer operands are not refused here: a list with no DIR at all passes this check.
  if (options.fromList && options.operands.size() > 1) {
    error = {TrNoop("with --from, DIR is the only operand: the list gives the new names"), ""};
    return false;
  }
  if (options.atomic && (options.undo || options.redo || options.history)) {
    error = {TrNoop("--atomic goes with a pass (not with --undo or --history)"), ""};
    return false;
  }
  // The renames made are taken back through the pass's own record.
  if (options.atomic && options.noHistory) {
    error = {TrNoop("--atomic takes its renames back through the history: it does not go with --no-history"), ""};
    return false;
  }
  if (options.noHistory && (options.undo || options.redo || options.history)) {
    error = {TrNoop("--no-history goes with a pass only"), ""};
    return false;
  }
  if (options.history && !options.operands.empty()) {
    error = {TrNoop("--history takes no operands"), ""};
    return false;
  }
  // RunUndo relies on this limit: it looks at the first operand and at no other.
  if ((options.undo || options.redo) && options.operands.size() > 1) {
    error = {options.undo ? TrNoop("--undo takes DIR or ID at most") : TrNoop("--redo takes DIR or ID at most"), ""};
    return false;
  }
  if ((options.undo || options.redo || options.history) && (options.regex || options.ignoreCase)) {
    error = {TrNoop("--regex and --ignore-case go with a pass, not with --undo or --history"), ""};
    return false;
  }
  // What follows counts the operands of a pass, so the other commands leave here.
  if (options.undo || options.redo || options.history) return true;
  // The check for --from above has already held a list to a single operand, so this limit matters
  // to a pass with SEARCH.
  if (options.operands.size() > 3) {
    error = {TrNoop("too many operands: DIR, SEARCH and REPLACEMENT at most"), ""};
    return false;
  }
  // More than three operands were refused just above, so exactly three means that a REPLACEMENT
  // was typed, as in "--remove DIR a b".
  if (options.remove && options.operands.size() == 3) {
    error = {TrNoop("--remove takes no REPLACEMENT"), ""};
    return false;
  }
  // True promises an upper limit on the operands of a pass but no lower one: a line with no DIR or
  // no SEARCH gets this far, and the caller has to look at the count before it uses them.
  return true;
}
