// The command line's pass over one folder as a plan: listed once, every
// new name computed, the whole batch planned, then the plan's renames made
// in its order. The window keeps its live walk (engine/Pass.cpp).

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Command.h"
#include "DiskMedium.h"
#include "File.h"
#include "FileException.h"
#include "FileFind.h"
#include "FailureReason.h"
#include "FolderLock.h"
#include "history/Writer.h"
#include "Mbcs.h"
#include "Messages.h"
#include "Platform.h"
#include "RenameJob.h"
#include "TargetFiles.h"
#include "PassOrder.h"
#include "plan/NameList.h"
#include "plan/Plan.h"
#include "plan/PlanRun.h"
#include "PatternMatcher.h"
#include "System.h"
#include "exif/ExifDate.h"
#include "replace/DateTime.h"
#include "replace/Replacement.h"

namespace {

// What a pattern's replacement could not have of a file, which then keeps
// its name.
enum class FactFault {
  none,
  noExifDate,          // {exif:...}: the file has no DateTimeOriginal
  modifiedUnreadable,  // {mtime:...}: its state cannot be read (it is gone)
  unreadable,          // {exif:...}: it cannot be opened or read (readError)
};

// One listed entry, with what the plan cannot judge itself: a name the
// pass can reach no file by, a computed name that names another folder,
// or a file whose new name could not be computed.
struct CListed {
  CPlanEntry entry;
  ProbeResult early = ProbeResult::free;
  bool hidden = false;
  bool outsideCodePage = false;
  CSortedEntry key;  // what the pass's order reads of it
  FactFault fact = FactFault::none;
  long readError = 0;
  bool FailsEarly() const { return early != ProbeResult::free || fact != FactFault::none; }
};

// {parent}: the last part of the folder's real path (none at a root).
CString FolderName(const CString& dir) {
  CString real;
  if (!RealDirectoryPath(dir, real)) real = dir;
  return CString(real.GetString() + LastPartStart(real.GetString(), real.GetLength()));
}

// What `replacement` asks of the file under `path` besides its number and
// folder, read through the medium into `bytes` (one buffer for every file
// of the pass); false with why when it cannot be had.
bool ReadFacts(CPassMedium& medium, const CReplacement& replacement, const CString& path, CFileFacts& facts,
               std::string& bytes, CListed& listed) {
  if (replacement.UsesModified()) {
    CFileState state;
    if (!medium.FileState(path, state)) {
      listed.fact = FactFault::modifiedUnreadable;
      return false;
    }
    facts.modified = LocalDateTime(ModifiedSeconds(state));
  }
  if (replacement.UsesExif()) {
    if (!medium.ReadStart(path, kExifBytesToRead, bytes, listed.readError)) {
      listed.fact = FactFault::unreadable;
      return false;
    }
    facts.exif = ExifDateTimeOriginal(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }
  return true;
}

// --atomic's take-back runs as an undo, which opens each folder of its
// entry: the folder the pass still holds is used as it is, so that its
// lock stays taken from the pass to the end of the take-back and nothing
// comes between them; any other one is opened anew. The undo names the
// files under the folder's real path, the pass under the path it opened.
class CHeldOrOwnMedium : public CPassMedium {
 public:
  CHeldOrOwnMedium(CPassMedium& held, const CString& heldDir, const CString& realDir)
      : m_held(held), m_heldPrefix(heldDir + kPathSeparator), m_realPrefix(realDir + kPathSeparator),
        m_realDir(realDir) {}

  Start OpenFolder(const CString& dir) override {
    if (dir == m_realDir) return Start::started;
    m_own = std::make_unique<CDiskMedium>(CDiskMedium::Journal::own);
    return m_own->OpenFolder(dir);
  }
  std::unique_ptr<FindSource> List(FindEntry& first) override { return Used().List(first); }
  Start StartJournal(const CString& journal) override { return Used().StartJournal(journal); }
  bool JournalContains(const CString& fullPath) override { return Used().JournalContains(Held(fullPath)); }
  void JournalAppend(const CString& fullPath) override { Used().JournalAppend(Held(fullPath)); }
  void FinishJournal() override { Used().FinishJournal(); }
  ProbeResult ProbeTarget(const CString& path) override { return Used().ProbeTarget(Held(path)); }
  void Rename(const CString& oldPath, const CString& newPath) override { Used().Rename(Held(oldPath), Held(newPath)); }
  ProbeResult RenameIfFree(const CString& oldPath, const CString& newPath) override {
    return Used().RenameIfFree(Held(oldPath), Held(newPath));
  }
  bool FileState(const CString& path, CFileState& state) override { return Used().FileState(Held(path), state); }
  bool IsSameFile(const CString& a, const CString& b) override { return Used().IsSameFile(Held(a), Held(b)); }
  bool ReadStart(const CString& path, size_t most, std::string& bytes, long& error) override {
    return Used().ReadStart(Held(path), most, bytes, error);
  }

 private:
  CPassMedium& Used() { return m_own ? *m_own : m_held; }
  // A path under the real folder as the held medium names it.
  CString Held(const CString& path) const {
    const std::string& p = path.str();
    if (m_own || p.compare(0, m_realPrefix.str().size(), m_realPrefix.str()) != 0) return path;
    return m_heldPrefix + CString(p.substr(m_realPrefix.str().size()));
  }

  CPassMedium& m_held;
  CString m_heldPrefix;
  CString m_realPrefix;
  CString m_realDir;
  std::unique_ptr<CPassMedium> m_own;
};

// Why an --atomic run renamed nothing.
enum class AtomicStop {
  none,
  planFails,    // a file of the plan fails: nothing was begun
  refused,      // the system refused a rename: the ones made were taken back
  interrupted,  // Ctrl-C: the same
};

}  // namespace

CStackResult CCommand::TakeBack(CHistoryWriter& history, const CHistoryRun& run, CPassMedium& held,
                                const CString& heldDir, CPassObserver& seam, bool refused, bool anyMade) {
  // The pass's entry ends first: the take-back is its undo, and a kill from
  // here on is finished by the next --undo as any undo cut short is.
  if (refused) {
    history.Stop(CHistoryStop::fileError);
  } else {
    history.Finish();
  }
  CStackResult result;
  if (!anyMade || run.id == 0) return result;
  CHistory recorded;
  if (!ReadHistory(recorded)) return result;
  const std::vector<CHistoryEntry> entries = HistoryEntries(recorded);
  const CHistoryEntry* entry = nullptr;
  for (const CHistoryEntry& one : entries) {
    if (one.id == run.id && one.kind == CHistoryKind::pass) entry = &one;
  }
  if (!entry) return result;
  CString realDir;
  if (!RealDirectoryPath(heldDir, realDir)) realDir = heldDir;
  CHistoryOptions record;
  record.writeFirst = true;
  // Ctrl-C does not stop the take-back: the seam alone hears it.
  return MoveEntry(recorded, *entry, CStackMove::undo,
                   [&] { return std::make_unique<CHeldOrOwnMedium>(held, heldDir, realDir); }, seam, &record);
}

PassOutcome CCommand::RunPlan(CRenameJob& job, CPassMedium& medium, CPassObserver& steps,
                              const CommandOptions& options, const CTakeBack& takeBack) {
  const bool dryRun = options.dryRun;
  // The folder held and locked, so that a pass, a dry run and an undo over
  // one folder never interleave and each refuses alike. The journal's
  // start places it and takes away one that a killed run left; the plan,
  // which lists the folder once, has nothing to write into it (a live walk
  // keeps there what it renamed, not to meet a file twice).
  const CString& journal = job.m_strJournal;
  CPassMedium::Start start = medium.OpenFolder(job.m_strDir);
  if (start == CPassMedium::Start::started) start = medium.StartJournal(journal);
  switch (start) {
    case CPassMedium::Start::started:
      break;
    case CPassMedium::Start::unplaceable:
      return PassOutcome::journalUnplaceable;
    case CPassMedium::Start::busy:
      return PassOutcome::busy;
  }
  const CString journalName = CString(journal.GetString() + LastPartStart(journal.GetString(), journal.GetLength()));
  const CharRule rule = ResolvedCharRule();
  const CString& dir = job.m_strDir;
  const CPassFilter* filter = m_selection.get();

  std::vector<CListed> listed;
  CFileFind find;
  FindEntry first;
  if (find.FindIn(medium.List(first), first)) {
    for (bool more = true; more;) {
      more = find.FindNext();
      if (find.IsDots()) continue;
      CListed one;
      one.entry.name = find.GetFileName();
      // The pass's own journal, where the listed folder holds it, is never
      // renamed; it is no entry of the batch's either.
      if (one.entry.name == journalName && medium.IsSameFile(job.m_strDir + kPathSeparator + one.entry.name, journal)) {
        continue;
      }
      one.entry.isFolder = find.IsDirectory();
      one.entry.takesPart = TakesPart(find, filter);
      one.hidden = find.IsHidden();
      one.outsideCodePage = find.IsNameOutsideCodePage();
      // With --dirs: Nomvane's own folder of locks and journals is no
      // folder of the user's to rename.
      if (one.entry.takesPart && one.entry.isFolder && IsOwnPlace((dir + kPathSeparator + one.entry.name).GetString())) {
        one.entry.takesPart = false;
      }
      listed.push_back(std::move(one));
    }
    find.Close();
  }
  // One order whatever order the disk lists in: the listing, conflicts and
  // the counts follow it.
  for (CListed& one : listed) one.key = SortKeyOf(one.entry.name, dir, medium, options);
  const CEntryOrder order = PassOrder(options, rule);
  std::stable_sort(listed.begin(), listed.end(),
                   [&order](const CListed& a, const CListed& b) { return order(a.key, b.key); });
  // --from: the list's files take part, each with the list's name; a list
  // that cannot be taken as a whole renames nothing.
  if (options.fromList) {
    std::vector<CString> names;
    names.reserve(listed.size());
    for (const CListed& one : listed) names.push_back(one.entry.name);
    const auto judge = [&listed, &options, &dir](int index) {
      const CListed& one = listed[static_cast<size_t>(index)];
      if (one.entry.isFolder && (!options.dirs || IsOwnPlace((dir + kPathSeparator + one.entry.name).GetString()))) {
        return NameListError::folder;
      }
      if (one.hidden && !options.hidden) return NameListError::hidden;
      return NameListError::none;
    };
    m_list = ReadNameList(m_listText, rule, names, [](const CString& name) { return CFile::NameKey(name); },
                                 judge);
    if (m_list.error != NameListError::none) {
      medium.FinishJournal();
      return PassOutcome::done;
    }
    for (CListed& one : listed) one.entry.takesPart = false;
    for (const CNamePair& pair : m_list.pairs) {
      CPlanEntry& entry = listed[static_cast<size_t>(pair.entry)].entry;
      entry.takesPart = true;
      entry.newName = pair.newName;
    }
  }

  const auto pathOf = [&dir](const CString& name) { return dir + kPathSeparator + name; };
  // A pattern's replacement is expanded file by file in this order: {n} is
  // the number of the file among those whose names match, given before
  // any conflict is decided.
  const CReplacement* replacement = m_pattern != nullptr ? &m_pattern->ParsedReplacement() : nullptr;
  CFileFacts folderFacts;
  if (replacement != nullptr && replacement->UsesParent()) folderFacts.parent = FolderName(dir);
  long long number = m_firstNumber;
  std::string fileStart;
  // True when the file wants a new name (`newName`), or fails keeping its
  // own (one.early, one.fact).
  const auto computeName = [&](CListed& one, CString& newName) {
    const CString& name = one.entry.name;
    if (replacement == nullptr) return job.SubstituteName(name, newName);
    CNameMatch match;
    if (!m_pattern->FindFrom(name, 0, match)) return false;
    CFileFacts facts = folderFacts;
    facts.number = number++;
    NameFault fault = NameFault::none;
    if (one.early != ProbeResult::free) {
      // No file is reached by this name: nothing is read of it, and it
      // fails as it is.
      replacement->NewName(*m_pattern, name, job.m_bReplaceAll != 0, facts, newName, fault);
    } else if (!ReadFacts(medium, *replacement, pathOf(name), facts, fileStart, one)) {
      newName = name;
    } else if (!replacement->NewName(*m_pattern, name, job.m_bReplaceAll != 0, facts, newName, fault)) {
      // A name with a separator is told as computed; without a date there
      // is none.
      if (fault == NameFault::pathSeparator) one.early = ProbeResult::nameHoldsSeparator;
      if (fault == NameFault::noExifDate) one.fact = FactFault::noExifDate;
    } else {
      return newName != name;
    }
    return true;
  };

  std::vector<CPlanEntry> entries;
  entries.reserve(listed.size());
  for (CListed& one : listed) {
    CPlanEntry& entry = one.entry;
    // The listing's name for such a file is only a likeness of its own: no
    // rename reaches it, and it keeps its name.
    if (entry.takesPart && one.outsideCodePage) one.early = ProbeResult::nameOutsideCodePage;
    if (entry.takesPart && options.fromList) {
      m_listing.OnExamined();
      entry.hasNewName = one.early == ProbeResult::free;
    } else if (entry.takesPart && !m_listing.Stopping()) {
      // Ctrl-C while the names are computed (which may read every file for
      // its date): no later file gets one, and nothing is renamed.
      m_listing.OnExamined();
      CString newName;
      if (computeName(one, newName)) {
        entry.newName = newName;
        // Only a matcher computes a name; judged on characters, as a second
        // byte of code page 932 can be the separator's byte.
        if (job.m_pMatcher != nullptr && LastPartStart(newName.GetString(), newName.GetLength()) > 0) {
          one.early = ProbeResult::nameHoldsSeparator;
        }
        // A file that fails before the plan keeps its name in it.
        entry.hasNewName = !one.FailsEarly();
      }
    }
    entries.push_back(entry);
  }

  CNameRules rules;
  rules.rule = rule;
  rules.key = [](const CString& name) { return CFile::NameKey(name); };
  // The names' own rules and the folder's, read without writing anything
  // into it.
  rules.refuses = [&dir](const CString& name) {
    const CString path = dir + kPathSeparator + name;
    return WhyNoFileCanHave(dir.str(), name.str(), path.str()).code != nullptr;
  };
  CPlanOptions planOptions;
  planOptions.fixConflicts = options.fixConflicts;
  const CPlan plan = MakePlan(entries, rules, planOptions);

  // A file that fails in the plan itself, before any rename.
  const auto failsInPlan = [&](size_t i) {
    if (!entries[i].takesPart) return false;
    const PlanVerdict verdict = plan.outcomes[i].verdict;
    return listed[i].FailsEarly() ||
           (verdict != PlanVerdict::outside && verdict != PlanVerdict::unchanged && verdict != PlanVerdict::rename);
  };
  // --atomic: all or nothing. `position` follows each file through the
  // renames and their take-back: the name it has now.
  AtomicStop atomicStop = AtomicStop::none;
  int planFailures = 0;
  int firstFailure = -1;
  int refusedEntry = -1;
  long refusedReason = 0;
  std::vector<CString> position;
  std::vector<bool> moved(entries.size(), false);
  std::vector<const CUndoStep*> notBack(entries.size(), nullptr);
  if (options.atomic) {
    position.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      position.push_back(entries[i].name);
      if (!failsInPlan(i)) continue;
      if (planFailures++ == 0) firstFailure = static_cast<int>(i);
    }
    // With -R, the failures of every folder count, found while the run's
    // plans are checked.
    if (m_atomicTree.checking && planFailures > 0) {
      if (m_atomicTree.failures == 0) m_atomicTree.first = RunPathOperand(entries[static_cast<size_t>(firstFailure)].name);
      m_atomicTree.failures += planFailures;
    }
    if (planFailures > 0 || m_atomicTree.failing) atomicStop = AtomicStop::planFails;
  }

  CPlanRun run(plan);
  // Ctrl-C: what was not reached by then is neither renamed nor failed.
  bool interrupted = false;
  const auto nameOf = [&entries](int index) {
    return NameOperand(index >= 0 ? entries[static_cast<size_t>(index)].name.str() : std::string());
  };
  // A file of an --atomic run that stopped: it is not renamed, and why.
  const auto listAtomic = [&](size_t i, const CString& oldPath, const CString& newPath) {
    const CString& now = position[i];
    if (atomicStop == AtomicStop::planFails) {
      m_listing.ListFailure(oldPath, newPath, "atomic", TrNoop("failed: not renamed (--atomic), as '{1}' fails"),
                            {m_atomicTree.on ? m_atomicTree.first : nameOf(firstFailure)});
    } else if (now != entries[i].name) {
      const CUndoStep* undone = notBack[i];
      std::string why = Tr(undone ? WhyNotMoved(undone->outcome, CStackMove::undo)
                                  : TrNoop("not undone: the history could not be read"));
      if (undone && undone->outcome == CUndoStep::refused) why += " (" + SystemErrorText(undone->osError) + ")";
      m_listing.ListFailure(oldPath, newPath, "not_taken_back",
                            TrNoop("failed: it keeps the name '{1}': {2}; --undo finishes taking it back"),
                            {NameOperand(now.str()), ProgramOperand(why)});
    } else if (atomicStop == AtomicStop::interrupted) {
      m_listing.ListFailure(oldPath, newPath, moved[i] ? "taken_back" : "atomic",
                            moved[i] ? TrNoop("failed: taken back (--atomic), as the pass was interrupted")
                                     : TrNoop("failed: not renamed (--atomic), as the pass was interrupted"),
                            {});
    } else {
      const MessageOperand reason = ProgramOperand(SystemErrorText(refusedReason));
      m_listing.ListFailure(oldPath, newPath, moved[i] ? "taken_back" : "atomic",
                            moved[i] ? TrNoop("failed: taken back (--atomic), as renaming '{1}' was refused: {2}")
                                     : TrNoop("failed: not renamed (--atomic), as renaming '{1}' was refused: {2}"),
                            {m_atomicTree.on ? RunPathOperand(entries[static_cast<size_t>(refusedEntry)].name)
                                             : nameOf(refusedEntry),
                             reason});
    }
  };
  // Everything the listing tells, after the renames, in the plan's order;
  // when the history stops the pass, what was renamed until then.
  const auto list = [&](bool stopped) {
    const std::vector<CRunOutcome>& outcomes = run.Outcomes();
    // Ctrl-C while the listing is written (a dry run's whole plan, or a
    // long listing into a slow reader) ends the listing there; what an
    // interrupted run did is listed whole.
    const bool interruptedBefore = m_listing.Stopping();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!interruptedBefore && m_listing.Stopping()) break;
      const CPlanEntry& entry = entries[i];
      if (!entry.takesPart) continue;
      const CPlanOutcome& planned = plan.outcomes[i];
      const CRunOutcome& outcome = outcomes[i];
      const CString oldPath = pathOf(entry.name);
      const CString newPath = pathOf(planned.newName.IsEmpty() ? entry.newName : planned.newName);
      if (stopped && outcome.verdict != RunVerdict::renamed) continue;
      if (listed[i].early != ProbeResult::free) {
        m_listing.OnFailed(oldPath, pathOf(entry.newName), listed[i].early);
        continue;
      }
      switch (listed[i].fact) {
        case FactFault::none:
          break;
        case FactFault::noExifDate:
          m_listing.ListFailure(oldPath, oldPath, "no_exif_date", TrNoop("failed: no EXIF date"), {});
          continue;
        case FactFault::modifiedUnreadable:
          m_listing.ListFailure(oldPath, oldPath, "unreadable", TrNoop("failed: its modification time cannot be read"),
                                {});
          continue;
        case FactFault::unreadable:
          m_listing.ListFailure(oldPath, oldPath, "unreadable", TrNoop("failed: it cannot be read: {1}"),
                                {ProgramOperand(SystemErrorText(listed[i].readError))});
          continue;
      }
      const auto nameOf = [&entries](int index) {
        return NameOperand(index >= 0 ? entries[static_cast<size_t>(index)].name.str() : std::string());
      };

      switch (planned.verdict) {
        case PlanVerdict::outside:
        case PlanVerdict::unchanged:
          continue;
        case PlanVerdict::conflict:
          m_listing.ListFailure(oldPath, newPath, "conflict",
                                TrNoop("failed: '{1}', earlier in order, gets the same new name"),
                                {nameOf(planned.other)});
          continue;
        case PlanVerdict::taken:
          m_listing.OnFailed(oldPath, newPath, ProbeResult::taken);
          continue;
        case PlanVerdict::notCreatable:
          m_listing.OnFailed(oldPath, newPath, ProbeResult::notCreatable);
          continue;
        case PlanVerdict::rename:
          break;
      }
      const MessageOperand reason = ProgramOperand(SystemErrorText(outcome.reason));
      // The refused file says why, unless it was left elsewhere than under
      // its name (a cycle's stand-in not taken back).
      if (atomicStop != AtomicStop::none && (static_cast<int>(i) != refusedEntry || position[i] != entry.name)) {
        listAtomic(i, oldPath, newPath);
        continue;
      }
      switch (outcome.verdict) {
        case RunVerdict::renamed:
          m_listing.OnRenamed(oldPath, newPath);
          break;
        case RunVerdict::refused:
          m_listing.ListFailure(oldPath, newPath, "refused", TrNoop("failed: the system refused the rename: {1}"),
                                {reason});
          break;
        case RunVerdict::waited:
          m_listing.ListFailure(oldPath, newPath, "waited",
                                TrNoop("failed: its new name never came free, as renaming '{1}' was refused: {2}"),
                                {nameOf(outcome.cause), reason});
          break;
        case RunVerdict::takenBack:
          m_listing.ListFailure(oldPath, newPath, "taken_back",
                                TrNoop("failed: it keeps its name, as renaming '{1}' in its cycle was refused: {2}"),
                                {nameOf(outcome.cause), reason});
          break;
        case RunVerdict::stranded: {
          const CPlanStep* stand = nullptr;
          for (const CPlanStep& step : plan.steps) {
            if (step.entry == static_cast<int>(i) && step.kind == StepKind::toStandIn) stand = &step;
          }
          m_listing.ListFailure(oldPath, newPath, "stranded",
                                TrNoop("failed: it is left under the name '{1}', as taking its rename back was refused"),
                                {NameOperand(stand ? stand->to.str() : std::string())});
          break;
        }
        case RunVerdict::pending:
        case RunVerdict::notPlanned:
          if (interrupted) break;
          m_listing.ListFailure(oldPath, newPath, "not_reached", TrNoop("failed: the pass ended before its rename"),
                                {});
          break;
      }
    }
  };

  if (m_listing.Stopping()) {
    interrupted = true;
    run.Stop();
  }
  CRunStep step;
  bool anyMade = false;
  try {
    while (atomicStop == AtomicStop::none && run.Next(step)) {
      // --atomic: Ctrl-C before a rename begins none, and takes back the
      // ones made.
      if (options.atomic && m_listing.Stopping()) {
        atomicStop = AtomicStop::interrupted;
        break;
      }
      const CString from = pathOf(step.from);
      const CString to = pathOf(step.to);
      // Recorded before it is made: a stand-in's step as any rename, so
      // that an undo, newest first, finds the file wherever a kill left it.
      steps.OnRenaming(from, to);
      bool made = true;
      long reason = 0;
      // The dry run stops here: everything up to the rename is the pass's.
      if (!dryRun) {
        try {
          medium.Rename(from, to);
        } catch (const CFileException& refused) {
          made = false;
          reason = refused.m_lOsError;
        }
      }
      if (made) {
        steps.OnRenamed(from, to);
      } else {
        steps.OnFailed(from, to, ProbeResult::taken);
      }
      run.Report(made, static_cast<int>(reason));
      if (options.atomic) {
        if (made) {
          anyMade = true;
          moved[static_cast<size_t>(step.entry)] = true;
          position[static_cast<size_t>(step.entry)] = step.to;
          continue;
        }
        // The first refusal ends the run: nothing more is begun, and what
        // was made is taken back.
        atomicStop = AtomicStop::refused;
        refusedEntry = step.entry;
        refusedReason = reason;
        break;
      }
      // Ctrl-C: a cycle already opened is closed first, so that no file is
      // left under its stand-in; nothing else is started.
      if (!interrupted && m_listing.Stopping()) {
        interrupted = true;
        run.Stop();
      }
    }
  } catch (const CHistoryRefusal&) {
    list(true);
    throw;
  }
  int notTakenBack = 0;
  // The take-back's steps, which the listing names (notBack).
  CStackResult back;
  if (atomicStop == AtomicStop::refused || atomicStop == AtomicStop::interrupted) {
    if (takeBack) {
      try {
        // With -R the folders before this one made renames of the run.
        back = takeBack(atomicStop == AtomicStop::refused, anyMade || m_atomicTree.on);
      } catch (const CHistoryRefusal&) {
        Tell(TrNoop("--atomic: the history could not record the take-back of the renames made; --undo takes them "
                    "back"),
             {});
        throw;
      }
      // Where each file is now: the undo's steps name the folder by its
      // real path, the names after it. With -R the steps in the run's other
      // folders are listed by the run.
      std::unordered_map<std::string, size_t> at;
      for (size_t i = 0; i < entries.size(); ++i) {
        if (position[i] != entries[i].name) at[position[i].str()] = i;
      }
      CString realDir;
      if (!RealDirectoryPath(dir, realDir)) realDir = dir;
      for (const CUndoStep& undone : back.steps) {
        if (undone.dir != realDir) {
          if (!IsDone(undone.outcome)) ++notTakenBack;
          m_atomicTree.elsewhere.push_back(undone);
          continue;
        }
        const size_t skip = static_cast<size_t>(undone.dir.GetLength()) + 1;
        const auto found = at.find(undone.from.str().substr(std::min(skip, undone.from.str().size())));
        if (found == at.end()) continue;
        const size_t i = found->second;
        if (!IsDone(undone.outcome)) {
          notBack[i] = &undone;
          continue;
        }
        at.erase(found);
        position[i] = CString(undone.to.str().substr(std::min(skip, undone.to.str().size())));
        if (position[i] != entries[i].name) at[position[i].str()] = i;
      }
      for (size_t i = 0; i < entries.size(); ++i) {
        if (position[i] != entries[i].name) ++notTakenBack;
      }
    } else {
      // A dry run made nothing: it says what the run would take back.
      for (size_t i = 0; i < entries.size(); ++i) position[i] = entries[i].name;
    }
  }
  list(false);
  medium.FinishJournal();
  if (m_listing.Stopping() && atomicStop == AtomicStop::none) interrupted = true;

  int32_t renamed = 0, failed = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].takesPart) continue;
    const PlanVerdict verdict = plan.outcomes[i].verdict;
    const RunVerdict made = run.Outcomes()[i].verdict;
    const bool early = listed[i].FailsEarly();
    if (atomicStop != AtomicStop::none) {
      // Every file of the batch is not renamed; the history has ended.
      if (early || (verdict != PlanVerdict::outside && verdict != PlanVerdict::unchanged)) ++failed;
      continue;
    }
    if (interrupted && (made == RunVerdict::pending || made == RunVerdict::notPlanned) && !early &&
        verdict == PlanVerdict::rename) {
      continue;
    }
    if (!early && verdict == PlanVerdict::rename && made == RunVerdict::renamed) {
      ++renamed;
    } else if (early || (verdict != PlanVerdict::outside && verdict != PlanVerdict::unchanged)) {
      ++failed;
      // The history counts every file that failed; a refused step it has
      // heard of already.
      if (made != RunVerdict::refused) {
        steps.OnFailed(pathOf(entries[i].name), pathOf(entries[i].newName), ProbeResult::taken);
      }
    }
  }
  job.m_nRenamed = renamed;
  job.m_nFailed = failed;

  if (m_atomicTree.on) {
    // With -R the run tells what --atomic did, once.
    if (atomicStop == AtomicStop::refused || atomicStop == AtomicStop::interrupted) {
      m_atomicTree.stopped = true;
      m_atomicTree.interrupted = atomicStop == AtomicStop::interrupted;
      if (refusedEntry >= 0) m_atomicTree.cause = RunPathOperand(entries[static_cast<size_t>(refusedEntry)].name);
      m_atomicTree.reason = refusedReason;
      if (notTakenBack > 0) m_takeBackFailed = true;
    }
    atomicStop = AtomicStop::none;
  }
  // What --atomic did, after the listing.
  m_listing.HideBar();
  switch (atomicStop) {
    case AtomicStop::none:
      break;
    case AtomicStop::planFails:
      Tell(TrNoop("--atomic: no file is renamed, as {1} of {2} files fail"),
           {ProgramOperand(std::to_string(planFailures)), ProgramOperand(std::to_string(failed))});
      break;
    case AtomicStop::refused:
    case AtomicStop::interrupted:
      if (notTakenBack > 0) {
        m_takeBackFailed = true;
        Tell(TrNoop("--atomic: not every rename made could be taken back (listed above); --undo finishes taking them "
                    "back"),
             {});
      } else if (atomicStop == AtomicStop::refused) {
        Tell(TrNoop("--atomic: renaming '{1}' was refused, so the renames made before it were taken back; no file "
                    "is renamed"),
             {nameOf(refusedEntry)});
      } else {
        Tell(TrNoop("interrupted: --atomic took back the renames made; no file is renamed"), {});
      }
      break;
  }
  m_listing.ShowBar();
  return interrupted ? PassOutcome::stopped : PassOutcome::done;
}
