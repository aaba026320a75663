/*
 * Checks how CFileException sorts Windows error codes and errno values into its kinds, and the
 * Japanese message it builds for them. A constant table drives the first test, which takes each
 * code through the plain mapping and through a real throw, so the two must agree. The other tests
 * cover zero, a named file and errno values, and none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "FileException.h"

namespace {

// One kind with the codes that must lead to it. The text is compared byte for byte, so half-width
// katakana and spaces count.
struct KindRow {
  int cause;
  std::vector<long> codes;
  const char* text;
};

// Every listed Windows code, its kind, and the kind's text as the user sees
// it for a failure that names no file.
const KindRow kKinds[] = {
    {CFileException::fileNotFound, {2, 6, 18, 107}, "無題のﾌｧｲﾙ が見つかりませんでした。"},
    {CFileException::badPath,
     {3, 15, 17, 34, 52, 53, 55, 67, 70, 85, 111, 123, 124, 125, 144, 154, 161, 206, 208, 267},
     "無題のﾌｧｲﾙ には無効なﾊﾟｽが含まれています。"},
    {CFileException::tooManyOpenFiles, {4, 36, 68, 113}, "開いているﾌｧｲﾙが多すぎるため、無題のﾌｧｲﾙ を開けませんでした。"},
    {CFileException::accessDenied, {5, 12, 19, 29, 54, 58, 64, 65, 71, 80, 82, 86, 170, 183, 999},
     "無題のﾌｧｲﾙ へのｱｸｾｽは拒否されました。"},
    {CFileException::invalidFile, {11, 26, 60, 66, 114, 182, 191, 193},
     "無題のﾌｧｲﾙ へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。"},
    {CFileException::removeCurrentDir, {16, 145}, "現在のﾃﾞｨﾚｸﾄﾘ 無題のﾌｧｲﾙ は削除できませんでした。"},
    {CFileException::directoryFull, {62}, "無題のﾌｧｲﾙ を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。"},
    {CFileException::badSeek, {24, 25, 27, 30, 131, 132}, "無題のﾌｧｲﾙ のｼｰｸに失敗しました。"},
    {CFileException::hardIO, {20, 21, 22, 23, 57, 59, 88, 117, 995, 996, 997},
     "無題のﾌｧｲﾙ へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。"},
    {CFileException::sharingViolation, {32}, "無題のﾌｧｲﾙ へのｱｸｾｽ中に共有違反が発生しました。"},
    {CFileException::lockViolation, {33, 108, 167}, "無題のﾌｧｲﾙ へのｱｸｾｽ中にﾛｯｸ違反が発生しました。"},
    {CFileException::diskFull, {39, 112}, "無題のﾌｧｲﾙ へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
    {CFileException::endOfFile, {38}, "無題のﾌｧｲﾙ の末尾以降にｱｸｾｽしようとしました。"},
    {CFileException::genericException, {1, 7, 31, 87, 1000, 100000}, "無題のﾌｧｲﾙ へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"},
};

TEST(FileExceptionTest, ErrorCodeKindAndText) {
  for (const KindRow& kind : kKinds) {
    for (long code : kind.codes) {
      SCOPED_TRACE("error code " + std::to_string(code));
      EXPECT_EQ(kind.cause, CFileException::OsErrorToException(code));
      try {
        CFileException::ThrowOsError(code);
        // Without this, a code that raised nothing would skip the checks in the handler and pass
        // unnoticed.
        ADD_FAILURE() << "nothing raised";
      } catch (const CFileException& e) {
        EXPECT_EQ(kind.cause, e.m_cause);
        // Codes 2 and 18 both give fileNotFound, so only the stored code still tells them apart.
        EXPECT_EQ(code, e.m_lOsError);
        EXPECT_EQ(std::string(kind.text), e.GetErrorMessage().str());
      }
    }
  }
}

TEST(FileExceptionTest, ZeroRaisesNothingAndANameReplacesThePlaceholder) {
  // Zero means no error: both functions must return normally, and the mapping gives none, not
  // genericException.
  EXPECT_NO_THROW(CFileException::ThrowOsError(0));
  EXPECT_NO_THROW(CFileException::ThrowErrno(0));
  EXPECT_EQ(CFileException::none, CFileException::OsErrorToException(0));
  // The kind and code of the table's row for 32; only the leading 無題のﾌｧｲﾙ gives way to a.txt.
  CFileException named(CFileException::sharingViolation, 32, "a.txt");
  EXPECT_EQ(std::string("a.txt へのｱｸｾｽ中に共有違反が発生しました。"), named.GetErrorMessage().str());
}

// Rows use the errno macros because their numbers differ between platforms. Only the mapping is
// checked here, without a throw; EINVAL shows a nonzero value ending as genericException.
TEST(FileExceptionTest, ErrnoValuesMapOntoTheSameKinds) {
  struct Row {
    int err;
    int cause;
  } rows[] = {
      {ENOENT, CFileException::fileNotFound},    {EACCES, CFileException::accessDenied},
      {EPERM, CFileException::accessDenied},     {EEXIST, CFileException::accessDenied},
      {ENOSPC, CFileException::diskFull},        {EROFS, CFileException::accessDenied},
      {ENAMETOOLONG, CFileException::badPath},   {EBUSY, CFileException::sharingViolation},
      {EMFILE, CFileException::tooManyOpenFiles}, {EIO, CFileException::hardIO},
      {EINVAL, CFileException::genericException},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("errno " + std::to_string(row.err));
    EXPECT_EQ(row.cause, CFileException::ErrnoToException(row.err));
  }
}

}  // namespace
