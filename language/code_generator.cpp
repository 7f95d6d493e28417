/*
 * Writes instructions and operands as 32-bit words from the bottom of a buffer upwards, and
 * strings and globals from its top downwards. Results travel between instructions through
 * pending_: a request operand leaves its own address there, and a later patch operand fills it
 * with the address of the word that is to receive the result. Labels used before their definition
 * are linked through their own operand words. While measuring, the same calls only count code_ and
 * data_, so SetBuffer must come before emission and Finish, which compares the total with the
 * room, after it.
 */
#include "language/code_generator.h"

#include <cstring>

#include "language/scratch_word.h"
#include "runtime/name_tables.h"

namespace tv {

CodeGenerator::CodeGenerator(Diagnostics& diagnostics, Listing* listing, const NameTables* names)
    : diagnostics_(diagnostics), listing_(listing && listing->IsOpen() ? listing : nullptr), names_(names) {
  RefreshFunctions();
  if (names_ != nullptr)
    for (const VariableEntry& v : names_->variables()) hostVariables_.emplace(v.name, v.address);
}

void CodeGenerator::SetBuffer(Addr start, uint32_t size) {
  start_ = start;
  // A start of 0 gives a size of 0 whatever the caller passes.
  size_ = start == 0 ? 0 : size;
}

void CodeGenerator::RefreshFunctions() {
  nativeFunctions_.clear();
  if (names_ == nullptr) return;
  // The first registration of a name wins, built-ins before plug-ins.
  for (const FunctionEntry& f : names_->builtins()) nativeFunctions_.emplace(f.name, f.stub);
  for (const FunctionEntry& f : names_->pluginFunctions()) nativeFunctions_.emplace(f.name, f.stub);
}

// Gives 0 for an unknown name.
Addr CodeGenerator::FindFunction(std::string_view name) const {
  auto it = nativeFunctions_.find(std::string(name));
  return it == nativeFunctions_.end() ? 0 : it->second;
}

bool CodeGenerator::IsGlobalOrHostVariable(std::string_view name) const {
  return symbols.FindGlobal(name) != nullptr || hostVariables_.count(std::string(name)) != 0;
}

bool CodeGenerator::IsVariable(std::string_view name) const {
  return symbols.FindLocal(name).symbol != nullptr || IsGlobalOrHostVariable(name);
}

// --- words -------------------------------------------------------------------

bool CodeGenerator::InCode(uint32_t address) const {
  // Accepts whole aligned words inside the buffer. With start 1000h and size 16, 100Ch passes (12
  // + 4 <= 16) and 1010h does not. The 64-bit offset keeps the addition from wrapping round.
  uint64_t offset = static_cast<uint64_t>(address) - start_;
  return !measuring() && address >= start_ && offset + 4 <= size_ && offset % 4 == 0;
}

void CodeGenerator::StoreCode(uint32_t address, uint32_t value) {
  if (InCode(address)) StoreWord(address, static_cast<Word>(value));
}

uint32_t CodeGenerator::LoadCode(uint32_t address) const {
  // The 0 for an address outside the code also ends a fix-up chain in Define.
  return InCode(address) ? static_cast<uint32_t>(LoadWord(address)) : 0;
}

void CodeGenerator::PutWord(uint32_t value) {
  // Nothing is ever written into the top region: a full image is reported
  // at the end of the pass.
  if (!measuring() && data_ <= size_ && code_ + 4 <= size_ - data_) StoreWord(Here(), static_cast<Word>(value));
  // Counted even when the word was not stored, so Here() keeps advancing and Finish sees the full
  // size needed.
  code_ += 4;
}

void CodeGenerator::PutPatchTarget(std::string& line) {
  line += "_";
  if (pending_.empty()) {
    diagnostics_.Report(Msg::PatchWithoutRequest);
  } else {
    // The newest request is served first. If it sits at 1008h and this word is at 1014h, 1008h
    // receives 1014h, and the earlier instruction delivers its result straight into this operand.
    StoreCode(pending_.back(), Here());
    pending_.pop_back();
  }
  PutWord(0);
}

// Each kind of operand puts out exactly one word, also after an error, so the layout does not
// depend on diagnostics. Label names go to refs, to be listed on lines of their own below the
// instruction.
void CodeGenerator::PutOperand(const Operand& o, std::string& line, std::vector<std::string>& refs) {
  const bool listed = listing_ != nullptr;
  switch (o.kind) {
    case Operand::Kind::Immediate:
      if (listed) line += Hex8(o.value);
      PutWord(o.value);
      break;
    case Operand::Kind::Request:
      line += "$";
      // While measuring a 0 is pushed all the same, so that requests and patches still pair up and
      // the same errors are found.
      pending_.push_back(measuring() ? 0 : Here());
      PutWord(0);
      break;
    case Operand::Kind::Patch:
      PutPatchTarget(line);
      break;
    case Operand::Kind::Name:
      line += o.name;
      diagnostics_.Report(Msg::Undeclared);
      PutWord(0);
      break;
    case Operand::Kind::Function:
      Refer(Named(functions_, functionIndex_, o.name));
      if (listed) refs.push_back("<<" + std::string(o.name) + ">>");
      break;
    case Operand::Kind::LocalLabel:
      Refer(Named(locals_, localIndex_, o.name));
      if (listed) refs.push_back("<" + std::string(o.name) + ">");
      break;
    case Operand::Kind::Numbered:
      Refer(numbered_[o.value]);
      if (listed) refs.push_back("<" + std::to_string(o.value) + ">");
      break;
    case Operand::Kind::EmptyTarget:
      PutWord(0);
      break;
  }
}

void CodeGenerator::Emit(Op op, std::initializer_list<Operand> operands) {
  // Moving the stack pointer by 0 has no effect, so no words are put out.
  if ((op == Op::ADDSP || op == Op::SUBSP) && operands.size() == 1 &&
      operands.begin()->kind == Operand::Kind::Immediate && operands.begin()->value == 0)
    return;
  std::string line;
  if (listing_) line = Hex8(Here()) + "\t\t" + std::string(InfoOf(op).mnemonic);
  std::vector<std::string> refs;
  PutWord(Code(op));
  bool first = true;
  // Operands must go out in order. A patch as source takes the earlier request before a request as
  // destination adds its own; the other way round the instruction would be patched with itself.
  for (const Operand& o : operands) {
    if (!o.IsLabel() && listing_) {
      line += first ? "\t" : "\t,\t";
      first = false;
    }
    PutOperand(o, line, refs);
  }
  if (listing_) {
    listing_->Line(line);
    for (const std::string& r : refs) listing_->Line("\t\t\t" + r);
  }
}

// Puts out an instruction whose two inputs are both waiting results. With the opcode at 1000h, the
// older request is pointed at 1004h, the newer at 1008h, and the destination's own request, if
// wanted, is at 100Ch.
void CodeGenerator::EmitTwoTargets(Op op, bool withDestination) {
  std::string line;
  if (listing_) line = Hex8(Here()) + "\t\t" + std::string(InfoOf(op).mnemonic) + "\t_2\t,\t_1\t,\t($)";
  PutWord(Code(op));
  if (pending_.size() < 2) {
    diagnostics_.Report(Msg::TwoTargetsWithoutRequests);
    PutWord(0);
    PutWord(0);
  } else {
    uint32_t newer = pending_.back();
    uint32_t older = pending_[pending_.size() - 2];
    pending_.resize(pending_.size() - 2);
    StoreCode(older, Here());
    PutWord(0);
    StoreCode(newer, Here());
    PutWord(0);
  }
  // Added only after the two inputs are taken off, so it becomes the newest request.
  if (withDestination) {
    pending_.push_back(measuring() ? 0 : Here());
    PutWord(0);
  }
  if (listing_) listing_->Line(line);
}

void CodeGenerator::EmitAlt(const Operand& index, const std::vector<Operand>& targets) {
  std::string line;
  if (listing_) line = Hex8(Here()) + "\t\t" + std::string(InfoOf(Op::XALT).mnemonic) + "\t";
  std::vector<std::string> refs;
  PutWord(Code(Op::XALT));
  PutOperand(index, line, refs);
  for (const Operand& t : targets) PutOperand(t, line, refs);
  // The number of targets varies, so kListEnd marks where the list stops.
  PutWord(kListEnd);
  if (listing_) {
    listing_->Line(line);
    for (const std::string& r : refs) listing_->Line("\t\t\t" + r);
  }
}

void CodeGenerator::FlushRequests() {
  // Requests nobody consumed are pointed at the scratch word, which gives those instructions
  // somewhere to write their unused result.
  for (uint32_t word : pending_) StoreCode(word, ScratchWordAddress());
  pending_.clear();
}

// --- the move resolver -------------------------------------------------------

CodeGenerator::Resolved CodeGenerator::Resolve(std::string_view name) const {
  // Locals and parameters hide globals, and globals hide host variables.
  SymbolTables::Local local = symbols.FindLocal(name);
  const uint32_t frame = symbols.FrameSize(), pushed = static_cast<uint32_t>(stackCount);
  if (local.symbol != nullptr) {
    // Stack distances count what is pushed at this moment, so a name must be resolved just before
    // its instruction is put out. With a frame of 16 and 4 pushed, a local at 8 is at 16 + 4 - 8 =
    // 12; with 8 parameter bytes, a parameter at 4 is at 16 + 4 + 4 + 8 - 4 = 28.
    uint32_t distance = local.parameter ? frame + pushed + 4 + symbols.ParameterBytes() - local.symbol->location
                                        : frame + pushed - local.symbol->location;
    return {Resolved::Where::Stack, distance};
  }
  if (const Symbol* g = symbols.FindGlobal(name)) return {Resolved::Where::Memory, g->location};
  auto it = hostVariables_.find(std::string(name));
  if (it != hostVariables_.end()) return {Resolved::Where::Memory, it->second};
  return {};
}

// A named destination becomes its address or stack distance.
Operand CodeGenerator::Destination(const Operand& destination, bool* toStack) {
  // Anything but a name passes through and leaves *toStack untouched, so callers set it to false
  // first.
  if (destination.kind != Operand::Kind::Name) return destination;
  Resolved d = Resolve(destination.name);
  if (d.where == Resolved::Where::None) diagnostics_.Report(UndeclaredVariable(destination.name));
  *toStack = d.where == Resolved::Where::Stack;
  return Operand::Imm(d.value);
}

// Picks the opcode by where source and destination live: a global copied to a local becomes MOVMS,
// a local copied to a global MOVSM. A source that is not a name is moved as a plain value.
void CodeGenerator::ValueMove(const Operand& source, const Operand& destination) {
  bool toStack = false;
  const Operand to = Destination(destination, &toStack);
  if (source.kind != Operand::Kind::Name) {
    Emit(toStack ? Op::MOVS : Op::MOV, {source, to});
    return;
  }
  Resolved s = Resolve(source.name);
  switch (s.where) {
    case Resolved::Where::Memory:
      Emit(toStack ? Op::MOVMS : Op::MOVM, {Operand::Imm(s.value), to});
      break;
    case Resolved::Where::Stack:
      Emit(toStack ? Op::MOVSS : Op::MOVSM, {Operand::Imm(s.value), to});
      break;
    case Resolved::Where::None:
      diagnostics_.Report(UndeclaredVariable(source.name));
      // After the report an instruction of the same length still goes out, so the following
      // addresses are unaffected.
      Emit(toStack ? Op::MOVS : Op::MOV, {Operand::Imm(0u), to});
      break;
  }
}

void CodeGenerator::LoadThrough(const Operand& source, const Operand& destination) {
  bool toStack = false;
  const Operand to = Destination(destination, &toStack);
  // The operand already is the address, so a single read from memory is enough.
  if (source.kind != Operand::Kind::Name) {
    Emit(toStack ? Op::MOVMS : Op::MOVM, {source, to});
    return;
  }
  Resolved s = Resolve(source.name);
  switch (s.where) {
    case Resolved::Where::Memory:
      Emit(Op::MOVMMM, {Operand::Imm(s.value), to});
      break;
    case Resolved::Where::Stack:
      Emit(Op::MOVMSM, {Operand::Imm(s.value), to});
      break;
    case Resolved::Where::None:
      diagnostics_.Report(UndeclaredPointerVariable(source.name));
      Emit(Op::MOVMMM, {Operand::Imm(0u), to});
      break;
  }
}

void CodeGenerator::AddressOf(std::string_view name, const Operand& destination) {
  Resolved s = Resolve(name);
  switch (s.where) {
    case Resolved::Where::Stack:
      // A stack address is known only at run time, hence LEAS; a global's address is a constant
      // and needs just a MOV.
      Emit(Op::LEAS, {Operand::Imm(s.value), destination});
      break;
    case Resolved::Where::Memory:
      Emit(Op::MOV, {Operand::Imm(s.value), destination});
      break;
    case Resolved::Where::None:
      // The name is passed on unresolved, and PutOperand reports it as undeclared.
      Emit(Op::MOV, {Operand::Named(name), destination});
      break;
  }
}

void CodeGenerator::Step(std::string_view name, bool up) {
  Resolved s = Resolve(name);
  switch (s.where) {
    case Resolved::Where::Stack:
      Emit(up ? Op::INCS : Op::DECS, {Operand::Imm(s.value)});
      break;
    case Resolved::Where::Memory:
      Emit(up ? Op::INC : Op::DEC, {Operand::Imm(s.value)});
      break;
    case Resolved::Where::None:
      diagnostics_.Report(UndeclaredVariable(name));
      Emit(up ? Op::INC : Op::DEC, {Operand::Imm(0u)});
      break;
  }
}

// --- labels ------------------------------------------------------------------

CodeGenerator::LabelRecord& CodeGenerator::Named(std::vector<LabelRecord>& table,
                                                 std::unordered_map<std::string, size_t>& index,
                                                 std::string_view name) {
  // The index holds positions, not pointers, because the table may move its records when it grows.
  // For the same reason the returned reference must not be kept past the next new name.
  auto [it, added] = index.emplace(std::string(name), table.size());
  if (added) table.push_back({std::string(name), false, 0});
  return table[it->second];
}

void CodeGenerator::Refer(LabelRecord& label) {
  const uint32_t at = Here();
  if (measuring()) {
    PutWord(0);
  } else if (label.defined) {
    PutWord(label.value);
  } else {
    // Until the label is defined, value is the address of its latest use and each use holds the
    // address of the one before. Uses at 1010h and then 1020h leave 0 in 1010h, 1010h in 1020h and
    // 1020h in value.
    PutWord(label.value);
    // Only a word that is really in the image joins the fix-up chain.
    if (InCode(at) && code_ + data_ <= size_) label.value = at;
  }
}

void CodeGenerator::Define(LabelRecord& label, char kind, std::string_view shown) {
  if (!measuring()) {
    uint32_t link = label.value;
    // Follows the chain until 0 or an address outside the code; the step limit, the number of
    // words put out, ends it even if the links form a circle.
    for (uint64_t steps = 0; link != 0 && InCode(link) && steps <= code_ / 4; ++steps) {
      // The link must be read before the label's address overwrites it.
      uint32_t next = LoadCode(link);
      StoreCode(link, Here());
      link = next;
    }
  }
  label.defined = true;
  // From here on value is the label's address, no longer the head of a chain.
  label.value = Here();
  if (listing_) listing_->LabelDefined(kind, shown);
}

int CodeGenerator::NewLabel() {
  numbered_.push_back({});
  return static_cast<int>(numbered_.size()) - 1;
}

void CodeGenerator::DefineLabel(int index) { Define(numbered_[index], 'n', std::to_string(index)); }

// A second definition is reported and ignored; the first keeps its address.
void CodeGenerator::DefineLocalLabel(std::string_view name) {
  LabelRecord& label = Named(locals_, localIndex_, name);
  if (label.defined) {
    diagnostics_.Report(Msg::LabelExists);
    return;
  }
  Define(label, 'l', name);
}

void CodeGenerator::DefineFunction(std::string_view name) {
  LabelRecord& label = Named(functions_, functionIndex_, name);
  if (label.defined) {
    diagnostics_.Report(Msg::LabelExists);
    return;
  }
  Define(label, 'g', name);
}

void CodeGenerator::CheckLocalLabels() {
  for (const LabelRecord& l : locals_)
    if (!l.defined) diagnostics_.Report(UnresolvedLocalLabel(l.name));
  // Emptied after the check, so the next function can use the same label names again.
  locals_.clear();
  localIndex_.clear();
}

void CodeGenerator::CheckFunctions() {
  for (const LabelRecord& f : functions_)
    if (!f.defined) diagnostics_.Report(UnresolvedFunction(f.name));
}

// --- storage at the top --------------------------------------------------------

Addr CodeGenerator::TakeTop(uint64_t bytes) {
  // Grows even when the room is used up, so Finish can report the overflow; the caller then gets
  // 0. In a buffer of 64 bytes, taking 4 gives offset 60 and taking 3 more gives 57.
  data_ += bytes;
  if (measuring()) return kMeasuredPlaceholder;
  if (data_ > size_) return 0;
  return start_ + static_cast<uint32_t>(size_ - data_);
}

void CodeGenerator::WriteData(Addr address, const void* bytes, size_t count) {
  // Data never lands on instructions or outside the buffer.
  if (measuring() || address == 0) return;
  uint64_t offset = static_cast<uint64_t>(address) - start_;
  if (address < start_ || offset < code_ || offset + count > size_) return;
  std::memcpy(HostPtr(address), bytes, count);
}

Addr CodeGenerator::StoreString(std::string_view text) {
  Addr at = TakeTop(text.size() + 1);
  // The copy supplies the terminating zero, which a string_view need not have.
  WriteData(at, std::string(text).c_str(), text.size() + 1);
  lastString_ = at;
  lastText_ = std::string(text);
  if (listing_) listing_->String(at, text);
  return at;
}

Addr CodeGenerator::AppendString(std::string_view text) {
  // Only the added characters need new room, as the old terminator is reused. In 64 bytes "ab"
  // lies at 61; appending "cd" takes 2, and "abcd" with its zero is written over 59 to 63. This
  // holds only if nothing else was taken from the top in between.
  Addr at = TakeTop(text.size());
  lastText_ += text;
  if (!measuring() && at != 0 && lastString_ != 0) WriteData(at, lastText_.c_str(), lastText_.size() + 1);
  lastString_ = at;
  if (listing_) listing_->JoinedString(at, lastText_);
  return at;
}

bool CodeGenerator::DeclareGlobal(std::string_view name, bool isArray, uint32_t count, int pointerLevel, Addr* address) {
  Symbol* symbol = symbols.Declare(true, name, isArray, count, pointerLevel);
  if (symbol == nullptr) {
    diagnostics_.Report(Msg::Duplicate);
    return false;
  }
  const uint32_t size = symbol->size;
  Addr at = TakeTop(size);
  symbol->location = at;
  *address = at;
  if (listing_) listing_->Global(at, name);
  if (!measuring() && code_ + data_ > size_) {
    diagnostics_.Report(Msg::DataOverflow);
    // Still true, because the name is declared; false is kept for duplicates.
    return true;
  }
  if (!measuring()) {
    // Zeroed in place: the block is no longer than the image.
    uint64_t offset = static_cast<uint64_t>(at) - start_;
    if (offset >= code_ && offset + size <= size_) std::memset(HostPtr(at), 0, size);
  }
  return true;
}

void CodeGenerator::SetGlobalWord(Addr address, uint32_t index, int32_t value) {
  // The index counts words, so index 3 is written 12 bytes in.
  WriteData(address + 4 * index, &value, sizeof value);
}

void CodeGenerator::Finish() {
  // A measuring pass has no buffer to compare with, so the largest permitted image is the limit.
  if (code_ + data_ > (measuring() ? kMaxImage : size_)) diagnostics_.Report(Msg::CodeOverflow);
}

}  // namespace tv
