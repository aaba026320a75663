/*
 * Turns the command line's options and texts into a compiled matcher, or into a message that tells
 * the user why that cannot be done. CompilePassMatcher settles the character rule first, lets the
 * matcher compile, and translates its fault into a PassRefusal; faults in the replacement's fuller
 * syntax go on to SyntaxRefusal. Messages leave here untranslated with their operands beside them,
 * and nothing is printed.
 */
#include "MatcherRefusal.h"

#include <string>

#include "Mbcs.h"
#include "Messages.h"

namespace {

// What the full syntax of a pattern's replacement refuses besides the
// groups: a brace, a variable, a date's FORMAT or a backslash.
PassRefusal SyntaxRefusal(const CReplacementRefusal& reason) {
  using Fault = CReplacementRefusal::Fault;
  // This is a piece of the user's own text, so it is marked as names and not as the program's
  // words.
  const MessageOperand detail = {TextKind::names, reason.detail, false};
  // Positions are counted from 0 inside and shown from 1: a brace at the very start is "character
  // 1".
  const MessageOperand where = ProgramOperand(std::to_string(reason.character + 1));
  switch (reason.fault) {
    case Fault::unclosedBrace:
      return {TrNoop("the '{' at character {1} of the replacement has no closing '}' (a brace itself is written "
                     "{{ or }})"),
              {where}};
    case Fault::strayBrace:
      return {TrNoop("the '}' at character {1} of the replacement closes no '{' (a brace itself is written {{ or }})"),
              {where}};
    case Fault::unknownVariable:
      return {TrNoop("the replacement's '{{1}}' is no variable: it takes {n}, {n:W}, {base}, {ext}, {parent}, "
                     "{mtime:FORMAT} and {exif:FORMAT}"),
              {detail}};
    case Fault::badWidth:
      return {TrNoop("the width in the replacement's {n:{1}} is a number of digits from 1 to 32"), {detail}};
    case Fault::badFormat:
      return {TrNoop("a date's FORMAT in the replacement takes %Y %y %m %d %H %M %S %j and %% (a percent sign), "
                     "not '{1}'"),
              {detail}};
    case Fault::noFormat:
      return {TrNoop("{mtime:FORMAT} and {exif:FORMAT} in the replacement need a FORMAT after the colon, such as "
                     "{mtime:%Y-%m-%d}"),
              {}};
    case Fault::badEscape:
      // An empty detail means that no character followed the backslash, so there is none to quote.
      if (reason.detail.empty()) {
        return {TrNoop("a '\\' at the end of the replacement escapes nothing: a backslash itself is written \\\\"),
                {}};
      }
      return {TrNoop("'\\{1}' in the replacement is no escape: it takes \\U, \\L, \\E, \\u, \\l, and "
                     "\\\\ for a backslash"),
              {detail}};
    // These faults have cases of their own in CompilePassMatcher. They are listed so that the
    // switch names them, and would end in the general message about '$'.
    case Fault::groupBeyond:
    case Fault::groupName:
    case Fault::strayDollar:
      break;
  }
  return {TrNoop("a '$' in the replacement begins $1 to $9, ${name} or $$ (a dollar sign)"), {}};
}

}  // namespace

// `refusal` is written only when false is returned.
bool CompilePassMatcher(const CommandOptions& options, const std::string& search, const std::string& replace,
                        const std::string& charset, CPatternMatcher& matcher, PassRefusal& refusal) {
  CPatternMatcher::Settings settings;
  settings.regex = options.regex;
  settings.ignoreCase = options.ignoreCase;
  settings.rule = ResolvedCharRule();
  // Variables and case escapes belong to --regex; with --ignore-case alone the replacement stays
  // plain text.
  settings.variables = options.regex;
  // Checked before compiling, because no pattern could help: under this rule the matcher has no
  // character set it can work in.
  if (settings.rule == CharRule::system) {
    refusal = {TrNoop("--regex and --ignore-case take names in code page 932, UTF-8 or a single-byte code page only"),
               {}};
    return false;
  }
  CMatcherRefusal fault;
  if (matcher.Compile(search, replace, settings, fault)) return true;
  using Fault = CMatcherRefusal::Fault;
  const MessageOperand detail = {TextKind::names, fault.detail, false};
  switch (fault.fault) {
    case Fault::searchNotValid:
      refusal = {TrNoop("the search text is not valid in {1}"), {ProgramOperand(charset)}};
      break;
    case Fault::replacementNotValid:
      refusal = {TrNoop("the replacement is not valid in {1}"), {ProgramOperand(charset)}};
      break;
    case Fault::patternNotValid:
      refusal = {TrNoop("the search pattern is not valid: {1}"), {detail}};
      break;
    case Fault::groupBeyond:
      // A pattern without groups gets its own sentence, since "has only 0" would read badly. With
      // two groups and $3, the message names 3 and 2.
      refusal = fault.groups == 0
                    ? PassRefusal{TrNoop("the replacement names group {1}, but the pattern has no groups"), {detail}}
                    : PassRefusal{TrNoop("the replacement names group {1}, but the pattern has only {2}"),
                                  {detail, ProgramOperand(std::to_string(fault.groups))}};
      break;
    case Fault::groupName:
      refusal = {TrNoop("the replacement names the group '{1}', which the pattern does not have"), {detail}};
      break;
    case Fault::unclosedBrace:
      refusal = {TrNoop("'${' in the replacement has no closing '}'"), {}};
      break;
    case Fault::strayDollar:
      refusal = {TrNoop("a '$' in the replacement begins $1 to $9, ${name} or $$ (a dollar sign)"), {}};
      break;
    case Fault::replacementSyntax:
      refusal = SyntaxRefusal(fault.replacement);
      break;
  }
  return false;
}
