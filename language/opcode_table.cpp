#include "language/opcodes.h"

#if defined(__x86_64__)
#include "language/x64_templates.h"
#define TV_TEMPLATE(name) ::tv::x64::k##name
#else
#define TV_TEMPLATE(name) nullptr
#endif

namespace tv {
namespace {

constexpr OperandKind None = OperandKind::None, V = OperandKind::V, A = OperandKind::A,
                      D = OperandKind::D, O = OperandKind::O, T = OperandKind::T;

template <typename... K>
constexpr OpcodeInfo Make(std::string_view mnemonic, const uint16_t* tmpl, bool list, K... kinds) {
  std::array<OperandKind, 3> k{None, None, None};
  OperandKind given[] = {None, kinds...};
  for (size_t i = 0; i < sizeof...(kinds); ++i) k[i] = given[i + 1];
  return OpcodeInfo{mnemonic, static_cast<uint8_t>(sizeof...(kinds)), list, k, tmpl};
}

}  // namespace

const std::array<OpcodeInfo, kOpcodeCount> kOpcodes = {{
#define TV_OP_INFO(name, mnemonic, ...) \
  Make(mnemonic, TV_TEMPLATE(name), Op::name == Op::XALT __VA_OPT__(, ) __VA_ARGS__),
    TV_OPCODES(TV_OP_INFO)
#undef TV_OP_INFO
}};

static_assert(static_cast<uint32_t>(Op::CMPNE) + 1 == kOpcodeCount);
static_assert(WordsOf(Op::CALLUF) == 4 && WordsOf(Op::HALT) == 1 && WordsOf(Op::XALT) == 2);

}  // namespace tv
