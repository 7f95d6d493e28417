// Cuts a script source into tokens, line by line, with a chain of lexers for
// the files that `include` splices in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/file.h"

namespace tv {

class Listing;

// The parser's vocabulary; the numbers are part of the language's interface.
enum class Tok : int {
  End = 0, Error = 1, Ident = 2, Number = 3, Halt = 4, Semicolon = 5, Colon = 6,
  Plus = 7, Minus = 8, Star = 9, Slash = 10, Or = 11, And = 12, Xor = 13, Tilde = 14,
  Bang = 15, Dot = 16, Comma = 17, LBrace = 18, RBrace = 19, LParen = 20, RParen = 21,
  LBracket = 22, RBracket = 23, Char = 24, String = 25,
  If = 27, Else = 28, Loop = 29, Break = 30, Alt = 31, Case = 32, Default = 33, Goto = 34,
  Return = 35, For = 36, While = 37, Do = 38, Jump = 39, Import = 40,
  Percent = 41, Mod2 = 42, Less = 43, LessEq = 44, Greater = 45, GreaterEq = 46, Equal = 47,
  NotEqual = 48, ShiftRight = 49, ShiftLeft = 50, PlusPlus = 51, MinusMinus = 52, Assign = 53,
  Arrow = 54, Long = 55, Int = 56, Short = 57, Byte = 58, Str = 59, Function = 60, Void = 61,
};

inline bool IsTypeKeyword(Tok t) { return t >= Tok::Long && t <= Tok::Void; }

// Where the source is, for diagnostics: the file as it was named and the
// line being read. One per compilation, shared by the chain of lexers.
struct SourcePlace {
  std::string file;
  int line = 0;
};

class Lexer {
 public:
  static constexpr int kLineCapacity = 256;
  static constexpr int kMaxDepth = 15;  // deepest lexer that may still include

  Lexer(SourcePlace& place, Listing* listing, int depth = 0);
  ~Lexer();
  Lexer(const Lexer&) = delete;
  Lexer& operator=(const Lexer&) = delete;

  // Reads the whole file; 0, or the file layer's failure code.
  int Open(std::string_view name);
  // Advances and returns the new current token.
  Tok Next();
  Tok token() const { return nested_ ? nested_->token() : token_; }
  // Text of the last identifier or literal, zero-terminated.
  const char* text() const { return nested_ ? nested_->text() : text_; }
  int32_t value() const { return nested_ ? nested_->value() : value_; }

 private:
  Tok Scan();
  bool ReadLine();
  Tok ReadLiteral();
  Tok ReadNumber();
  Tok ReadIdentifier();
  Tok Include();

  SourcePlace& place_;
  Listing* listing_;
  int depth_;
  std::unique_ptr<Lexer> nested_;
  CFile file_;
  bool open_ = false;
  int line_ = 0;
  char buffer_[kLineCapacity] = {};
  const char* pos_ = buffer_;
  char text_[kLineCapacity] = {};
  int32_t value_ = 0;
  int commentDepth_ = 0;
  Tok token_ = Tok::End;
};

}  // namespace tv
