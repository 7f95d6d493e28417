/*
 * Rewrites files so that their lines end in CR LF, one name at a time. Each file is read whole and
 * left alone if it has no lone line feed; otherwise a complete converted copy replaces it by
 * rename. A failure is reported and the loop goes on to the next name.
 */
#include "tools/tvc/line_ends.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/compile_report.h"

namespace tv {

int FixLineEnds(const std::vector<std::string>& files) {
  int result = 0;
  for (const std::string& name : files) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "tvc: %s: %s\n", name.c_str(), std::strerror(errno));
      result = 1;
      continue;
    }
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    in.close();
    if (!HasLoneLineFeeds(bytes)) {
      std::printf("%s: already CR LF\n", name.c_str());
      continue;
    }
    std::string fixed = WithCrLf(bytes);
    std::string temp = name + ".tvc-new";
    struct stat st {};
    bool ok = false;
    if (FILE* f = std::fopen(temp.c_str(), "wb")) {
      ok = std::fwrite(fixed.data(), 1, fixed.size(), f) == fixed.size();
      // fclose stands first so that the file is closed even after a short write, and its own
      // result counts because it flushes the last bytes.
      ok = std::fclose(f) == 0 && ok;
      if (ok && stat(name.c_str(), &st) == 0) chmod(temp.c_str(), st.st_mode & 07777);
      ok = ok && std::rename(temp.c_str(), name.c_str()) == 0;
    }
    if (!ok) {
      std::fprintf(stderr, "tvc: %s: %s\n", name.c_str(), std::strerror(errno));
      std::remove(temp.c_str());
      result = 1;
      continue;
    }
    std::printf("%s: converted to CR LF\n", name.c_str());
  }
  return result;
}

}  // namespace tv
