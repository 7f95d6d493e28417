/*
 * Polls the keyboard backend for one snapshot per Update and copes with a device that can lose its
 * input. Update calls Flip, acquires the device if needed, reads it into the current table and
 * merges in the taps the backend collected. A failed acquisition or read leaves that table all
 * released and discards the collected taps.
 */
#include "input/keyboard.h"

#include <array>

#include "files/shift_jis.h"
#include "base/error_log.h"

namespace tv {
namespace {

// The message of each failed set-up stage, by its result.
constexpr std::array<const char*, 10> kStageMessages = {
    nullptr,
    "DirectInput::CoInitializeに失敗。OLE動作不良？",
    "DirectInputInterfaceが得られない",
    "DirectInputが初期化できない",
    "DirectInputのLoadLibraryに失敗",
    "DirectInputでGetProcAddressに失敗",
    "DirectInput::DirectInputCreateに失敗",
    "DirectInputの初期化CreateDeviceに失敗",
    "DirectInputの初期化SetDataFormatに失敗",
    "DirectInputの初期化SetCooperativeLevelに失敗",
};

}  // namespace

CKeyInput::CKeyInput(std::unique_ptr<KeyboardBackend> backend) : backend_(std::move(backend)) {}

CKeyInput::~CKeyInput() { Terminate(); }

int CKeyInput::Initialize(WindowHandle window) {
  Terminate();
  current_ = 0;
  Clear();
  // A missing backend counts as failed stage 1.
  int stage = backend_ ? backend_->Open(window) : 1;
  if (stage != 0) {
    if (stage > 0 && stage < int(kStageMessages.size())) ErrorLog(Sjis(kStageMessages[stage]));
    return stage;
  }
  open_ = true;
  // A refusal here does not fail Initialize: Update asks again as long as acquired_ is false.
  acquired_ = backend_->Acquire();
  return 0;
}

void CKeyInput::Terminate() {
  if (!open_) return;
  backend_->Unacquire();
  backend_->Close();
  open_ = false;
  acquired_ = false;
}

int CKeyInput::Fail() {
  acquired_ = false;
  std::memset(table_[current_], 0, sizeof table_[current_]);
  ForgetPresses();
  return 1;
}

void CKeyInput::ForgetPresses() {
  uint8_t pressed[256] = {};
  // The backend must be emptied too, or a key tapped without the focus would show up in a later
  // snapshot.
  backend_->TakePresses(pressed);
  DropPresses();
}

void CKeyInput::MergeTakenPresses() {
  uint8_t pressed[256] = {};
  backend_->TakePresses(pressed);
  for (int k = 0; k < 256; ++k) {
    if (pressed[k] != 0) NotePress(k);
  }
  MergePresses();
}

int CKeyInput::Update() {
  if (!open_) return 1;
  Flip();
  bool retried = false;
  for (;;) {
    if (!acquired_) {
      if (!backend_->Acquire()) return Fail();
      acquired_ = true;
    }
    switch (backend_->Read(table_[current_])) {
      case KeyboardBackend::ReadResult::Ok:
        MergeTakenPresses();
        return 0;
      case KeyboardBackend::ReadResult::InputLost:
        // One fresh acquisition, then one more read.
        if (retried) return Fail();
        retried = true;
        acquired_ = false;
        continue;
      case KeyboardBackend::ReadResult::Failed:
        // Unlike Fail, this leaves acquired_ set, so the next Update reads without acquiring
        // first.
        std::memset(table_[current_], 0, sizeof table_[current_]);
        ForgetPresses();
        return 1;
    }
  }
}

}  // namespace tv
