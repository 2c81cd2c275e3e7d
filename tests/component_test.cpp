// The four exports and the dictionary they hand out, as the host sees them.
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/class_identity.h"
#include "component/component_identity.h"
#include "base/result_codes.h"
#include "tests/test_support.h"

#if defined(_WIN32)
#include <windows.h>
#include <winver.h>
#endif

namespace velrak_test {
namespace {

using velrak::kEFail;
using velrak::kEPointer;

class ComponentTest : public LibraryTest {};

TEST_F(ComponentTest, ComponentCountRejectsNullAndReportsOne) {
  EXPECT_EQ(Lib().getComponentInfoCount(nullptr), kEFail);
  // Starting from 7 shows that the call itself wrote the 1.
  std::int32_t count = 7;
  EXPECT_EQ(Lib().getComponentInfoCount(&count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(ComponentTest, ComponentInfoChecksIndexAndPointersBeforeWritingAnything) {
  const GUID untouched = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
  // guid and version say whether a real pointer or null is passed for that argument.
  struct Case {
    std::int32_t index;
    bool guid, version;
  };
  // With one component, 1 is the first index out of range and -1 the nearest below it. The other
  // two cases use the valid index with one pointer null, so the refusal can come only from that
  // pointer.
  for (const Case c :
       {Case{1, true, true}, Case{-1, true, true}, Case{0, false, true}, Case{0, true, false}}) {
    GUID guid = untouched;
    std::uint32_t version = 0xABCD;
    char16_t name[4] = {u'x', u'y', u'z', 0};
    EXPECT_EQ(Lib().getComponentInfo(c.index, c.guid ? &guid : nullptr, c.version ? &version : nullptr, name),
              kEFail)
        << "index " << c.index;
    EXPECT_TRUE(SameGuid(guid, untouched));
    EXPECT_EQ(version, 0xABCDu);
    EXPECT_EQ(name[0], u'x');
  }
}

TEST_F(ComponentTest, ComponentInfoWritesGuidVersionAndOnlyTheFirstNameCharacter) {
  GUID guid{};
  std::uint32_t version = 0;
  char16_t name[4] = {u'a', u'b', u'c', 0};
  ASSERT_EQ(Lib().getComponentInfo(0, &guid, &version, name), 0);
  EXPECT_EQ(hostkit::GuidText(guid), "89a0684c-5b3d-0755-1d5c-2f9e2e2b1d13");
  EXPECT_EQ(version, 0x01D0C002u);
  EXPECT_EQ(name[0], u'\0');
  EXPECT_EQ(name[1], u'b');
  EXPECT_EQ(name[2], u'c');
  // A null name is allowed.
  EXPECT_EQ(Lib().getComponentInfo(0, &guid, &version, nullptr), 0);
}

TEST_F(ComponentTest, AsComponentWritesItsWordsAndLeavesTheCallersTwo) {
  EXPECT_EQ(Lib().getAsComponent(nullptr), kEPointer);
  // The array is one word longer than the 68 bytes the call may write. The fill pattern marks
  // every word beforehand, so words 7, 10 and 17 show whether they were left alone.
  std::array<std::uint32_t, 18> record;
  record.fill(0x5A5A5A5A);
  ASSERT_EQ(Lib().getAsComponent(record.data()), 0);
  EXPECT_EQ(record[0], 2u);
  EXPECT_EQ(record[1], 0u);
  GUID guid;
  // The GUID takes up words 2 to 5, bytes 8 to 23. Copying the bytes avoids reading an array of
  // integers through a GUID pointer.
  std::memcpy(&guid, &record[2], sizeof guid);
  EXPECT_TRUE(SameGuid(guid, velrak::kComponentGuid));
  EXPECT_EQ(record[6], 0u);
  EXPECT_EQ(record[7], 0x5A5A5A5Au) << "offset 28 is the caller's";
  EXPECT_EQ(record[8], 0u);
  EXPECT_EQ(record[9], 0u);
  EXPECT_EQ(record[10], 0x5A5A5A5Au) << "offset 40 is the caller's";
  EXPECT_EQ(record[11], 0x01D0C002u);
  for (int i = 12; i <= 15; ++i) EXPECT_EQ(record[i], 0u) << "word " << i;
  EXPECT_EQ(record[16], 0xFFFFFFFFu);
  EXPECT_EQ(record[17], 0x5A5A5A5Au) << "nothing is written past 68 bytes";
}

TEST_F(ComponentTest, DictionaryRejectsNullAndHandsOutTheComponentGuid) {
  EXPECT_EQ(Lib().getDictionary(nullptr), kEPointer);
  const DictionaryRecord* record = nullptr;
  ASSERT_EQ(Lib().getDictionary(&record), 0);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(SameGuid(*record->componentGuid, velrak::kComponentGuid));
  // A second call must give the same address, so the record is one lasting object and not a copy
  // made for each caller.
  const DictionaryRecord* again = nullptr;
  Lib().getDictionary(&again);
  EXPECT_EQ(again, record);
}

#if defined(_WIN32)
// The host reads the component's identity from the library's file: three strings of its string
// table, stored in US English, and its version resource.
BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
  // The LONG_PTR carries the address of the caller's vector, which must outlive the enumeration.
  // Returning TRUE keeps it going, so a second language would be collected too.
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

// Characters outside ASCII become '?', so they cannot pass for the expected text, and a null
// pointer gives an empty string.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

TEST_F(ComponentTest, ResourcesHoldTheComponentStringsAndVersion) {
  HMODULE module = nullptr;
  // The module is looked up by the address of one of its functions, so the test needs no file
  // name. The reference count is left unchanged: the handle must not be freed here and is good
  // only while the library stays loaded.
  ASSERT_TRUE(GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(Lib().getDictionary), &module));
  struct String {
    unsigned id;
    const char* text;
  };
  for (const String string : {String{1776, "89A0684C-5B3D-0755-1D5C-2F9E2E2B1D13"},
                              String{2776, "3.0.0.1069"}, String{3776, "30457858"}}) {
    EXPECT_EQ(Lib().ResourceString(string.id), string.text) << "string " << string.id;
    // Strings are stored in blocks of sixteen; each of the three is alone in its block.
    std::vector<WORD> languages;
    // Blocks are numbered from 1, so string 1776 is in block 1776 / 16 + 1 = 112, 2776 in 174 and
    // 3776 in 237.
    EnumResourceLanguagesA(module, RT_STRING, MAKEINTRESOURCEA(string.id / 16 + 1), AddLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    // 1033 is 0x0409, US English. Comparing the whole vector also fails when a block exists in a
    // further language.
    EXPECT_EQ(languages, std::vector<WORD>{1033}) << "languages of string " << string.id;
  }

  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(module, path, MAX_PATH), 0u);
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  ASSERT_GT(size, 0u);
  // The pointers that VerQueryValueW returns point into this buffer, so it has to stay alive and
  // unchanged until the last check.
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const VS_FIXEDFILEINFO& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
  // This is the fixed signature of VS_FIXEDFILEINFO; it confirms that value points at that
  // structure before the version fields are read.
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // Each DWORD holds two parts, the high word first: 1 and 13 come from the upper DWORD, 0 and
  // 49154 from the lower.
  const auto dotted = [](DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
  };
  EXPECT_EQ(dotted(fixed.dwFileVersionMS, fixed.dwFileVersionLS), "1.13.0.49154");
  EXPECT_EQ(dotted(fixed.dwProductVersionMS, fixed.dwProductVersionLS), "1.13.0.49154");
  // One translation: US English, Unicode.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u) << "one translation";
  // The translation is a language word followed by a code page word, 0x04B0 being 1200 for
  // Unicode. Together they form the 040904B0 in the keys below.
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 0x04B0);
  for (const wchar_t* key :
       {L"\\StringFileInfo\\040904B0\\FileVersion", L"\\StringFileInfo\\040904B0\\ProductVersion"}) {
    ASSERT_TRUE(VerQueryValueW(info.data(), key, &value, &length)) << Narrow(key);
    EXPECT_EQ(Narrow(static_cast<const wchar_t*>(value)), "1.13.0f2") << Narrow(key);
  }
}
#endif

// The class id follows from the GUID: its first four bytes as stored, read big-endian, bits 31 and
// 0 cleared and bit 30 set.
std::int32_t ClassIdOf(const GUID& guid) {
  // The bytes are taken as they lie in memory, so on a little-endian machine the first group of
  // the GUID's text is reversed. 89a0684c is stored as 4c 68 a0 89 and read as 0x4C68A089;
  // clearing bit 0 gives 0x4C68A088, where bit 30 is already set. With bit 31 cleared the result
  // is not negative.
  std::uint8_t b[4];
  std::memcpy(b, &guid, 4);
  std::uint32_t id =
      (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  return static_cast<std::int32_t>((id & ~0x80000001u) | 0x40000000u);
}

TEST_F(ComponentTest, ClassTableIsCompleteOrderedAndEveryParentComesFirst) {
  const auto entries = Lib().Entries();
  // Every class of the identity table, each once, in the table's order.
  ASSERT_EQ(velrak::kClassCount, 531);
  ASSERT_EQ(entries.size(), 531u);
  std::map<const _tqvDictionaryClass*, std::size_t> position;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const _tqvDictionaryClass& entry = *entries[i];
    const velrak::ClassIdentity& identity = velrak::kClassIdentities[i];
    SCOPED_TRACE(identity.name);
    EXPECT_EQ(hostkit::ClassNameOf(entry.classId), identity.name);
    ASSERT_NE(entry.classGuid, nullptr);
    EXPECT_TRUE(SameGuid(*entry.classGuid, identity.guid));
    EXPECT_EQ(entry.classId, identity.classId);
    EXPECT_EQ(entry.classId, ClassIdOf(*entry.classGuid));
    ASSERT_NE(entry.parent, nullptr) << "entry completed at load";
    EXPECT_NE(entry.initMetadata, nullptr);
    EXPECT_NE(entry.initializeInstance, nullptr);
    // A parent in this library stands earlier in the table; a host parent is no entry of it.
    auto parent = position.find(entry.parent);
    const bool hostParent = std::string(identity.parent).rfind("CVELRAK", 0) != 0;
    EXPECT_EQ(parent == position.end(), hostParent);
    EXPECT_EQ(hostkit::ClassNameOf(entry.parent->classId), identity.parent);
    EXPECT_TRUE(position.emplace(&entry, i).second) << "an entry stands in the table once";
  }
  EXPECT_EQ(hostkit::ClassNameOf(entries[0]->classId), "CVELRAKTopoFilePossibility");
}

}  // namespace
}  // namespace velrak_test
