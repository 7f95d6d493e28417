/*
 * Counts errors and writes each with the source position current at the call.
 */
#include "language/diagnostics.h"

#include <string>

#include "files/paths.h"
#include "files/shift_jis.h"

namespace tv {

void Diagnostics::Report(Msg message) { Report(MessageText(message)); }

void Diagnostics::Report(std::string_view text) {
  ++count_;
  // Set before the outcome is known, so a failed open is not repeated; a silent instance starts
  // with it set and never opens the file.
  if (!tried_) {
    tried_ = true;
    file_ = OpenSystemFile(kFileName, "wb");
  }
  if (file_ == nullptr) return;  // the count still tells
  std::string line = place_.file + "(" + std::to_string(place_.line) + ") : ";
  line.append(text);
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), file_);
}

void Diagnostics::Finish() {
  if (file_ == nullptr) return;
  std::string closing = "\r\n\t" + Sjis("スクリプトのコンパイルエラー内容は、以上です。");
  std::fwrite(closing.data(), 1, closing.size(), file_);
  std::fclose(file_);
  // Makes the destructor's second Finish do nothing.
  file_ = nullptr;
}

}  // namespace tv
