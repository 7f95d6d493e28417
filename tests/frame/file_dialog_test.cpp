/*
 * Runs the file, folder and message boxes against small shell scripts that stand in for zenity and
 * kdialog. The scripts live in a temporary bin folder that is handed to the code as the place to
 * look for helpers. Each script writes its arguments to a file and gives a fixed answer and exit
 * status, so a test can check both the command line and how the reply is interpreted. Many texts
 * contain a $(touch ...) command: if a shell ever expanded it, a file named pwned would appear.
 */
#include "frame/file_dialog.h"

#include "frame/helper_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tv {
namespace {

namespace fs = std::filesystem;

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart, and the removal below
    // clears what an earlier process with the same id left.
    root = fs::temp_directory_path() / ("tv-dialog-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "bin");
    fs::create_directories(root / "game" / "script");
    std::ofstream(root / "game" / "script" / "start.c") << "halt;\n";
  }
  void TearDown() override { fs::remove_all(root); }

  // A stand-in helper that records its arguments one per line, prints
  // `answer` and exits with `status`.
  void Helper(const std::string& name, const std::string& answer, int status) {
    fs::path p = root / "bin" / name;
    // The stream is a temporary, so it is closed and the script complete when the statement ends.
    // The answer sits between single quotes and must not contain one. The redirection truncates
    // the args file, which therefore describes the latest call alone.
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (root / "args").string()
                     << "'\nprintf '%s\\n' '" << answer << "'\nexit " << status << "\n";
    // A newly written file has no execute permission, and without it the helper could not be
    // started.
    fs::permissions(p, fs::perms::owner_all);
  }
  // Splits at line ends, so an argument with a line break inside would show up as two. If no
  // helper ran, the list is empty.
  std::vector<std::string> Args() {
    std::ifstream in(root / "args");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // The request is taken by value and its title replaced, so each test that comes through here
  // also tries the command in the title.
  DialogResult Run(OpenFileRequest r = {}) {
    r.title = "Pick $(touch " + (root / "pwned").string() + ")";
    return RunOpenFileDialog(r, (root / "bin").string());
  }

  fs::path root;
};

TEST_F(FileDialogTest, ZenityPicksAnExistingFileAndGetsItsArgumentsVerbatim) {
  std::string chosen = (root / "game" / "script" / "start.c").string();
  Helper("zenity", chosen, 0);
  DialogResult r = Run();
  EXPECT_EQ(r.outcome, DialogOutcome::Chosen);
  EXPECT_EQ(r.hostPath, chosen);
  EXPECT_EQ(r.systemPath, SystemFileFromHost(chosen));
  EXPECT_EQ(r.systemPath.substr(0, 3), "Z:\\");
  std::vector<std::string> args = Args();
  // Stops the test here if the list is too short for the indexing below.
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(args[0], "--file-selection");
  EXPECT_EQ(args[1], "--title=Pick $(touch " + (root / "pwned").string() + ")");
  EXPECT_EQ(args.back(), "--file-filter=All files {*.*} | *");
  EXPECT_FALSE(fs::exists(root / "pwned"));  // no shell saw the title
}

// With no zenity script in bin, the search has to go on to kdialog. Its filter puts the pattern
// before the name, the reverse of the order zenity gets.
TEST_F(FileDialogTest, KdialogServesWhenZenityIsMissing) {
  std::string chosen = (root / "game" / "script" / "start.c").string();
  Helper("kdialog", chosen, 0);
  EXPECT_EQ(Run().outcome, DialogOutcome::Chosen);
  std::vector<std::string> args = Args();
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[2], "--getopenfilename");
  EXPECT_EQ(args[4], "*|All files {*.*}");
}

// Exit status 0 is not enough for Chosen: the answer must also name an existing file. The answer
// .../start has no such file, but adding the default extension gives .../start.c, which SetUp
// created. A folder counts as cancelled.
TEST_F(FileDialogTest, OutcomesOfWhatTheHelperAnswers) {
  struct Case {
    const char* name;
    std::string answer;
    int status;
    DialogOutcome outcome;
    std::string path;
  };
  std::string dir = (root / "game" / "script").string();
  std::vector<Case> cases = {
      {"cancelled", "", 1, DialogOutcome::Cancelled, ""},
      {"missing file", dir + "/nothing.c", 0, DialogOutcome::Cancelled, ""},
      {"default extension", dir + "/start", 0, DialogOutcome::Chosen, dir + "/start.c"},
      {"a folder", dir, 0, DialogOutcome::Cancelled, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites the script from the previous case, so each round has just its own answer and
    // status.
    Helper("zenity", c.answer, c.status);
    DialogResult r = Run();
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.hostPath, c.path);
  }
}

// The limit counts the terminating NUL: a path of 30 bytes is refused with a limit of 30 and
// accepted with 31.
TEST_F(FileDialogTest, ANameLongerThanTheSystemBufferIsRefused) {
  std::string chosen = (root / "game" / "script" / "start.c").string();
  Helper("zenity", chosen, 0);
  OpenFileRequest r;
  r.nameLimit = SystemFileFromHost(chosen).size();  // one byte short for the NUL
  EXPECT_EQ(Run(r).outcome, DialogOutcome::Cancelled);
  r.nameLimit += 1;
  EXPECT_EQ(Run(r).outcome, DialogOutcome::Chosen);
}

TEST_F(FileDialogTest, NoHelperMeansUnavailable) { EXPECT_EQ(Run().outcome, DialogOutcome::Unavailable); }

TEST_F(FileDialogTest, TheFolderDialogAsksForAnExistingFolderOnly) {
  const std::string bin = (root / "bin").string(), game = (root / "game").string();
  OpenFolderRequest request{"Choose $(touch " + (root / "pwned").string() + ")", game};
  // Asked before a script is written, so bin is still empty.
  EXPECT_EQ(RunFolderDialog(request, bin).outcome, DialogOutcome::Unavailable);
  struct Case {
    std::string answer;
    int status;
    DialogOutcome outcome;
  } cases[] = {
      {game, 0, DialogOutcome::Chosen},
      {game, 1, DialogOutcome::Cancelled},
      {game + "/script/start.c", 0, DialogOutcome::Cancelled},  // a file
      {game + "/gone", 0, DialogOutcome::Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Helper("zenity", c.answer, c.status);
    DialogResult r = RunFolderDialog(request, bin);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.hostPath, c.outcome == DialogOutcome::Chosen ? game : "");
  }
  // These are the arguments of the last case. zenity gets the start folder with a slash at its
  // end, while kdialog below gets it without.
  EXPECT_EQ(Args(), (std::vector<std::string>{"--file-selection", "--directory", "--title=" + request.title,
                                              "--filename=" + game + "/"}));
  // zenity is preferred when both exist, so it has to go before kdialog gets its turn.
  fs::remove(root / "bin" / "zenity");
  Helper("kdialog", game, 0);
  EXPECT_EQ(RunFolderDialog(request, bin).outcome, DialogOutcome::Chosen);
  EXPECT_EQ(Args(), (std::vector<std::string>{"--title", request.title, "--getexistingdirectory", game}));
  EXPECT_FALSE(fs::exists(root / "pwned"));
}

// Boxes that SDL cannot draw go to the same helpers.
TEST_F(FileDialogTest, HelperBoxesAnswerAndTheirTextsGoVerbatim) {
  const std::string bin = (root / "bin").string();
  // Japanese text next to the shell command shows that the bytes reach the helper unchanged as
  // well as unexpanded.
  const std::string text = "本当に終了するのですか？ $(touch " + (root / "pwned").string() + ")";
  EXPECT_EQ(HelperMessageBox("確認", text, MessageBoxKind::YesNo, bin), -1) << "no helper";
  // For a question, status 0 is yes (1) and status 1 is no (0). The other kinds have nothing to
  // decide, so closing them still gives 1. The value -1 is kept for a box that was not shown,
  // which a caller must not mistake for a no.
  struct Case {
    int status;
    MessageBoxKind kind;
    int answer;
  } cases[] = {
      {0, MessageBoxKind::YesNo, 1},       {1, MessageBoxKind::YesNo, 0},
      {0, MessageBoxKind::Information, 1}, {1, MessageBoxKind::Error, 1},  // closed is seen
      {255, MessageBoxKind::YesNo, -1},    // the helper could not show it
  };
  for (const Case& c : cases) {
    Helper("zenity", "", c.status);
    EXPECT_EQ(HelperMessageBox("確認", text, c.kind, bin), c.answer) << c.status;
  }
  std::vector<std::string> args = Args();
  EXPECT_NE(std::find(args.begin(), args.end(), "--text=" + text), args.end());
  // zenity otherwise reads its text as markup, where characters such as < and & have a meaning of
  // their own.
  EXPECT_NE(std::find(args.begin(), args.end(), "--no-markup"), args.end());
  EXPECT_FALSE(fs::exists(root / "pwned"));

  fs::remove(root / "bin" / "zenity");
  Helper("kdialog", "", 0);
  EXPECT_EQ(HelperMessageBox("c", "t", MessageBoxKind::YesNo, bin), 1);
  args = Args();
  // The comparison ends at the option for the yes label, so the wording of the labels is left
  // open.
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 5),
            (std::vector<std::string>{"--title", "c", "--yesno", "t", "--yes-label"}));
}

}  // namespace
}  // namespace tv
