// What every family's catalogue rows are made of, and the class that is one row of its family's
// table.
#pragma once

#include <cstdint>

#include "base/instance_protocol.h"
#include "base/persistent_class.h"

namespace velrak {

// A dash in the catalogue: the class writes nothing and its parents' value stands.
struct NotWritten {};
inline constexpr NotWritten NW{};

template <class T>
struct Written {
  constexpr Written(NotWritten) {}
  constexpr Written(T v) : written(true), value(v) {}
  bool written = false;
  T value{};
};

// Stores a row's value unless the row has a dash there.
template <class T>
void WriteIfWritten(T& member, const Written<T>& value) {
  if (value.written) member = value.value;
}

// The arguments of an InitializeInstance.
struct InitializeArguments {
  CNeoPersist* object;
  std::int32_t flag;
  std::int32_t count;
  const std::uint32_t* tags;
};

// A family's writer: the values and children of one row, over the parents' values.
template <class Row>
using RowWriter = void (*)(const Row& row, const InitializeArguments& call);

// What InitializeFromRow needs of a class besides its row.
struct RowClass {
  InitializeInstanceFn parentInitialize;
  const GUID* classGuid;
  const GUID* parentClassGuid;
};

// The InitializeInstance of every catalogue class: the parent's, then the family's writer over
// the class's row, last the class GUID pair. One per family, not one per class.
template <class Row, RowWriter<Row> Write>
[[gnu::noinline]] std::int32_t InitializeFromRow(const RowClass& rowClass, const Row& row,
                                                 const InitializeArguments& call) {
  rowClass.parentInitialize(call.object, call.flag, call.count, call.tags);
  Write(row, call);
  WriteClassGuidPair(call.object, *rowClass.classGuid, *rowClass.parentClassGuid);
  return 0;
}

// A class that is one row of its family's table (Self::kRow); it declares no members.
template <class Self, class Parent, ClassIndex Index, class Row, RowWriter<Row> Write>
class CatalogueClass : public PersistentClass<Self, Parent, Index> {
 public:
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags) {
    if constexpr (PersistentClass<Self, Parent, Index>::kImportedParent) {
      // A host parent's operation and GUID are reached through the host library's imports, known
      // only once it is loaded.
      const RowClass imported{&Parent::InitializeInstance, &Self::ID, &Parent::ID};
      return InitializeFromRow<Row, Write>(imported, Self::kRow, {object, flag, count, tags});
    } else {
      static constexpr RowClass kClass{&Parent::InitializeInstance, &Self::ID, &Parent::ID};
      return InitializeFromRow<Row, Write>(kClass, Self::kRow, {object, flag, count, tags});
    }
  }
};

}  // namespace velrak

// Declares a catalogue class by its row: its display name, its row (a constant of its family's row
// type) and its family's template, the last arguments, which may hold commas. A class that other
// classes of the catalogue derive from is declared with VELRAK_CATALOGUE_PARENT_CLASS.
#define VELRAK_CATALOGUE_CLASS_WITH(Class, Final, Display, Row, ...) \
  struct Class Final : __VA_ARGS__ {                                 \
    static constexpr const char* kDisplayName = Display;             \
    static constexpr const auto& kRow = Row;                         \
  };
#define VELRAK_CATALOGUE_CLASS(Class, Display, Row, ...) \
  VELRAK_CATALOGUE_CLASS_WITH(Class, final, Display, Row, __VA_ARGS__)
#define VELRAK_CATALOGUE_PARENT_CLASS(Class, Display, Row, ...) \
  VELRAK_CATALOGUE_CLASS_WITH(Class, , Display, Row, __VA_ARGS__)
