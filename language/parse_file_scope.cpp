// File scope: imports, globals with constant initializers, functions with
// their parameters and locals.
#include "language/parser.h"

namespace tv {
namespace {

bool IsParameterType(Tok t) { return t == Tok::Long || t == Tok::Int || t == Tok::Short || t == Tok::Byte || t == Tok::Str; }

}  // namespace

Parser::Parser(Lexer& lexer, CodeGenerator& gen, Diagnostics& diagnostics, const CompileEnvironment& environment)
    : lexer_(lexer), gen_(gen), diagnostics_(diagnostics), environment_(environment) {}

bool Parser::Accept(Tok t) {
  if (tok_ != t) return false;
  Advance();
  return true;
}

int Parser::Stars() {
  int n = 0;
  while (Accept(Tok::Star)) ++n;
  return n;
}

void Parser::ParseFile() {
  Advance();
  gen_.Emit(Op::JMP, {Operand::FunctionLabel("main")});
  while (!abandoned_) {
    if (tok_ == Tok::Import) {
      Import();
      continue;
    }
    if (IsTypeKeyword(tok_)) {
      Advance();
      int stars = Stars();
      std::string name;
      if (tok_ == Tok::Ident) {
        name = Text();
        Advance();
      } else {
        diagnostics_.Report(Msg::NeedName);
        if (tok_ != Tok::End) Advance();  // taken in the name's place
      }
      if (tok_ == Tok::Semicolon || tok_ == Tok::LBracket || tok_ == Tok::Comma || tok_ == Tok::Assign) {
        GlobalDeclaration(name, stars);
      } else if (tok_ == Tok::LParen) {
        FunctionDefinition(name);
      }
      continue;
    }
    // Anything else ends the file; what follows it is not read.
    if (tok_ != Tok::End) diagnostics_.Report(Msg::FileScopeJunk);
    break;
  }
  gen_.CheckFunctions();
}

void Parser::Import() {
  Advance();
  if (tok_ != Tok::String) {
    diagnostics_.Report(Msg::ImportNoName);
    return;
  }
  std::string name = Text();
  int r = recording_ != nullptr ? 0 : environment_.import ? environment_.import(name) : 1;
  if (r != 0) {
    diagnostics_.Report(Msg::ImportMissing);
  } else {
    gen_.RefreshFunctions();
  }
  Advance();
}

bool Parser::ArraySize(uint32_t* count) {
  OperandDesc size = Expression();
  *count = 1;
  if (!size.constant()) {
    diagnostics_.Report(Msg::ArraySizeNotConstant);
    return false;
  }
  // Sizes below one would move the storage the wrong way.
  if (size.value < 1 || size.value > 0x0FFFFFFF) {
    diagnostics_.Report(Msg::ArraySizeRange);
    return false;
  }
  *count = static_cast<uint32_t>(size.value);
  return true;
}

// An optional [ size ] after a declared name.
bool Parser::ArrayDeclarator(uint32_t* count) {
  if (!Accept(Tok::LBracket)) return false;
  ArraySize(count);
  if (!Accept(Tok::RBracket)) diagnostics_.Report(Msg::ArrayDeclarationNoRBracket);
  return true;
}

void Parser::GlobalDeclaration(std::string name, int pointerLevel) {
  for (;;) {
    uint32_t count = 0;
    const bool isArray = ArrayDeclarator(&count);
    Addr address = 0;
    bool declared = gen_.DeclareGlobal(name, isArray, count, pointerLevel, &address);
    if (Accept(Tok::Assign)) Initializer(declared ? address : 0, isArray, count);
    if (Accept(Tok::Comma)) {
      pointerLevel = Stars();
      if (tok_ != Tok::Ident) {
        diagnostics_.Report(Msg::GlobalAfterComma);
        return;
      }
      name = Text();
      Advance();
      continue;
    }
    if (!Accept(Tok::Semicolon)) diagnostics_.Report(Msg::NoSemicolon);
    return;
  }
}

void Parser::Initializer(Addr address, bool isArray, uint32_t count) {
  auto value = [&](uint32_t index) {
    OperandDesc v = Expression();
    if (!v.constant()) {
      diagnostics_.Report(Msg::InitializerNotConstant);
    } else if (address != 0) {
      gen_.SetGlobalWord(address, index, v.value);
    }
  };
  if (!isArray) {
    value(0);
    return;
  }
  if (!Accept(Tok::LBrace)) {
    diagnostics_.Report(Msg::InitializerNoLBrace);
    return;
  }
  if (Accept(Tok::RBrace)) return;
  for (uint32_t i = 0;;) {
    value(i++);
    if (Accept(Tok::RBrace)) return;
    if (tok_ == Tok::Comma && i < count) {
      Advance();
      continue;
    }
    if (tok_ == Tok::Comma || tok_ == Tok::Semicolon || tok_ == Tok::End) {
      // More values than elements, or no closing brace: skip to its end.
      diagnostics_.Report(Msg::InitializerNoRBrace);
      // An error token does not move on: it ends the skipping too.
      while (tok_ != Tok::RBrace && tok_ != Tok::Semicolon && tok_ != Tok::End && tok_ != Tok::Error) Advance();
      Accept(Tok::RBrace);
      return;
    }
    diagnostics_.Report(Msg::InitializerNoComma);
    return;
  }
}

void Parser::FunctionDefinition(const std::string& name) {
  Advance();  // (
  function_ = name;
  gen_.DefineFunction(name);
  gen_.symbols.BeginFunction();
  gen_.symbols.SetInParameterList(true);
  Parameters();
  gen_.symbols.SetInParameterList(false);
  if (!Accept(Tok::RParen)) diagnostics_.Report(Msg::FunctionNoRParen);
  if (!Accept(Tok::LBrace)) diagnostics_.Report(Msg::FunctionNoLBrace);
  LocalDeclarations();
  const uint32_t frame = gen_.symbols.FrameSize();
  gen_.stackCount = 0;
  loopExits_.clear();
  gen_.Emit(Op::ADDSP, {Operand::Imm(frame)});
  StatementList();
  if (!Accept(Tok::RBrace)) diagnostics_.Report(Msg::FunctionNoRBrace);
  gen_.FlushRequests();
  gen_.Emit(Op::SUBSP, {Operand::Imm(frame)});
  gen_.Emit(Op::RETURN);
  gen_.CheckLocalLabels();
}

void Parser::Parameters() {
  if (Accept(Tok::Void)) return;
  auto parameter = [&] {
    if (IsParameterType(tok_)) Advance();
    int stars = Stars();
    if (tok_ != Tok::Ident) return false;
    if (gen_.symbols.Declare(false, Text(), false, 0, stars) == nullptr) diagnostics_.Report(Msg::Duplicate);
    Advance();
    return true;
  };
  parameter();
  for (;;) {
    if (tok_ == Tok::RParen) return;
    if (Accept(Tok::Comma)) {
      if (!parameter()) {
        diagnostics_.Report(Msg::ParameterAfterComma);
        return;
      }
      continue;
    }
    diagnostics_.Report(Msg::BadParameter);
    return;
  }
}

void Parser::LocalDeclarations() {
  while (IsTypeKeyword(tok_)) {
    Advance();
    for (;;) {
      int stars = Stars();
      if (tok_ != Tok::Ident) {
        diagnostics_.Report(Msg::BadLocalDeclaration);
        break;
      }
      std::string name = Text();
      Advance();
      uint32_t count = 0;
      const bool isArray = ArrayDeclarator(&count);
      if (gen_.symbols.Declare(false, name, isArray, count, stars) == nullptr) diagnostics_.Report(Msg::Duplicate);
      if (!Accept(Tok::Comma)) break;
    }
    if (!Accept(Tok::Semicolon)) diagnostics_.Report(Msg::NoSemicolon);
  }
}

}  // namespace tv
