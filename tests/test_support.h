// What the tests share: the library loaded as the host loads it, objects created through its
// entries, and members read back by name.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/hostkit/hostkit.h"

namespace velrak_test {

// One object of a graph: its class and the values it must hold, as the host program prints them.
struct ExpectedObject {
  const char* className;
  std::vector<std::pair<const char*, std::string>> values;
};

// Tests derived from this suite run with the library loaded; it is unloaded after the suite, so
// that suites which must see it unloaded can follow.
class LibraryTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static hostkit::Library& Lib();

 protected:
  // A fresh database with one object of the class, initialised through its entry.
  static hostkit::Creation Create(const std::string& className, std::int32_t flag = 0, std::int32_t count = 0,
                                 const std::vector<std::uint32_t>& tags = {});
  static const _tqvDictionaryClass& Entry(const std::string& className);
  // The class GUID of a class of this library or of one of the host's classes that graphs hold.
  static const GUID& ClassGuidOf(const std::string& className);
  // Every object of the creation's database in creation order: its class, its values, its own
  // class GUID, no reference left held, and a GUID of its own for every child.
  static void ExpectGraph(const hostkit::Creation& created, const std::vector<ExpectedObject>& expected);

 private:
  static std::unique_ptr<hostkit::Library> library_;
};

// Watches every reference to a persistent object while it lives: each must be dropped while it is
// the newest one still held.
class ReferenceWatch {
 public:
  ReferenceWatch();
  ReferenceWatch(const ReferenceWatch&) = delete;
  ReferenceWatch& operator=(const ReferenceWatch&) = delete;
  ~ReferenceWatch();
  // References dropped while a newer one was held, described.
  const std::vector<std::string>& OutOfOrder() const { return outOfOrder_; }
  std::size_t Held() const { return held_.size(); }
  std::size_t Taken() const { return taken_; }

 private:
  static void Observe(const CNeoPersist& object, bool taken, void* context);
  std::vector<const CNeoPersist*> held_;
  std::vector<std::string> outOfOrder_;
  std::size_t taken_ = 0;
};

// One initialisation in which the database failed on demand.
struct FailedRun {
  std::int64_t failedOperation;
  hostkit::Creation created;
};

// What a sweep fails: the database's operations (creating, adding, writing), or every allocation.
enum class Fault { kOperations, kAllocations };

// Initialises a new object of the class through its entry (count 0, no tags) once for every
// database operation (or allocation) that the initialisation makes, with that one failing. Each
// run must let the failure pass (the database's exception, or std::bad_alloc) and end with every
// reference dropped, newest first; `check` then looks at what the run left. Returns the number of
// operations (allocations) of a run without failure.
std::int64_t SweepFailures(const _tqvDictionaryClass& entry,
                           const std::function<void(const FailedRun&)>& check,
                           Fault fault = Fault::kOperations);

// The classes of the dictionary whose direct parent is one of `parents` (and which are none of them),
// in dictionary order: families found through the library itself, not through the tables they were
// made from.
std::vector<std::string> ClassesUnder(const std::set<std::string>& parents);

// Two values read from members, equal in kind and content.
bool SameValue(const NeoValue& a, const NeoValue& b);

// The classes whose initialisation builds a device graph, as the tables list them: the switch
// modules (MERL, then PXI) and, unless `modulesOnly`, the communicator devices.
std::vector<std::string> DeviceClassNames(bool modulesOnly = false);

std::int32_t Int(const CNeoPersist& object, const std::string& member);
double Real(const CNeoPersist& object, const std::string& member);
std::vector<std::uint8_t> Bytes(const CNeoPersist& object, const std::string& member);
// A wide-string member's text; fails the test when it does not decode.
std::string Text(const CNeoPersist& object, const std::string& member);
std::vector<std::string> Names(const CNeoPersist& object, const std::string& member);
std::vector<std::int32_t> Ints(const CNeoPersist& object, const std::string& member);
std::vector<double> Reals(const CNeoPersist& object, const std::string& member);
GUID Guid(const CNeoPersist& object, const std::string& member);
// A member's value as the host program prints it in JSON ("\"PXI-7317\"", "[1, 2]", "null", "7").
std::string Show(const CNeoPersist& object, const std::string& member);
bool SameGuid(const GUID& a, const GUID& b);

// A file of the source tree, as the running program can open it (under wine through its drive for
// the root folder).
std::string SourceFile(const std::string& relative);

}  // namespace velrak_test
