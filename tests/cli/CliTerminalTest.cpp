// The progress bar: on standard error when it is a terminal, never in a
// pipe and never with --quiet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliFixture.h"
#include "TestDir.h"

namespace {

class CliTerminalTest : public CliFixture {};

TEST_F(CliTerminalTest, ProgressBarOnATerminalOnly) {
  for (int i = 1; i <= 3; ++i) MakeFile(dir / ("IMG_" + std::to_string(i) + ".jpg"));

  std::string shown;
  const CliResult onTerminal = RunCliOnTerminal({dir.path(), "IMG", "pic"}, shown);
  ASSERT_TRUE(onTerminal.finished);
  EXPECT_EQ(0, onTerminal.status);
  EXPECT_NE(std::string::npos, shown.find("3/3 [###")) << shown;
  EXPECT_NE(std::string::npos, shown.find("] 100%  ")) << shown;
  EXPECT_NE(std::string::npos, shown.find(" files/s  0:00 left")) << shown;
  EXPECT_EQ(std::string::npos, onTerminal.out.find("files/s")) << "standard output holds no bar";

  for (int i = 1; i <= 3; ++i) MakeFile(dir / ("IMG_" + std::to_string(i) + ".jpg"));
  const CliResult quiet = RunCliOnTerminal({"--quiet", dir.path(), "IMG", "photo"}, shown);
  EXPECT_EQ(0, quiet.status);
  EXPECT_EQ(std::string::npos, shown.find("files/s")) << shown;

  for (int i = 1; i <= 3; ++i) MakeFile(dir / ("IMG_" + std::to_string(i) + ".jpg"));
  const CliResult inPipe = RunCli({dir.path(), "IMG", "image"});
  EXPECT_EQ(0, inPipe.status);
  EXPECT_EQ("", inPipe.err) << "no bar in a pipe";
}

#ifdef _WIN32
// Windows: the listing reaches a console as UTF-16, whatever its code page,
// and a pipe in the console's output code page (what chcp says), with
// escapes for what that has not (the Japanese counts too, in code page
// 1252).
TEST_F(CliTerminalTest, NamesShowInTheConsoleAndInThePipesCodePage) {
  const std::string cafe = u8"café", korean = u8"한글";
  struct Row {
    const char* name;
    unsigned codePage;
    bool onConsole;
    std::vector<std::string> lines;
  };
  const Row rows[] = {
      {"on the console, code page 932", 932, true, {cafe + "_IMG.txt -> " + cafe + "_pic.txt"}},
      {"a pipe, UTF-8", 65001, false,
       {cafe + "_IMG.txt -> " + cafe + "_pic.txt", korean + "_IMG.txt -> " + korean + "_pic.txt"}},
      {"a pipe, code page 1252", 1252, false,
       {cafe + "_IMG.txt -> " + cafe + "_pic.txt", "\\uD55C\\uAE00_IMG.txt -> \\uD55C\\uAE00_pic.txt"}},
      {"a pipe, code page 932", 932, false,
       {"caf\\u00E9_IMG.txt -> caf\\u00E9_pic.txt", "\\uD55C\\uAE00_IMG.txt -> \\uD55C\\uAE00_pic.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestDir each;
    for (const std::string& name : {cafe, korean}) MakeFileNamedInUtf8(each.path(), name + "_IMG.txt");
    std::string shown;
    const CliResult result = RunCliInConsole({each.path(), "_IMG", "_pic"}, row.codePage, row.onConsole, shown);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(0, result.status) << result.err;
    const std::string& text = row.onConsole ? shown : result.out;
    for (const std::string& line : row.lines) EXPECT_NE(std::string::npos, text.find(line + "\n")) << line << " in\n" << text;
    if (row.codePage != 1252) {
      EXPECT_NE(std::string::npos, text.find(ResultText(2, 0))) << text;
    }
  }
}
#endif

}  // namespace
