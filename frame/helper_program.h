// Desktop helper programs (zenity, kdialog) run directly, without a shell,
// for the file dialog and for message boxes SDL cannot draw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/message_box.h"

namespace tv {

// The program's full path in the ':'-separated `searchPath` (PATH when
// empty), or empty.
std::string FindProgram(std::string_view name, std::string_view searchPath = {});
// zenity, else kdialog, else empty.
std::string FindDialogHelper(std::string_view searchPath = {});

// Runs args[0] with args, collecting what it prints into `out` (may be
// null); false when it could not run, else its wait status in `status`.
bool RunHelper(const std::vector<std::string>& args, std::string* out, int* status);

// A modal box drawn by zenity or kdialog (texts UTF-8): 1 for OK or Yes, 0
// for No, -1 when no helper could show it.
int HelperMessageBox(std::string_view captionUtf8, std::string_view textUtf8, MessageBoxKind kind,
                     std::string_view searchPath = {});

}  // namespace tv
