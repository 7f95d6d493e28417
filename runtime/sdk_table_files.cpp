// The SDK table's file entries. A file's contents are copied into script
// memory when a plug-in asks for them, since it can only hold 32-bit
// addresses.
#include <cstring>
#include <memory>

#include "files/file.h"
#include "runtime/sdk_objects.h"
#include "runtime/sdk_record.h"

namespace tv {
namespace {

// Plug-ins pass no buffer length to ReadLine and ReadQuoted, so these fixed sizes are what their
// buffers must hold.
constexpr uint32_t kLineCapacity = 256;
constexpr uint32_t kQuotedScratch = 512;

// Ties a file to the script-memory copy of its contents, so that removing the object from Files()
// frees the copy as well.
struct SdkFile {
  CFile file;
  Addr copy = 0;  // the contents as GetMemory handed them out
  void DropCopy() {
    ScriptMemory::Instance().Free(copy);
    copy = 0;
  }
  ~SdkFile() { DropCopy(); }
};

SdkObjects<SdkFile>& Files() {
  static SdkObjects<SdkFile> files;
  return files;
}

#define FILE_OR(result)                  \
  SdkFile* f = Files().Find(object);     \
  if (f == nullptr) return result

int32_t Read(Addr object, Addr name) {
  FILE_OR(1);
  const char* n = SdkText(name);
  if (n == nullptr) return 1;
  // The copy belongs to the previous contents and goes before the read, so it is lost even if the
  // read fails. An unreadable name returns earlier and leaves file and copy as they were.
  f->DropCopy();
  return f->file.Read(n);
}
uint32_t Memory(Addr object) {
  FILE_OR(0);
  // Repeated calls give the same address until Read, Close or DeleteFile drops the copy.
  if (f->copy != 0) return f->copy;
  const uint8_t* data = f->file.GetMemory();
  const uint32_t size = f->file.GetSize();
  // Without contents there is nothing to copy and the answer is 0; a file of 100 bytes takes a
  // block of 101.
  if (data == nullptr) return 0;
  // One byte more, zero, so texts read from it end.
  f->copy = ScriptMemory::Instance().Allocate(size + 1);
  if (f->copy != 0) std::memcpy(HostPtr(f->copy), data, size);
  return f->copy;
}
int32_t Size(Addr object) {
  FILE_OR(0);
  return static_cast<int32_t>(f->file.GetSize());
}
int32_t Close(Addr object) {
  FILE_OR(0);
  // An address that Memory handed out earlier stops being valid here.
  f->DropCopy();
  return f->file.Close();
}
int32_t Write(Addr object, Addr name, Addr data, int32_t count) {
  FILE_OR(1);
  const char* n = SdkText(name);
  // The sign is tested before the cast, as a count of -1 would otherwise become 4294967295 bytes.
  if (n == nullptr || count < 0 || !SdkReadable(data, static_cast<uint32_t>(count))) return 1;
  return f->file.Write(n, HostPtr(data), static_cast<uint32_t>(count));
}
int32_t ReadLine(Addr object, Addr buffer) {
  FILE_OR(1);
  // All 256 bytes must be writable, however short the line turns out to be; a smaller buffer is
  // refused with 1 and nothing is read.
  if (!SdkWritable(buffer, kLineCapacity)) return 1;
  return f->file.ReadLine(static_cast<char*>(HostPtr(buffer)), kLineCapacity);
}
int32_t ReadQuoted(Addr object, Addr buffer) {
  FILE_OR(1);
  if (!SdkWritable(buffer, kQuotedScratch)) return 1;
  return f->file.ReadQuotedString(static_cast<char*>(HostPtr(buffer)), kQuotedScratch, kQuotedScratch);
}
int32_t ReadData(Addr object, Addr buffer, int32_t count) {
  FILE_OR(1);
  if (count < 0 || !SdkWritable(buffer, static_cast<uint32_t>(count))) return 1;
  return f->file.ReadData(HostPtr(buffer), static_cast<uint32_t>(count));
}
// Files() takes ownership; when no memory is left the new file is destroyed and the plug-in gets
// 0.
uint32_t NewFile() { return Files().Add(std::make_unique<SdkFile>(), 16); }
// An address that names no file is ignored, and the answer is 0 all the same.
int32_t DeleteFile(Addr file) {
  Files().Remove(file);
  return 0;
}

}  // namespace

// Method writes two words, the stub and a zero adjustment, while Plain writes the stub alone, so
// the choice must fit the slot's size in the table.
void AddFileEntries(SdkTableWriter& t) {
  t.Method(TV_SDK_FILE_READ, Read);
  t.Method(TV_SDK_FILE_MEMORY, Memory);
  t.Method(TV_SDK_FILE_SIZE, Size);
  t.Method(TV_SDK_FILE_CLOSE, Close);
  t.Method(TV_SDK_FILE_WRITE, Write);
  t.Method(TV_SDK_FILE_READ_LINE, ReadLine);
  t.Method(TV_SDK_FILE_READ_QUOTED, ReadQuoted);
  t.Method(TV_SDK_FILE_READ_DATA, ReadData);
  t.Plain(TV_SDK_NEW_FILE, NewFile);
  t.Plain(TV_SDK_DELETE_FILE, DeleteFile);
}

}  // namespace tv
