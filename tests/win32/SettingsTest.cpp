// The settings store and the remembered directory and mode, against the real
// registry under Wine. Every case runs in a sandbox key of its own that
// stands in for HKEY_CURRENT_USER within the case's process and is removed
// at its end. Only the copied-program case touches the real user key, under
// names that no other case uses, and removes what it made.
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BoxCatcher.h"
#include "ReadOnlyKey.h"
#include "Settings.h"
#include "TestDir.h"
#include "WinApp.h"

using namespace std::string_literals;

namespace {

// A registry value as the ANSI API reports it: its type and its data bytes.
struct Raw {
  DWORD type;
  std::string data;
  friend bool operator==(const Raw& a, const Raw& b) { return a.type == b.type && a.data == b.data; }
};

void PrintTo(const Raw& raw, std::ostream* os) {
  *os << "type " << raw.type << ", " << raw.data.size() << " bytes:";
  for (size_t i = 0; i < raw.data.size() && i < 64; ++i) {
    static const char digits[] = "0123456789ABCDEF";
    const unsigned char byte = static_cast<unsigned char>(raw.data[i]);
    *os << ' ' << digits[byte >> 4] << digits[byte & 15];
  }
  if (raw.data.size() > 64) *os << " ...";
}

// A text as the program stores it: with its terminating zero byte.
Raw Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }
Raw Binary(const std::string& bytes) { return {REG_BINARY, bytes}; }
Raw Dword(DWORD number) { return {REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number)}; }

// The directory and mode that LoadSettings gave.
struct Loaded {
  Loaded(std::string dir, int mode) : dir(std::move(dir)), mode(mode) {}
  std::string dir;
  int mode;
  friend bool operator==(const Loaded& a, const Loaded& b) { return a.dir == b.dir && a.mode == b.mode; }
};

void PrintTo(const Loaded& loaded, std::ostream* os) {
  *os << "directory " << testing::PrintToString(loaded.dir.substr(0, 80));
  if (loaded.dir.size() > 80) *os << "... (" << loaded.dir.size() << " bytes)";
  *os << ", mode " << loaded.mode;
}

std::string UniqueSuffix() {
  static unsigned count = 0;
  return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
         std::to_string(count++);
}

void SetValue(HKEY root, const std::string& path, const char* name, const std::optional<Raw>& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS)
      << path;
  if (value) {
    // The registry counts a terminating zero into a text whose data is
    // followed by one in memory (as Windows does); a byte other than zero
    // behind the data keeps a text without it as it is.
    const std::string data = value->data + '\x01';
    EXPECT_EQ(RegSetValueExA(key, name, 0, value->type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(value->data.size())),
              ERROR_SUCCESS)
        << name;
  } else {
    RegDeleteValueA(key, name);
  }
  RegCloseKey(key);
}

std::optional<Raw> GetValue(HKEY root, const std::string& path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  std::optional<Raw> value;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::string data(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS) {
      data.resize(size);
      value = Raw{type, data};
    }
  }
  RegCloseKey(key);
  return value;
}

bool KeyExists(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Removes a key with everything below it.
void DeleteKeyTree(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  char name[256];
  DWORD length = sizeof name;
  while (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    DeleteKeyTree(key, name);
    if (KeyExists(key, name)) break;
    length = sizeof name;
  }
  RegCloseKey(key);
  RegDeleteKeyA(root, path.c_str());
}

// Subkeys and values of a key; {-1, -1} when it cannot be opened.
std::pair<int, int> CountContents(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {-1, -1};
  DWORD subkeys = 0;
  DWORD values = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  return {static_cast<int>(subkeys), static_cast<int>(values)};
}

Loaded Load() {
  CString dir = "stale";
  int mode = -99;
  LoadSettings(dir, mode);
  return {dir.str(), mode};
}

void Save(const std::string& dir, int replaceAll) {
  CRenameJob job;
  job.m_strDir = dir.c_str();
  job.m_bReplaceAll = replaceAll;
  SaveSettings(job);
}

// The handles this process holds. GetProcessHandleCount answers 0 under
// Wine, and the system-wide handle list (NtQuerySystemInformation) brings
// down Wine's server when other processes come and go meanwhile; so every
// handle value of the process's own table is asked about in turn.
int OpenHandleCount() {
  int count = 0;
  DWORD flags = 0;
  for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
  }
  return count;
}

// A fresh key under the real user key that stands in for HKEY_CURRENT_USER
// in this process while the object lives; removed with everything in it.
class RegistrySandbox {
 public:
  RegistrySandbox() : m_path("Software\\nomvane-settings-test-" + UniqueSuffix()) {
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_root,
                        &disposition) != ERROR_SUCCESS ||
        disposition != REG_CREATED_NEW_KEY || RegOverridePredefKey(HKEY_CURRENT_USER, m_root) != ERROR_SUCCESS) {
      throw std::runtime_error("cannot set up the registry sandbox " + m_path);
    }
  }
  ~RegistrySandbox() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(m_root);
    DeleteKeyTree(HKEY_CURRENT_USER, m_path);
  }
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

  HKEY root() const { return m_root; }

 private:
  std::string m_path;
  HKEY m_root = nullptr;
};

// A sandbox with the user's software key in it, as every user has.
class SettingsSandboxTest : public testing::Test {
 protected:
  void SetUp() override {
    HKEY software = nullptr;
    ASSERT_EQ(RegCreateKeyExA(m_sandbox.root(), "software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(software);
  }

  RegistrySandbox m_sandbox;
};

// The sandbox and the application object, its maker's key named as at
// start-up.
class SettingsTest : public SettingsSandboxTest {
 protected:
  void SetUp() override {
    SettingsSandboxTest::SetUp();
    m_app.InitApplication();
    ASSERT_FALSE(m_app.m_strAppName.IsEmpty());
    m_app.SetSettingsKey("zelk");
  }

  std::string MakerPath(const std::string& maker = "zelk") const { return "software\\" + maker; }
  std::string SectionPath(const std::string& maker = "zelk") const {
    return MakerPath(maker) + "\\" + m_app.m_strAppName.str() + "\\SET";
  }
  void Put(const char* name, const std::optional<Raw>& value) {
    SetValue(m_sandbox.root(), SectionPath(), name, value);
  }
  std::optional<Raw> Get(const char* name) const { return GetValue(m_sandbox.root(), SectionPath(), name); }
  void ClearStore() { DeleteKeyTree(m_sandbox.root(), MakerPath()); }

  CWinApp m_app;
};

TEST_F(SettingsTest, FirstStartCreatesTheEmptySectionAndYieldsDefaults) {
  ASSERT_FALSE(KeyExists(m_sandbox.root(), MakerPath()));
  EXPECT_EQ(Load(), Loaded("", 0));
  EXPECT_EQ(CountContents(m_sandbox.root(), SectionPath()), std::make_pair(0, 0)) << "subkeys, values";
}

TEST_F(SettingsTest, OnlyTheLayoutVersionOfThisProgramLetsTheValuesCount) {
  struct Row {
    const char* name;
    std::optional<Raw> version;
    bool counts;
  };
  const Row rows[] = {
      {"missing", std::nullopt, false},
      {"0.02", Sz("0.02"), true},
      {"older 0.01", Sz("0.01"), false},
      {"newer 0.03", Sz("0.03"), false},
      {"0.020", Sz("0.020"), false},
      {"0.02 with a blank", Sz("0.02 "), false},
      {"empty", Sz(""), false},
      {"lower-case null", Sz("null"), false},
      {"0.02 without a terminating zero", Raw{REG_SZ, "0.02"}, true},
      {"0.02 as raw bytes", Binary("0.02"), true},
      {"raw bytes 0.02, a zero, more bytes", Binary("0.02\0x"s), true},
      {"a number whose bytes spell 0.02", Dword(0x32302E30), true},
      {"the number 2", Dword(2), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearStore();
    Put("VERSION", row.version);
    ASSERT_EQ(Get("VERSION"), row.version) << "stored as the row says";
    Put("DIR_PATH", Sz("C:\\kept"));
    Put("MODE", Dword(1));
    EXPECT_EQ(Load(), row.counts ? Loaded("C:\\kept", 1) : Loaded("", 0));
  }
}

TEST_F(SettingsTest, RemembersTheDirectoryExceptTheWordNULL) {
  // Long enough to need more than any fixed buffer, with double-byte
  // characters all the way, and stored without a terminating zero.
  std::string huge;
  while (huge.size() < 1000000) huge += "\\長いフォルダ名";
  huge = "C:" + huge;

  struct Row {
    const char* name;
    std::optional<Raw> stored;
    std::string expected;
  };
  const Row rows[] = {
      {"a path", Sz("C:\\pics"), "C:\\pics"},
      {"double-byte characters", Sz("C:\\写真\\ソフト"), "C:\\写真\\ソフト"},
      {"NULL", Sz("NULL"), ""},
      {"null in lower case", Sz("null"), "null"},
      {"NULL with a blank", Sz("NULL "), "NULL "},
      {"empty", Sz(""), ""},
      {"missing", std::nullopt, ""},
      {"text without a terminating zero", Raw{REG_SZ, "C:\\d"}, "C:\\d"},
      {"raw bytes: the text ends at the first zero", Binary("C:\\a\0C:\\b"s), "C:\\a"},
      {"raw bytes NULL, a zero, more bytes", Binary("NULL\0x"s), ""},
      {"a number: its bytes up to the first zero", Dword(0x00434241), "ABC"},
      {"a huge path", Raw{REG_SZ, huge}, huge},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearStore();
    Put("VERSION", Sz("0.02"));
    Put("DIR_PATH", row.stored);
    ASSERT_EQ(Get("DIR_PATH"), row.stored) << "stored as the row says";
    Put("MODE", Dword(1));
    EXPECT_EQ(Load(), Loaded(row.expected, 1));
  }
}

TEST_F(SettingsTest, PassesTheModeOnAsStored) {
  struct Row {
    const char* name;
    std::optional<Raw> stored;
    int expected;
  };
  const Row rows[] = {
      {"missing", std::nullopt, 0},
      {"1", Dword(1), 1},
      {"0", Dword(0), 0},
      {"7", Dword(7), 7},
      {"all bits", Dword(0xFFFFFFFF), -1},
      {"four raw bytes", Binary("\x07\x00\x00\x00"s), 7},
      {"one byte 01", Binary("\x01"), 1},
      {"two bytes", Binary("\x01\x02"), 0x0201},
      {"three bytes", Binary("\x01\x02\x03"), 0x030201},
      {"no bytes", Binary(""), 0},
      {"five bytes", Binary("\x01\x00\x00\x00\x00"s), 0},
      {"eight bytes", Raw{REG_QWORD, "\x01\x00\x00\x00\x00\x00\x00\x00"s}, 0},
      {"text of four characters", Sz("1234"), 0},
      {"text of three characters: its four bytes", Sz("abc"), 0x00636261},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearStore();
    Put("VERSION", Sz("0.02"));
    Put("DIR_PATH", Sz("C:\\d"));
    Put("MODE", row.stored);
    EXPECT_EQ(Load(), Loaded("C:\\d", row.expected));
  }
}

TEST_F(SettingsTest, SaveWritesTheThreeValuesWithTheirTypesAndLengths) {
  struct Row {
    const char* name;
    bool staleValues;
    std::string dir;
    int replaceAll;
    std::string loadedDir;
  };
  const Row rows[] = {
      {"first save", false, "C:\\pics", 1, "C:\\pics"},
      {"over values of another layout and types", true, "C:\\写真", 0, "C:\\写真"},
      {"empty directory", false, "", 1, ""},
      {"a relative directory named NULL", false, "NULL", 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearStore();
    if (row.staleValues) {
      Put("VERSION", Sz("0.01"));
      Put("DIR_PATH", Dword(5));
      Put("MODE", Sz("12345"));
    }
    Save(row.dir, row.replaceAll);
    EXPECT_EQ(Get("VERSION"), Sz("0.02"));
    EXPECT_EQ(Get("DIR_PATH"), Sz(row.dir));
    EXPECT_EQ(Get("MODE"), Dword(row.replaceAll));
    EXPECT_EQ(CountContents(m_sandbox.root(), SectionPath()), std::make_pair(0, 3)) << "subkeys, values";
    EXPECT_EQ(Load(), Loaded(row.loadedDir, row.replaceAll));
  }
}

TEST_F(SettingsTest, OperationsReturnTheGivenDefaultsAndTheirResults) {
  Put("LONG", Binary("12345"));
  EXPECT_EQ(m_app.ReadSettingString("SET", "NONE", "given").str(), "given");
  EXPECT_EQ(m_app.ReadSettingInt("SET", "NONE", 42), 42);
  EXPECT_EQ(m_app.ReadSettingInt("SET", "LONG", 42), 42);

  EXPECT_EQ(m_app.WriteSettingInt("SET", "NUMBER", -5), true);
  EXPECT_EQ(Get("NUMBER"), Dword(0xFFFFFFFB));
  EXPECT_EQ(m_app.ReadSettingInt("SET", "NUMBER", 0), -5);
  EXPECT_EQ(m_app.WriteSettingString("SET", "TEXT", "テキスト"), true);
  EXPECT_EQ(Get("TEXT"), Sz("テキスト"));
  EXPECT_EQ(m_app.ReadSettingString("SET", "TEXT", "").str(), "テキスト");
}

TEST_F(SettingsTest, EveryOperationReachesTheSectionAnewAndKeepsNoKeyOpen) {
  EXPECT_EQ(m_app.WriteSettingString("SET", "VERSION", "0.02"), true);
  // Counted after a first operation, so that whatever the system sets up on
  // its first registry call is not taken for a key left open.
  const int handlesBefore = OpenHandleCount();
  ASSERT_GT(handlesBefore, 0);
  EXPECT_EQ(m_app.ReadSettingString("SET", "VERSION", "").str(), "0.02");

  // Removed behind the program's back: a key kept from the last operation
  // would now refuse every write.
  DeleteKeyTree(m_sandbox.root(), MakerPath());
  ASSERT_FALSE(KeyExists(m_sandbox.root(), MakerPath()));
  EXPECT_EQ(m_app.ReadSettingString("SET", "VERSION", "gone").str(), "gone");
  EXPECT_EQ(m_app.WriteSettingInt("SET", "MODE", 3), true);
  EXPECT_EQ(Get("MODE"), Dword(3));

  // The maker's key is read at every operation too.
  m_app.SetSettingsKey("other");
  EXPECT_EQ(m_app.WriteSettingInt("SET", "MODE", 4), true);
  EXPECT_EQ(GetValue(m_sandbox.root(), SectionPath("other"), "MODE"), Dword(4));
  EXPECT_EQ(Get("MODE"), Dword(3));

  EXPECT_EQ(OpenHandleCount(), handlesBefore);
}

TEST_F(SettingsTest, WithoutTheSoftwareKeyNothingIsCreatedAndNothingIsStored) {
  ASSERT_EQ(RegDeleteKeyA(m_sandbox.root(), "software"), ERROR_SUCCESS);
  BoxCatcher boxes;
  EXPECT_EQ(Load(), Loaded("", 0));
  Save("C:\\pics", 1);
  EXPECT_EQ(m_app.WriteSettingString("SET", "VERSION", "0.02"), false);
  EXPECT_EQ(m_app.WriteSettingInt("SET", "MODE", 1), false);
  EXPECT_EQ(m_app.ReadSettingInt("SET", "MODE", 42), 42);
  EXPECT_EQ(CountContents(m_sandbox.root(), ""), std::make_pair(0, 0)) << "subkeys, values of the user key";
  EXPECT_EQ(boxes.boxes().size(), 0u);
}

TEST_F(SettingsTest, ReadOnlyMakerKeyYieldsDefaultsAndKeepsTheStoredValues) {
  Save("C:\\kept", 1);
  ASSERT_EQ(Load(), Loaded("C:\\kept", 1));
  {
    ReadOnlyKey locked(m_sandbox.root(), MakerPath());
    // Wine keeps to the access list as Windows does; the case stands on it.
    HKEY probe = nullptr;
    const LONG opened = RegOpenKeyExA(m_sandbox.root(), MakerPath().c_str(), 0, KEY_WRITE, &probe);
    if (opened == ERROR_SUCCESS) RegCloseKey(probe);
    ASSERT_EQ(opened, ERROR_ACCESS_DENIED) << "the maker's key must refuse opening for writing";

    BoxCatcher boxes;
    EXPECT_EQ(Load(), Loaded("", 0));
    Save("C:\\new", 0);
    EXPECT_EQ(m_app.WriteSettingString("SET", "DIR_PATH", "C:\\other"), false);
    EXPECT_EQ(m_app.WriteSettingInt("SET", "MODE", 5), false);
    EXPECT_EQ(Get("VERSION"), Sz("0.02"));
    EXPECT_EQ(Get("DIR_PATH"), Sz("C:\\kept"));
    EXPECT_EQ(Get("MODE"), Dword(1));
    EXPECT_EQ(boxes.boxes().size(), 0u);
  }
  EXPECT_EQ(Load(), Loaded("C:\\kept", 1));
}

TEST_F(SettingsSandboxTest, WithoutAnApplicationObjectLoadYieldsDefaultsAndSaveStoresNothing) {
  ASSERT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(Load(), Loaded("", 0));
  Save("C:\\pics", 1);
  EXPECT_EQ(CountContents(m_sandbox.root(), "software"), std::make_pair(0, 0)) << "subkeys, values";
}

// The copied program's side of the case below: it starts, reads its
// settings and saves its own name as the directory. Run directly it has
// nothing to do.
const char kChildVariable[] = "NOMVANE_SETTINGS_COPY_CHILD";

TEST(SettingsCopyTest, ChildOfTheCopiedProgram) {
  if (GetEnvironmentVariableA(kChildVariable, nullptr, 0) == 0) GTEST_SKIP() << "runs only inside a copy";
  CWinApp app;
  app.InitApplication();
  app.SetSettingsKey("zelk");
  EXPECT_EQ(Load(), Loaded("", 0)) << "a copy starts with empty settings of its own";
  Save("C:\\" + app.m_strAppName.str(), 1);
}

// Runs the program copied under `path` with the child case above; its
// exit status, or -1 when it did not end in time.
int RunCopy(const std::string& path) {
  std::string command = "\"" + path + "\" --gtest_filter=SettingsCopyTest.ChildOfTheCopiedProgram";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  SetEnvironmentVariableA(kChildVariable, "1");
  const BOOL started =
      CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(kChildVariable, nullptr);
  if (!started) return -2;
  DWORD status = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &status);
  } else {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

// The application keys that copies of this program make in the real user
// key, removed when the object goes; the maker's key too, when it was not
// there before and nothing else is in it.
class CopyKeys {
 public:
  CopyKeys() : m_makerExisted(KeyExists(HKEY_CURRENT_USER, "software\\zelk")) {}
  ~CopyKeys() {
    for (const std::string& name : m_names) DeleteKeyTree(HKEY_CURRENT_USER, "software\\zelk\\" + name);
    if (!m_makerExisted) RegDeleteKeyA(HKEY_CURRENT_USER, "software\\zelk");
  }
  CopyKeys(const CopyKeys&) = delete;
  CopyKeys& operator=(const CopyKeys&) = delete;

  void Add(const std::string& name) { m_names.push_back(name); }

 private:
  bool m_makerExisted;
  std::vector<std::string> m_names;
};

// Two copies under new names, one after the other, each in the real user
// key: the second starts empty although the first has saved, and each
// finds its values under its own name.
TEST(SettingsCopyTest, CopiedProgramKeepsSettingsOfItsOwn) {
  char self[MAX_PATH + 1] = "";
  ASSERT_NE(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
  TestDir dir;
  CopyKeys keys;
  const std::string names[] = {"nv-copy-" + UniqueSuffix(), "nv-copy-" + UniqueSuffix()};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, "software\\zelk\\" + name));
    keys.Add(name);
    const std::string copy = dir / (name + ".exe");
    ASSERT_TRUE(CopyFileA(self, copy.c_str(), TRUE)) << GetLastError();
    EXPECT_EQ(RunCopy(copy), 0);
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string section = "software\\zelk\\" + name + "\\SET";
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, section, "VERSION"), Sz("0.02"));
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, section, "DIR_PATH"), Sz("C:\\" + name));
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, section, "MODE"), Dword(1));
  }
}

}  // namespace
