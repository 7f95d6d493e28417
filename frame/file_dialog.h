// The desktop's file-open and folder dialogs, shown by a helper program (zenity or
// kdialog) run directly, without a shell.
#pragma once

#include <string>
#include <string_view>

namespace tv {

struct OpenFileRequest {
  std::string title;                       // UTF-8
  std::string filterName = "All files {*.*}";
  std::string pattern = "*.*";              // "*.*" means every file
  std::string defaultExtension = "c";       // added when the chosen name has none and does not exist
  std::string directory;                    // host folder the dialog starts in
  size_t nameLimit = 256;                   // bytes of the chosen name in system form, with its NUL
};

enum class DialogOutcome { Chosen, Cancelled, Unavailable };

struct DialogResult {
  DialogOutcome outcome = DialogOutcome::Unavailable;
  std::string hostPath;    // an existing file when Chosen
  std::string systemPath;  // the same as the system names it ("Z:\\...")
};

// A host file path as a system path: "Z:" and backslashes.
std::string SystemFileFromHost(std::string_view hostPath);

// `searchPath` is the list of folders to find the helper in (PATH when empty).
DialogResult RunOpenFileDialog(const OpenFileRequest& request, std::string_view searchPath = {});

struct OpenFolderRequest {
  std::string title;      // UTF-8
  std::string directory;  // host folder the dialog starts in
};

// Chosen: `hostPath` is an existing folder (no system form).
DialogResult RunFolderDialog(const OpenFolderRequest& request, std::string_view searchPath = {});

}  // namespace tv
