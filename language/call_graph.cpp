#include "language/call_graph.h"

#include <algorithm>

namespace tv {

int CallGraph::Id(const std::string& name) {
  auto [it, added] = ids_.emplace(name, static_cast<int>(calls_.size()));
  if (added) calls_.emplace_back();
  return it->second;
}

void CallGraph::AddCall(const std::string& caller, const std::string& callee) {
  int from = Id(caller);
  int to = Id(callee);
  calls_[from].push_back(to);
}

void CallGraph::Finish() {
  // Tarjan's strongly connected components, without recursion: a script
  // may hold a very long chain of calls.
  const int n = static_cast<int>(calls_.size());
  cycle_.assign(n, -1);
  std::vector<int> index(n, -1), low(n, 0), stack;
  std::vector<bool> onStack(n, false);
  std::vector<std::pair<int, size_t>> work;  // function, next edge
  int counter = 0, groups = 0;
  for (int root = 0; root < n; ++root) {
    if (index[root] >= 0) continue;
    work.push_back({root, 0});
    while (!work.empty()) {
      auto& [v, edge] = work.back();
      if (edge == 0 && index[v] < 0) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = true;
      }
      if (edge < calls_[v].size()) {
        int w = calls_[v][edge++];
        if (index[w] < 0) {
          work.push_back({w, 0});
        } else if (onStack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      if (low[v] == index[v]) {
        int w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          cycle_[w] = groups;
        } while (w != v);
        ++groups;
      }
      int done = v;
      work.pop_back();
      if (!work.empty()) low[work.back().first] = std::min(low[work.back().first], low[done]);
    }
  }
}

bool CallGraph::CanReturnInto(const std::string& callee, const std::string& caller) const {
  auto a = ids_.find(callee), b = ids_.find(caller);
  if (a == ids_.end() || b == ids_.end() || cycle_.empty()) return false;
  if (a->second == b->second) return true;  // a function calling itself
  return cycle_[a->second] == cycle_[b->second];
}

}  // namespace tv
