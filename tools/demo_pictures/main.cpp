// demo_pictures: writes the pictures of the demo game into a game folder.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/demo_pictures/pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_pictures FOLDER\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::error_code ec;
  // An error here is not reported on its own; an unusable folder shows up when the first file
  // cannot be written.
  std::filesystem::create_directories(folder, ec);
  for (const demo::NamedPicture& p : demo::AllPictures()) {
    std::vector<uint8_t> bytes = p.image.Bmp();
    std::filesystem::path file = folder / p.file;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing pushes buffered bytes out before the check, so a failed open or a full disk is
    // caught here. Files written earlier stay in place.
    if (!out.flush()) {
      std::fprintf(stderr, "demo_pictures: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
