// Which script functions call which, as read from a first look at the
// source. A value waiting in an operand word survives a call unless the
// callee can come back to the same code; only then is it kept on the stack.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace tv {

class CallGraph {
 public:
  void AddCall(const std::string& caller, const std::string& callee);
  // After the last call is added: finds the groups of functions that call
  // each other round.
  void Finish();
  // For a call of `callee` from `caller`: whether the callee can come back
  // to the caller, which is so exactly when the two share a cycle.
  bool CanReturnInto(const std::string& callee, const std::string& caller) const;

 private:
  int Id(const std::string& name);

  std::unordered_map<std::string, int> ids_;
  std::vector<std::vector<int>> calls_;
  std::vector<int> cycle_;  // per function: its group
};

}  // namespace tv
