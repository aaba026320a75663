// The resources of the built nomvane.exe, read back through the Windows API
// as the system sees them: the two dialog templates (parsed from their
// binary layout), the menu bar, the strings, the icon and the version block.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Loads the built program as a data file and compares its resources with tables of expected
// values, each test starting from the module and path that the fixture's SetUp stores. Dialog,
// icon and raw version bytes go through ResourceReader, a cursor that moves forward with each
// read, so fields must be read in the order of the binary layout. ParseDialog and ParseVersionNode
// turn those bytes into plain structs, which the tests compare field by field. Menus, strings and
// the version queries go through the Windows calls instead. A reader that has run past its data
// stays marked as bad, and the parsers' loops stop on that mark.
constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// A class, menu or text field of a dialog template: an ordinal, or a name
// (empty when the field is absent).
struct NameOrId {
  bool ordinal = false;
  WORD id = 0;
  std::wstring name;
};

// Compares only the member that the kind of field uses: the id for two ordinals, the name
// otherwise. An ordinal never equals a name, even an empty one.
bool operator==(const NameOrId& a, const NameOrId& b) {
  return a.ordinal == b.ordinal && (a.ordinal ? a.id == b.id : a.name == b.name);
}

void PrintTo(const NameOrId& v, std::ostream* os) {
  if (v.ordinal)
    *os << "ordinal " << v.id;
  else
    *os << testing::PrintToString(v.name);
}

// Style bits, shown in hexadecimal when they differ.
struct Bits {
  // A type of its own rather than a bare DWORD, so that the test framework finds the PrintTo below
  // and a failed comparison shows hexadecimal.
  DWORD value;
};

bool operator==(Bits a, Bits b) { return a.value == b.value; }

void PrintTo(Bits bits, std::ostream* os) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << bits.value;
  *os << text.str();
}

NameOrId Ordinal(WORD id) { return {true, id, {}}; }
// An empty text stands for an absent field too, because the reader returns a 0x0000 field as a
// non-ordinal with an empty name.
NameOrId Text(const wchar_t* text) { return {false, 0, text}; }

// The standard control classes' predefined atoms.
const NameOrId kButton = Ordinal(0x0080);
const NameOrId kEdit = Ordinal(0x0081);
const NameOrId kStatic = Ordinal(0x0082);

// Window class names do not depend on case, and the resource compiler
// stores named classes in capitals: compare them in small letters.
NameOrId ClassKey(NameOrId cls) {
  // Only the letters A to Z change; an ordinal has an empty name and passes through as it is.
  // ExpectItems applies this to the class it read and not to the expected one, so expected class
  // names must be written in small letters, as "msctls_progress32" is.
  for (wchar_t& c : cls.name)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return cls;
}

// Little-endian reads over one resource. Offsets count from the resource's
// start, which the system keeps DWORD-aligned. A read past the end yields
// zeros and marks the reader, so a short resource fails instead of reading
// foreign memory.
class ResourceReader {
 public:
  // Keeps the pointer without copying the bytes, so the resource's module must stay loaded while
  // the reader is in use.
  ResourceReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

  BYTE Byte() { return static_cast<BYTE>(Take(1)); }
  WORD Word() { return static_cast<WORD>(Take(2)); }
  short Short() { return static_cast<short>(Take(2)); }
  DWORD Dword() { return Take(4); }

  std::wstring String() {
    std::wstring text;
    // Ends at the terminator, which is consumed but not added. A read past the end gives 0 as
    // well, so a string without a terminator also ends here, with the reader marked bad.
    for (WORD c = Word(); c != 0 && !m_bad; c = Word()) text += static_cast<wchar_t>(c);
    return text;
  }

  // 0x0000: absent; 0xFFFF: an ordinal follows; else a string.
  NameOrId NameOrOrdinal() {
    size_t start = m_pos;
    WORD first = Word();
    if (first == 0xFFFF) return Ordinal(Word());
    // The word just read was not the ordinal mark, so it belongs to the string and is read again.
    // For an absent field that word is the terminator itself: String() takes the two bytes and
    // returns an empty name.
    m_pos = start;
    return {false, 0, String()};
  }

  // Rounds up to the next multiple of 4: 5 becomes 8, and 8 stays 8. This sets no mark even if the
  // position passes the end of the data; the next read then fails, while a Seek back inside the
  // data is still possible.
  void AlignToDword() { m_pos = (m_pos + 3) & ~size_t{3}; }
  void Seek(size_t offset) {
    // Going exactly to the end is allowed, since that is where a complete parse stops. Anything
    // further is marked and held at the end, so that Size() - Offset() cannot wrap around after a
    // Seek.
    if (offset > m_size) m_bad = true;
    m_pos = offset > m_size ? m_size : offset;
  }
  void Fail() { m_bad = true; }
  size_t Offset() const { return m_pos; }
  size_t Size() const { return m_size; }
  bool Bad() const { return m_bad; }

 private:
  // Builds the value from single bytes, lowest first, so the position needs no alignment: the
  // bytes 66 00 give 0x0066, which is 102. At most 4 bytes fit the result.
  DWORD Take(size_t n) {
    if (m_pos + n > m_size) {
      m_bad = true;
      // Moving to the end makes every later read fail too, unless a Seek goes back; even then the
      // bad mark remains, as nothing clears it.
      m_pos = m_size;
      return 0;
    }
    DWORD value = 0;
    for (size_t i = 0; i < n; ++i) value |= static_cast<DWORD>(m_data[m_pos + i]) << (8 * i);
    m_pos += n;
    return value;
  }

  const BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_bad = false;
};

struct DialogItem {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  // The width shows in controls without an id of their own: the value -1 reads as 0xFFFFFFFF from
  // an extended template and as 0xFFFF from a plain one.
  DWORD id = 0;  // a WORD in a plain template
  NameOrId cls;
  NameOrId text;
  WORD extraBytes = 0;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrId menu;
  NameOrId cls;
  std::wstring caption;
  // A plain template holds only the size and the face; the rest stays 0.
  WORD points = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::wstring face;
  std::vector<DialogItem> items;
  bool bad = false;
  size_t unread = 0;  // bytes left after the last item
};

// DLGTEMPLATEEX with DLGITEMTEMPLATEEX items, or DLGTEMPLATE with
// DLGITEMTEMPLATE items; every item starts on a DWORD boundary.
DialogTemplate ParseDialog(const BYTE* data, size_t size) {
  ResourceReader r(data, size);
  DialogTemplate t;
  WORD version = r.Word();
  WORD signature = r.Word();
  // A plain template has its style in these four bytes, so the two words together tell the forms
  // apart. The About box's style 0x80C800C0 gives 0x00C0 and 0x80C8, hence plain.
  t.extended = version == 1 && signature == 0xFFFF;
  if (t.extended) {
    t.helpId = r.Dword();
    t.exStyle = r.Dword();
    t.style = r.Dword();
  } else {
    // The four bytes tested above are the plain template's style, so they must be read again. The
    // plain form also holds style before extended style, the reverse of the extended form.
    r.Seek(0);
    t.style = r.Dword();
    t.exStyle = r.Dword();
  }
  WORD count = r.Word();
  t.x = r.Short();
  t.y = r.Short();
  t.cx = r.Short();
  t.cy = r.Short();
  t.menu = r.NameOrOrdinal();
  t.cls = r.NameOrOrdinal();
  t.caption = r.String();
  // The font fields exist only when this bit is set. Reading them without it would take the first
  // control's bytes for a font and shift everything after it.
  if (t.style & DS_SETFONT) {
    t.points = r.Word();
    if (t.extended) {
      t.weight = r.Word();
      t.italic = r.Byte();
      t.charset = r.Byte();
    }
    t.face = r.String();
  }
  // The count comes from the data, so the bad mark must end the loop as well. The control during
  // which the data ran out is still added, with zeros in the fields that were not read.
  for (WORD i = 0; i < count && !r.Bad(); ++i) {
    // The strings and extra bytes of the previous part can end at any even or odd offset, while
    // the next control begins on a multiple of 4.
    r.AlignToDword();
    DialogItem item;
    if (t.extended) {
      item.helpId = r.Dword();
      item.exStyle = r.Dword();
      item.style = r.Dword();
    } else {
      item.style = r.Dword();
      item.exStyle = r.Dword();
    }
    item.x = r.Short();
    item.y = r.Short();
    item.cx = r.Short();
    item.cy = r.Short();
    item.id = t.extended ? r.Dword() : r.Word();
    item.cls = r.NameOrOrdinal();
    item.text = r.NameOrOrdinal();
    item.extraBytes = r.Word();
    // A plain template's count includes the count word itself.
    size_t extra = t.extended ? item.extraBytes : (item.extraBytes > 2 ? item.extraBytes - 2u : 0u);
    // The extra bytes are skipped, not kept. In a plain template a count of 6 skips 4 bytes and a
    // count of 0 skips none; in an extended one a count of 6 skips all 6.
    r.Seek(r.Offset() + extra);
    t.items.push_back(item);
  }
  t.bad = r.Bad();
  t.unread = r.Size() - r.Offset();
  return t;
}

// One node of a version block: its key, its text (for text values) and its
// children, in the order in which the block holds them.
struct VersionNode {
  std::wstring key;
  WORD type = 0;
  WORD valueLength = 0;
  std::wstring text;
  std::vector<VersionNode> children;
};

// Reads one node and, by calling itself, everything nested in it, and leaves the reader at the
// node's end. The reader must stand on the node's first byte, already aligned.
VersionNode ParseVersionNode(ResourceReader& r) {
  VersionNode node;
  size_t start = r.Offset();
  WORD length = r.Word();
  // The three header words alone take 6 bytes. A smaller length, such as the 0 that a read past
  // the end returns, would let the parent's loop come back to the same place without end, so the
  // reader is marked bad to stop it.
  if (length < 6) {
    r.Fail();
    return node;
  }
  node.valueLength = r.Word();
  node.type = r.Word();
  node.key = r.String();
  r.AlignToDword();
  if (node.type == 1) {
    // A text value's length counts characters, its terminator included.
    size_t valueStart = r.Offset();
    node.text = r.String();
    // The position is set from the stated length, not from where the text ended. "0, 0, 2, 0" has
    // 10 characters and a terminator, so a length of 11 moves 22 bytes on. With a length of 0 this
    // returns to the value's start, where the children begin.
    r.Seek(valueStart + 2u * node.valueLength);
  } else {
    // A binary value's length is in bytes, so it is not doubled.
    r.Seek(r.Offset() + node.valueLength);
  }
  // The node's length counts from its own first byte, header and children included.
  size_t end = start + length;
  r.AlignToDword();
  while (r.Offset() < end && !r.Bad()) {
    node.children.push_back(ParseVersionNode(r));
    // A child's length leaves out the padding that follows it, so the next sibling is found only
    // after aligning.
    r.AlignToDword();
  }
  // Aligning may have passed the node's end; this puts the reader back exactly there. An end
  // beyond the resource marks the reader bad.
  r.Seek(end);
  return node;
}

std::vector<std::wstring> Keys(const VersionNode& node) {
  std::vector<std::wstring> keys;
  for (const VersionNode& child : node.children) keys.push_back(child.key);
  return keys;
}

std::string ResourceName(LPCSTR name) {
  // Types and names arrive either as text or as a small number in the pointer's place. The number
  // must not be followed as a pointer, so it is written out instead: 4 becomes "#4".
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return name;
}

struct ResourceLanguage {
  std::string type;
  std::string name;
  WORD language;
};

BOOL CALLBACK OnResourceLanguage(HMODULE, LPCSTR type, LPCSTR name, WORD language, LONG_PTR param) {
  // The parameter is the test's vector, handed down unchanged through the type and name callbacks.
  // Type and name are turned into strings here, so that the entry does not rely on pointers that
  // belong to the enumeration.
  reinterpret_cast<std::vector<ResourceLanguage>*>(param)->push_back({ResourceName(type), ResourceName(name), language});
  return TRUE;
}

BOOL CALLBACK OnResourceName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
  EnumResourceLanguagesA(module, type, name, OnResourceLanguage, param);
  return TRUE;
}

BOOL CALLBACK OnResourceType(HMODULE module, LPSTR type, LONG_PTR param) {
  EnumResourceNamesA(module, type, OnResourceName, param);
  return TRUE;
}

// The image id of an icon group's first entry: after the 6-byte header,
// the entry's last field (12 bytes in).
WORD FirstImageId(const BYTE* group, DWORD size) {
  ResourceReader r(group, size);
  // The fields before the id are four single bytes, two words and a double word, which make 12.
  // The id is therefore at offset 18, and a group with one image is 20 bytes long.
  r.Seek(6 + 12);
  return r.Word();
}

BOOL CALLBACK OnFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  *reinterpret_cast<std::string*>(param) = ResourceName(name);
  // Ends the enumeration after one name, so the string holds the first and is not overwritten by
  // later ones.
  return FALSE;
}

std::string MenuText(HMENU menu, UINT position) {
  char text[256] = {};
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  // The call reads this as the room in the buffer. The buffer starts as zeros, so a failed call
  // gives an empty text.
  info.cch = sizeof text;
  GetMenuItemInfoA(menu, position, TRUE, &info);
  return text;
}

MENUITEMINFOA MenuItem(HMENU menu, UINT position) {
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
  GetMenuItemInfoA(menu, position, TRUE, &info);
  return info;
}

std::string ToAnsi(const std::wstring& text) {
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered before the
  // call.
  if (text.empty()) return {};
  // The first call only measures, the second writes. Both get the exact length, so no terminator
  // is counted or written.
  int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

struct ExpectedItem {
  const char* what;
  DWORD id;
  NameOrId cls;
  NameOrId text;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
};

void ExpectItems(const std::vector<ExpectedItem>& expected, const DialogTemplate& t) {
  // Ends this function on a different count, since the loop indexes both lists by the same
  // position. The expected rows must therefore stand in the template's own order.
  ASSERT_EQ(expected.size(), t.items.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const ExpectedItem& want = expected[i];
    const DialogItem& got = t.items[i];
    SCOPED_TRACE(testing::Message() << "control " << i + 1 << ", " << want.what);
    EXPECT_EQ(want.id, got.id);
    EXPECT_EQ(want.cls, ClassKey(got.cls));
    EXPECT_EQ(want.text, got.text);
    EXPECT_EQ(Bits{want.style}, Bits{got.style});
    EXPECT_EQ(Bits{want.exStyle}, Bits{got.exStyle});
    EXPECT_EQ(want.x, got.x);
    EXPECT_EQ(want.y, got.y);
    EXPECT_EQ(want.cx, got.cx);
    EXPECT_EQ(want.cy, got.cy);
    EXPECT_EQ(0u, got.helpId);
    EXPECT_EQ(0u, got.extraBytes);
  }
}

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | WS_GROUP | SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN;
constexpr DWORD kField = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

class ResourceTest : public testing::Test {
 protected:
  void SetUp() override {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string dir(self);
    // Everything up to and including the last backslash is kept, so the program is found relative
    // to the test's own executable, whatever the current directory is.
    m_path = dir.substr(0, dir.find_last_of('\\') + 1) + NOMVANE_EXE_FROM_TESTS;
    // As a data file the program is only mapped: none of its code runs and its imports are not
    // loaded.
    m_module = LoadLibraryExA(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, m_module) << m_path << ": error " << GetLastError();
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there is no module to free.
    if (m_module) FreeLibrary(m_module);
  }

  // The Japanese resource's bytes; empty when it is missing.
  std::pair<const BYTE*, DWORD> Resource(LPCSTR type, WORD id) const {
    HRSRC found = FindResourceExA(m_module, type, MAKEINTRESOURCEA(id), kJapanese);
    if (!found) return {nullptr, 0};
    // The pointer leads into the mapped module: it needs no release of its own and is valid until
    // TearDown frees the module.
    return {static_cast<const BYTE*>(LockResource(LoadResource(m_module, found))), SizeofResource(m_module, found)};
  }

  DialogTemplate Dialog(WORD id) const {
    auto [data, size] = Resource(RT_DIALOG, id);
    if (!data) {
      // A fatal assertion cannot be used in a function that returns a value. The empty template
      // returned next has no controls, so ExpectItems then fails on the count.
      ADD_FAILURE() << "dialog " << id << " is missing";
      return {};
    }
    return ParseDialog(data, size);
  }

  // Reads through the file's path rather than the loaded module. The block is empty when the
  // version data is missing or cannot be read, and callers must keep it alive while they use
  // pointers that VerQueryValueA returned.
  std::vector<BYTE> VersionBlock() const {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(m_path.c_str(), &ignored);
    std::vector<BYTE> block(size);
    if (size == 0 || !GetFileVersionInfoA(m_path.c_str(), 0, size, block.data())) block.clear();
    return block;
  }

  std::string m_path;
  HMODULE m_module = nullptr;
};

TEST_F(ResourceTest, EveryResourceIsJapanese) {
  std::vector<ResourceLanguage> found;
  EnumResourceTypesA(m_module, OnResourceType, reinterpret_cast<LONG_PTR>(&found));
  // Without this, an enumeration that found nothing would pass the loop below unnoticed.
  EXPECT_FALSE(found.empty());
  for (const ResourceLanguage& res : found) {
    SCOPED_TRACE("type " + res.type + ", name " + res.name);
    EXPECT_EQ(kJapanese, res.language);
  }

  struct Row {
    const char* what;
    LPCSTR type;
    WORD id;
  };
  // Strings are stored in blocks of 16, and the block is the resource: string 101 is in block 101
  // / 16 + 1 = 7, which covers 96 to 111.
  const Row rows[] = {
      {"main window", RT_DIALOG, 102},     {"About box", RT_DIALOG, 100},
      {"menu bar", RT_MENU, 129},          {"strings 96-111", RT_STRING, 101 / 16 + 1},
      {"icon group", RT_GROUP_ICON, 4},    {"version block", RT_VERSION, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_NE(nullptr, Resource(row.type, row.id).first);
  }
}

TEST_F(ResourceTest, DialogTemplateHeaders) {
  struct Row {
    const char* what;
    WORD id;
    bool extended;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    NameOrId menu;
    const wchar_t* caption;
    WORD points, weight;
    BYTE italic, charset;
  };
  // Both styles contain the DS_SETFONT bit, 0x40, so both templates carry a font. The About box is
  // plain and has no weight, italic or charset, so its row expects the zeros that the parser
  // leaves.
  const Row rows[] = {
      {"main window", 102, true, 0x90CA00C0, 0x00040010, 0, 0, 271, 159, Ordinal(129), L"Nomvane Ver 0.02", 9, 400, 0, 1},
      {"About box", 100, false, 0x80C800C0, 0, 0, 0, 190, 109, Text(L""), L"ﾊﾞｰｼﾞｮﾝ情報", 9, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DialogTemplate t = Dialog(row.id);
    EXPECT_FALSE(t.bad);
    EXPECT_EQ(row.extended, t.extended);
    EXPECT_EQ(0u, t.helpId);
    EXPECT_EQ(Bits{row.style}, Bits{t.style});
    EXPECT_EQ(Bits{row.exStyle}, Bits{t.exStyle});
    EXPECT_EQ(row.x, t.x);
    EXPECT_EQ(row.y, t.y);
    EXPECT_EQ(row.cx, t.cx);
    EXPECT_EQ(row.cy, t.cy);
    EXPECT_EQ(row.menu, t.menu);
    EXPECT_EQ(Text(L""), t.cls);
    EXPECT_EQ(row.caption, t.caption);
    EXPECT_EQ(row.points, t.points);
    EXPECT_EQ(row.weight, t.weight);
    EXPECT_EQ(row.italic, t.italic);
    EXPECT_EQ(row.charset, t.charset);
    EXPECT_EQ(L"ＭＳ Ｐゴシック", t.face);
    EXPECT_LT(t.unread, 4u);  // at most padding after the last control
  }
}

TEST_F(ResourceTest, MainWindowControls) {
  const DWORD none = 0xFFFFFFFF;
  // The order matters to the running dialog as well: it is the tab order, and WS_GROUP on the
  // first radio button starts the group in which the second one takes part.
  ExpectItems(
      {
          {"directory field", 1000, kEdit, Text(L""), kField, WS_EX_ACCEPTFILES, 63, 7, 188, 15},
          {"browse button", 1001, kButton, Text(L"..."), kChild | WS_TABSTOP, 0, 252, 8, 13, 14},
          {"search field", 1002, kEdit, Text(L""), kField, 0, 63, 27, 188, 15},
          {"replacement field", 1003, kEdit, Text(L""), kField, 0, 63, 46, 188, 15},
          {"no-replacement check box", 1004, kButton, Text(L"置換文字列を 「なし」 に設定"),
           kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 63, 65, 99, 10},
          {"Execute", IDOK, kButton, Text(L"実行"), kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 214, 82, 50, 14},
          {"Exit", IDCANCEL, kButton, Text(L"終了"), kChild | WS_TABSTOP, 0, 214, 106, 50, 14},
          {"directory label", none, kStatic, Text(L"対象ディレクトリ"), kLabel, 0, 7, 7, 55, 14},
          {"search label", none, kStatic, Text(L"置換対象文字列"), kLabel, 0, 7, 28, 55, 14},
          {"replacement label", none, kStatic, Text(L"置換文字列"), kLabel, 0, 7, 47, 55, 14},
          {"mode frame", none, kButton, Text(L"置換方式"), kChild | BS_GROUPBOX, 0, 7, 79, 175, 43},
          {"first-only button", 1005, kButton, Text(L"最初に出現したもののみを置換え"),
           kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0, 19, 91, 109, 10},
          {"replace-all button", 1006, kButton, Text(L"すべて置換え"), kChild | BS_AUTORADIOBUTTON, 0, 19, 104,
           107, 10},
          {"progress bar", 1007, Text(L"msctls_progress32"), Text(L""), kChild | WS_BORDER | PBS_SMOOTH, 0, 7, 135,
           257, 18},
      },
      Dialog(102));
}

TEST_F(ResourceTest, AboutBoxControls) {
  const DWORD none = 0xFFFF;
  ExpectItems(
      {
          {"icon", none, kStatic, Ordinal(4), kChild | SS_ICON, 0, 20, 39, 18, 21},
          {"name and version", none, kStatic, Text(L"Nomvane Version 0.02"), kChild | WS_GROUP | SS_LEFT | SS_NOPREFIX,
           0, 55, 26, 82, 8},
          {"maker's notice", none, kStatic, Text(L"(C) 2026 zelk"), kChild | WS_GROUP | SS_LEFT, 0, 59, 49, 81, 8},
          {"OK", IDOK, kButton, Text(L"OK"), kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 66, 76, 50, 14},
      },
      Dialog(100));
}

TEST_F(ResourceTest, MenuBar) {
  struct Row {
    const char* menu;
    const char* item;
    UINT command;
  };
  const Row rows[] = {
      {"ﾌｧｲﾙ(&F)", "終了(&X)", 32771},
      {"ヘルプ(&H)", "バージョン情報(&V)", 32772},
  };
  HMENU bar = LoadMenuA(m_module, MAKEINTRESOURCEA(129));
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(2, GetMenuItemCount(bar));
  for (UINT i = 0; i < 2; ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.menu);
    MENUITEMINFOA top = MenuItem(bar, i);
    EXPECT_EQ(static_cast<UINT>(MFT_STRING), top.fType);
    EXPECT_EQ(0u, top.fState);
    // The bytes are compared, so the expected literals must be compiled in the same code page that
    // the narrow menu call returns.
    EXPECT_EQ(std::string(row.menu), MenuText(bar, i));
    ASSERT_NE(nullptr, top.hSubMenu);
    ASSERT_EQ(1, GetMenuItemCount(top.hSubMenu));
    MENUITEMINFOA item = MenuItem(top.hSubMenu, 0);
    EXPECT_EQ(static_cast<UINT>(MFT_STRING), item.fType);
    EXPECT_EQ(0u, item.fState);
    EXPECT_EQ(nullptr, item.hSubMenu);
    EXPECT_EQ(row.command, item.wID);
    EXPECT_EQ(std::string(row.item), MenuText(top.hSubMenu, 0));
  }
  // Destroys the submenus along with the bar; a menu that is not attached to a window is not freed
  // by the system until the process ends.
  DestroyMenu(bar);
}

TEST_F(ResourceTest, Strings) {
  struct Row {
    UINT id;
    const char* text;
  };
  // The program's own string, and one of the framework's that the
  // program's script brings in.
  const Row rows[] = {
      {101, "ﾊﾞｰｼﾞｮﾝ情報..."},
      {0xF121, "ﾍﾙﾌﾟの起動に失敗しました。"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    char text[256] = {};
    int length = LoadStringA(m_module, row.id, text, sizeof text);
    // A missing string has length 0 and compares as empty text, which shows in the failure
    // message.
    EXPECT_EQ(std::string(row.text), std::string(text, length > 0 ? static_cast<size_t>(length) : 0u));
  }
}

TEST_F(ResourceTest, IconGroup) {
  std::string first;
  EnumResourceNamesA(m_module, RT_GROUP_ICON, OnFirstName, reinterpret_cast<LONG_PTR>(&first));
  // Windows shows a program's first icon group as its icon, so another group ahead of this one
  // would change what the user sees.
  EXPECT_EQ("#4", first);

  auto [data, size] = Resource(RT_GROUP_ICON, 4);
  ASSERT_NE(nullptr, data);
  ResourceReader r(data, size);
  EXPECT_EQ(0, r.Word());
  EXPECT_EQ(1, r.Word());  // icons, not cursors
  EXPECT_EQ(1, r.Word());  // images
  // Width, height, number of colours and a reserved byte; 16 colours agree with the 4 bits per
  // pixel read below.
  EXPECT_EQ(32, r.Byte());
  EXPECT_EQ(32, r.Byte());
  EXPECT_EQ(16, r.Byte());
  EXPECT_EQ(0, r.Byte());
  EXPECT_EQ(1, r.Word());  // planes
  EXPECT_EQ(4, r.Word());  // bits per pixel
  DWORD bytes = r.Dword();
  WORD image = r.Word();
  EXPECT_FALSE(r.Bad());
  // One header of 6 bytes and one entry of 14 use up the whole group, so nothing may be left.
  EXPECT_EQ(0u, r.Size() - r.Offset());

  auto [imageData, imageSize] = Resource(RT_ICON, image);
  ASSERT_NE(nullptr, imageData) << "image " << image;
  // The group states the size of its image, and that must be the size of the image resource
  // itself.
  EXPECT_EQ(bytes, imageSize);
  // The system picks this image for a 32 x 32 icon.
  EXPECT_EQ(image, LookupIconIdFromDirectoryEx(const_cast<BYTE*>(data), TRUE, 32, 32, LR_DEFAULTCOLOR));
}

TEST_F(ResourceTest, IconImage) {
  auto [group, groupSize] = Resource(RT_GROUP_ICON, 4);
  ASSERT_NE(nullptr, group);
  auto [data, size] = Resource(RT_ICON, FirstImageId(group, groupSize));
  ASSERT_NE(nullptr, data);

  // The rows need no padding: 32 pixels take 16 bytes at 4 bits and 4 bytes at 1 bit, both
  // multiples of 4. The sizes add up to 40 + 64 + 512 + 128 = 744 bytes.
  ResourceReader r(data, size);
  EXPECT_EQ(40u, r.Dword());  // BITMAPINFOHEADER
  EXPECT_EQ(32u, r.Dword());
  EXPECT_EQ(64u, r.Dword());  // colour image and mask
  EXPECT_EQ(1, r.Word());
  EXPECT_EQ(4, r.Word());
  EXPECT_EQ(static_cast<DWORD>(BI_RGB), r.Dword());
  // Header, 16 palette entries, 4-bit pixels and the 1-bit AND mask.
  EXPECT_EQ(40u + 16 * 4 + 32 * 32 / 2 + 32 * 32 / 8, size);

  // The version argument 0x00030000 is the icon format that this call expects.
  HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(data), size, TRUE, 0x00030000, 32, 32, LR_DEFAULTCOLOR);
  ASSERT_NE(nullptr, icon);
  ICONINFO info = {};
  ASSERT_NE(FALSE, GetIconInfo(icon, &info));
  EXPECT_NE(FALSE, info.fIcon);
  BITMAP colour = {};
  BITMAP mask = {};
  EXPECT_NE(0, GetObjectA(info.hbmColor, sizeof colour, &colour));
  EXPECT_NE(0, GetObjectA(info.hbmMask, sizeof mask, &mask));
  EXPECT_EQ(32, colour.bmWidth);
  EXPECT_EQ(32, colour.bmHeight);
  EXPECT_EQ(32, mask.bmWidth);
  EXPECT_EQ(32, mask.bmHeight);
  // GetIconInfo makes new bitmaps for the caller, and destroying the icon does not free them.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

TEST_F(ResourceTest, VersionFixedPart) {
  std::vector<BYTE> block = VersionBlock();
  ASSERT_FALSE(block.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The path "\\" asks for the fixed part at the root. The pointer returned leads into the block,
  // which therefore must outlive the rows below.
  ASSERT_NE(FALSE, VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
  struct Row {
    const char* field;
    DWORD got;
    DWORD want;
  };
  // Each version number is two words per field: 0x00000000 and 0x00020000 read as 0, 0, 2, 0, the
  // same as the FileVersion text.
  const Row rows[] = {
      {"signature", fixed->dwSignature, 0xFEEF04BD},
      {"structure version", fixed->dwStrucVersion, 0x00010000},
      {"file version, high", fixed->dwFileVersionMS, 0x00000000},
      {"file version, low", fixed->dwFileVersionLS, 0x00020000},
      {"product version, high", fixed->dwProductVersionMS, 0x00000000},
      {"product version, low", fixed->dwProductVersionLS, 0x00020000},
      {"flags mask", fixed->dwFileFlagsMask, 0x3F},
      {"flags", fixed->dwFileFlags, 0},
      {"operating system", fixed->dwFileOS, 0x4},
      {"type", fixed->dwFileType, 0x1},
      {"subtype", fixed->dwFileSubtype, 0},
      {"date, high", fixed->dwFileDateMS, 0},
      {"date, low", fixed->dwFileDateLS, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    EXPECT_EQ(row.want, row.got);
  }
}

TEST_F(ResourceTest, VersionTranslation) {
  std::vector<BYTE> block = VersionBlock();
  ASSERT_FALSE(block.empty());
  WORD* pair = nullptr;
  UINT length = 0;
  ASSERT_NE(FALSE, VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&pair), &length));
  // Exactly one pair of words, language and code page, so reading pair[0] and pair[1] stays within
  // the value.
  ASSERT_EQ(4u, length);
  // Written in hexadecimal one after the other, the two words form 041104b0, the key of the string
  // table. If they differed, programs that build the key from this pair would not find the
  // strings.
  EXPECT_EQ(0x0411, pair[0]);
  EXPECT_EQ(0x04B0, pair[1]);
}

TEST_F(ResourceTest, VersionStringsInOrder) {
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"Comments", L"ファイル名の一括置換ツール"},
      {L"CompanyName", L"zelk"},
      {L"FileDescription", L"Nomvane Ver 0.02"},
      {L"FileVersion", L"0, 0, 2, 0"},
      {L"InternalName", L"nomvane.exe"},
      {L"LegalCopyright", L"(C) 2026 zelk"},
      {L"LegalTrademarks", L""},
      {L"OriginalFilename", L"nomvane.exe"},
      {L"PrivateBuild", L""},
      {L"ProductName", L"Nomvane Ver 0.02"},
      {L"ProductVersion", L"0, 0, 2, 0"},
      {L"SpecialBuild", L""},
  };

  auto [data, size] = Resource(RT_VERSION, 1);
  ASSERT_NE(nullptr, data);
  ResourceReader r(data, size);
  // The raw resource is parsed because VerQueryValueA looks up one key at a time and does not tell
  // the order of the entries.
  VersionNode root = ParseVersionNode(r);
  ASSERT_FALSE(r.Bad());
  EXPECT_EQ(L"VS_VERSION_INFO", root.key);
  EXPECT_EQ(sizeof(VS_FIXEDFILEINFO), root.valueLength);
  // This check and the next are fatal because the lines after them index children[0], children[1]
  // and the table inside the first.
  ASSERT_EQ((std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}), Keys(root));
  ASSERT_EQ(std::vector<std::wstring>{L"041104b0"}, Keys(root.children[0]));
  EXPECT_EQ(std::vector<std::wstring>{L"Translation"}, Keys(root.children[1]));

  const VersionNode& table = root.children[0].children[0];
  std::vector<std::pair<std::wstring, std::wstring>> got;
  // Keeps the order of the block, so the comparison fails on a moved entry as well as on a changed
  // or additional one.
  for (const VersionNode& entry : table.children) got.emplace_back(entry.key, entry.text);
  EXPECT_EQ(expected, got);

  // Through the narrow API, as programs read it: code page 932 text.
  std::vector<BYTE> block = VersionBlock();
  ASSERT_FALSE(block.empty());
  for (const auto& [key, value] : expected) {
    std::string narrowKey = ToAnsi(key);
    SCOPED_TRACE(narrowKey);
    char* text = nullptr;
    UINT length = 0;
    std::string path = "\\StringFileInfo\\041104b0\\" + narrowKey;
    ASSERT_NE(FALSE, VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length));
    // Both sides are in the process's ANSI code page: the narrow call converts the stored wide
    // text, and ToAnsi converts the expected one.
    EXPECT_EQ(ToAnsi(value), std::string(text ? text : ""));
  }
}

}  // namespace
