// Expansion of the compact notation in which the catalogue spells its channel-name lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "neodb.h"

namespace velrak {

// Expands a name list written in the catalogue's list notation into the names it stands for, in
// exactly the order the notation spells them (nothing is sorted or de-duplicated).
//
// Items are separated by commas; blanks around items are ignored:
//   com0                          a plain name (ASCII letters and digits) stands for itself
//   ''                            one empty name
//   ch0..ch127                    a run: only the last number varies, text around it equal at both ends
//   com0..com12 step 4            a run with another increment; it must land on the last end
//   (ncN, noN, comN) for N = 0..3 the group once per N, every N in it replaced by the number
//   (chN) for N = 0..6 step 2     a group stepping N by another increment
//   empty                         the whole list: no names at all
//
// Malformed notation throws std::invalid_argument naming the offending item.
std::vector<std::string> ExpandNameList(std::string_view notation);

// Writes the names a notation stands for into a NameList member. The notation is one of the
// library's constant texts: its stored bytes are worked out at its first write and kept, by the
// text's address, for every later one.
void WriteNotatedNameList(ENeoBlob& member, std::string_view notation);

}  // namespace velrak
