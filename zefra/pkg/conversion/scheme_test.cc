// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/scheme.h"

#include <gtest/gtest.h>

#include "zefra/base/error/testing.h"
#include "zefra/pkg/conversion/testing_types.h"

namespace zefra::conversion {
namespace {

using reflect::Any;
using reflect::Ptr;

// Checks the scheme's registration, lookup, creation and conversion against the sample kinds,
// which the fixture registers in a fresh scheme for each test. Most expectations compare whole
// error texts, so they also pin down which check fails first. Later registrations and functions
// are added inside single tests and do not carry over. The death tests reuse the fixture under
// another suite name and expect the process to exit.
class SchemeTest : public ::testing::Test {
 protected:
  SchemeTest() { EXPECT_TRUE(testing::add_sample_kinds(scheme).ok()); }
  Scheme scheme;
};

TEST_F(SchemeTest, NewObject) {
  auto obj = scheme.NewObject("ext", "Item");
  ASSERT_TRUE(obj.ok());
  auto* item = obj->as<Ptr<ext::Item>>();
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->get(), nullptr);
  // The first dereference gives the Ptr and the second the record, which must equal a
  // default-constructed one.
  EXPECT_EQ(**item, ext::Item{});

  auto second = scheme.NewObject("ext", "Item");
  EXPECT_NE(second->as<Ptr<ext::Item>>()->get(), item->get());  // a new value each time

  // Port is not among the sample kinds, so the version is found and the kind lookup fails; with
  // "v9" the version lookup fails before any kind is considered.
  EXPECT_EQ(error_text(scheme.NewObject("ext", "Port")), "No type 'Port' for version 'ext'");
  EXPECT_EQ(error_text(scheme.NewObject("v9", "Item")), "No version 'v9'");
  EXPECT_EQ(error_text(scheme.NewObject("ext", "")), "No type '' for version 'ext'");
}

TEST_F(SchemeTest, ObjectVersionAndKind) {
  internal::Item in;
  ext::Item ex;
  ext::Port port;
  struct Case {
    std::string name;
    Any obj;
    std::string want;  // "version/kind" or the error
  };
  // The internal version is the empty string, so its expected text starts with the slash. The last
  // four rows fail at two points: an unregistered type passes EnforcePtr and misses in the maps,
  // while the others are refused by EnforcePtr.
  const Case cases[] = {
      {"internal pointer", ptr_to(in), "/Item"},
      {"external pointer", ptr_to(ex), "ext/Item"},
      {"owned pointer", ptr_of(std::make_shared<ext::ItemList>()), "ext/ItemList"},
      {"by value", Any::of(ex), "expected pointer, but got Item"},
      {"unregistered", ptr_to(port), "Unregistered type: ext.Port"},
      {"null pointer", Any::of(Ptr<ext::Item>()),
       "expected non-nil pointer, but got (*ext.Item)(nil)"},
      {"no object", Any(), "expected pointer, but got nil"},
  };
  for (const Case& c : cases) {
    auto got = scheme.ObjectVersionAndKind(c.obj);
    EXPECT_EQ(got.ok() ? got->version + "/" + got->kind : got.error().message, c.want) << c.name;
  }
}

TEST_F(SchemeTest, RegisteringAgain) {
  // A second registration of a type keeps its first kind as the reported one.
  scheme.AddKnownTypeWithName("ext", "Alias", ptr_of(std::make_shared<ext::Item>()));
  ext::Item item;
  // typeToKind now holds "Item" and then "Alias" for this type, and front() is what gets reported.
  EXPECT_EQ(scheme.ObjectVersionAndKind(ptr_to(item))->kind, "Item");
  auto alias = scheme.NewObject("ext", "Alias");
  ASSERT_TRUE(alias.ok());
  EXPECT_NE(alias->as<Ptr<ext::Item>>(), nullptr);
  // The name rule keeps naming it by its first kind too: it still converts to internal::Item.
  item.Meta.ID = "web";
  internal::Item converted;
  // Both sides are named "Item" here; had the source been reported as "Alias", the names would
  // differ.
  const VoidResult conversion = scheme.Convert(ptr_to(item), ptr_to(converted));
  ASSERT_TRUE(conversion.ok()) << conversion.error().message;
  EXPECT_EQ(converted.Meta.Name, "web");

  // Another type under an existing kind replaces what NewObject makes for it; the first type
  // keeps its version and kind.
  scheme.AddKnownTypeWithName("ext", "Item", ptr_of(std::make_shared<ext::Dir>()));
  // Only the entry for "Item" in versionMap moved to ext::Dir. The maps keyed by type still hold
  // what they had for ext::Item, so two types now report the same kind.
  EXPECT_NE(scheme.NewObject("ext", "Item")->as<Ptr<ext::Dir>>(), nullptr);
  auto vk = scheme.ObjectVersionAndKind(ptr_to(item));
  EXPECT_EQ(vk->version, "ext");
  EXPECT_EQ(vk->kind, "Item");
  ext::Dir dir;
  EXPECT_EQ(scheme.ObjectVersionAndKind(ptr_to(dir))->kind, "Item");
}

TEST_F(SchemeTest, KnownTypesIsACopy) {
  auto known = scheme.KnownTypes("ext");
  ASSERT_EQ(known.size(), 2u);
  EXPECT_EQ(known.at("Item"), &reflect::type_of<ext::Item>());
  EXPECT_EQ(known.at("ItemList"), &reflect::type_of<ext::ItemList>());
  // Emptying the returned map must leave the registry's own two entries in place.
  known.clear();
  EXPECT_EQ(scheme.KnownTypes("ext").size(), 2u);

  EXPECT_TRUE(scheme.KnownTypes("v9").empty());
  EXPECT_EQ(error_text(scheme.NewObject("v9", "Item")), "No version 'v9'");  // no entry made
}

TEST_F(SchemeTest, EmptyVersionRegistrationCreatesTheVersion) {
  // No object is registered, yet the version entry is made before the loop, so the error below
  // names the missing type rather than the missing version.
  scheme.AddKnownTypes("v2", {});
  EXPECT_EQ(error_text(scheme.NewObject("v2", "Item")), "No type 'Item' for version 'v2'");
}

TEST_F(SchemeTest, ConvertPassesBothVersions) {
  std::vector<Meta> seen;
  ASSERT_TRUE(scheme
                  .AddConversionFuncs({conversion_func(
                      [&](const ext::Dir* in, internal::Dir* out, Scope& s) -> VoidResult {
                        // The Meta is copied because the one in the scope is a local of
                        // Scheme::convert and is gone once the conversion returns.
                        seen.push_back(*s.Meta());
                        out->Path = in->Path;
                        return {};
                      })})
                  .ok());
  ext::Item ex;
  ex.Meta.ID = "a";
  internal::Item in;
  // Converting an Item reaches the Dir function once, which gives seen[0]; the direct Dir
  // conversion further down gives seen[1].
  ASSERT_TRUE(scheme.Convert(ptr_to(ex), ptr_to(in)).ok());
  EXPECT_EQ(in.Meta.Name, "a");
  // Unregistered records still convert, with "unknown" versions.
  ext::Dir d;
  internal::Dir e;
  ASSERT_TRUE(scheme.Convert(ptr_to(d), ptr_to(e)).ok());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].SrcVersion, "ext");
  // An empty version means the registered internal one, which is distinct from the "unknown" used
  // when the lookup fails.
  EXPECT_EQ(seen[0].DestVersion, "");
  EXPECT_EQ(seen[1].SrcVersion, "unknown");
  EXPECT_EQ(seen[1].DestVersion, "unknown");
  // Flags 0: a renamed field without a function fails.
  ext::Meta m;
  internal::Meta n;
  // A scheme without registrations or conversion functions: both types have the short name "Meta",
  // so the name rule passes and the field mismatch is what gets reported.
  Scheme bare;
  EXPECT_EQ(error_text(bare.Convert(ptr_to(m), ptr_to(n))),
            "Name not present in src (ext.Meta to internal.Meta)");
}

TEST_F(SchemeTest, NameRuleUsesRegisteredKinds) {
  // Two records of different names registered under one kind pass the type-name rule.
  scheme.AddKnownTypeWithName("ext", "Shape", ptr_of(std::make_shared<ext::Flat>()));
  scheme.AddKnownTypeWithName("", "Shape", ptr_of(std::make_shared<internal::Triple>()));
  ext::Flat flat;
  internal::Triple triple;
  // The error is about field A, which shows that the pair got past the comparison of names,
  // "Shape" on both sides.
  EXPECT_EQ(error_text(scheme.Convert(ptr_to(flat), ptr_to(triple))),
            "A not present in src (ext.Flat to internal.Triple)");
  // Unregistered types compare by short name.
  ext::Dir dir;
  // Dir is unregistered, so nameFunc falls back to its short name, while Triple is still reported
  // by its kind.
  EXPECT_EQ(error_text(scheme.Convert(ptr_to(dir), ptr_to(triple))),
            "Can't convert ext.Dir to internal.Triple because type names don't match (Dir, "
            "Shape).");
}

TEST_F(SchemeTest, DebugLog) {
  testing::RecordingLogger log;
  scheme.Log(&log);
  ext::Dir a;
  internal::Dir b;
  ASSERT_TRUE(scheme.Convert(ptr_to(a), ptr_to(b)).ok());
  ext::Item c;
  internal::Item d;
  ASSERT_TRUE(scheme.Convert(ptr_to(c), ptr_to(d)).ok());
  EXPECT_FALSE(log.lines.empty());
  // The Dir pair was converted first but left no line, so the log opens with the Item pair.
  EXPECT_EQ(log.lines.front(), "Trying to convert 'ext.Item' to 'internal.Item'");
  scheme.Log(nullptr);
  // Cleared after tracing is switched off, so any line found below could only come from the second
  // Item conversion.
  log.lines.clear();
  ASSERT_TRUE(scheme.Convert(ptr_to(c), ptr_to(d)).ok());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SchemeTest, FailedAddConversionFuncsKeepsTheEarlierOnes) {
  bool port_function_called = false;
  // The empty function sits between two valid ones: the first must stay registered and the third
  // must never be reached.
  VoidResult s = scheme.AddConversionFuncs({
      conversion_func([](const ext::Dir*, internal::Dir* out, Scope&) -> VoidResult {
        out->Path = "by function";
        return {};
      }),
      ConversionFunc{},  // an empty function
      conversion_func([&](const ext::Port*, internal::Port*, Scope&) -> VoidResult {
        port_function_called = true;
        return {};
      }),
  });
  EXPECT_EQ(error_text(s), "expected func, got: <nil>");
  ext::Dir d;
  internal::Dir e;
  ASSERT_TRUE(scheme.Convert(ptr_to(d), ptr_to(e)).ok());
  EXPECT_EQ(e.Path, "by function");
  ext::Port p;
  internal::Port q;
  // The Port pair still converts without its function, so the flag, not the result, shows that the
  // function was not registered.
  ASSERT_TRUE(scheme.Convert(ptr_to(p), ptr_to(q)).ok());
  EXPECT_FALSE(port_function_called);
}

using SchemeDeathTest = SchemeTest;

// EXPECT_EXIT runs each statement in a child process, so Panic ends only that child. Status 2 and
// the text on standard error both come from Panic.
TEST_F(SchemeDeathTest, RegisteringANonPointerStops) {
  const std::string want = "All types must be pointers to structs\\.";
  // The three cases cover the parts of the check: a record by value is not a pointer, a pointer to
  // a string does not lead to a record, and an empty Any holds nothing.
  EXPECT_EXIT(scheme.AddKnownTypes("ext", {Any::of(ext::Item{})}), ::testing::ExitedWithCode(2),
              want);
  EXPECT_EXIT(scheme.AddKnownTypes("ext", {Any::of(std::make_shared<std::string>())}),
              ::testing::ExitedWithCode(2), want);
  EXPECT_EXIT(scheme.AddKnownTypeWithName("ext", "X", Any()), ::testing::ExitedWithCode(2), want);
}

}  // namespace
}  // namespace zefra::conversion
