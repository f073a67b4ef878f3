// The daily movement of a faction's stacks: which stacks move on a day of the turn, in which order, and what follows an arrival.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolk {

class TGroup;

// What one day of movement leaves for the turn host.
struct TDailyMoveResult {
  // Stacks that may have ceased to exist, in the order they were found; the
  // host kills those left empty (only-if-empty), from the last to the first.
  std::vector<TGroup*> Removals;
  // Two regions per completed leg, the region left then the region entered;
  // the host refreshes each (update flag 16), duplicates included.
  std::vector<int32_t> RefreshRegions;
  // The stack under way and the last sub-step it reached, for the failure
  // line of the host, or the stack being removed. Kept in parts, which
  // TraceText writes out: only a failure line needs the text, and the stack's
  // number was written out for every stack of every day.
  bool Traced = false;
  const char* TracePrefix = "";   // put before the stack's number
  int64_t TraceUID = 0;
  std::string TraceName;          // its storage serves every stack of every day
  // The stack whose name the trace reads from it, not yet copied into TraceName: a stack whose day ends early is
  // neither renamed nor freed before the next stack's trace replaces its own, and most days of most stacks end so.
  // Copied before anything may change the stack, and always before the walk ends; nullptr once copied.
  const TGroup* TraceGroup = nullptr;
  const char* TraceStep = nullptr;  // none yet for the stack
  // The number, a space and the name after the prefix, then " | " and the sub-step if any; empty before any stack.
  std::string TraceText() const;
  // Called after a stack entered a region, before its arrival rules: the
  // host's pause on an enemy arrival the player sees. May be empty.
  std::function<void(TGroup&, int32_t day)> OnLegCompleted;
};

// Runs the stack procedure of the day on the faction's stacks, from the last
// to the first. day counts from 1. Stacks are neither freed nor removed here.
void MoveFactionStacksOneDay(const std::vector<TGroup*>& stacks, int32_t day, int32_t daysPerTurn,
                             TDailyMoveResult& result);

}  // namespace tolk
