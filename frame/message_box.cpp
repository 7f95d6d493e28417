#include "frame/message_box.h"

#include <cstdio>
#include <string>

#include "files/shift_jis.h"

namespace tv {
namespace {

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

int HeadlessMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind) {
  std::string line = "[" + Utf8FromSjis(caption) + "] " + Utf8FromSjis(text) + (kind == MessageBoxKind::YesNo ? " (Yes)\n" : "\n");
  std::fputs(line.c_str(), stderr);
  return 1;
}

int ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind) {
  const MessageBoxHandler& h = Handler();
  return h ? h(caption, text, kind) : HeadlessMessageBox(caption, text, kind);
}

void SetMessageBoxHandler(MessageBoxHandler handler) { Handler() = std::move(handler); }

}  // namespace tv
