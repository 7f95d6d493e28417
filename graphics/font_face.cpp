// FreeType and fontconfig: the only file that includes them.
#include "graphics/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/shift_jis.h"

namespace tv {
namespace {

// What height 0 asks for: the height of the window system's default font.
constexpr int kDefaultHeight = 16;
// Text is not drawn taller than this; a script asking more gets no font.
constexpr int kMaxHeight = 1024;
constexpr size_t kMaxOpenFonts = 48;
// Rendered glyphs one font keeps before it starts over.
constexpr size_t kMaxGlyphBytes = size_t{32} << 20;

// Debian's fontconfig does not alias the font table's faces, so we do.
struct Alias {
  const char* name;
  const char* family;
};
constexpr Alias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},   {"MS Gothic", "IPAGothic"},       {"MS PGothic", "IPAPGothic"},
    {"MS Mincho", "IPAMincho"},      {"MS PMincho", "IPAPMincho"},
};
// The drawing layer's default face: the Japanese face of the font table's first entry.
constexpr const char* kDefaultFamily = "IPAGothic";

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

struct FaceFile {
  std::string path;
  int index = 0;
  bool operator==(const FaceFile&) const = default;
};

// fontconfig's best face for a family; with `japanese` the match prefers
// faces that cover Japanese when the family is missing. Regular and upright:
// a light weight request draws the family's normal face, as the window
// system's font mapper does for families without a light face of their own.
std::optional<FaceFile> Match(const std::string& family, bool japanese) {
  static const bool ready = FcInit() == FcTrue;
  if (!ready) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (japanese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return std::nullopt;
  std::optional<FaceFile> out;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    out = FaceFile{reinterpret_cast<const char*>(file), index};
  }
  FcPatternDestroy(match);
  return out;
}

// The family a system face name stands for ("" for the default face).
std::string FamilyOf(std::string_view sjisName) {
  if (sjisName.empty()) return "";
  std::string utf8 = Utf8FromSjis(sjisName);
  for (const Alias& a : kAliases)
    if (utf8 == a.name) return a.family;
  return utf8;
}

// Faces to try for a name, best first, each found once per process.
std::vector<FaceFile> Candidates(std::string_view sjisName) {
  static std::map<std::string, std::vector<FaceFile>, std::less<>> known;
  auto it = known.find(sjisName);
  if (it != known.end()) return it->second;
  std::vector<FaceFile> faces;
  auto add = [&](std::optional<FaceFile> f) {
    if (f && std::find(faces.begin(), faces.end(), *f) == faces.end()) faces.push_back(*f);
  };
  std::string family = FamilyOf(sjisName);
  if (!family.empty()) add(Match(family, false));
  add(Match(kDefaultFamily, true));
  add(Match("sans-serif", false));
  return known.emplace(std::string(sjisName), faces).first->second;
}

}  // namespace

struct Font::Face {
  FT_Face face = nullptr;
  FaceFile file;
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

struct Font::Cache {
  struct Stored {
    Glyph glyph;
    std::vector<uint8_t> bits;
  };
  std::unordered_map<uint64_t, Stored> glyphs;  // nodes stay put: glyph pointers stay valid
  size_t bytes = 0;
};

namespace {

uint64_t Key(char32_t c, GlyphMode mode) { return uint64_t{c} << 1 | (mode == GlyphMode::kSolid ? 1 : 0); }

// Opens a face at a height; the line height and ascent it gets.
std::unique_ptr<Font::Face> OpenFace(const FaceFile& file, int height, int* lineHeight, int* ascent) {
  if (Library() == nullptr) return nullptr;
  auto face = std::make_unique<Font::Face>();
  face->file = file;
  if (FT_New_Face(Library(), file.path.c_str(), file.index, &face->face) != 0) {
    face->face = nullptr;
    return nullptr;
  }
  FT_Face f = face->face;
  if (FT_IS_SCALABLE(f)) {
    // A positive height is the character cell: ascent plus descent.
    FT_Size_RequestRec request{height > 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL, 0,
                               FT_Long{std::abs(height)} * 64, 0, 0};
    if (FT_Request_Size(f, &request) != 0) return nullptr;
    FT_Fixed scale = f->size->metrics.y_scale;
    FT_Long up = FT_MulFix(f->ascender, scale), down = FT_MulFix(-f->descender, scale);
    *ascent = static_cast<int>((up + 32) >> 6);
    *lineHeight = height > 0 ? height : static_cast<int>((up + down + 32) >> 6);
  } else {
    if (f->num_fixed_sizes < 1) return nullptr;
    int best = 0;
    for (int i = 1; i < f->num_fixed_sizes; ++i) {
      if (std::abs(f->available_sizes[i].height - std::abs(height)) <
          std::abs(f->available_sizes[best].height - std::abs(height)))
        best = i;
    }
    if (FT_Select_Size(f, best) != 0) return nullptr;
    *ascent = static_cast<int>(f->size->metrics.ascender >> 6);
    *lineHeight = static_cast<int>((f->size->metrics.ascender - f->size->metrics.descender) >> 6);
  }
  return face;
}

// Copies a rendered bitmap as coverage 0..255 (solid: 0 or 255).
void CopyBitmap(const FT_Bitmap& b, GlyphMode mode, std::vector<uint8_t>* out) {
  const int w = static_cast<int>(b.width), h = static_cast<int>(b.rows);
  out->assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    uint8_t* o = out->data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      if (b.pixel_mode == FT_PIXEL_MODE_MONO) {
        v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      } else {
        v = b.num_grays > 1 ? row[x] * 255u / (b.num_grays - 1u) : row[x];
        if (mode == GlyphMode::kSolid) v = v >= 128 ? 255 : 0;
      }
      o[x] = static_cast<uint8_t>(v);
    }
  }
}

}  // namespace

Font::Font(std::unique_ptr<Face> face, std::shared_ptr<Font> fallback, int height, int ascent)
    : face_(std::move(face)),
      cache_(std::make_unique<Cache>()),
      fallback_(std::move(fallback)),
      height_(height),
      ascent_(ascent) {}

Font::~Font() = default;

const Glyph& Font::GlyphOf(char32_t c, GlyphMode mode) {
  const uint64_t key = Key(c, mode);
  if (auto it = cache_->glyphs.find(key); it != cache_->glyphs.end()) return it->second.glyph;
  FT_Face f = face_->face;
  FT_UInt index = FT_Get_Char_Index(f, c);
  if (index == 0 && fallback_ != nullptr && FT_Get_Char_Index(fallback_->face_->face, c) != 0) {
    return fallback_->GlyphOf(c, mode);
  }
  if (cache_->bytes > kMaxGlyphBytes) {
    cache_->glyphs.clear();
    cache_->bytes = 0;
  }
  Cache::Stored& s = cache_->glyphs[key];
  // Outlines for smooth text (embedded bitmaps are solid); solid text takes
  // a face's own bitmaps where it has them.
  const FT_Int32 flags = mode == GlyphMode::kSmooth ? FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO;
  if (FT_Load_Glyph(f, index, flags) == 0 || (index != 0 && FT_Load_Glyph(f, 0, flags) == 0)) {
    FT_GlyphSlot slot = f->glyph;
    if (slot->format == FT_GLYPH_FORMAT_BITMAP ||
        FT_Render_Glyph(slot, mode == GlyphMode::kSmooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
      CopyBitmap(slot->bitmap, mode, &s.bits);
      s.glyph.left = slot->bitmap_left;
      s.glyph.top = slot->bitmap_top;
      s.glyph.width = static_cast<int>(slot->bitmap.width);
      s.glyph.height = static_cast<int>(slot->bitmap.rows);
    }
    s.glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  }
  s.glyph.coverage = s.bits.data();
  cache_->bytes += s.bits.size() + sizeof s;
  return s.glyph;
}

namespace {

struct OpenFont {
  std::shared_ptr<Font> font;
  std::list<std::pair<std::string, int>>::iterator use;
};

struct FontTable {
  std::map<std::pair<std::string, int>, OpenFont, std::less<>> fonts;
  std::list<std::pair<std::string, int>> uses;  // most recent first
};

FontTable& Table() {
  static FontTable table;
  return table;
}

std::shared_ptr<Font> Find(std::string_view sjisName, int height);

std::shared_ptr<Font> Open(std::string_view sjisName, int height) {
  for (const FaceFile& file : Candidates(sjisName)) {
    int lineHeight = 0, ascent = 0;
    std::unique_ptr<Font::Face> face = OpenFace(file, height, &lineHeight, &ascent);
    if (face == nullptr) continue;
    // Characters the face lacks come from the default face.
    std::shared_ptr<Font> fallback = sjisName.empty() ? nullptr : Find("", height);
    return std::make_shared<Font>(std::move(face), std::move(fallback), lineHeight, ascent);
  }
  return nullptr;
}

std::shared_ptr<Font> Find(std::string_view sjisName, int height) {
  FontTable& t = Table();
  auto key = std::make_pair(std::string(sjisName), height);
  if (auto it = t.fonts.find(key); it != t.fonts.end()) {
    t.uses.splice(t.uses.begin(), t.uses, it->second.use);
    return it->second.font;
  }
  std::shared_ptr<Font> font = Open(sjisName, height);
  // A name no face opens for is remembered too, so it is not tried every frame.
  t.uses.push_front(key);
  t.fonts.emplace(key, OpenFont{font, t.uses.begin()});
  while (t.fonts.size() > kMaxOpenFonts) {
    t.fonts.erase(t.uses.back());
    t.uses.pop_back();
  }
  return font;
}

}  // namespace

Font* FindFont(std::string_view sjisName, int height) {
  if (height == 0) height = kDefaultHeight;
  if (height > kMaxHeight || height < -kMaxHeight) return nullptr;
  return Find(sjisName, height).get();
}

}  // namespace tv
