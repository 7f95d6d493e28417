/*
 * Searches the recorded script calls for a path from one function to another.
 */
#include "language/call_graph.h"

#include <vector>

namespace tv {

bool CallGraph::Reaches(const std::string& from, const std::string& to) const {
  std::set<std::string> seen;
  std::vector<const std::string*> work{&from};
  while (!work.empty()) {
    const std::string* at = work.back();
    work.pop_back();
    auto it = calls_.find(*at);
    if (it == calls_.end()) continue;
    for (const std::string& callee : it->second) {
      if (callee == to) return true;
      // Each callee is queued only once, so the search ends even when functions call each other in
      // circles.
      if (seen.insert(callee).second) work.push_back(&callee);
    }
  }
  return false;
}

}  // namespace tv
