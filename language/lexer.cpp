#include "language/lexer.h"

#include <cstring>

#include "language/listing.h"

namespace tv {
namespace {

struct Spelling {
  std::string_view text;
  Tok token;
};

// Tried in this order; a keyword needs a byte after it that is no letter or
// digit, so `int_x` is `int` and `_x` while `integer` is one name.
constexpr Spelling kKeywords[] = {
    {"halt", Tok::Halt},     {"if", Tok::If},         {"else", Tok::Else},     {"loop", Tok::Loop},
    {"break", Tok::Break},   {"alt", Tok::Alt},       {"case", Tok::Case},     {"default", Tok::Default},
    {"goto", Tok::Goto},     {"return", Tok::Return}, {"for", Tok::For},       {"while", Tok::While},
    {"do", Tok::Do},         {"jump", Tok::Jump},     {"import", Tok::Import}, {"long", Tok::Long},
    {"int", Tok::Int},       {"short", Tok::Short},   {"byte", Tok::Byte},     {"str", Tok::Str},
    {"function", Tok::Function}, {"void", Tok::Void},
};

constexpr Spelling kPairs[] = {
    {"<=", Tok::LessEq},     {">=", Tok::GreaterEq},  {"==", Tok::Equal},    {"!=", Tok::NotEqual},
    {">>", Tok::ShiftRight}, {"<<", Tok::ShiftLeft},  {"++", Tok::PlusPlus}, {"--", Tok::MinusMinus},
    {"->", Tok::Arrow},      {"||", Tok::Or},         {"&&", Tok::And},      {"%%", Tok::Mod2},
};

constexpr Spelling kSingles[] = {
    {"<", Tok::Less},     {">", Tok::Greater},  {".", Tok::Dot},      {",", Tok::Comma},
    {";", Tok::Semicolon}, {":", Tok::Colon},   {"+", Tok::Plus},     {"-", Tok::Minus},
    {"*", Tok::Star},     {"/", Tok::Slash},    {"%", Tok::Percent},  {"|", Tok::Or},
    {"&", Tok::And},      {"^", Tok::Xor},      {"~", Tok::Tilde},    {"!", Tok::Bang},
    {"{", Tok::LBrace},   {"}", Tok::RBrace},   {"(", Tok::LParen},   {")", Tok::RParen},
    {"[", Tok::LBracket}, {"]", Tok::RBracket}, {"=", Tok::Assign},
};

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Lead bytes of a double-byte character in names and comments.
bool IsLead(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }
// Literals also take 0xA0 as a lead byte.
bool IsLiteralLead(unsigned char c) { return (c >= 0x80 && c <= 0xA0) || c >= 0xE0; }

int HexDigit(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// `p` is zero-terminated, so the comparison stops at its end.
bool StartsWith(const char* p, std::string_view prefix) {
  for (char c : prefix)
    if (*p++ != c) return false;
  return true;
}

}  // namespace

Lexer::Lexer(SourcePlace& place, Listing* listing, int depth) : place_(place), listing_(listing), depth_(depth) {}

Lexer::~Lexer() { nested_.reset(); }

int Lexer::Open(std::string_view name) {
  nested_.reset();
  line_ = 0;
  commentDepth_ = 0;
  buffer_[0] = 0;
  pos_ = buffer_;
  place_.file = std::string(name);
  place_.line = 0;
  int r = file_.Read(place_.file.c_str());
  open_ = r == 0;
  return r;
}

bool Lexer::ReadLine() {
  buffer_[0] = 0;
  pos_ = buffer_;
  if (!open_) return false;
  place_.line = ++line_;
  if (file_.ReadLine(buffer_, kLineCapacity) != 0) {
    // The end of the file, or a line too long for the buffer, ends this file.
    buffer_[0] = 0;
    open_ = false;
    return false;
  }
  if (listing_) listing_->SourceLine(buffer_);
  return true;
}

Tok Lexer::Next() {
  if (nested_) {
    Tok t = nested_->Next();
    if (t != Tok::End) return t;
    nested_.reset();
    place_.file = file_.GetName();
    place_.line = line_;
  }
  token_ = Scan();
  return token_;
}

Tok Lexer::Scan() {
  for (;;) {
    const auto* p = reinterpret_cast<const unsigned char*>(pos_);
    // Block comments nest; inside them only the marks and line ends matter.
    if (commentDepth_ > 0 || (p[0] == '/' && p[1] == '*')) {
      for (;;) {
        if (StartsWith(pos_, "/*")) {
          ++commentDepth_;
          pos_ += 2;
        } else if (commentDepth_ == 0) {
          break;
        } else if (*pos_ == 0) {
          if (!ReadLine()) return Tok::End;
        } else if (StartsWith(pos_, "*/")) {
          --commentDepth_;
          pos_ += 2;
        } else if (IsLead(static_cast<unsigned char>(*pos_)) && pos_[1] != 0) {
          pos_ += 2;
        } else {
          ++pos_;
        }
      }
      continue;
    }
    if (p[0] == ' ' || p[0] == '\t') {
      ++pos_;
      continue;
    }
    if (p[0] == 0x81 && p[1] == 0x40) {  // the full-width space
      pos_ += 2;
      continue;
    }
    if (p[0] == 0 || (p[0] == '/' && p[1] == '/')) {
      if (!ReadLine()) return Tok::End;
      continue;
    }
    break;
  }
  for (const Spelling& k : kKeywords) {
    const size_t n = k.text.size();
    if (pos_[0] == k.text[0] && StartsWith(pos_, k.text)) {
      auto after = static_cast<unsigned char>(pos_[n]);
      if (!IsLetter(after) && !IsDigit(after)) {
        pos_ += n;
        return k.token;
      }
    }
  }
  for (const Spelling& s : kPairs) {
    if (pos_[0] == s.text[0] && pos_[1] == s.text[1]) {
      pos_ += 2;
      return s.token;
    }
  }
  if (pos_[0] == 'i' && StartsWith(pos_, "include")) return Include();
  for (const Spelling& s : kSingles) {
    if (pos_[0] == s.text[0]) {
      ++pos_;
      return s.token;
    }
  }
  if (*pos_ == '\'' || *pos_ == '"') return ReadLiteral();
  if (IsDigit(static_cast<unsigned char>(*pos_))) return ReadNumber();
  return ReadIdentifier();
}

Tok Lexer::ReadLiteral() {
  const char quote = *pos_++;
  size_t n = 0;
  while (*pos_ != 0 && *pos_ != quote && n + 2 < sizeof text_) {
    auto c = static_cast<unsigned char>(*pos_);
    if (IsLiteralLead(c)) {
      // The second byte of a double-byte character is never an escape.
      text_[n++] = *pos_++;
      if (*pos_ != 0) text_[n++] = *pos_++;
    } else if (c == '\\') {
      ++pos_;
      if (*pos_ == 0) break;
      text_[n++] = *pos_ == 'n' ? '\n' : *pos_;
      ++pos_;
    } else {
      text_[n++] = *pos_++;
    }
  }
  text_[n] = 0;
  if (*pos_ == quote) ++pos_;
  if (quote == '"') return Tok::String;
  value_ = static_cast<int8_t>(text_[0]);
  return Tok::Char;
}

Tok Lexer::ReadNumber() {
  uint32_t v = 0;
  if (pos_[0] == '0' && pos_[1] == 'x') {
    pos_ += 2;
    for (int d; (d = HexDigit(static_cast<unsigned char>(*pos_))) >= 0; ++pos_) v = v * 16 + static_cast<uint32_t>(d);
  } else {
    for (; IsDigit(static_cast<unsigned char>(*pos_)); ++pos_) v = v * 10 + static_cast<uint32_t>(*pos_ - '0');
  }
  value_ = static_cast<int32_t>(v);
  return Tok::Number;
}

Tok Lexer::ReadIdentifier() {
  size_t n = 0;
  for (;;) {
    auto c = static_cast<unsigned char>(*pos_);
    if (IsLetter(c) || IsDigit(c) || c == '_') {
      text_[n++] = *pos_++;
    } else if (IsLead(c)) {
      text_[n++] = *pos_++;
      if (*pos_ != 0) text_[n++] = *pos_++;
    } else {
      break;
    }
  }
  text_[n] = 0;
  return n == 0 ? Tok::Error : Tok::Ident;
}

Tok Lexer::Include() {
  if (depth_ > kMaxDepth) return Tok::Error;
  pos_ += 7;
  while (*pos_ == ' ' || *pos_ == '\t') ++pos_;
  if (*pos_ == 0) {
    text_[0] = 0;
  } else {
    ReadLiteral();  // any first character is the delimiter
  }
  auto nested = std::make_unique<Lexer>(place_, listing_, depth_ + 1);
  if (nested->Open(text_) != 0) {
    place_.file = file_.GetName();
    place_.line = line_;
    return Tok::Error;
  }
  Tok t = nested->Next();
  if (t == Tok::End) {
    // A file without a token is done with at once.
    place_.file = file_.GetName();
    place_.line = line_;
    return Scan();
  }
  nested_ = std::move(nested);
  return t;
}

}  // namespace tv
