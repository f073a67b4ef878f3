// UID allocation for game and interface objects, and the sort comparisons of integer pairs.
#include "core/uids.h"

#include "core/log.h"

namespace tolk {

int32_t GameUIDCounter = FirstGameUID;
bool GameUIDFrozen = false;
int32_t SystemUIDCounter = FirstSystemUID;

namespace {

constexpr int32_t LastUIDValue = INT32_MAX;

int CompareInts(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int32_t MakeGameUID(int32_t uid) {
  if (uid == -1 || GameUIDFrozen) return uid;
  if (uid >= GameUIDCounter) {
    // UID + 1 cannot be represented for the largest UID: the counter then
    // stays at the limit, which means no new UID is left.
    GameUIDCounter = uid == LastUIDValue ? LastUIDValue : uid + 1;
    return uid;
  }
  if (uid == -2) {
    if (GameUIDCounter >= LastUIDValue) {
      WriteLog({"UGlobProc", "No game UID left", GameUIDCounter}, LogError);
      return -1;
    }
    const int32_t result = GameUIDCounter++;
    if (result == 2147482646) WriteLog({"UGlobProc", "Make Game UID will stall within minutes!"}, LogWarning);
    return result;
  }
  return uid;
}

void ResetGameUID() { GameUIDCounter = FirstGameUID; }

int32_t MakeSystemUID(int32_t uid) {
  if (uid != -2) return uid;
  // Interface objects are made again and again (the things of a frame, the
  // lines of the message list, the stacks of an orders file), so a session
  // that runs long enough uses up the range. The counter then starts again
  // at the bottom of it: a system UID never reaches the game range, where
  // it could match a stack or a structure, and a long session never runs
  // out of them.
  if (SystemUIDCounter < FirstSystemUID || SystemUIDCounter >= FirstGameUID) SystemUIDCounter = FirstSystemUID;
  const int32_t result = SystemUIDCounter++;
  if (result == 998999) WriteLog({"UGlobProc", "Make System UID is coming within higher limit!"}, LogWarning);
  return result;
}

void ResetUIDCounters() {
  GameUIDCounter = FirstGameUID;
  SystemUIDCounter = FirstSystemUID;
  GameUIDFrozen = false;
}

// A list that is not sorted only spoils one lookup, so this is an error, not
// a reason to end the program.
void ReportFastFindLoop() { WriteLog({"FastFind", "Erroneous logic in Fast Find method"}, LogError); }

int CompareIntAsc(const TIntObject& a, const TIntObject& b) {
  const int byValue = CompareInts(a.Value, b.Value);
  return byValue != 0 ? byValue : CompareInts(a.Secondary, b.Secondary);
}

int CompareIntDesc(const TIntObject& a, const TIntObject& b) { return CompareIntAsc(b, a); }

int ComparePairAsc(const TIntObject& a, const TIntObject& b) {
  const int bySecondary = CompareInts(a.Secondary, b.Secondary);
  return bySecondary != 0 ? bySecondary : CompareInts(a.Value, b.Value);
}

int ComparePairDesc(const TIntObject& a, const TIntObject& b) { return ComparePairAsc(b, a); }

}  // namespace tolk
