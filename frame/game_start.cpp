#include "frame/game_start.h"

#include <unistd.h>

#include <climits>

#include "files/paths.h"
#include "files/shift_jis.h"
#include "base/error_log.h"
#include "files/error_log_file.h"

namespace tv {
namespace {

struct GameStart {
  CGameFrame* frame = nullptr;
  GameRuntime* runtime = nullptr;
  OpenFileDialog dialog = nullptr;
};

GameStart& Current() {
  static GameStart start;
  return start;
}

DialogResult DesktopDialog(const OpenFileRequest& request) { return RunOpenFileDialog(request); }

void EndGame() {
  CGameFrame& frame = *Current().frame;
  frame.EndScenario();
  frame.SetCloseConfirm(nullptr);
}

// No start script: the user may pick one.
bool LoadChosenScript(GameStart& s) {
  OpenFileRequest request;
  request.title = Utf8FromSjis(s.frame->Caption());
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) != nullptr) request.directory = cwd;
  if (!s.frame->Windows().HasDisplay()) {
    s.frame->InformationBox(Sjis("スクリプト読み込みエラー"), Sjis("スクリプトファイルscript/gamestart.cがありませんでした。"));
    return false;
  }
  s.frame->SetCursorVisible(true);
  DialogResult chosen = s.dialog(request);
  if (chosen.outcome == DialogOutcome::Unavailable) {
    s.frame->InformationBox(Sjis("スクリプト読み込みエラー"),
                            Sjis("スクリプトファイルscript/gamestart.cがありませんでした。"
                                 "ファイルを選ぶにはzenityかkdialogが必要です。"));
    return false;
  }
  return chosen.outcome == DialogOutcome::Chosen && s.runtime->LoadScript(chosen.systemPath) == 0;
}

}  // namespace

int ConfirmClose() {
  return Current().frame->YesNoBox(Sjis(kCloseQuestionCaption), Sjis(kCloseQuestion)) ? 0 : 1;
}

void StartGame(CGameFrame& frame, GameRuntime& runtime, OpenFileDialog dialog) {
  Current() = {&frame, &runtime, dialog ? dialog : DesktopDialog};
  SetErrorLogFile(false);
  frame.SetCaption(Sjis("TamveroPlatform"));
  frame.SetScenario(GameScenario);
  frame.WindowOptions().style = window_style::kGameWindow;
  frame.SetCloseConfirm(ConfirmClose);
  frame.RequestDisplay(1, 640, 480, 8);
  frame.SetMultiInstance(false);
  if (runtime.RunInitialisationScript() > 0) {
    frame.SetCloseConfirm(nullptr);
    frame.RequestQuit();
  }
}

void GameScenario(int32_t phase) {
  GameStart& s = Current();
  if (s.runtime == nullptr) return;
  switch (phase) {
    case 1: {
      s.runtime->CreateEngine();
      int r = s.runtime->LoadScript("script/gamestart.c");
      if (r == 0) return;
      if (r < 0 && LoadChosenScript(s)) return;
      EndGame();
      return;
    }
    case 0:
      if (s.runtime->RunScript() == 0) EndGame();
      return;
    case 2:
      s.runtime->DestroyEngine();
      return;
    default:
      return;
  }
}

}  // namespace tv
