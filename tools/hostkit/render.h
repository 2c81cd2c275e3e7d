// Classes and creations as the host program prints them, as text and as JSON.
#pragma once

#include <string>

#include "tools/hostkit/creation.h"
#include "tools/hostkit/dictionary.h"

namespace hostkit {

// A class as the host program prints it: its identity and member list, as text (`classes`) or as
// one element of `classes --json`. Names and the display text are escaped as Printable and
// QuotedPrintable make them in text, as Quote makes them in JSON. Throws std::runtime_error for a
// class without a member list, with a member that has no name, or with two members of one name.
std::string ClassText(const DictionaryClass& dictionaryClass);
std::string ClassJson(const DictionaryClass& dictionaryClass);

// Every object of the creation's database in creation order, as the host program prints it with
// --json: {"root": id, "objects": [{"id", "class", "class_guid", "parent_class_guid", "object_guid",
// "members": {name: value}}]}, ending in a newline. Throws std::runtime_error for an object of a
// class that ConfiguredClass refuses, or whose member list is missing, has a member without a name
// or two members of one name.
std::string CreationJson(const Creation& creation);
// The same as text: a line for each object with its identity, then one line a member.
std::string CreationText(const Creation& creation);

}  // namespace hostkit
