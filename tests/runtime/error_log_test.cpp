/*
 * Checks that the last error is kept whether the error log file is on or off, and that
 * ErrorLog.txt gets a dated line for each error only while it is on.
 */
#include <gtest/gtest.h>

#include <regex>

#include "files/shift_jis.h"
#include "base/error_log.h"
#include "files/error_log_file.h"
#include "runtime/core_builtins.h"
#include "tests/runtime/game_folder.h"
#include "tests/runtime/script_words.h"

namespace tv::test {
namespace {

class ErrorLogFile : public ::testing::Test {
 protected:
  // The switch outlives a test, so it is turned off here, while folder, destroyed after this body,
  // still exists.
  ~ErrorLogFile() override { SetErrorLogFile(false); }
  GameFolder folder;
};

TEST_F(ErrorLogFile, OffKeepsOnlyTheLastError) {
  SetErrorLogFile(false);
  ErrorLog(Sjis("CGameFrame::CreateWindowに失敗"));
  EXPECT_FALSE(folder.Has("ErrorLog.txt"));
  EXPECT_EQ(Utf8FromSjis(LastError()), "CGameFrame::CreateWindowに失敗");
}

TEST_F(ErrorLogFile, OnAppendsDatedLinesInCallOrder) {
  folder.Write("ErrorLog.txt", "old line\r\n");
  SetErrorLogFile(true);
  builtin::InnerLog(Words{5});
  ErrorLog("second");
  const std::string log = Utf8FromSjis(folder.Read("ErrorLog.txt"));
  // regex_match must cover the whole file, so a lost old line, a swapped order or stray output
  // fails the test.
  const std::regex line(
      "old line\r\n"
      "\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d qoruSDK 内部エラー : スクリプトから 5 が出力されました\r\n"
      "\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d qoruSDK 内部エラー : second\r\n");
  EXPECT_TRUE(std::regex_match(log, line)) << log;
  EXPECT_EQ(LastError(), "second");
}

}  // namespace
}  // namespace tv::test
