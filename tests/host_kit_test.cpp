// What the host refuses of a dictionary that answers wrongly, on both builds: each fixture library
// answers one way wrongly, and the host kit, which the host program prints through, names the fault
// instead of crashing or taking one class for another.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "tools/hostkit/hostkit.h"

namespace {

std::string Fixture(const std::string& variant) {
#if defined(_WIN32)
  return hostkit::ProgramFolder() + "/../fixtures/broken_" + variant + ".dll";
#else
  return hostkit::ProgramFolder() + "/../fixtures/broken_" + variant + ".so";
#endif
}

// The message of what `call` throws, or "" when it throws nothing.
std::string Refusal(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(HostKit, RefusesClassesItCannotTellApartOrDescribe) {
  struct Case {
    const char* variant;
    const char* reason;
  };
  const Case cases[] = {
      {"null_class_name", "dictionary entry 0 (class id 0x40000002) has a class without a name"},
      {"shared_name", "dictionary entry 1: two classes are named CBrokenThing"},
      {"shared_class_id", "dictionary entry 1: two classes have the class id 0x40000002"},
      {"shared_guid",
       "dictionary entry 1: two classes have the class GUID 12345678-1234-3234-0102-030405060708"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    hostkit::Library library(Fixture(c.variant));
    EXPECT_EQ(Refusal([&] { library.Classes(); }), c.reason);
    EXPECT_EQ(Refusal([&] { library.FindEntry("CBrokenThing"); }), c.reason)
        << "no class is taken for another";
  }
}

TEST(HostKit, RefusesMemberListsItCannotPrint) {
  struct Case {
    const char* variant;
    const char* classReason;
    const char* objectReason;
  };
  const Case cases[] = {
      {"null_member_list", "class CBrokenThing has no member list",
       "object 1 (CBrokenThing) has no member list"},
      {"null_member_name", "class CBrokenThing has a member without a name (tag 0x58C00001)",
       "object 1 (CBrokenThing) has a member without a name (tag 0x58C00001)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    hostkit::Library library(Fixture(c.variant));
    const auto classes = library.Classes();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(Refusal([&] { hostkit::ClassText(classes[0]); }), c.classReason);
    EXPECT_EQ(Refusal([&] { hostkit::ClassJson(classes[0]); }), c.classReason);
    const hostkit::Creation creation = hostkit::CreateAndInitialize(*classes[0].entry, 0, 0, nullptr);
    EXPECT_EQ(Refusal([&] { hostkit::CreationText(creation); }), c.objectReason);
    EXPECT_EQ(Refusal([&] { hostkit::CreationJson(creation); }), c.objectReason);
  }
}

TEST(HostKit, WideTextIsUtf8OrItsBytes) {
  hostkit::Library library(Fixture("non_ascii_name"));
  GUID guid{};
  std::uint32_t version = 0;
  char16_t name[64] = {};
  ASSERT_EQ(library.getComponentInfo(0, &guid, &version, name), 0);
  EXPECT_EQ(hostkit::WideTextJson(name), "\"Schaltw\xc3\xb6rterbuch \xe2\x9c\x93\"");
  EXPECT_EQ(hostkit::WideTextJson(u"a\xd800"), "{\"undecodable\": \"610000d8\"}") << "a lone surrogate";
}

}  // namespace
