/*
 * Checks the path functions on text alone, with tables in which each row becomes a test of its
 * own. Names are Shift-JIS, where 0x5C can be the second byte of a character, so several rows make
 * sure that such a byte is not taken for a separator. The current directory is shared by the whole
 * process, so tests that depend on it set it first.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "files/paths.h"

namespace tv {
namespace {

struct PathCase {
  const char* current;
  const char* name;
  const char* full;
  // Lets a failing row be reported by its readable text.
  friend std::ostream& operator<<(std::ostream& o, const PathCase& c) { return o << c.current << " + " << c.name; }
};

class MakeFullPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(MakeFullPathTest, Resolves) {
  SetCurrentDirectory(GetParam().current);
  EXPECT_EQ(MakeFullPath(GetParam().name), GetParam().full);
}

INSTANTIATE_TEST_SUITE_P(Names, MakeFullPathTest, testing::Values(
    PathCase{"C:\\a\\b\\c\\", "..\\..\\x", "C:\\a\\x"},
    PathCase{"C:\\a\\b\\c\\", "../..\\x", "C:\\a\\x"},
    PathCase{"C:\\g\\", "./x", "C:\\g\\x"},
    PathCase{"C:\\g\\", ".\\x", "C:\\g\\x"},
    PathCase{"C:\\g\\", "\\x", "C:\\g\\x"},
    PathCase{"C:\\g\\", "/x", "C:\\g\\x"},
    PathCase{"C:\\g\\", ".\\..\\/x", "C:\\x"},
    PathCase{"C:\\g\\", "a/b/c.bmp", "C:\\g\\a\\b\\c.bmp"},
    PathCase{"C:\\g\\", "a\\..\\b", "C:\\g\\a\\..\\b"},  // only leading forms are resolved
    PathCase{"C:\\", "..\\x", "C:\\x"},                  // the root has no parent
    PathCase{"C:\\g\\", "C:/a/b.txt", "C:\\a\\b.txt"},
    PathCase{"C:\\g\\", "D:x", "D:x"},
    PathCase{"C:\\g\\", "\\\\srv\\share\\x", "\\\\srv\\share\\x"},
    PathCase{"C:\\g\\", "\\\\srv/share/x", "\\\\srv\\share\\x"},
    PathCase{"C:\\g\\", "\x83\x5C.txt", "C:\\g\\\x83\x5C.txt"},   // "ソ": trail byte 0x5C
    PathCase{"C:\\g\\", "\x81/x/y", "C:\\g\\\x81/x\\y"},          // the byte after a lead byte is never a separator
    PathCase{"Z:\\\x95\x5C\\", "a", "Z:\\\x95\x5C\\a"},
    PathCase{"C:\\g\\", "", "C:\\g\\"}));

// The result is 0 when a component was cut and 1 when there was none to cut; in that case the path
// must stay unchanged.
struct ParentCase {
  const char* path;
  int result;
  const char* after;
  friend std::ostream& operator<<(std::ostream& o, const ParentCase& c) { return o << c.path; }
};

class GetParentPathTest : public testing::TestWithParam<ParentCase> {};

TEST_P(GetParentPathTest, CutsOneComponent) {
  std::string path = GetParam().path;
  EXPECT_EQ(GetParentPath(path), GetParam().result);
  EXPECT_EQ(path, GetParam().after);
}

// A separator at the end does not count as a component: "a\b\c\" loses c. A bare "f.txt" has no
// directory to fall back on and only gains a separator. A drive root and a server with its share
// are the top.
INSTANTIATE_TEST_SUITE_P(Paths, GetParentPathTest, testing::Values(
    ParentCase{"", 1, ""},
    ParentCase{"a\\b\\c\\", 0, "a\\b\\"},
    ParentCase{"a\\b\\f.txt", 0, "a\\b\\"},
    ParentCase{"a/b/f.txt", 0, "a/b/"},
    ParentCase{"f.txt", 0, "f.txt\\"},
    ParentCase{"C:\\", 1, "C:\\"},
    ParentCase{"C:\\g\\", 0, "C:\\"},
    ParentCase{"C:\\g\\\x83\x5C", 0, "C:\\g\\"},       // "ソ" ends in 0x5C but is no separator
    ParentCase{"C:\\\x83\x5C\\x", 0, "C:\\\x83\x5C\\"},
    ParentCase{"\\\\", 1, "\\\\"},
    ParentCase{"\\\\srv\\share\\x", 0, "\\\\srv\\share\\"},
    ParentCase{"\\\\srv\\share\\", 1, "\\\\srv\\share\\"}));

struct CurrentCase {
  const char* set;
  const char* current;
  friend std::ostream& operator<<(std::ostream& o, const CurrentCase& c) { return o << c.set; }
};

class SetCurrentDirectoryTest : public testing::TestWithParam<CurrentCase> {};

TEST_P(SetCurrentDirectoryTest, KeepsATrailingSeparator) {
  // Gives the empty row a known earlier value, since setting an empty path must change nothing.
  SetCurrentDirectory("C:\\before\\");
  SetCurrentDirectory(GetParam().set);
  EXPECT_EQ(GetCurrentDirectory(), GetParam().current);
}

// A path in a closed pair of quotes is taken as a program's and loses its last component,
// game.exe. With the opening quote alone, the whole text is the directory. Forward slashes are
// kept as they are.
INSTANTIATE_TEST_SUITE_P(Setter, SetCurrentDirectoryTest, testing::Values(
    CurrentCase{"", "C:\\before\\"},
    CurrentCase{"C:\\g", "C:\\g\\"},
    CurrentCase{"C:\\g\\", "C:\\g\\"},
    CurrentCase{"C:/g/", "C:/g/"},
    CurrentCase{"\"C:\\Games\\x\\game.exe\"", "C:\\Games\\x\\"},
    CurrentCase{"\"C:\\Games\\x", "C:\\Games\\x\\"}));

}  // namespace
}  // namespace tv
