// Every message the compiler reports, as the system words it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

enum class Msg : uint8_t {
  // File scope and declarations.
  ImportMissing, ImportNoName, NeedName, FileScopeJunk, FunctionNoRParen, BadParameter,
  ParameterAfterComma, FunctionNoLBrace, FunctionNoRBrace, BadLocalDeclaration, GlobalAfterComma,
  ArraySizeNotConstant, ArrayDeclarationNoRBracket, InitializerNoLBrace, InitializerNoRBrace,
  InitializerNotConstant, InitializerNoComma, Duplicate, NoSemicolon, DataOverflow, ArraySizeRange,
  // Statements.
  GotoNoLabel, NoRBrace, IfNoLParen, IfNoRParen, BadBreak, ReturnNoSemicolon, HaltNoSemicolon,
  ExpressionNoSemicolon, ForNoLParen, ForNoSemicolon, ForNoRParen, WhileNoLParen, WhileNoRParen,
  DoNoWhile, JumpNoLParen, JumpNoRParen, JumpNoSemicolon, AltNoLBrace, AltNoRBrace, CaseNoColon,
  DefaultNoColon, TooDeep,
  // Expressions.
  Syntax, BinaryNoLeft, BinaryNoRight, DivideByZero, UnaryMinus, Unary, AddressOf, NoRParen,
  StringJoin, IndexOfConstant, NoRBracket, CallNoLParen, CallEmptyArgument, CallBadArgument,
  MissingOperand, BadLvalue, EmptyRvalue, BadIncrement,
  // Code generation.
  Undeclared, PatchWithoutRequest, TwoTargetsWithoutRequests, LabelExists, CodeOverflow, Internal,
};

// The message as Shift-JIS bytes.
std::string MessageText(Msg message);

// The messages that name something.
std::string UndeclaredVariable(std::string_view name);         // value moves, ++, --
std::string UndeclaredPointerVariable(std::string_view name);  // loads through a pointer
std::string UnresolvedLocalLabel(std::string_view name);
std::string UnresolvedFunction(std::string_view name);

}  // namespace tv
