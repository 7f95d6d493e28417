// Test sounds made in the test: sine tones as PCM WAVE images, and the same
// samples encoded by libsndfile's writers (compressed WAVE, MP3).
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tv::test {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF wants: 0x1234 becomes 34 12. Bits above the low 16 are dropped.
inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Takes exactly four characters, so a shorter id must carry its padding, as "fmt " does.
inline void PutId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// Interleaved 16-bit samples of a sine.
inline std::vector<int16_t> Sine(int rate, int channels, int frames, double hz, double amplitude = 0.5) {
  // At the default amplitude the peak is 0.5 * 32767 = 16383.5, rounded to 16384. An amplitude
  // above 1 would not fit 16 bits.
  std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * i / rate)));
  return s;
}

struct Chunk {
  std::string id;
  Bytes data;
  // A different value makes a header that disagrees with the data. The default doubles as the "use
  // the real size" mark, so 0xFFFFFFFF itself cannot be claimed.
  uint32_t claimed = 0xFFFFFFFF;  // size written in the header; default: the real one
};

// A RIFF WAVE image of the chunks in order.
inline Bytes Riff(const std::vector<Chunk>& chunks, uint32_t riffClaim = 0xFFFFFFFF) {
  Bytes body;
  PutId(body, "WAVE");
  for (const Chunk& c : chunks) {
    PutId(body, c.id.c_str());
    Put32(body, c.claimed != 0xFFFFFFFF ? c.claimed : static_cast<uint32_t>(c.data.size()));
    body.insert(body.end(), c.data.begin(), c.data.end());
    // Chunks start on even offsets. The pad byte is left out of the chunk's own size but counts in
    // the RIFF size: 3 data bytes are stored as size 3 and take 4.
    if (c.data.size() & 1) body.push_back(0);
  }
  Bytes out;
  PutId(out, "RIFF");
  // The RIFF size counts from "WAVE" on, leaving out the 8 bytes of id and size before it.
  Put32(out, riffClaim != 0xFFFFFFFF ? riffClaim : static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes FmtRecord(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes f;
  // Bytes per frame, with each sample rounded up to whole bytes: 12-bit stereo gives 2 * (19 / 8)
  // = 4.
  const uint16_t align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
  Put16(f, tag);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * align);
  Put16(f, align);
  Put16(f, bits);
  return f;
}

inline Bytes SampleBytes(const std::vector<int16_t>& s) {
  Bytes b(s.size() * 2);
  std::memcpy(b.data(), s.data(), b.size());
  return b;
}

// 480 mono frames give 960 data bytes and an image of 12 + 24 + 968 = 1004 bytes.
inline Bytes PcmWave(int rate, int channels, const std::vector<int16_t>& samples) {
  return Riff({{"fmt ", FmtRecord(1, static_cast<uint16_t>(channels), static_cast<uint32_t>(rate), 16)},
               {"data", SampleBytes(samples)}});
}

// A file in memory for libsndfile's virtual I/O.
struct MemoryFile {
  Bytes data;
  sf_count_t at = 0;

  // The callbacks capture nothing, so they convert to the plain function pointers libsndfile
  // takes. They reach the object through the user pointer, which must be this MemoryFile and must
  // stay alive until the handle is closed.
  SF_VIRTUAL_IO Io() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* s) -> sf_count_t { return static_cast<sf_count_t>(Self(s).data.size()); };
    io.seek = [](sf_count_t o, int whence, void* s) -> sf_count_t {
      MemoryFile& k = Self(s);
      k.at = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? k.at : static_cast<sf_count_t>(k.data.size())) + o;
      return k.at;
    };
    io.read = [](void* p, sf_count_t n, void* s) -> sf_count_t {
      MemoryFile& k = Self(s);
      // A read across the end is cut short, and one at or past it gives 0.
      sf_count_t m = std::min<sf_count_t>(n, static_cast<sf_count_t>(k.data.size()) - k.at);
      if (m <= 0) return 0;
      std::memcpy(p, k.data.data() + k.at, static_cast<size_t>(m));
      k.at += m;
      return m;
    };
    io.write = [](const void* p, sf_count_t n, void* s) -> sf_count_t {
      MemoryFile& k = Self(s);
      // Grows only when the write passes the end, so seeking back to rewrite a header keeps the
      // data behind it. At 90 of 100 bytes, writing 20 makes 110.
      if (static_cast<size_t>(k.at + n) > k.data.size()) k.data.resize(static_cast<size_t>(k.at + n));
      std::memcpy(k.data.data() + k.at, p, static_cast<size_t>(n));
      k.at += n;
      return n;
    };
    io.tell = [](void* s) -> sf_count_t { return Self(s).at; };
    return io;
  }
  static MemoryFile& Self(void* s) { return *static_cast<MemoryFile*>(s); }
};

// The samples written by libsndfile in the given format (SF_FORMAT_...).
inline Bytes Encode(int format, int rate, int channels, const std::vector<int16_t>& samples) {
  MemoryFile sink;
  SF_VIRTUAL_IO io = sink.Io();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  // An empty result means libsndfile refused the format, rate or channel combination.
  if (f == nullptr) return {};
  sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
  // Closing flushes the encoder and completes the header, so the bytes are taken only afterwards.
  sf_close(f);
  return sink.data;
}

}  // namespace tv::test
