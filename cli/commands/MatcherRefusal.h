// The matcher of --regex and --ignore-case, compiled before any file is
// looked at, and what refuses a pattern or a replacement it cannot take.
#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "Output.h"
#include "PatternMatcher.h"

// A refusal of the pass before anything: its message (English, TrNoop;
// translated where it is told) and the message's operands.
struct PassRefusal {
  const char* message = nullptr;
  std::vector<MessageOperand> operands;
};

// Compiles `matcher` for the names' rule; false with the refusal.
// `charset`: the names' character set's name, as the messages show it.
bool CompilePassMatcher(const CommandOptions& options, const std::string& search, const std::string& replace,
                        const std::string& charset, CPatternMatcher& matcher, PassRefusal& refusal);
