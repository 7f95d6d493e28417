// Which script functions call which, as read from a first look at the
// source. A value waiting in an operand word survives a call unless the
// callee can come back to the same code; only then is it kept on the stack.
#pragma once

#include <map>
#include <set>
#include <string>

namespace tv {

class CallGraph {
 public:
  void AddCall(const std::string& caller, const std::string& callee) { calls_[caller].insert(callee); }
  // True when `from` can reach `to` through calls (a function reaches
  // itself only through a call).
  bool Reaches(const std::string& from, const std::string& to) const;

 private:
  std::map<std::string, std::set<std::string>> calls_;
};

}  // namespace tv
