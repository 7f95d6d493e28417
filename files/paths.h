// Paths as the system sees them (Windows form, resolved against the system's
// own current directory) and their mapping to the host's file system.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tv {

// The system's current directory; always ends in a backslash. Empty until
// first asked for, when the process's directory is taken ("Z:\..." form).
std::string GetCurrentDirectory();
// The setter's rules: empty changes nothing; a leading double quote marks a
// program path whose directory is taken; else a backslash is appended.
void SetCurrentDirectory(std::string_view path);

// A name turned into a full path against the current directory; every '/'
// that is not a Shift-JIS trail byte becomes '\'.
std::string MakeFullPath(std::string_view name);
// The last component of a name (after the last '\' or '/'), and the text
// after its last dot (empty without one).
std::string PureFileName(std::string_view name);
std::string FileSuffix(std::string_view name);
// Cuts the last component; 0, or 1 when it cannot go further up.
int GetParentPath(std::string& path);

// The process's working directory as a system path ("Z:\..."), what
// start-up hands to SetCurrentDirectory; empty when unknown.
std::string SystemWorkingDirectory();

// The host directory /a/b as the system's "Z:\a\b\". Names that Shift-JIS
// can hold become Shift-JIS; others keep their bytes.
std::string SystemPathFromHost(std::string_view hostPath);
// The same for a host file: "/a/b.txt" is "Z:\a\b.txt".
std::string SystemNameFromHost(std::string_view hostPath);
// A system path as a host path: "Z:" and backslashes become a POSIX path,
// each component matched without regard to ASCII case when the exact name is
// missing, Shift-JIS names tried as UTF-8 first, then as raw bytes.
std::string HostPathFromSystem(std::string_view systemPath);

// fopen of MakeFullPath(name) on the host, for the writers of text files
// (error log, compile errors, listing). As with the system's C library, a
// mode without "b" opens a text stream: "\n" is written as CR LF and CR LF
// reads as "\n".
std::FILE* OpenSystemFile(std::string_view name, const char* mode);

}  // namespace tv
