// The parser of file scope, declarations, statements and expressions. It
// drives the code generator as it reads, in one pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "language/call_graph.h"
#include "language/code_generator.h"
#include "language/compiler.h"
#include "language/diagnostics.h"
#include "language/lexer.h"

namespace tv {

// What an expression's value is, as far as the parser knows it.
struct OperandDesc {
  enum class Kind : uint8_t { None, Variable, Constant, Pending };
  Kind kind = Kind::None;
  int32_t value = 0;   // a constant
  std::string name;    // a variable
  bool indirect = false;  // the value is an address; the word there is meant

  static OperandDesc Constant(int32_t v) { return {Kind::Constant, v, {}, false}; }
  static OperandDesc Pending() { return {Kind::Pending, 0, {}, false}; }
  static OperandDesc Variable(std::string n) { return {Kind::Variable, 0, std::move(n), false}; }
  bool none() const { return kind == Kind::None; }
  bool constant() const { return kind == Kind::Constant && !indirect; }
};

class Parser {
 public:
  // Deeper nesting of expressions or statements is refused, so no source can
  // exhaust the compiler's own stack.
  static constexpr int kMaxNesting = 256;

  Parser(Lexer& lexer, CodeGenerator& gen, Diagnostics& diagnostics, const CompileEnvironment& environment);
  void ParseFile();
  // A first look records the calls into `graph` and loads no plug-in; later
  // passes ask `graph` which calls can come back to their caller.
  void RecordCallsInto(CallGraph* graph) { recording_ = graph; }
  void UseCallGraph(const CallGraph* graph) { calls_ = graph; }

  // For tests of single expressions and statements.
  OperandDesc Expression();
  bool Statement();

 private:
  // File scope and declarations.
  void Import();
  void GlobalDeclaration(std::string name, int pointerLevel);
  bool ArraySize(uint32_t* count);
  bool ArrayDeclarator(uint32_t* count);
  void Initializer(Addr address, bool isArray, uint32_t count);
  void FunctionDefinition(const std::string& name);
  void Parameters();
  void LocalDeclarations();
  int Stars();

  // Statements.
  void StatementList();
  void Block();
  void Goto();
  void If();
  void Loop();
  void While();
  void Do();
  void For();
  bool Break();
  void Alt();
  void Jump();
  void Return();
  void Halt();
  void ExpressionStatement(bool needSemicolon);
  bool Condition(Msg noLParen, Msg noRParen, OperandDesc* value);
  void LoopBody(int exit);

  // Expressions.
  OperandDesc Additive();
  OperandDesc Multiplicative();
  OperandDesc Unary();
  OperandDesc Primary();
  OperandDesc Binary(Op op, OperandDesc left, OperandDesc (Parser::*right)());
  OperandDesc Identifier(std::string name);
  OperandDesc Index(OperandDesc base, int pointerLevel);
  OperandDesc Call(const std::string& name, OperandDesc callee);
  int Arguments();
  OperandDesc StringLiteral();
  void Materialize(OperandDesc& d);
  void Prepare(OperandDesc& d);
  void LoadNow(OperandDesc& d);
  Operand UseAsOperand(OperandDesc d);
  Operand Source(const OperandDesc& d) const;
  void Assign(OperandDesc lhs);
  void Increment(OperandDesc d, bool up);

  bool Accept(Tok t);
  void Advance() { tok_ = lexer_.Next(); }
  std::string Text() const { return lexer_.text(); }
  bool Deeper();
  struct Nesting {
    explicit Nesting(Parser& p) : parser(p) { ++parser.depth_; }
    ~Nesting() { --parser.depth_; }
    Parser& parser;
  };

  Lexer& lexer_;
  CodeGenerator& gen_;
  Diagnostics& diagnostics_;
  const CompileEnvironment& environment_;
  Tok tok_ = Tok::End;
  std::vector<int> loopExits_;
  bool lvalueContext_ = false;
  bool labelAllowed_ = false;  // the identifier that starts a statement may be a label
  bool labelDefined_ = false;
  int depth_ = 0;
  bool abandoned_ = false;  // nesting went too deep
  std::string function_;    // the function being compiled
  CallGraph* recording_ = nullptr;
  const CallGraph* calls_ = nullptr;
};

}  // namespace tv
