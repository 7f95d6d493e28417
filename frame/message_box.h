// The frame's modal message boxes. Texts are Shift-JIS. Without a display a
// box is written to standard error and answered with its default (OK, Yes).
#pragma once

#include <functional>
#include <string_view>

namespace tv {

enum class MessageBoxKind { Information, Error, YesNo };

// 1 for OK or Yes, 0 for No.
int ShowMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind);

// The box without a display: the text goes to standard error and the
// default answer (OK, Yes) comes back at once.
int HeadlessMessageBox(std::string_view caption, std::string_view text, MessageBoxKind kind);

// The frame installs the box of its window system here; null restores the
// headless box.
using MessageBoxHandler = std::function<int(std::string_view caption, std::string_view text, MessageBoxKind kind)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace tv
