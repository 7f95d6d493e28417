/*
 * Holds either an open stream or one block of file content, never both, because Open and Read
 * begin with Close. Read fills the block from script memory, a loose file or an archive; the last
 * two go through Load and Finish, which add a terminator and unscramble. The line and data readers
 * then advance one shared cursor over that block. GetMemory and GetSize hide a scramble tag, so
 * saving and copying see the content alone. Write, WriteLines and DeleteFile work on named files
 * and leave the held content as it is.
 */
#include "files/file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "files/archive_search.h"
#include "files/host_file_system.h"
#include "files/lzss.h"
#include "files/memory_names.h"
#include "files/paths.h"
#include "files/scramble.h"
#include "files/shift_jis.h"

namespace tv {
namespace {

// One number of "!%x,%x": blanks, an optional 0x, hex digits.
bool ParseHex(const char*& p, uint64_t& value) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  // The prefix is skipped only when a hex digit follows; otherwise "0x" reads as the number 0 and
  // stops at the x.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) p += 2;
  if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
  value = 0;
  for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
    int digit = *p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10;
    // The cap keeps long digit strings from wrapping round to a small value, so the range check in
    // Read still rejects them.
    value = std::min<uint64_t>(value * 16 + digit, uint64_t(1) << 40);  // far past any script address
  }
  return true;
}

// The first CR LF at or after `from`, or `end`.
uint8_t* LineEnd(uint8_t* from, uint8_t* end) {
  // A lone CR belongs to the line, so the search goes on behind it.
  for (uint8_t* p = from; p < end;) {
    auto* cr = static_cast<uint8_t*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
    if (cr == nullptr) break;
    if (cr + 1 < end && cr[1] == '\n') return cr;
    p = cr + 1;
  }
  return end;
}

// Counts the terminator: a quoted line may have at most 255 bytes.
constexpr uint32_t kQuotedLineCapacity = 256;

}  // namespace

CFile::CFile() = default;
CFile::~CFile() { Close(); }

int CFile::Open(const char* name, const char* mode) {
  Close();
  std::string full = MakeFullPath(name != nullptr ? name : "");
  stream_ = HostOpenStream(HostPathFromSystem(full), mode);
  if (stream_ == nullptr) return 1;
  name_ = full;
  return 0;
}

int CFile::Write(const char* name, const void* data, uint32_t count) {
  if (data == nullptr && count > 0) return 2;
  return HostReplaceFile(HostPathFromSystem(MakeFullPath(name != nullptr ? name : "")), data, count);
}

int CFile::WriteString(const char* text) {
  if (stream_ == nullptr) return -1;
  return text == nullptr || std::fputs(text, stream_) < 0 ? 1 : 0;
}

// Returning early after a stream skips nothing, as no block or temporary file is held beside one.
// Otherwise the block goes, and a file made by CreateTemporary is deleted by name_, which must
// still be its name here.
int CFile::Close() {
  if (stream_ != nullptr) {
    int r = std::fclose(stream_);
    stream_ = nullptr;
    return r;
  }
  // A borrowed block belongs to the script's memory and must not be freed here.
  if (!borrowed_) std::free(memory_);
  memory_ = cursor_ = nullptr;
  size_ = 0;
  borrowed_ = false;
  scrambled_ = false;
  if (temporary_) {
    temporary_ = false;
    HostRemoveFile(HostPathFromSystem(MakeFullPath(name_)));
  }
  fromArchive_ = false;
  return 0;
}

std::FILE* CFile::GetStream() { return stream_; }

int CFile::Read(const char* name) {
  // Close before taking the new name: a temporary file is deleted by the
  // name it was made under, never by the one asked for next.
  Close();
  name_ = name != nullptr ? name : "";
  if (name_.empty()) return kReadEmptyName;

  if (name_[0] == '!') {
    const char* p = name_.c_str() + 1;
    uint64_t address = 0, count = 0;
    // "!1000,20" names 32 bytes at address 0x1000; text after the second number is ignored.
    if (!ParseHex(p, address) || *p++ != ',' || !ParseHex(p, count)) return kReadBadMemoryName;
    // A name that names memory reads only what a script may read itself.
    const MemoryNameReader& memory = CurrentMemoryNameReader();
    // The sum is checked in 64 bits before the casts cut it to 32. A count of 0 still needs one
    // readable byte at the address.
    if (address + count > 0xFFFFFFFFu || memory.readable == nullptr ||
        !memory.readable(static_cast<uint32_t>(address), std::max<uint32_t>(static_cast<uint32_t>(count), 1)))
      return kReadBadMemoryName;
    // Used in place and without Finish, which would write a terminator and unscramble inside
    // memory this object does not own.
    memory_ = cursor_ = memory.at(static_cast<uint32_t>(address));
    size_ = static_cast<uint32_t>(count);
    borrowed_ = true;
    return kReadOk;
  }

  std::string full = MakeFullPath(name_);
  HostFileStamp stamp;
  int fd = HostOpenForReading(full, stamp);
  if (fd >= 0) return Load(fd, stamp.size, 0, stamp.size, stamp.size);
  std::optional<ArchiveHit> hit = FindInArchives(full);
  if (!hit) return kReadNotFound;
  // Set before Load, whose failure path calls Close and clears it again; CreateTemporary relies on
  // it after a success.
  fromArchive_ = true;
  return Load(hit->fd, hit->fileSize, hit->entry.offset, hit->entry.size, hit->entry.stored);
}

// Takes over `fd` and closes it on every path. A failure also drops the block, so the object is
// left empty.
int CFile::Load(int fd, uint64_t fileSize, uint64_t offset, uint64_t size, uint64_t stored) {
  auto fail = [&](int result) {
    HostClose(fd);
    Close();
    return result;
  };
  bool compressed = size != stored;
  // Sizes the file cannot back are a short read, found before any memory
  // is taken for them.
  if (offset + stored > fileSize || (compressed && size > LzssMaxExpandedSize(stored))) return fail(kReadFailed);
  // One byte more than the content, for the zero that Finish puts behind it; the limit keeps size
  // + 1 within 32 bits.
  if (size >= 0xFFFFFFFFu || (memory_ = static_cast<uint8_t*>(std::malloc(size + 1))) == nullptr) return fail(kReadNoMemory);
  size_ = static_cast<uint32_t>(size);
  bool ok;
  if (compressed) {
    // malloc(0) may return null, which would look like a lack of memory.
    auto* code = static_cast<uint8_t*>(std::malloc(std::max<uint64_t>(stored, 1)));
    if (code == nullptr) return fail(kReadNoMemory);
    ok = HostReadAt(fd, code, stored, offset) && LzssExpand({code, stored}, memory_, size_);
    std::free(code);
  } else {
    ok = HostReadAt(fd, memory_, size, offset);
  }
  if (!ok) return fail(kReadFailed);
  // The descriptor must not be closed a second time, so this does not go through `fail`.
  if (HostClose(fd) != 0) {
    Close();
    return kReadCloseFailed;
  }
  return Finish();
}

// The tag stays at the front of the block. scrambled_ must be set before GetMemory is asked for
// the cursor, or reading would start on the tag.
int CFile::Finish() {
  memory_[size_] = 0;
  scrambled_ = HasScrambleTag(memory_, size_);
  if (scrambled_) Unscramble(memory_ + kScrambleTagSize, size_ - kScrambleTagSize);
  cursor_ = GetMemory();
  return kReadOk;
}

std::string CFile::GetName() { return name_; }

std::string CFile::GetPureFileName() { return PureFileName(name_); }
std::string CFile::GetSuffix() { return FileSuffix(name_); }

uint8_t* CFile::GetMemory() { return memory_ == nullptr ? nullptr : memory_ + (scrambled_ ? kScrambleTagSize : 0); }
uint32_t CFile::GetSize() { return scrambled_ ? size_ - static_cast<uint32_t>(kScrambleTagSize) : size_; }

// Returns 0 for a line, 1 at the end and 3 when nothing is loaded. "ab\r\ncd" gives "ab", then
// "cd"; a CR LF at the very end adds no empty line.
int CFile::ReadLine(std::string& out) {
  if (cursor_ == nullptr) return 3;
  if (cursor_ >= End()) return 1;
  uint8_t* lineEnd = LineEnd(cursor_, End());
  out.assign(reinterpret_cast<char*>(cursor_), static_cast<size_t>(lineEnd - cursor_));
  cursor_ = std::min(lineEnd + (lineEnd < End() ? 2 : 0), End());
  return 0;
}

int CFile::ReadLine(char* buffer, uint32_t capacity) {
  if (cursor_ == nullptr) return 3;
  if (cursor_ >= End()) return 1;
  if (buffer == nullptr || capacity == 0) return 2;
  if (capacity == 1) {
    buffer[0] = 0;
    return 2;
  }
  uint8_t* lineEnd = LineEnd(cursor_, End());
  size_t length = static_cast<size_t>(lineEnd - cursor_);
  // With capacity 4, "abcdef" gives "abc" and result 2, then "def" and result 0.
  if (length > capacity - 1) {
    // Too long: the buffer holds what fits and the rest waits.
    std::memcpy(buffer, cursor_, capacity - 1);
    buffer[capacity - 1] = 0;
    cursor_ += capacity - 1;
    return 2;
  }
  std::memcpy(buffer, cursor_, length);
  buffer[length] = 0;
  cursor_ = std::min(lineEnd + (lineEnd < End() ? 2 : 0), End());
  return 0;
}

// Joins lines up to one that ends in a quote: the lines "ab and cd" give ab, a line feed and cd.
// Returns 1 for the "END" line, the end of the data or a line too long for the scratch size; `out`
// is then empty, but the cursor has moved past what was read.
int CFile::ReadQuotedString(char* out, uint32_t scratchSize, uint32_t outCapacity) {
  if (out == nullptr || outCapacity == 0) return 1;
  out[0] = 0;
  uint32_t capacity = std::min(scratchSize, kQuotedLineCapacity);
  if (capacity == 0) return 1;
  std::vector<char> line(capacity);
  if (ReadLine(line.data(), capacity) != 0) return 1;
  if (std::strcmp(line.data(), "\"END\"") == 0) return 1;
  // The first character is dropped without checking that it is a quote.
  std::string passage(line[0] != 0 ? line.data() + 1 : line.data());
  while (passage.empty() || passage.back() != '"') {
    if (ReadLine(line.data(), capacity) != 0) return 1;
    passage += '\n';
    passage += line.data();
  }
  passage.pop_back();
  // Cut to the caller's buffer, never inside a double-byte character.
  size_t keep = SjisFittingLength(passage, outCapacity - 1);
  std::memcpy(out, passage.data(), keep);
  out[keep] = 0;
  return 0;
}

uint8_t* CFile::ResetReadPointer() { return cursor_ = GetMemory(); }

// With 3 bytes left, a request for 5 gives those 3, two zeros and result 0, so the caller is not
// told of the shortfall. At the end the result is 1 and the buffer stays untouched.
int CFile::ReadData(void* buffer, uint32_t count) {
  if (cursor_ == nullptr) return 2;
  if (cursor_ >= End()) return 1;
  // Past the end there is nothing: the rest of the buffer is zeros.
  size_t available = std::min<size_t>(count, static_cast<size_t>(End() - cursor_));
  std::memcpy(buffer, cursor_, available);
  std::memset(static_cast<uint8_t*>(buffer) + available, 0, count - available);
  cursor_ += available;
  return 0;
}

// Content that was unscrambled on reading is saved without its tag; after Encode the tag and the
// scrambled bytes are written.
int CFile::Save(const char* name) { return Write(name, GetMemory(), GetSize()); }

int CFile::Encode() {
  if (memory_ == nullptr || scrambled_ || HasScrambleTag(memory_, size_)) return 1;
  uint32_t size = GetSize();
  if (size > 0xFFFFFFFFu - kScrambleTagSize - 1) return 2;
  auto* block = static_cast<uint8_t*>(std::malloc(size_t(size) + kScrambleTagSize + 1));
  if (block == nullptr) return 2;
  std::memcpy(block, kScrambleTag, kScrambleTagSize);
  std::memcpy(block + kScrambleTagSize, GetMemory(), size);
  Scramble(block + kScrambleTagSize, size);
  block[size + kScrambleTagSize] = 0;
  // Only now may the old block go, since the copy was taken from it. Close also clears scrambled_
  // and borrowed_, so the tag counts as content and the new block will be freed.
  Close();
  memory_ = cursor_ = block;
  size_ = size + static_cast<uint32_t>(kScrambleTagSize);
  return 0;
}

int CFile::DeleteFile(const char* name) {
  if (name == nullptr || *name == 0) return -1;
  return HostRemoveFile(HostPathFromSystem(MakeFullPath(name))) ? 0 : 1;
}

// Content from an archive or from memory is copied to a temporary file, which name_ then names
// until the next Close deletes it. Content from a loose file is just released, as name_ already
// leads to a file on disk.
int CFile::CreateTemporary() {
  if (memory_ == nullptr) return 1;
  if (!fromArchive_ && !borrowed_) {
    Close();
    return 0;
  }
  std::string host = HostCreateTemporaryFile("QOR");
  if (host.empty()) return 2;
  std::string name = SystemNameFromHost(host);
  if (Save(name.c_str()) != 0) {
    HostRemoveFile(host);
    return 2;
  }
  // Must come before temporary_ is set, or Close would delete the file under the old name.
  Close();
  temporary_ = true;
  name_ = name;
  return 0;
}

int CFile::ReadToVector(const char* name, std::vector<uint8_t>& out) {
  int r = Read(name);
  // On failure `out` keeps what it had; on success the object goes on holding the content as well.
  if (r == kReadOk) out.assign(GetMemory(), GetMemory() + GetSize());
  return r;
}

int CFile::WriteLines(const char* name, const std::vector<std::string>& lines) {
  // A text file: each "\n" is CR LF on disk.
  std::string text;
  for (const std::string& s : lines) {
    // Each string is taken up to its first zero byte. No line break is added between entries, so
    // they must bring their own "\n".
    for (char c : std::string_view(s.c_str())) {
      if (c == '\n') text += '\r';
      text += c;
    }
  }
  int r = HostReplaceFile(HostPathFromSystem(name != nullptr ? name : ""), text.data(), text.size());
  // A failed close is reported as 2, like a failed write.
  return r == 0 ? 0 : r == 1 ? 1 : 2;
}

int CFile::WriteFromVector(const char* name, const std::vector<uint8_t>& data) {
  return Write(name, data.data(), static_cast<uint32_t>(data.size()));
}

}  // namespace tv
