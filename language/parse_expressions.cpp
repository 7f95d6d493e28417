// Expressions: four levels of binary operators over unary forms and
// primaries. Run-time values are delivered by patching the consumer's operand.
#include "language/constant_folding.h"
#include "language/parser.h"

namespace tv {
namespace {

bool IsComparison(Op op) { return op >= Op::CMPBE && op <= Op::CMPNE; }

}  // namespace

// --- values --------------------------------------------------------------------

void Parser::Materialize(OperandDesc& d) {
  switch (d.kind) {
    case OperandDesc::Kind::None:
      diagnostics_.Report(Msg::Syntax);
      return;
    case OperandDesc::Kind::Constant:
      if (d.indirect) {
        gen_.LoadThrough(Operand::Imm(d.value), Operand::Request());
      } else {
        gen_.Emit(Op::MOV, {Operand::Imm(d.value), Operand::Request()});
      }
      break;
    case OperandDesc::Kind::Variable:
      if (d.indirect) {
        gen_.LoadThrough(Operand::Named(d.name), Operand::Request());
      } else {
        gen_.ValueMove(Operand::Named(d.name), Operand::Request());
      }
      break;
    case OperandDesc::Kind::Pending:
      if (d.indirect) gen_.LoadThrough(Operand::Patch(), Operand::Request());
      break;
  }
  d = OperandDesc::Pending();
}

void Parser::LoadNow(OperandDesc& d) {
  if (d.indirect) Materialize(d);
}

Operand Parser::UseAsOperand(OperandDesc d) {
  if (d.none()) {
    diagnostics_.Report(Msg::MissingOperand);
    return Operand::Imm(0u);
  }
  if (d.constant()) return Operand::Imm(d.value);
  Materialize(d);
  return Operand::Patch();
}

// What a move reads: an immediate, a variable, or the newest request.
Operand Parser::Source(const OperandDesc& d) const {
  if (d.kind == OperandDesc::Kind::Constant) return Operand::Imm(d.value);
  if (d.kind == OperandDesc::Kind::Variable) return Operand::Named(d.name);
  return Operand::Patch();
}

// --- binary levels ---------------------------------------------------------------

OperandDesc Parser::Expression() {
  if (!Deeper()) return {};
  Nesting nesting(*this);
  OperandDesc left = Additive();
  Op op;
  switch (tok_) {
    case Tok::Less: op = Op::CMPBE; break;
    case Tok::LessEq: op = Op::CMPLE; break;
    case Tok::Greater: op = Op::CMPAB; break;
    case Tok::GreaterEq: op = Op::CMPME; break;
    case Tok::Equal: op = Op::CMPEQ; break;
    case Tok::NotEqual: op = Op::CMPNE; break;
    default: return left;
  }
  Advance();
  // One comparison only: a second one is left to the caller.
  return Binary(op, std::move(left), &Parser::Additive);
}

OperandDesc Parser::Additive() {
  OperandDesc left = Multiplicative();
  for (;;) {
    Op op;
    switch (tok_) {
      case Tok::Plus: op = Op::ADD; break;
      case Tok::Minus: op = Op::SUB; break;
      case Tok::Or: op = Op::OR; break;
      case Tok::Xor: op = Op::XOR; break;
      case Tok::ShiftRight: op = Op::SHR; break;
      case Tok::ShiftLeft: op = Op::SHL; break;
      default: return left;
    }
    Advance();
    left = Binary(op, std::move(left), &Parser::Multiplicative);
  }
}

OperandDesc Parser::Multiplicative() {
  OperandDesc left = Unary();
  for (;;) {
    Op op;
    switch (tok_) {
      case Tok::Star: op = Op::MUL; break;
      case Tok::Slash: op = Op::DIV; break;
      case Tok::And: op = Op::AND; break;
      case Tok::Percent: op = Op::MOD; break;
      case Tok::Mod2: op = Op::MOD2; break;
      default: return left;
    }
    Advance();
    left = Binary(op, std::move(left), &Parser::Unary);
  }
}

OperandDesc Parser::Binary(Op op, OperandDesc left, OperandDesc (Parser::*operand)()) {
  // The left operand's code comes before the right one's.
  if (left.none()) {
    diagnostics_.Report(Msg::Syntax);
  } else if (!left.constant()) {
    Materialize(left);
  }
  OperandDesc right = (this->*operand)();
  if (right.none()) diagnostics_.Report(Msg::BinaryNoRight);
  if (left.none()) diagnostics_.Report(Msg::BinaryNoLeft);
  if (left.none() || right.none()) return {};
  if (!right.constant()) Materialize(right);
  if (left.constant() && right.constant()) {
    if (IsComparison(op)) {
      gen_.Emit(op, {Operand::Imm(left.value), Operand::Imm(right.value), Operand::Request()});
      return OperandDesc::Pending();
    }
    int32_t value;
    if (FoldConstants(op, left.value, right.value, &value) == FoldResult::DivideByZero)
      diagnostics_.Report(Msg::DivideByZero);
    return OperandDesc::Constant(value);
  }
  if (left.constant()) {
    gen_.Emit(op, {Operand::Imm(left.value), Operand::Patch(), Operand::Request()});
  } else if (right.constant()) {
    gen_.Emit(op, {Operand::Patch(), Operand::Imm(right.value), Operand::Request()});
  } else {
    gen_.EmitTwoTargets(op, true);
  }
  return OperandDesc::Pending();
}

// --- unary forms and primaries -----------------------------------------------------

OperandDesc Parser::Unary() {
  if (!Deeper()) return {};
  Nesting nesting(*this);
  switch (tok_) {
    case Tok::Plus:
      while (Accept(Tok::Plus)) {
      }
      return Unary();
    case Tok::Minus: {
      Advance();
      OperandDesc e = Unary();
      if (e.none()) {
        diagnostics_.Report(Msg::UnaryMinus);
        return {};
      }
      if (e.constant()) return OperandDesc::Constant(static_cast<int32_t>(0u - static_cast<uint32_t>(e.value)));
      Materialize(e);
      gen_.Emit(Op::SUB, {Operand::Imm(0u), Operand::Patch(), Operand::Request()});
      return OperandDesc::Pending();
    }
    case Tok::Tilde:
    case Tok::Bang: {
      const bool complement = tok_ == Tok::Tilde;
      Advance();
      OperandDesc e = Unary();
      if (e.none()) {
        diagnostics_.Report(Msg::Unary);
        return {};
      }
      if (e.constant()) return OperandDesc::Constant(complement ? ~e.value : (e.value == 0 ? 1 : 0));
      Materialize(e);
      gen_.Emit(complement ? Op::CPL : Op::NOT, {Operand::Patch(), Operand::Request()});
      return OperandDesc::Pending();
    }
    case Tok::Star: {
      Advance();
      OperandDesc e = Unary();
      if (e.none()) {
        diagnostics_.Report(Msg::UnaryMinus);
        return {};
      }
      LoadNow(e);
      e.indirect = true;
      if (!lvalueContext_) LoadNow(e);
      return e;
    }
    case Tok::And: {
      Advance();
      OperandDesc e = Unary();
      if (e.none()) {
        diagnostics_.Report(Msg::UnaryMinus);
        return {};
      }
      if (e.indirect) {
        e.indirect = false;  // the address is the value
        return e;
      }
      if (e.kind == OperandDesc::Kind::Variable) {
        gen_.AddressOf(e.name, Operand::Request());
        return OperandDesc::Pending();
      }
      diagnostics_.Report(Msg::AddressOf);
      return {};
    }
    default:
      return Primary();
  }
}

OperandDesc Parser::Primary() {
  const bool mayBeLabel = labelAllowed_;
  labelAllowed_ = false;
  OperandDesc d;
  switch (tok_) {
    case Tok::Number:
    case Tok::Char:
      d = OperandDesc::Constant(lexer_.value());
      Advance();
      break;
    case Tok::String:
      d = StringLiteral();
      break;
    case Tok::LParen:
      Advance();
      d = Expression();
      if (!Accept(Tok::RParen)) diagnostics_.Report(Msg::NoRParen);
      return d;
    case Tok::Ident: {
      std::string name = Text();
      Advance();
      if (mayBeLabel && tok_ == Tok::Colon) {
        Advance();
        gen_.DefineLocalLabel(name);
        labelDefined_ = true;
        return {};
      }
      return Identifier(std::move(name));
    }
    default:
      return {};
  }
  if (tok_ == Tok::LBracket) {
    diagnostics_.Report(Msg::IndexOfConstant);
    Advance();
    Expression();
    Accept(Tok::RBracket);
  }
  return d;
}

OperandDesc Parser::StringLiteral() {
  Addr at = gen_.StoreString(Text());
  Advance();
  while (Accept(Tok::Plus)) {
    if (tok_ != Tok::String) {
      diagnostics_.Report(Msg::StringJoin);
      break;
    }
    at = gen_.AppendString(Text());
    Advance();
  }
  return OperandDesc::Constant(static_cast<int32_t>(at));
}

OperandDesc Parser::Identifier(std::string name) {
  const bool variable = gen_.IsVariable(name);
  OperandDesc d = OperandDesc::Variable(name);
  bool indexed = false;
  if (tok_ == Tok::LBracket) {
    d = Index(std::move(d), gen_.symbols.PointerLevel(name));
    indexed = true;
  }
  if (tok_ == Tok::LParen) return Call(name, variable || indexed ? std::move(d) : OperandDesc{});
  if (!variable && !indexed && gen_.FindFunction(name) != 0) {
    diagnostics_.Report(Msg::CallNoLParen);
    return {};
  }
  return d;
}

OperandDesc Parser::Index(OperandDesc base, int pointerLevel) {
  Advance();  // [
  // A pointer's value is the base; an array's own address otherwise.
  if (pointerLevel > 0) {
    gen_.ValueMove(Operand::Named(base.name), Operand::Request());
  } else {
    gen_.AddressOf(base.name, Operand::Request());
  }
  OperandDesc index = Expression();
  if (index.none()) {
    diagnostics_.Report(Msg::Syntax);
    index = OperandDesc::Constant(0);
  }
  if (index.constant()) {
    gen_.Emit(Op::ADD, {Operand::Patch(), Operand::Imm(static_cast<uint32_t>(index.value) * 4u), Operand::Request()});
  } else {
    Materialize(index);
    gen_.Emit(Op::MUL, {Operand::Patch(), Operand::Imm(4u), Operand::Request()});
    gen_.EmitTwoTargets(Op::ADD, true);
  }
  if (!Accept(Tok::RBracket)) diagnostics_.Report(Msg::NoRBracket);
  OperandDesc element = OperandDesc::Pending();
  element.indirect = true;
  if (!lvalueContext_) LoadNow(element);
  return element;
}

int Parser::Arguments() {
  Advance();  // (
  int count = 0;
  if (Accept(Tok::RParen)) return 0;
  for (;;) {
    OperandDesc argument = Expression();
    gen_.Emit(Op::PUSH, {UseAsOperand(std::move(argument))});
    gen_.stackCount += 4;
    ++count;
    if (Accept(Tok::RParen)) break;
    if (Accept(Tok::Comma)) {
      if (Accept(Tok::RParen)) {
        diagnostics_.Report(Msg::CallEmptyArgument);
        break;
      }
      continue;
    }
    diagnostics_.Report(Msg::CallBadArgument);
    break;
  }
  gen_.stackCount -= 4 * count;
  return count;
}

OperandDesc Parser::Call(const std::string& name, OperandDesc callee) {
  if (!callee.none()) {
    // Through a variable that holds a native function.
    Materialize(callee);
    gen_.Emit(Op::LEAS, {Operand::Imm(0u), Operand::Request()});
    int count = Arguments();
    gen_.EmitTwoTargets(Op::CALLUF, true);
    gen_.Emit(Op::SUBSP, {Operand::Imm(4u * count)});
    return OperandDesc::Pending();
  }
  if (Addr stub = gen_.FindFunction(name)) {
    gen_.Emit(Op::LEAS, {Operand::Imm(0u), Operand::Request()});
    int count = Arguments();
    gen_.Emit(Op::CALLUF, {Operand::Imm(stub), Operand::Patch(), Operand::Request()});
    gen_.Emit(Op::SUBSP, {Operand::Imm(4u * count)});
    return OperandDesc::Pending();
  }
  // Values already delivered into operand words of this function would be
  // overwritten if the callee came back here by recursion: then, and only
  // then, they wait on the stack during the call instead.
  if (recording_ != nullptr) recording_->AddCall(function_, name);
  const bool reenters = calls_ != nullptr && calls_->CanReturnInto(name, function_);
  const uint32_t spilled = reenters ? static_cast<uint32_t>(gen_.OpenRequests()) : 0;
  for (uint32_t i = 0; i < spilled; ++i) {
    gen_.Emit(Op::PUSH, {Operand::Patch()});
    gen_.stackCount += 4;
  }
  int count = Arguments();
  gen_.Emit(Op::CALL, {Operand::FunctionLabel(name)});
  gen_.Emit(Op::SUBSP, {Operand::Imm(4u * count)});
  // The oldest value was pushed last; requests come back oldest first.
  for (uint32_t i = 1; i <= spilled; ++i) gen_.Emit(Op::MOVSM, {Operand::Imm(4u * i), Operand::Request()});
  gen_.Emit(Op::SUBSP, {Operand::Imm(4u * spilled)});
  gen_.stackCount -= static_cast<int32_t>(4 * spilled);
  gen_.Emit(Op::MOVRETNUM, {Operand::Request()});
  return OperandDesc::Pending();
}

void Parser::Assign(OperandDesc lhs) {
  const bool assignable = lhs.kind == OperandDesc::Kind::Variable || (!lhs.none() && lhs.indirect);
  if (!assignable) diagnostics_.Report(Msg::BadLvalue);
  OperandDesc rhs = Expression();
  if (rhs.none()) {
    diagnostics_.Report(Msg::EmptyRvalue);
    return;
  }
  LoadNow(rhs);
  if (!assignable) return;
  if (!lhs.indirect) {
    gen_.ValueMove(Source(rhs), Operand::Named(lhs.name));
    return;
  }
  switch (lhs.kind) {
    case OperandDesc::Kind::Constant:
      gen_.ValueMove(Source(rhs), Operand::Imm(lhs.value));
      break;
    case OperandDesc::Kind::Variable:
      // *p = v: p's value is the address, fetched after the value.
      gen_.ValueMove(Operand::Named(lhs.name), Operand::Request());
      if (rhs.kind == OperandDesc::Kind::Pending) {
        gen_.EmitTwoTargets(Op::MOV, false);
      } else {
        gen_.ValueMove(Source(rhs), Operand::Patch());
      }
      break;
    default:
      // The address was requested before the value: the value's request is
      // the newest, so the first "_" takes it and the second the address.
      gen_.ValueMove(Source(rhs), Operand::Patch());
      break;
  }
}

void Parser::Increment(OperandDesc d, bool up) {
  if (d.kind == OperandDesc::Kind::Variable) {
    gen_.Step(d.name, up);  // *p++ and (*p)++ change p itself
  } else if (d.indirect && d.kind == OperandDesc::Kind::Constant) {
    gen_.Emit(up ? Op::INC : Op::DEC, {Operand::Imm(d.value)});
  } else if (d.indirect && d.kind == OperandDesc::Kind::Pending) {
    gen_.Emit(up ? Op::INC : Op::DEC, {Operand::Patch()});
  } else {
    diagnostics_.Report(Msg::BadIncrement);
  }
}

}  // namespace tv
