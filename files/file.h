// The file object through which every file is read: a whole file in one
// memory block, from disk, from a pack archive on the way up, or from a
// memory-block name; scrambled data is unscrambled on reading. The order of
// the virtual operations is part of the plug-in interface: do not reorder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tv {

// Read result codes.
enum ReadResult : int {
  kReadOk = 0,
  kReadEmptyName = -1,
  kReadNotFound = 1,
  kReadNoSize = 2,
  kReadNoMemory = 3,
  kReadFailed = 4,
  kReadCloseFailed = 5,
  kReadBadMemoryName = 6,
};

class CFile {
 public:
  CFile();
  ~CFile();  // Close; not virtual, so the operation table starts with Open
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  virtual int Open(const char* name, const char* mode);                       // 0
  virtual int Write(const char* name, const void* data, uint32_t count);      // 1
  virtual int WriteString(const char* text);                                  // 2
  virtual int Close();                                                        // 3
  virtual std::FILE* GetStream();                                             // 4
  virtual int Read(const char* name);                                         // 5
  virtual std::string GetName();                                              // 6
  virtual std::string GetPureFileName();                                      // 7
  virtual std::string GetSuffix();                                            // 8
  virtual uint8_t* GetMemory();                                               // 9
  virtual uint32_t GetSize();                                                 // 10
  virtual int ReadLine(std::string& out);                                     // 11
  virtual int ReadLine(char* buffer, uint32_t capacity);                      // 12
  // `outCapacity` bounds what is written to `out` (the passage is cut there).
  virtual int ReadQuotedString(char* out, uint32_t scratchSize, uint32_t outCapacity = 0xFFFFFFFFu);  // 13
  virtual uint8_t* ResetReadPointer();                                        // 14
  virtual int ReadData(void* buffer, uint32_t count);                         // 15
  virtual int Save(const char* name);                                         // 16
  virtual int Encode();                                                       // 17
  virtual int DeleteFile(const char* name);                                   // 18
  virtual int CreateTemporary();                                              // 19
  virtual int ReadToVector(const char* name, std::vector<uint8_t>& out);      // 20
  virtual int WriteLines(const char* name, const std::vector<std::string>& lines);  // 21
  virtual int WriteFromVector(const char* name, const std::vector<uint8_t>& data);  // 22

 private:
  uint8_t* End() const { return memory_ + size_; }
  // `size` bytes of content, stored in `fd` as `stored` bytes at `offset`
  // (LZSS code when the two differ); closes `fd`.
  int Load(int fd, uint64_t fileSize, uint64_t offset, uint64_t size, uint64_t stored);
  int Finish();

  std::FILE* stream_ = nullptr;
  uint8_t* memory_ = nullptr;
  uint32_t size_ = 0;
  uint8_t* cursor_ = nullptr;  // never past the end of the data
  std::string name_;
  bool scrambled_ = false;
  bool temporary_ = false;
  bool fromArchive_ = false;
  bool borrowed_ = false;
};

}  // namespace tv
