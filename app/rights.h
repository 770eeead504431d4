#pragma once
// The rights letters rule. An operator's rights are a short text of capital letters (key_operatera);
// an action asks for a set of letters ("VMOIEC", "AF", "VM", "AME", "A", "M", "F"). The letter "V"
// alone lets an operator through without being asked for a code.

#include <cstddef>

// The longest request and the longest letters of an operator the rule looks at.
inline constexpr std::size_t kMaxRequestLetters = 31;
inline constexpr std::size_t kMaxOperatorLetters = 34;

// 1 when "V" occurs both in the operator's letters and in the requested letters: the check passes
// without a prompt.
int RightsPassAtOnce(const char* operatorLetters, const char* requested);

// 1 when any requested letter occurs in the operator's letters followed by his access level
// (tip, "A" for an administrator): the operator identified in the prompt may run the action.
int RightsAllowed(const char* requested, const char* operatorLetters, const char* accessLevel);
