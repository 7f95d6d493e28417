/*
 * Shows a window filled with one colour; mode and size are read at window creation and in
 * Initialize, so SetDisplay belongs before them.
 */
#include "player/provisional_display.h"

namespace tv {

WindowHandle ProvisionalDisplay::CreateMainWindow(std::string_view caption) {
  if (options_ == nullptr) return 0;
  return options_->Create(windows_, caption, mode_ == 0, width_, height_);
}

int ProvisionalDisplay::Initialize(WindowHandle window) {
  if (!screen_.Open(window)) return 1;
  if (mode_ == 0) screen_.SetFullScreen(true);
  picture_.assign(size_t(width_) * height_, options_ ? options_->FillColor() & 0xFFFFFF : 0);
  return 0;
}

void ProvisionalDisplay::DrawFrame() {
  if (!picture_.empty()) screen_.Present(picture_.data(), width_, height_, width_ * 4);
}

int ProvisionalDisplay::SetDisplay(int mode, int width, int height, int depth) {
  mode_ = mode;
  // Zero keeps the former value: a first call with 0 and 600 gives 640 by 600.
  if (width) width_ = width;
  if (height) height_ = height;
  if (depth) depth_ = depth;
  return 0;
}

}  // namespace tv
