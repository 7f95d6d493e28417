#include "language/compiler.h"

#include <memory>

#include "language/code_generator.h"
#include "language/diagnostics.h"
#include "language/lexer.h"
#include "language/listing.h"
#include "language/parser.h"

namespace tv {

struct ScriptCompiler::Impl {
  CompileEnvironment environment;
  Addr start = 0;
  uint32_t size = 0;
  Listing listing;
  uint64_t measured = 0;
  uint64_t code = 0;
  std::vector<Symbol> globals;
};

ScriptCompiler::ScriptCompiler(CompileEnvironment environment) : impl_(new Impl) {
  impl_->environment = std::move(environment);
}

ScriptCompiler::~ScriptCompiler() { delete impl_; }

void ScriptCompiler::SetBuffer(Addr start, uint32_t size) {
  impl_->start = start;
  impl_->size = size;
}

bool ScriptCompiler::OpenListing(std::string_view name) { return impl_->listing.Open(name); }

namespace {

// The first look: the tokens alone tell which function's body names which
// function with a call. A name called through a variable may add a call
// that does not happen, which at worst keeps a value on the stack needlessly.
CallGraph ReadCalls(std::string_view fileName) {
  CallGraph graph;
  SourcePlace place;
  Lexer lexer(place, nullptr);
  if (lexer.Open(fileName) != 0) return graph;
  std::string function, name;
  int depth = 0;
  bool typed = false;  // a type keyword (and stars) came just before the name
  bool afterType = false;
  // An error token does not move on; the source will not compile anyway.
  for (Tok t = lexer.Next(); t != Tok::End && t != Tok::Error; t = lexer.Next()) {
    if (t == Tok::LParen && !name.empty()) {
      if (depth == 0 && typed) {
        function = name;
      } else if (depth > 0 && !function.empty()) {
        graph.AddCall(function, name);
      }
    }
    if (t == Tok::LBrace) ++depth;
    if (t == Tok::RBrace && depth > 0) --depth;
    typed = t == Tok::Ident && afterType;
    afterType = IsTypeKeyword(t) || (afterType && t == Tok::Star);
    name = t == Tok::Ident ? lexer.text() : std::string();
  }
  graph.Finish();
  return graph;
}

}  // namespace

int ScriptCompiler::Compile(std::string_view fileName) {
  const CallGraph calls = ReadCalls(fileName);
  SourcePlace place;
  Listing* listing = impl_->listing.IsOpen() ? &impl_->listing : nullptr;
  Lexer lexer(place, listing);
  if (lexer.Open(fileName) != 0) {
    impl_->listing.Close();
    return -1;
  }
  Diagnostics diagnostics(place);
  CodeGenerator gen(diagnostics, listing, impl_->environment.names);
  gen.SetBuffer(impl_->start, impl_->size);
  Parser parser(lexer, gen, diagnostics, impl_->environment);
  parser.UseCallGraph(&calls);
  parser.ParseFile();
  gen.Finish();
  impl_->listing.Close();
  diagnostics.Finish();
  impl_->measured = gen.MeasuredLength();
  impl_->code = gen.CodeLength();
  impl_->globals = gen.symbols.globals();
  return diagnostics.count();
}

uint32_t ScriptCompiler::MeasuredLength() const {
  return impl_->measured > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(impl_->measured);
}

uint32_t ScriptCompiler::CodeLength() const {
  return impl_->code > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(impl_->code);
}

std::optional<Addr> ScriptCompiler::FindGlobal(std::string_view name) const {
  for (const Symbol& s : impl_->globals)
    if (s.name == name) return s.location;
  return std::nullopt;
}

}  // namespace tv
