#include "files/file.h"

#include <cstdlib>
#include <cstring>

#include "files/paths.h"

namespace tv {

CFile::CFile() = default;
CFile::~CFile() { Close(); }

int CFile::Open(const char* name, const char* mode) {
  Close();
  std::string full = MakeFullPath(name);
  stream_ = std::fopen(HostPathFromSystem(full).c_str(), mode);
  if (stream_ == nullptr) return 1;
  name_ = full;
  return 0;
}

int CFile::Write(const char* name, const void* data, uint32_t count) {
  std::string host = HostPathFromSystem(MakeFullPath(name));
  std::FILE* f = std::fopen(host.c_str(), "wb");
  if (f == nullptr) return 1;
  if (count > 0 && std::fwrite(data, 1, count, f) != count) {
    std::fclose(f);
    return 2;
  }
  return std::fclose(f) == 0 ? 0 : 3;
}

int CFile::WriteString(const char* text) {
  if (stream_ == nullptr) return -1;
  return std::fputs(text, stream_) < 0 ? 1 : 0;
}

int CFile::Close() {
  if (stream_ != nullptr) {
    int r = std::fclose(stream_);
    stream_ = nullptr;
    return r;
  }
  if (!borrowed_) std::free(memory_);
  memory_ = cursor_ = nullptr;
  size_ = 0;
  borrowed_ = false;
  fromArchive_ = false;
  return 0;
}

std::FILE* CFile::GetStream() { return stream_; }

int CFile::Read(const char* name) {
  name_ = name;
  Close();
  if (name_.empty()) return kReadEmptyName;
  std::FILE* f = std::fopen(HostPathFromSystem(MakeFullPath(name_)).c_str(), "rb");
  if (f == nullptr) return kReadNotFound;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return kReadNoSize;
  }
  long length = std::ftell(f);
  std::rewind(f);
  if (length < 0 || length > 0x7ffffffe) {
    std::fclose(f);
    return kReadNoSize;
  }
  size_ = static_cast<uint32_t>(length);
  memory_ = static_cast<uint8_t*>(std::malloc(size_ + 1u));
  if (memory_ == nullptr) {
    std::fclose(f);
    size_ = 0;
    return kReadNoMemory;
  }
  memory_[size_] = 0;
  if (size_ > 0 && std::fread(memory_, 1, size_, f) != size_) {
    std::fclose(f);
    Close();
    return kReadFailed;
  }
  if (std::fclose(f) != 0) {
    Close();
    return kReadCloseFailed;
  }
  cursor_ = memory_;
  return kReadOk;
}

std::string CFile::GetName() { return name_; }

std::string CFile::GetPureFileName() {
  size_t cut = name_.find_last_of("\\/");
  return cut == std::string::npos ? name_ : name_.substr(cut + 1);
}

std::string CFile::GetSuffix() {
  std::string pure = GetPureFileName();
  size_t dot = pure.rfind('.');
  return dot == std::string::npos ? std::string() : pure.substr(dot + 1);
}

uint8_t* CFile::GetMemory() { return memory_ == nullptr ? nullptr : memory_ + (scrambled_ ? 4 : 0); }
uint32_t CFile::GetSize() { return scrambled_ ? size_ - 4 : size_; }

int CFile::ReadLine(std::string& out) {
  if (cursor_ == nullptr) return 3;
  uint8_t* end = memory_ + size_;
  if (cursor_ >= end) return 1;
  uint8_t* p = cursor_;
  while (p < end && !(p[0] == '\r' && p + 1 < end && p[1] == '\n')) ++p;
  out.assign(reinterpret_cast<char*>(cursor_), static_cast<size_t>(p - cursor_));
  cursor_ = p + 2;
  return 0;
}

int CFile::ReadLine(char* buffer, uint32_t capacity) {
  if (cursor_ == nullptr) return 3;
  uint8_t* end = memory_ + size_;
  if (cursor_ >= end) return 1;
  if (capacity <= 1) {
    if (capacity == 1) buffer[0] = 0;
    return 2;
  }
  uint32_t n = 0;
  while (cursor_ < end && !(cursor_[0] == '\r' && cursor_ + 1 < end && cursor_[1] == '\n')) {
    if (n == capacity - 1) {
      buffer[n] = 0;
      return 2;
    }
    buffer[n++] = static_cast<char>(*cursor_++);
  }
  buffer[n] = 0;
  cursor_ += 2;
  return 0;
}

int CFile::ReadQuotedString(char*, uint32_t, uint32_t) { return 1; }
uint8_t* CFile::ResetReadPointer() { return cursor_ = GetMemory(); }

int CFile::ReadData(void* buffer, uint32_t count) {
  if (cursor_ == nullptr) return 2;
  if (cursor_ >= memory_ + size_) return 1;
  std::memcpy(buffer, cursor_, count);
  cursor_ += count;
  return 0;
}

int CFile::Save(const char* name) { return Write(name, GetMemory(), GetSize()); }
int CFile::Encode() { return 1; }
int CFile::DeleteFile(const char* name) {
  if (name == nullptr || *name == 0) return -1;
  return std::remove(HostPathFromSystem(MakeFullPath(name)).c_str()) == 0 ? 0 : 1;
}
int CFile::CreateTemporary() { return memory_ == nullptr ? 1 : 0; }

int CFile::ReadToVector(const char* name, std::vector<uint8_t>& out) {
  int r = Read(name);
  if (r == kReadOk) out.assign(GetMemory(), GetMemory() + GetSize());
  return r;
}

int CFile::WriteLines(const char* name, const std::vector<std::string>& lines) {
  std::FILE* f = std::fopen(name, "w");
  if (f == nullptr) return 1;
  for (const std::string& s : lines) {
    if (std::fputs(s.c_str(), f) < 0) {
      std::fclose(f);
      return 2;
    }
  }
  std::fclose(f);
  return 0;
}

int CFile::WriteFromVector(const char* name, const std::vector<uint8_t>& data) {
  return Write(name, data.data(), static_cast<uint32_t>(data.size()));
}

}  // namespace tv
