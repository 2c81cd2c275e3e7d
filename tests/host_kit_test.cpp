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
      {"empty_class_name", "dictionary entry 0 (class id 0x40000002) has a class without a name"},
      {"null_factory", "dictionary entry 0 (CBrokenThing) has a metaclass without a factory"},
      {"bare_object",
       "dictionary entry 0 (CBrokenThing) has a class that does not derive from CTqConfigured"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    hostkit::Library library(Fixture(c.variant));
    EXPECT_EQ(Refusal([&] { library.Classes(); }), c.reason);
    EXPECT_EQ(Refusal([&] { library.FindEntry("CBrokenThing"); }), c.reason)
        << "no class is taken for another";
  }
}

TEST(HostKit, RefusesClassesAndObjectsItCannotPrint) {
  struct Case {
    const char* variant;
    const char* classReason;  // "": the class prints
    const char* objectReason;
    bool rootHasMembers;
  };
  const Case cases[] = {
      {"null_member_list", "class CBrokenThing has no member list",
       "object 1 (CBrokenThing) has no member list", false},
      {"null_list_pointer", "", "object 1 (CBrokenThing) has no member list", false},
      {"null_member_name", "class CBrokenThing has a member without a name (tag 0x58C00001)",
       "object 1 (CBrokenThing) has a member without a name (tag 0x58C00001)", true},
      {"shared_member_name", "class CBrokenThing has two members named Twice",
       "object 1 (CBrokenThing) has two members named Twice", true},
      {"child_without_metaclass", "", "object 2 (class id 0x40000003) has no metaclass", true},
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
    EXPECT_EQ(hostkit::FindMember(*creation.root, "ObjectGuid") != nullptr, c.rootHasMembers);
  }
}

// Created through its entry, bypassing the class checks of Classes(): what the factory makes is
// checked before it is initialised, and what is not a configured object is never read as one.
TEST(HostKit, RefusesObjectsItCannotCreateOrRead) {
  struct Case {
    const char* variant;
    const char* creationReason;
    const char* printReason;
  };
  const Case cases[] = {
      {"null_factory", "class id 0x40000002 has no metaclass with a factory to create its objects", ""},
      {"other_class_made",
       "the factory of CBrokenThing (class id 0x40000002) made an object of class id 0x00000014", ""},
      {"bare_object", "", "object 1 (CBrokenThing) has a class that does not derive from CTqConfigured"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    hostkit::Library library(Fixture(c.variant));
    const _tqvDictionaryClass& entry = *library.Entries().at(0);
    EXPECT_EQ(Refusal([&] { hostkit::CreateAndInitialize(entry, 0, 0, nullptr); }), c.creationReason);
    if (*c.printReason == '\0') continue;
    const hostkit::Creation creation = hostkit::CreateAndInitialize(entry, 0, 0, nullptr);
    EXPECT_EQ(Refusal([&] { hostkit::CreationText(creation); }), c.printReason);
    EXPECT_EQ(Refusal([&] { hostkit::CreationJson(creation); }), c.printReason);
  }
}

TEST(HostKit, RefusesAComponentCountOfNoComponent) {
  struct Case {
    const char* variant;
    const char* reason;
  };
  const Case cases[] = {
      {"no_component", "tqvGetComponentInfoCount answered 0 components"},
      {"negative_components", "tqvGetComponentInfoCount answered -5 components"},
      {"component_count_fails", "tqvGetComponentInfoCount failed with 0x80004005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    hostkit::Library library(Fixture(c.variant));
    EXPECT_EQ(Refusal([&] { library.FirstComponent(); }), c.reason);
  }
  hostkit::Library library(Fixture("non_ascii_name"));
  EXPECT_EQ(library.FirstComponent().count, 1);
}

// Names and texts that hold control characters, quotes, backslashes and bytes that are not UTF-8:
// text output escapes them as the error line does (and \" and \\ inside the quoted display name);
// JSON carries the control characters as \u escapes and each byte that is not UTF-8 as the text
// \xNN. Either way each item keeps its line and nothing reaches the terminal raw.
TEST(HostKit, PrintsNamesAndTextsEscaped) {
  hostkit::Library library(Fixture("raw_names"));
  const auto classes = library.Classes();
  ASSERT_EQ(classes.size(), 1u);
  const std::string member = "Raw\\tname\\x7f\\xc0\\xaf\\xc2\\x9b";
  EXPECT_EQ(hostkit::ClassText(classes[0]),
            "0 CBroken\\nThing\\x1b[2J\\xff \"say \\\"hi\\\" \\\\ \\x1b]0;x\\x07\\n\\xed\\xa0\\x80\" "
            "12345678-1234-3234-0102-030405060708 0x40000002 parent CTqConfigured 0x00000014\n"
            "    0xE0C10001 guid ObjectGuid flag 1\n    0xE0C10002 guid ClassGuid flag 1\n"
            "    0xE0C10003 guid ParentClassGuid flag 1\n    0x58C00001 int32 " +
                member + " flag 0\n");
  const std::string json = hostkit::ClassJson(classes[0]);
  EXPECT_NE(json.find("\"name\": \"CBroken\\nThing\\u001b[2J\\\\xff\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"display_name\": \"say \\\"hi\\\" \\\\ \\u001b]0;x\\u0007\\n\\\\xed\\\\xa0\\\\x80\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"name\": \"Raw\\tname\\u007f\\\\xc0\\\\xaf\\u009b\", \"tag\": \"0x58C00001\""),
            std::string::npos)
      << json;

  const hostkit::Creation creation = hostkit::CreateAndInitialize(*classes[0].entry, 0, 0, nullptr);
  const std::string text = hostkit::CreationText(creation);
  EXPECT_EQ(text.substr(0, text.find('\n')), "object 1: CBroken\\nThing\\x1b[2J\\xff");
  EXPECT_NE(text.find("\n  " + member + " = 7\n"), std::string::npos) << text;
  EXPECT_NE(hostkit::CreationJson(creation).find("\"Raw\\tname\\u007f\\\\xc0\\\\xaf\\u009b\": 7}"),
            std::string::npos);

  EXPECT_EQ(hostkit::WideTextJson(library.FirstComponent().name), "\"Raw\\n\\u001b[2J\\u007f\\u009b\"");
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
