// What the tests share: the library loaded as the host loads it, objects created through its
// entries, and members read back by name.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/ddhost/host_session.h"

namespace velrak_test {

// Tests derived from this suite run with the library loaded; it is unloaded after the suite, so
// that suites which must see it unloaded can follow.
class LibraryTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static ddhost::Library& Lib();

 protected:
  // A fresh database with one object of the class, initialised through its entry.
  static ddhost::Creation Create(const std::string& className, std::int32_t flag = 0, std::int32_t count = 0,
                                 const std::vector<std::uint32_t>& tags = {});
  static const _tqvDictionaryClass& Entry(const std::string& className);

 private:
  static std::unique_ptr<ddhost::Library> library_;
};

std::int32_t Int(const CNeoPersist& object, const std::string& member);
double Real(const CNeoPersist& object, const std::string& member);
std::vector<std::uint8_t> Bytes(const CNeoPersist& object, const std::string& member);
// A wide-string member's text; fails the test when it does not decode.
std::string Text(const CNeoPersist& object, const std::string& member);
std::vector<std::string> Names(const CNeoPersist& object, const std::string& member);
std::vector<std::int32_t> Ints(const CNeoPersist& object, const std::string& member);
std::vector<double> Reals(const CNeoPersist& object, const std::string& member);
GUID Guid(const CNeoPersist& object, const std::string& member);
bool SameGuid(const GUID& a, const GUID& b);

}  // namespace velrak_test
