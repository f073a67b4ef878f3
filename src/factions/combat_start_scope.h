// The scope in which the sides of one battle store their start-of-battle figures, each stack's shared figures kept.
#pragma once

namespace tolk {

// While a scope is open, the figures of a stack that every side's
// start-of-battle summary counts alike (its men, horses and guns, and its
// elements' supply, ammunition and battle values) are worked out once, the
// first time a side's store reads the stack, and taken as kept by the sides
// that store theirs after it in the same scope: with two sides, each stack
// is read as one side's own and as the other side's enemy. The stores change
// nothing of a stack's units or elements, so the kept figures are those a
// second reading would give. A scope is opened around the stores of one
// region's sides, one after another, and nothing else; scopes may nest, the
// figures kept until the outermost one closes.
class TCombatStartScope {
 public:
  TCombatStartScope();
  ~TCombatStartScope();
  TCombatStartScope(const TCombatStartScope&) = delete;
  TCombatStartScope& operator=(const TCombatStartScope&) = delete;
};

}  // namespace tolk
