// Statements and control flow: labels are numbered labels of the code
// generator and named labels of the function; loops keep their exit labels.
#include "language/parser.h"

namespace tv {

// Too deep a nesting abandons the rest of the file: every parse then ends
// at once, so no loop can wait for a token that is never consumed.
bool Parser::Deeper() {
  if (abandoned_) return false;
  if (depth_ < kMaxNesting) return true;
  diagnostics_.Report(Msg::TooDeep);
  abandoned_ = true;
  return false;
}

void Parser::StatementList() {
  while (Statement()) {
  }
}

bool Parser::Statement() {
  if (!Deeper()) return false;
  Nesting nesting(*this);
  // Values nobody used go to the scratch word.
  gen_.FlushRequests();
  switch (tok_) {
    case Tok::Semicolon:
      Advance();
      return true;
    case Tok::LBrace:
      Block();
      return true;
    case Tok::Goto:
      Goto();
      return true;
    case Tok::If:
      If();
      return true;
    case Tok::Loop:
      Loop();
      return true;
    case Tok::While:
      While();
      return true;
    case Tok::Do:
      Do();
      return true;
    case Tok::For:
      For();
      return true;
    case Tok::Break:
      return Break();
    case Tok::Alt:
      Alt();
      return true;
    case Tok::Jump:
      Jump();
      return true;
    case Tok::Return:
      Return();
      return true;
    case Tok::Halt:
      Halt();
      return true;
    case Tok::Ident:
    case Tok::Plus:
    case Tok::Minus:
    case Tok::Star:
      ExpressionStatement(true);
      return true;
    default:
      return false;
  }
}

void Parser::Block() {
  Advance();
  StatementList();
  if (!Accept(Tok::RBrace)) diagnostics_.Report(Msg::NoRBrace);
}

void Parser::Goto() {
  Advance();
  if (tok_ != Tok::Ident) {
    diagnostics_.Report(Msg::GotoNoLabel);
    return;
  }
  std::string label = Text();
  gen_.Emit(Op::JMP, {Operand::Local(label)});
  Advance();
  if (!Accept(Tok::Semicolon)) diagnostics_.Report(Msg::NoSemicolon);
}

// ( c ): false when the statement should end at once.
bool Parser::Condition(Msg noLParen, Msg noRParen, OperandDesc* value) {
  if (!Accept(Tok::LParen)) {
    diagnostics_.Report(noLParen);
    if (noLParen != Msg::IfNoLParen) return false;
  }
  *value = Expression();
  if (!Accept(Tok::RParen)) {
    diagnostics_.Report(noRParen);
    if (noRParen != Msg::IfNoRParen) return false;
  }
  return true;
}

void Parser::If() {
  Advance();
  OperandDesc c;
  Condition(Msg::IfNoLParen, Msg::IfNoRParen, &c);
  int skip = gen_.NewLabel();
  gen_.Emit(Op::IF, {UseAsOperand(c), Operand::Label(skip)});
  Statement();
  if (tok_ == Tok::Else) {
    Advance();
    int end = gen_.NewLabel();
    gen_.Emit(Op::JMP, {Operand::Label(end)});
    gen_.DefineLabel(skip);
    Statement();
    gen_.DefineLabel(end);
  } else {
    gen_.DefineLabel(skip);
  }
}

void Parser::LoopBody(int exit) {
  loopExits_.push_back(exit);
  Statement();
  loopExits_.pop_back();
}

void Parser::Loop() {
  Advance();
  int top = gen_.NewLabel(), exit = gen_.NewLabel();
  gen_.DefineLabel(top);
  LoopBody(exit);
  gen_.Emit(Op::JMP, {Operand::Label(top)});
  gen_.DefineLabel(exit);
}

void Parser::While() {
  Advance();
  int top = gen_.NewLabel(), exit = gen_.NewLabel();
  gen_.DefineLabel(top);
  OperandDesc c;
  if (!Condition(Msg::WhileNoLParen, Msg::WhileNoRParen, &c)) return;
  gen_.Emit(Op::IF, {UseAsOperand(c), Operand::Label(exit)});
  LoopBody(exit);
  gen_.Emit(Op::JMP, {Operand::Label(top)});
  gen_.DefineLabel(exit);
}

void Parser::Do() {
  Advance();
  int top = gen_.NewLabel(), exit = gen_.NewLabel();
  gen_.DefineLabel(top);
  LoopBody(exit);
  if (!Accept(Tok::While)) {
    diagnostics_.Report(Msg::DoNoWhile);
  } else {
    OperandDesc c;
    if (!Accept(Tok::LParen)) diagnostics_.Report(Msg::WhileNoLParen);
    c = Expression();
    if (!Accept(Tok::RParen)) diagnostics_.Report(Msg::WhileNoRParen);
    // IF jumps on zero, so the loop goes on while the condition holds.
    OperandDesc notC;
    if (c.constant()) {
      notC = OperandDesc::Constant(c.value == 0 ? 1 : 0);
    } else {
      Operand v = UseAsOperand(c);
      gen_.Emit(Op::NOT, {v, Operand::Request()});
      notC = OperandDesc::Pending();
    }
    gen_.Emit(Op::IF, {UseAsOperand(notC), Operand::Label(top)});
  }
  gen_.DefineLabel(exit);
}

void Parser::For() {
  Advance();
  if (!Accept(Tok::LParen)) {
    diagnostics_.Report(Msg::ForNoLParen);
    return;
  }
  if (!Statement()) {
    diagnostics_.Report(Msg::ForNoSemicolon);
    return;
  }
  int check = gen_.NewLabel(), exit = gen_.NewLabel(), step = gen_.NewLabel(), body = gen_.NewLabel();
  gen_.DefineLabel(check);
  OperandDesc c = Expression();
  gen_.Emit(Op::IF, {UseAsOperand(c), Operand::Label(exit)});
  if (!Accept(Tok::Semicolon)) {
    diagnostics_.Report(Msg::ForNoSemicolon);
    return;
  }
  gen_.Emit(Op::JMP, {Operand::Label(body)});
  gen_.DefineLabel(step);
  if (tok_ != Tok::RParen) {
    gen_.FlushRequests();
    ExpressionStatement(false);
  }
  gen_.Emit(Op::JMP, {Operand::Label(check)});
  if (!Accept(Tok::RParen)) {
    diagnostics_.Report(Msg::ForNoRParen);
    return;
  }
  gen_.DefineLabel(body);
  LoopBody(exit);
  gen_.Emit(Op::JMP, {Operand::Label(step)});
  gen_.DefineLabel(exit);
}

bool Parser::Break() {
  Advance();
  int32_t levels = 1;
  if (tok_ == Tok::Number) {
    levels = lexer_.value();
    Advance();
  }
  if (levels < 1 || static_cast<size_t>(levels) > loopExits_.size()) {
    diagnostics_.Report(Msg::BadBreak);
    return false;
  }
  gen_.Emit(Op::JMP, {Operand::Label(loopExits_[loopExits_.size() - static_cast<size_t>(levels)])});
  if (!Accept(Tok::Semicolon)) {
    diagnostics_.Report(Msg::NoSemicolon);
    return false;
  }
  return true;
}

void Parser::Alt() {
  Advance();
  if (!Accept(Tok::LBrace)) diagnostics_.Report(Msg::AltNoLBrace);
  int end = gen_.NewLabel();
  while (Accept(Tok::Case)) {
    OperandDesc c = Expression();
    int next = gen_.NewLabel();
    gen_.Emit(Op::IF, {UseAsOperand(c), Operand::Label(next)});
    if (!Accept(Tok::Colon)) diagnostics_.Report(Msg::CaseNoColon);
    Statement();
    gen_.Emit(Op::JMP, {Operand::Label(end)});
    gen_.DefineLabel(next);
  }
  if (Accept(Tok::Default)) {
    if (!Accept(Tok::Colon)) diagnostics_.Report(Msg::DefaultNoColon);
    Statement();
  }
  if (!Accept(Tok::RBrace)) diagnostics_.Report(Msg::AltNoRBrace);
  gen_.DefineLabel(end);
}

void Parser::Jump() {
  Advance();
  if (!Accept(Tok::LParen)) {
    diagnostics_.Report(Msg::JumpNoLParen);
    return;
  }
  Operand index = UseAsOperand(Expression());
  std::vector<std::string> names;
  std::vector<bool> present;
  while (Accept(Tok::Comma)) {
    if (tok_ == Tok::Ident) {
      names.push_back(Text());
      present.push_back(true);
      Advance();
    } else {
      names.emplace_back();
      present.push_back(false);
    }
  }
  std::vector<Operand> targets;
  for (size_t i = 0; i < names.size(); ++i) targets.push_back(present[i] ? Operand::Local(names[i]) : Operand::Empty());
  gen_.EmitAlt(index, targets);
  if (!Accept(Tok::RParen)) {
    diagnostics_.Report(Msg::JumpNoRParen);
    return;
  }
  if (!Accept(Tok::Semicolon)) diagnostics_.Report(Msg::JumpNoSemicolon);
}

void Parser::Return() {
  Advance();
  const uint32_t frame = gen_.symbols.FrameSize();
  if (Accept(Tok::Semicolon)) {
    gen_.Emit(Op::SUBSP, {Operand::Imm(frame)});
    gen_.Emit(Op::RETURN);
    return;
  }
  OperandDesc value = Expression();
  // The value is fetched while the frame is still there.
  if (!value.none() && !value.constant()) Materialize(value);
  gen_.Emit(Op::SUBSP, {Operand::Imm(frame)});
  gen_.Emit(Op::RETURNNUM, {UseAsOperand(value)});
  if (!Accept(Tok::Semicolon)) diagnostics_.Report(Msg::ReturnNoSemicolon);
}

void Parser::Halt() {
  Advance();
  gen_.Emit(Op::HALT);
  if (!Accept(Tok::Semicolon)) diagnostics_.Report(Msg::HaltNoSemicolon);
}

void Parser::ExpressionStatement(bool needSemicolon) {
  labelAllowed_ = tok_ == Tok::Ident;
  labelDefined_ = false;
  lvalueContext_ = true;
  OperandDesc first = Expression();
  labelAllowed_ = false;
  if (labelDefined_) {
    lvalueContext_ = false;
    labelDefined_ = false;
    return;  // a label needs no semicolon
  }
  if (Accept(Tok::Assign)) {
    lvalueContext_ = false;
    Assign(std::move(first));
  } else if (Accept(Tok::PlusPlus)) {
    lvalueContext_ = false;
    Increment(std::move(first), true);
  } else if (Accept(Tok::MinusMinus)) {
    lvalueContext_ = false;
    Increment(std::move(first), false);
  }
  lvalueContext_ = false;
  if (needSemicolon && !Accept(Tok::Semicolon)) diagnostics_.Report(Msg::ExpressionNoSemicolon);
}

}  // namespace tv
