/*
 * Compiles a script by parsing it twice: a silent look that gathers the call graph, then the real
 * pass, which uses that graph. The real pass measures or emits depending on whether SetBuffer gave
 * a start address. Its lexer, parser and generator live only as long as Compile, so the lengths
 * and globals are copied into Impl for the getters. SetBuffer and OpenListing have to come before
 * Compile, which closes the listing, so each pass that wants one opens it again.
 */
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
  // Both lengths stay 64 bits wide here and are narrowed only in the getters.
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

// The first look: the same parse with nothing written, to learn which
// functions call which before any code depends on it.
CallGraph ReadCalls(std::string_view fileName, const CompileEnvironment& environment) {
  CallGraph graph;
  SourcePlace place;
  Lexer lexer(place, nullptr);
  // An empty graph is enough here, because Compile opens the file itself and reports the failure.
  if (lexer.Open(fileName) != 0) return graph;
  Diagnostics silent(place, true);
  // This generator gets no buffer and no listing, so the look writes no code and lists nothing.
  CodeGenerator gen(silent, nullptr, environment.names);
  Parser parser(lexer, gen, silent, environment);
  parser.RecordCallsInto(&graph);
  parser.ParseFile();
  return graph;
}

}  // namespace

int ScriptCompiler::Compile(std::string_view fileName) {
  const CallGraph calls = ReadCalls(fileName, impl_->environment);
  SourcePlace place;
  Listing* listing = impl_->listing.IsOpen() ? &impl_->listing : nullptr;
  Lexer lexer(place, listing);
  if (lexer.Open(fileName) != 0) {
    impl_->listing.Close();
    // The lengths and globals of an earlier pass remain in place after this return.
    return -1;
  }
  Diagnostics diagnostics(place);
  CodeGenerator gen(diagnostics, listing, impl_->environment.names);
  gen.SetBuffer(impl_->start, impl_->size);
  Parser parser(lexer, gen, diagnostics, impl_->environment);
  parser.UseCallGraph(&calls);
  parser.ParseFile();
  // Must run before the diagnostics are finished: the overflow check can still report an error,
  // and after that the error file is closed.
  gen.Finish();
  impl_->listing.Close();
  diagnostics.Finish();
  impl_->measured = gen.MeasuredLength();
  impl_->code = gen.CodeLength();
  impl_->globals = gen.symbols.globals();
  return diagnostics.count();
}

uint32_t ScriptCompiler::MeasuredLength() const {
  // Saturates instead of truncating: 0x100000010 bytes would otherwise read as 0x10 and pass for a
  // tiny image.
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
