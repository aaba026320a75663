// The progress bar: on standard error when it is a terminal, never in a
// pipe and never with --quiet.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
