#include "MatcherRefusal.h"

#include "Mbcs.h"
#include "Messages.h"

bool CompilePassMatcher(const CommandOptions& options, const std::string& search, const std::string& replace,
                        const std::string& charset, CPatternMatcher& matcher, PassRefusal& refusal) {
  CPatternMatcher::Settings settings;
  settings.regex = options.regex;
  settings.ignoreCase = options.ignoreCase;
  settings.rule = ResolvedCharRule();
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
  }
  return false;
}
