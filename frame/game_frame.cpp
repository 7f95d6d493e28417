/*
 * Runs the program from start-up to shutdown on one message loop. Run initialises everything, then
 * MessageLoop alternates between dispatching messages and, when none waits, running a frame of the
 * current scenario. Messages reach OnMessage through the window hooks, and it handles closing,
 * pausing and maximising. The flags quitting_ and paused_ connect the two sides: handlers and
 * scenarios set them, and the loop stops running frames while either is set. Closing the window
 * leads to a quit message, which ends the loop.
 */
#include "frame/game_frame.h"

#include <unistd.h>

#include <climits>

#include "files/paths.h"
#include "files/shift_jis.h"
#include "base/error_log.h"

namespace tv {
namespace {

void Call(const std::function<void()>& f) {
  if (f) f();
}

int InitializeDevice(FrameDevice* device, WindowHandle window) { return device ? device->Initialize(window) : 0; }

void TerminateDevice(FrameDevice* device) {
  if (device) device->Terminate();
}

}  // namespace

CGameFrame::CGameFrame(WindowSystem& windows, FrameParts parts)
    : windows_(windows), parts_(std::move(parts)), caption_("zavivi") {
  // Hooks get each message first. An answered close is left alone here, which is how OnClose can
  // keep the window open by returning 1.
  windows_.SetProcedure([this](const WindowMessage& m) -> int32_t {
    bool answered = false;
    int32_t r = CallWindowHooks(m, &answered);
    if (answered) return r;
    // The default handling: a close that no hook took destroys the window.
    if (m.message == wm::kClose) windows_.DestroyWindow(m.window);
    return 0;
  });
}

CGameFrame::~CGameFrame() { instanceGuard_.reset(); }

int CGameFrame::Run(std::string_view programPath, const std::function<void(CGameFrame&)>& initialisationStep) {
  if (!Initialize(programPath, initialisationStep)) return 1;
  MessageLoop();
  return 0;
}

bool CGameFrame::Initialize(std::string_view programPath, const std::function<void(CGameFrame&)>& initialisationStep) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) != nullptr) SetCurrentDirectory(SystemPathFromHost(cwd));

  if (initialisationStep) {
    // "script/gameinit.c" can spin as well as the game can.
    if (watchdog_) watchdog_->EnterScript();
    initialisationStep(*this);
    if (watchdog_) watchdog_->LeaveScript();
  }
  // The initialisation step may already have called RequestQuit. Run then returns 1 without
  // creating a window.
  if (quitting_) return false;

  if (!multiInstance_ && AnotherCopyRuns(programPath)) return false;

  // Without a display the handle stays 0 and start-up fails, so past the check below
  // parts_.display is known to be non-null.
  window_ = parts_.display ? parts_.display->CreateMainWindow(caption_) : 0;
  if (window_ == 0) {
    ErrorLog(Sjis("CGameFrame::CreateWindowに失敗"));
    InformationBox(Sjis("CreateWindowに失敗"), Sjis("再起動すればなおるかも？"));
    return false;
  }
  if (parts_.display->Initialize(window_) != 0) {
    ShowDeviceFailure("DirectDrawの初期化エラー");
    return false;
  }
  if (InitializeDevice(parts_.keyboard, window_) != 0) {
    ShowDeviceFailure("DirectInputの初期化エラー");
    return false;
  }
  // Joystick A is device selection 2 and B selection 1; the joystick
  // objects take their selection when they are made.
  InitializeDevice(parts_.cd, window_);
  // Unlike the display and the keyboard, these devices may fail without stopping the start; their
  // results are not looked at.
  InitializeDevice(parts_.sound, window_);
  InitializeDevice(parts_.joystickA, window_);
  InitializeDevice(parts_.joystickB, window_);
  InitializeDevice(parts_.midiInput, window_);
  return true;
}

bool CGameFrame::AnotherCopyRuns(std::string_view programPath) {
  instanceGuard_ = std::make_unique<CInstanceGuard>();
  // A true result from Create means another copy already holds the name.
  if (instanceGuard_->Create(InstanceMutexName(programPath))) {
    // The holder brings its own window forward; this copy ends either way.
    instanceGuard_->AskHolderToShow();
    instanceGuard_.reset();
    return true;
  }
  WindowSystem* windows = &windows_;
  // The request is posted with window 0, and MessageLoop answers it by showing and raising the
  // window.
  instanceGuard_->Listen([windows] { windows->PostMessage({0, wm::kShowRequest, 0, 0}); });
  return false;
}

void CGameFrame::ShowDeviceFailure(const char* captionUtf8) {
  InformationBox(Sjis(captionUtf8), LastError());
  InformationBox(Sjis("問題発生"), Sjis("DirectX3以降が正常にセットアップされていないのでは？"));
}

// The old scenario gets its end call at once, but the new one is only marked here; RunFrame makes
// its start call. If A installs B during A's frame call, that pass still waits and draws, and B
// starts in the next one.
void CGameFrame::SetScenario(Scenario scenario) {
  if (scenario_) scenario_(2);
  scenario_ = scenario;
  firstCall_ = true;
}

void CGameFrame::EndScenario() {
  if (scenario_) scenario_(2);
  RequestQuit();
}

void CGameFrame::RequestQuit() {
  // wParam 0 makes this an ordinary close, so the confirmation is still asked. If it refuses,
  // OnClose clears quitting_ and frames resume.
  if (window_ != 0) windows_.PostMessage({window_, wm::kClose, 0, 0});
  quitting_ = true;
}

int CGameFrame::SetCaption(std::string_view caption) {
  // Kept even without a window, because Initialize passes it to CreateMainWindow.
  caption_ = std::string(caption);
  return window_ != 0 && windows_.SetTitle(window_, caption_) ? 0 : 1;
}

int CGameFrame::RequestDisplay(int mode, int width, int height, int depth) {
  return parts_.display ? parts_.display->SetDisplay(mode, width, height, depth) : 1;
}

void CGameFrame::SetWindowPosition(int x, int y) {
  windowOptions_.x = x;
  windowOptions_.y = y;
  if (window_ != 0) windows_.Move(window_, x, y);
}

void CGameFrame::PrepareForBox() {
  if (parts_.display && window_ != 0) {
    parts_.display->ShowGdiSurface();
    parts_.display->SetCursorVisible(true);
  }
}

void CGameFrame::SetCursorVisible(bool visible) {
  if (parts_.display) parts_.display->SetCursorVisible(visible);
}

void CGameFrame::InformationBox(std::string_view caption, std::string_view text) {
  PrepareForBox();
  windows_.MessageBox(window_, caption, text, MessageBoxKind::Information);
}

bool CGameFrame::YesNoBox(std::string_view caption, std::string_view text) {
  PrepareForBox();
  return windows_.MessageBox(window_, caption, text, MessageBoxKind::YesNo) != 0;
}

void CGameFrame::MessageLoop() {
  RegisterHook(window_);
  WindowMessage m;
  for (;;) {
    if (!windows_.PeekMessage(&m)) {
      // Nothing waits: run a frame, unless the game is paused or closing,
      // when there is nothing to do until a message comes.
      if (!paused_ && !quitting_) RunFrame();
      // Tested again because the frame itself may have asked to quit. Otherwise the loop goes back
      // to polling and never blocks while the game runs.
      if (!paused_ && !quitting_) continue;
      windows_.WaitMessage(&m);
    }
    if (m.message == wm::kQuit && m.window == 0) break;
    if (m.message == wm::kClose && m.window == 0) {
      // A close from outside the loop (a signal, the watchdog) for the window.
      if (window_ != 0) windows_.DispatchMessage({window_, wm::kClose, m.wParam, 0});
      continue;
    }
    if (m.message == wm::kShowRequest && m.window == 0) {
      if (window_ != 0) {
        windows_.Show(window_, true);
        windows_.Raise(window_);
      }
      continue;
    }
    windows_.DispatchMessage(m);
  }
  UnregisterHook();
}

void CGameFrame::RunFrame() {
  if (scenario_) {
    // A scenario installed during its own start call starts in the same pass.
    while (firstCall_) {
      // Cleared before the call, so that a SetScenario inside it can set the flag again and repeat
      // the loop with the new scenario.
      firstCall_ = false;
      CallScenario(1);
      if (quitting_) return;
    }
    CallScenario(0);
    if (quitting_) return;
  }
  // The wait comes before the drawing, so a picture is presented when its frame time is up,
  // however long the scenario took within it.
  Call(parts_.waitFrame);
  if (parts_.display) parts_.display->DrawFrame();
}

void CGameFrame::CallScenario(int32_t phase) {
  if (watchdog_) watchdog_->EnterScript();
  scenario_(phase);
  if (watchdog_) watchdog_->LeaveScript();
}

int32_t CGameFrame::OnMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) {
  // The test for 0 matters before creation and after closing, when window_ is 0 and would match
  // messages that belong to no window.
  if (window != window_ || window == 0) return 0;
  if (message >= wm::kKeyFirst && message <= wm::kKeyLast) return 1;  // no system menu on Alt or F10
  switch (message) {
    case wm::kDestroy:
      windows_.PostMessage({0, wm::kQuit, 0, 0});
      return 1;
    case wm::kSize:
      // Maximising means full screen at the current size and depth; a
      // window manager that reports the full screen itself as maximised
      // changes nothing.
      if (wParam == wm::kSizeMaximized && parts_.display && !parts_.display->FullScreen())
        parts_.display->SetDisplay(0, 0, 0, 0);
      return 0;
    case wm::kClose:
      return OnClose(wParam == 1);
    case wm::kActivateApp:
      // The callback, when given, replaces the frame's own flag entirely.
      if (parts_.pauseEnabled ? parts_.pauseEnabled() : pauseEnabled_) OnActivateApp(wParam != 0);
      return 0;
    default:
      return 0;
  }
}

int32_t CGameFrame::OnClose(bool unasked) {
  // The pointer is atomic and may change between reads, so one copy serves both the test and the
  // call.
  CloseConfirm confirm = closeConfirm_;
  if (!unasked && confirm && confirm() != 0) {
    quitting_ = false;
    // Returning 1 marks the close as answered; with 0 the default handling could destroy the
    // window despite the refusal.
    return 1;
  }
  quitting_ = true;  // nothing runs a frame between here and the quit message
  // The end call comes before any device is terminated, so the scenario can still use them. The
  // devices then go in the reverse of their start order, the display last.
  if (scenario_) scenario_(2);
  windows_.Show(window_, false);
  TerminateDevice(parts_.midiInput);
  TerminateDevice(parts_.joystickB);
  TerminateDevice(parts_.joystickA);
  TerminateDevice(parts_.sound);
  TerminateDevice(parts_.cd);
  TerminateDevice(parts_.keyboard);
  TerminateDevice(parts_.display);
  WindowHandle w = window_;
  windows_.DestroyWindow(w);
  // Cleared only after DestroyWindow, so that a destroy message delivered during that call still
  // matches window_ and posts the quit message.
  window_ = 0;
  return 1;
}

void CGameFrame::OnActivateApp(bool active) {
  const PauseTargets& p = parts_.pause;
  if (!active) {
    // Stops MessageLoop from running frames, so no DrawFrame from there replaces the paused
    // banner.
    paused_ = true;
    Call(p.pauseWaves);
    Call(p.stopMidi);
    Call(p.pauseCd);
    Call(p.pauseTimers);
    if (parts_.display) parts_.display->ShowPaused();
  } else if (paused_) {
    // Reached only after a pause, so an activation of a game that was not paused restarts nothing.
    paused_ = false;
    Call(p.replayCd);
    Call(p.replayWaves);
    Call(p.replayMidi);
    Call(p.restartTimers);
  }
}

}  // namespace tv
