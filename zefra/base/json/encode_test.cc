// SPDX-License-Identifier: Apache-2.0
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zefra/base/json/internal/syntax.h"
#include "zefra/base/json/json.h"
#include "zefra/base/json/sample_types.h"

namespace zefra::json {
namespace {

using namespace jsample;  // NOLINT: the sample records only

// The text, or "error: " and the message.
std::string show(const Result<std::string>& r) { return r ? *r : "error: " + r.error().message; }

// Turns one value into its compact text, with a failure folded in by show(). A row can therefore
// expect an error message with the same string comparison it uses for a success, and no test has
// to unwrap a Result first.
template <class T>
std::string compact(const T& v) {
  return show(marshal(v));
}

// One row: what the writer produced for a value, and what it must produce.
struct Case {
  std::string name;
  std::string got;
  std::string want;
};

// Compares with EXPECT_EQ rather than ASSERT_EQ, so a failing row is reported under its name and
// the rows after it still run. The got strings are computed while the vector is being built, so
// every encoding in a table has run before the first comparison.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(Marshal, ScalarsOfEveryKind) {
  Scalars full;
  full.B = true;
  full.I = -42;
  // The integer limits need all their digits. A path through double, exact only up to 2^53, would
  // round them and change the expected text.
  full.I64 = std::numeric_limits<Int64>::min();
  full.I32 = 7;
  full.U = std::numeric_limits<Uint64>::max();
  full.F = 1.5;
  full.S = "x";
  // Bytes 68 69 3f split into the six-bit groups 26, 6, 36 and 63, which gives "aGk/". The last
  // group shows the standard base64 alphabet with "/" rather than the URL one with "_", and three
  // bytes need no padding.
  full.Raw = Bytes("hi?");
  full.P = "TCP";
  // The zero row fixes that members without an omit mark are written even when empty. The two
  // short base64 rows cover padding: one byte ends in two "=" and two bytes end in one.
  check({
      {"zero", compact(Scalars{}),
       R"({"b":false,"i":0,"i64":0,"i32":0,"u":0,"f":0,"s":"","raw":"","p":""})"},
      {"full", compact(full),
       R"({"b":true,"i":-42,"i64":-9223372036854775808,"i32":7,"u":18446744073709551615,)"
       R"("f":1.5,"s":"x","raw":"aGk/","p":"TCP"})"},
      {"base64 one byte", compact(Bytes("a")), R"("YQ==")"},
      {"base64 two bytes", compact(Bytes("ab")), R"("YWI=")"},
      {"top-level text", compact(std::string("t")), R"("t")"},
      {"named text", compact(Protocol("UDP")), R"("UDP")"},
  });
}

TEST(Marshal, FloatsUseShortestFormAndExponentsOnlyAtTheExtremes) {
  const double inf = std::numeric_limits<double>::infinity();
  // The rows sit on both sides of each switch of notation: 1e20 is written out and 1e21 gets an
  // exponent, 1e-6 is written out and 1e-7 gets an exponent. A one-digit exponent has no leading
  // zero, negative zero keeps its sign, and NaN and the infinities are errors because JSON has no
  // number for them.
  check({
      {"0", compact(0.0), "0"},
      {"-0", compact(-0.0), "-0"},
      {"0.1", compact(0.1), "0.1"},
      {"1e20", compact(1e20), "100000000000000000000"},
      {"1e21", compact(1e21), "1e+21"},
      {"1e-6", compact(1e-6), "0.000001"},
      {"1e-7", compact(1e-7), "1e-7"},
      {"-1.5e-10", compact(-1.5e-10), "-1.5e-10"},
      {"max", compact(1.7976931348623157e308), "1.7976931348623157e+308"},
      {"denormal", compact(5e-324), "5e-324"},
      {"fraction", compact(123456789.125), "123456789.125"},
      {"NaN", compact(std::nan("")), "error: json: unsupported value: NaN"},
      {"+Inf", compact(inf), "error: json: unsupported value: +Inf"},
      {"-Inf", compact(-inf), "error: json: unsupported value: -Inf"},
  });
}

TEST(Marshal, OmitEmptyOnEveryKindButRecords) {
  // The list and map here exist but hold nothing. They must be left out just like absent ones, so
  // this value gives the same text as Omit{}. Only "rec" remains in both, because a record is
  // never counted as empty.
  Omit present_but_empty;
  present_but_empty.L.emplace();
  present_but_empty.M.emplace();
  Omit full;
  full.B = true;
  full.I = -1;
  full.U = 1;
  full.F = 0.5;
  full.S = "s";
  full.Raw = Bytes("r");
  full.P = "p";
  // Emptiness is judged by the number of elements, not by what they hold: a list of one empty
  // string is kept as [""], and a map with a zero value is kept as {"k":0}.
  full.L = std::vector<std::string>{""};
  full.M = std::map<std::string, Int>{{"k", 0}};
  // A reference counts as empty only when null. This one points to a record that writes nothing
  // but braces, and "ref":{} still appears.
  full.Ref = std::make_shared<Always>();
  check({
      {"all empty", compact(Omit{}), R"({"rec":{}})"},
      {"empty list and map", compact(present_but_empty), R"({"rec":{}})"},
      {"all set", compact(full),
       R"({"b":true,"i":-1,"u":1,"f":0.5,"s":"s","raw":"cg==","p":"p","l":[""],"m":{"k":0},)"
       R"("ref":{},"rec":{}})"},
  });
}

TEST(Marshal, KeysFromTagsAndNames) {
  // Each member gets its own number, so the expected text shows which member ended up under which
  // key. The 9 must appear nowhere, and a key that is just "-" must be possible.
  Keys k;
  k.Named = 1;
  k.Untagged = 2;
  k.Skipped = 9;
  k.Dash = 4;
  k.BadKey = 5;
  k.YamlOnly = 6;
  check({
      {"keys", compact(k), R"({"named":1,"Untagged":2,"-":4,"BadKey":5,"YamlOnly":6})"},
  });
}

// A record embedding Meta by reference, the reference null or set.
ByRef by_reference(bool set) {
  // Kind stays empty in both forms, so the set reference adds only "id" to the text, ahead of "n".
  ByRef value;
  value.N = 3;
  if (set) {
    value.Meta = std::make_shared<Meta>();
    value.Meta->ID = "m";
  }
  return value;
}

TEST(Marshal, EmbeddedRecordsPromoteTheirMembers) {
  Outer outer;
  outer.First = 1;
  outer.Meta.ID = "x";
  outer.Last = 2;
  Outer with_kind = outer;
  with_kind.Meta.Kind = "k";
  // Own and the embedded ID both claim the key "id". The member declared nearer the outer record
  // wins, so "own" is written and "hidden" is not, while Kind has no rival and is still promoted.
  Shadow shadow;
  shadow.Meta.Kind = "k";
  shadow.Meta.ID = "hidden";
  shadow.Own = "own";
  const ByRef by_ref = by_reference(false);
  const ByRef by_ref_set = by_reference(true);
  // A and B sit at the same depth, so neither can shadow the other. The values "a" and "b" share a
  // key and both vanish without an error, as do "t" and "t2". Between "ma" and "mb" the tagged
  // member wins, and "oa" is kept because nothing competes with it.
  Clash clash;
  clash.A = {"a", "t", "ma", "oa"};
  clash.B = {"b", "t2", "mb"};
  // An embedded record that has a key of its own is not flattened: its members stay inside a
  // nested object under "meta".
  NamedEmbed named;
  named.Meta.ID = "x";
  check({
      {"in place", compact(outer), R"({"first":1,"id":"x","last":2})"},
      {"in place with kind", compact(with_kind), R"({"first":1,"kind":"k","id":"x","last":2})"},
      {"shallower wins", compact(shadow), R"({"kind":"k","id":"own"})"},
      {"null reference leaves members out", compact(by_ref), R"({"n":3})"},
      {"reference set", compact(by_ref_set), R"({"id":"m","n":3})"},
      {"clashes cancel, tagged wins", compact(clash), R"({"Mixed":"ma","OnlyA":"oa"})"},
      {"named embedding", compact(named), R"({"meta":{"id":"x"}})"},
  });
}

TEST(Marshal, ListsMapsAndReferences) {
  // Lists and maps that exist but are empty give [] and {}, whereas absent ones give null. Without
  // an omit mark the two states must remain distinguishable in the text.
  Containers empty;
  empty.Strings.emplace();
  empty.Ports.emplace();
  empty.Counts.emplace();
  Containers full;
  full.Strings = std::vector<std::string>{"a", "b"};
  full.Ports = std::vector<Scalars>{Scalars{}};
  (*full.Ports)[0].I = 1;
  // Keys come out in byte order: "B" (0x42), "a" (0x61), "b", "z" (0x7a), then "é", whose first
  // byte is 0xc3. No locale or case folding takes part.
  full.Counts = std::map<std::string, Int>{{"b", 2}, {"a", 1}, {"B", 3}, {"\xc3\xa9", 4}, {"z", 5}};
  full.ByProto = std::map<Protocol, Int>{{Protocol("udp"), 1}, {Protocol("TCP"), 2}};
  // Number keys are written as strings and sorted as strings. The map itself iterates -1, 9, 10,
  // but the text must have "-1", "10", "9", so the writer cannot simply follow the map's order.
  full.ByNumber = std::map<Int, std::string>{{9, "nine"}, {10, "ten"}, {-1, "minus"}};
  full.ByUnsigned = std::map<Uint64, bool>{{2, true}};
  full.Ref = std::make_shared<Scalars>();
  full.Ref->S = "<ref>";
  check({
      {"absent", compact(Containers{}),
       R"({"strings":null,"ports":null,"counts":null,"byProto":null,"byNumber":null,)"
       R"("byUnsigned":null,"ref":null,"raws":null,"rawRef":null,"sinks":null,"sinkRef":null,)"
       R"("sink":{}})"},
      {"present and empty", compact(empty),
       R"({"strings":[],"ports":[],"counts":{},"byProto":null,"byNumber":null,)"
       R"("byUnsigned":null,"ref":null,"raws":null,"rawRef":null,"sinks":null,"sinkRef":null,)"
       R"("sink":{}})"},
      {"filled", compact(full),
       R"({"strings":["a","b"],"ports":[{"b":false,"i":1,"i64":0,"i32":0,"u":0,"f":0,"s":"",)"
       R"("raw":"","p":""}],"counts":{"B":3,"a":1,"b":2,"z":5,"é":4},"byProto":{"TCP":2,"udp":1},)"
       R"("byNumber":{"-1":"minus","10":"ten","9":"nine"},"byUnsigned":{"2":true},)"
       R"("ref":{"b":false,"i":0,"i64":0,"i32":0,"u":0,"f":0,"s":"\u003cref\u003e","raw":"",)"
       R"("p":""},"raws":null,"rawRef":null,"sinks":null,"sinkRef":null,"sink":{}})"},
      {"unsupported key", compact(BadKeyMap{}), "error: json: unsupported type: map[bool]int"},
  });
}

TEST(Marshal, EscapesEveryByteClass) {
  const std::string text =
      "\"\\\n\r\t\x01\x1f<>&\x7f/\xc3\xa9\xf0\x9f\x98\x80"  // specials, controls, HTML, DEL, UTF-8
      "\xe2\x80\xa8\xe2\x80\xa9"                            // U+2028, U+2029
      "\xff"                                                // never valid
      "\xe2\x82"                                            // truncated sequence
      "\xed\xa0\x80"                                        // a surrogate
      "\xf4\x90\x80\x80"                                    // past U+10FFFF
      "\xc0\xaf";                                           // overlong
  std::string replacement;
  // There is one replacement for each bad byte, not for each bad sequence: 1 for the lone ff, 2
  // for the truncated sequence, 3 for the surrogate, 4 for the value past the range and 2 for the
  // overlong form, 12 in all.
  for (int i = 0; i < 12; ++i) replacement += "\\ufffd";
  check({
      {"text", quote(text),
       R"("\"\\\n\r\u0009\u0001\u001f\u003c\u003e\u0026)"
       "\x7f/\xc3\xa9\xf0\x9f\x98\x80"
       R"(\u2028\u2029)" +
           replacement + "\""},
      {"empty", quote(""), R"("")"},
      {"key", compact(Map<std::string, Int>(std::map<std::string, Int>{{"<k>", 1}})),
       R"({"\u003ck\u003e":1})"},
  });
  // append_quoted() must add to what the string already holds, quotes included, rather than
  // overwrite it.
  std::string appended = "x";
  append_quoted(appended, "\t");
  EXPECT_EQ(appended, R"(x"\u0009")");
}

TEST(Marshal, SelfEncodingValues) {
  // The first field of Raw is the text its hook returns; the second, when set, is the message the
  // hook fails with.
  auto raw = [](std::string text) { return Raw{std::move(text), ""}; };
  Containers refs;
  // The error names the type through which the value was reached: "*sample.Raw" behind a
  // reference, "sample.Raw" for a direct value.
  refs.RawRef = std::make_shared<Raw>(Raw{"", "never asked"});
  Containers good;
  // Text from a hook is not copied as it stands. It is checked, spaces outside strings are
  // dropped, and "<", ">", "&" and U+2028 inside strings are escaped, while the spaces within "
  // \"x y\" " style strings are kept.
  good.Raws = std::vector<Raw>{raw("1"), raw(" \"<\xe2\x80\xa8>\" ")};
  good.Raws->push_back(raw("{\"a\" : [ 1 , \"x y\" ],\n \"h\" : \"&\" }"));
  Containers bad_in_list;
  // The first element is fine and the second is not. The whole call fails with the second one's
  // error, and no partial list is returned.
  bad_in_list.Raws = std::vector<Raw>{raw("1"), raw("x")};
  const std::string prefix = "error: json: error calling MarshalJSON for type ";
  // A hook that returns no text is an error, not a silent gap, since nothing after a key or comma
  // would leave the surrounding text malformed. A null reference is written as null without
  // calling the hook.
  check({
      {"not JSON", compact(raw(" [ 1 , <, \"a b\" ] ")),
       prefix + "sample.Raw: invalid character '<' looking for beginning of value"},
      {"compacted", compact(good.Raws), R"([1,"\u003c\u2028\u003e",{"a":[1,"x y"],"h":"\u0026"}])"},
      {"hook error", compact(Raw{"", "boom"}), prefix + "sample.Raw: boom"},
      {"through a reference", compact(refs), prefix + "*sample.Raw: never asked"},
      {"null reference not asked", compact(Ptr<Raw>()), "null"},
      {"empty text", compact(raw("")), prefix + "sample.Raw: unexpected end of JSON input"},
      {"two values", compact(raw("1 2")),
       prefix + "sample.Raw: invalid character '2' after top-level value"},
      {"unfinished", compact(raw("{\"a\":")), prefix + "sample.Raw: unexpected end of JSON input"},
      {"in a list", compact(bad_in_list),
       prefix + "sample.Raw: invalid character 'x' looking for beginning of value"},
  });
}

TEST(Marshal, ReferenceCycleIsAnError) {
  auto node = std::make_shared<Node>();
  // The node now owns itself through its shared pointer, the shortest possible cycle. The writer
  // has to stop with an error rather than recurse without end.
  node->Next = node;
  EXPECT_EQ(compact(*node), "error: json: unsupported value: encountered a cycle via *sample.Node");
  // Breaks the cycle by hand; otherwise the reference count would never reach zero and the node
  // would leak.
  node->Next.reset();

  // A long chain without a cycle is written whole.
  Node head;
  Node* at = &head;
  for (int i = 0; i < 3000; ++i) {
    at->Next = std::make_shared<Node>();
    at = at->Next.get();
  }
  // Only the last node has a nonzero V. The others leave it out, so each of them adds exactly
  // {"next": and one closing brace.
  at->V = 1;
  auto text = marshal(head);
  ASSERT_TRUE(text) << text.error().message;
  // 3000 openings of 8 bytes, 7 bytes for the innermost {"v":1} and 3000 closing braces make 27007
  // bytes. Comparing sizes is enough to notice a cut chain and keeps a failure message short.
  EXPECT_EQ(text->size(),
            3000 * std::string(R"({"next":)").size() + std::string(R"({"v":1})").size() + 3000);
}

// Texts far beyond the writer's first block, built of pieces of every size: many short ones that
// fill its chunks across their ends, and single strings larger than a chunk, plain and escaped
// (an escaped piece needs up to six times its size of room), at the start and after other text.
// Long lists make the writer foresee their text from their first elements: the rows with large
// pieces after short ones, and short after large, foresee too little and too much.
TEST(Marshal, LargeTextsOfPiecesOfEverySize) {
  const std::string plain(100 * 1024, 'p');
  const std::string quotes(30 * 1024, '"');
  const std::string escaped_quotes = [&] {
    std::string s;
    for (std::size_t i = 0; i < quotes.size(); ++i) s += "\\\"";
    return s;
  }();
  // Six bytes of escape for each: a text under a block's size whose escaped form is larger.
  const std::string controls(11000, '\x01');
  std::string escaped_controls;
  for (std::size_t i = 0; i < controls.size(); ++i) escaped_controls += "\\u0001";
  std::vector<std::string> shorts;
  std::string shorts_text;
  // The pieces run from "s0" to "s19999", two to six bytes long, so chunk ends fall at varying
  // places within them. shorts_text carries commas only between its own elements, which lets the
  // rows splice it before or after the large strings.
  for (int i = 0; i < 20000; ++i) {
    shorts.push_back("s" + std::to_string(i));
    shorts_text += (i == 0 ? "\"" : ",\"") + shorts.back() + "\"";
  }
  // Takes head by value because it is extended and then moved into the list; shorts is passed in
  // and must stay intact for later rows.
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return List<std::string>(std::move(head));
  };
  check({
      {"one string larger than a chunk", compact(plain), "\"" + plain + "\""},
      {"an escaped one", compact(quotes), "\"" + escaped_quotes + "\""},
      {"control bytes escaped past a block", compact(controls), "\"" + escaped_controls + "\""},
      {"and after other text", compact(List<std::string>({plain, controls})),
       "[\"" + plain + "\",\"" + escaped_controls + "\"]"},
      {"short pieces only", compact(List<std::string>(shorts)), "[" + shorts_text + "]"},
      {"large pieces after short ones", compact(with(shorts, {plain, quotes, "end"})),
       "[" + shorts_text + ",\"" + plain + "\",\"" + escaped_quotes + "\",\"end\"]"},
      {"short pieces after large ones", compact(with({plain, quotes}, shorts)),
       "[\"" + plain + "\",\"" + escaped_quotes + "\"," + shorts_text + "]"},
  });
}

// Consuming gives marshal()'s text and leaves each record of a list zero once written, nested
// lists included; a pointee two records share is written in full both times.
TEST(Marshal, ConsumingWritesTheSameTextAndReleasesListedRecords) {
  // Builds a fresh tree on each call, with its own shared node. The one that is consumed thus has
  // nothing in common with the one that supplies the expected text.
  auto tree = [] {
    Node root;
    root.V = 1;
    auto shared = std::make_shared<Node>();
    shared->V = 7;
    shared->Kids = std::vector<Node>{Node{}};
    Node first;
    first.V = 2;
    first.Next = shared;
    first.Kids = std::vector<Node>{Node{}, Node{}};
    first.Kids->at(1).V = 3;
    Node second;
    // Both kids point to the same node, so its "v":7 and its own kids must show up twice in the
    // text. Releasing the first kid must not take the shared node's content away from the second.
    second.Next = shared;
    root.Kids = std::vector<Node>{first, second};
    return root;
  };
  const Node original = tree();
  const std::string want = compact(original);
  ASSERT_EQ(want, R"({"v":1,"kids":[{"v":2,"next":{"v":7,"kids":[{}]},"kids":[{},{"v":3}]},)"
                  R"({"next":{"v":7,"kids":[{}]}}]})");
  Node consumed = tree();
  Writer<Written::Released> writer;
  // The writer gets the address of a mutable record here, because it resets listed records as it
  // goes.
  ASSERT_TRUE(writer.value(reflect::type_of<Node>(), &consumed).ok());
  EXPECT_EQ(writer.take(), want);
  // The root is not an element of a list, so its own V survives. Its Kids list also keeps its
  // length of two, but both elements must equal a default Node, with the earlier V, Next and Kids
  // gone.
  EXPECT_EQ(consumed.V, 1);
  ASSERT_TRUE(consumed.Kids);
  EXPECT_EQ(*consumed.Kids, std::vector<Node>(2));
}

// A record written piece by piece, its members as Writer::members() gives them and a list's
// elements one at a time, is marshal()'s text; an element that cannot be written stops the
// writing with marshal()'s error.
TEST(Writer, PiecesMakeMarshalsText) {
  Node full;
  full.V = 1;
  full.Kids = std::vector<Node>(2);
  full.Kids->at(0).V = 2;
  full.Kids->at(1).Kids = std::vector<Node>{Node{}};
  const std::string want = compact(full);
  ASSERT_EQ(want, R"({"v":1,"kids":[{"v":2},{"kids":[{}]}]})");
  const reflect::Type& node = reflect::type_of<Node>();
  using W = Writer<Written::Kept>;
  auto write = [&](const Node& value) -> Result<std::string> {
    W writer;
    writer.begin_object();
    // members() yields a key, a type and the address of the value for each member. The caller has
    // to apply omitted() itself; skipping that check would write members that marshal() leaves
    // out.
    for (const W::Member& m : W::members(node, &value)) {
      if (W::omitted(m)) continue;
      writer.key(m.key);
      // Kids is recognized by its address, not by its key. The second condition sends an absent
      // list to value() and so guards the dereference in the loop below.
      if (m.value != &value.Kids || !value.Kids) {
        ZEFRA_TRY(writer.value(*m.type, m.value));
        continue;
      }
      writer.begin_array();
      // Each kid is handed over whole and no separator is written here: the writer places the
      // commas between elements and members itself.
      for (const Node& kid : *value.Kids) ZEFRA_TRY(writer.value(node, &kid));
      writer.end_array();
    }
    writer.end_object();
    return writer.take();
  };
  EXPECT_EQ(show(write(full)), want);
  Node empty;
  EXPECT_EQ(show(write(empty)), compact(empty));

  // Every member as members() places it and omitted() keeps it, written whole: empty members
  // without the mark stay, and members promoted through a null reference are not there at all.
  auto by_members = [](const reflect::Type& type, const void* value) -> Result<std::string> {
    W writer;
    writer.begin_object();
    for (const W::Member& m : W::members(type, value)) {
      if (W::omitted(m)) continue;
      writer.key(m.key);
      ZEFRA_TRY(writer.value(*m.type, m.value));
    }
    writer.end_object();
    return writer.take();
  };
  Omit omit_empty;
  Omit omit_full;
  omit_full.B = true;
  omit_full.S = "s";
  // The list exists but is empty, so omitted() has to drop it; "l" is absent from the row's
  // expected text.
  omit_full.L = std::vector<std::string>{};
  omit_full.M = std::map<std::string, Int>{{"k", 1}};
  const ByRef by_ref = by_reference(false);
  const ByRef by_ref_set = by_reference(true);
  Rich rich;
  // Holds both routes to one literal: marshal()'s text is compared here, and the text built member
  // by member is compared later by check(). The type is taken from the argument with const and
  // reference stripped, since value() works on an untyped address and needs the matching
  // description.
  auto row = [&](std::string name, const auto& value, std::string want) {
    const reflect::Type& type = reflect::type_of<std::remove_cvref_t<decltype(value)>>();
    EXPECT_EQ(compact(value), want) << name;
    return Case{std::move(name), show(by_members(type, &value)), std::move(want)};
  };
  check({
      row("omit-when-empty members left out", omit_empty, R"({"rec":{}})"),
      row("omit-when-empty members with values", omit_full,
          R"({"b":true,"s":"s","m":{"k":1},"rec":{}})"),
      row("empty members without the mark", Containers{},
          R"({"strings":null,"ports":null,"counts":null,"byProto":null,"byNumber":null,)"
          R"("byUnsigned":null,"ref":null,"raws":null,"rawRef":null,"sinks":null,)"
          R"("sinkRef":null,"sink":{}})"),
      row("promoted through a null reference", by_ref, R"({"n":3})"),
      row("promoted through a reference", by_ref_set, R"({"id":"m","n":3})"),
      row("inline null reference first", rich, compact(rich)),
  });

  W writer;
  // The number before the NaN is accepted, so the failure comes in the middle of an open array.
  // The message must still be the one marshal() gives for a bare NaN, with nothing added about the
  // position.
  writer.begin_array();
  ASSERT_TRUE(writer.value(reflect::type_of<std::int64_t>(), &full.V).ok());
  const double nan = std::nan("");
  const VoidResult failed = writer.value(reflect::type_of<double>(), &nan);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, marshal(nan).error().message);
}

TEST(MarshalIndent, LaysOutNestedValues) {
  // With prefix ">" and a tab as the unit, the prefix starts every line but the first, followed by
  // one tab per level. The second kid's list exists but is empty and must be omitted here as in
  // the compact form.
  Node tree;
  tree.V = 1;
  tree.Next = std::make_shared<Node>();
  tree.Next->V = 2;
  tree.Kids = std::vector<Node>{Node{}, Node{}};
  (*tree.Kids)[1].V = 3;
  (*tree.Kids)[1].Kids.emplace();

  Containers c;
  c.Strings.emplace();
  c.Counts = std::map<std::string, Int>{{"a", 1}};
  // The hook's own spacing is discarded and its text is laid out again at the depth where it
  // lands. "[ ]" closes up to "[]" instead of spreading over lines.
  c.Raws = std::vector<Raw>{Raw{"[ {}, [ ], {\"a\" : 1} ]", ""}};

  // Punctuation inside a string, as in "a:b,c", must not cause breaks or spaces. With both prefix
  // and unit empty, the line breaks and the space after each colon remain.
  check({
      {"tree", show(marshal_indent(tree, ">", "\t")),
       "{\n"
       ">\t\"v\": 1,\n"
       ">\t\"next\": {\n"
       ">\t\t\"v\": 2\n"
       ">\t},\n"
       ">\t\"kids\": [\n"
       ">\t\t{},\n"
       ">\t\t{\n"
       ">\t\t\t\"v\": 3\n"
       ">\t\t}\n"
       ">\t]\n"
       ">}"},
      {"empty containers and self-encoded text", show(marshal_indent(c, "", "  ")),
       R"({
  "strings": [],
  "ports": null,
  "counts": {
    "a": 1
  },
  "byProto": null,
  "byNumber": null,
  "byUnsigned": null,
  "ref": null,
  "raws": [
    [
      {},
      [],
      {
        "a": 1
      }
    ]
  ],
  "rawRef": null,
  "sinks": null,
  "sinkRef": null,
  "sink": {}
})"},
      {"scalar", show(marshal_indent(std::string("a:b,c"), "", "  ")), R"("a:b,c")"},
      {"empty record", show(marshal_indent(Always{}, "", "  ")), "{}"},
      {"no indent unit", show(marshal_indent(Outer{}, "", "")),
       "{\n\"first\": 0,\n\"id\": \"\",\n\"last\": 0\n}"},
      {"error", show(marshal_indent(Raw{"", "boom"}, "", "  ")),
       "error: json: error calling MarshalJSON for type sample.Raw: boom"},
  });
}

// The one-pass layout must equal laying out the compact text, for every shape of value.
TEST(MarshalIndent, EqualsCompactTextLaidOut) {
  Rich rich;
  rich.Meta = std::make_shared<Meta>();
  // Every structural character appears inside a string, where the layout must leave it alone.
  rich.Meta->Kind = "{[,:]}";
  rich.Omit = std::vector<Omit>{Omit{}, Omit{}};
  rich.Containers = std::make_shared<Containers>();
  // The inner string holds an escaped quote followed by "]". Code that took that quote for the end
  // of the string would read the bracket as closing a list.
  rich.Containers->Raws = std::vector<Raw>{Raw{"{\"x\":[[],{},[1,{\"y\":\"\\\"]\"}]]}", ""}};
  rich.Containers->Counts = std::map<std::string, Int>{{"a", 1}, {"b", 2}};
  rich.Node.Kids = std::vector<Node>{Node{}, Node{}};
  // An absent, an empty and a filled inner list sit side by side, so null, [] and a spread-out
  // list are all laid out at the same depth.
  rich.Nested = std::map<std::string, List<List<Int>>>{
      {"k", std::vector<List<Int>>{std::nullopt, std::vector<Int>{}, std::vector<Int>{1, 2}}}};
  // Deep enough for long indentation runs and a text larger than the writer's first block.
  Node* at = &rich.Node;
  for (int i = 0; i < 100; ++i) {
    at->Next = std::make_shared<Node>();
    at = at->Next.get();
    at->V = i;
  }
  auto flat = marshal(rich);
  ASSERT_TRUE(flat) << flat.error().message;
  for (auto [prefix, indent] : {std::pair<std::string, std::string>{"", "  "}, {"# ", "\t"}}) {
    std::string want;
    detail::Newlines newlines(prefix, indent);
    // The reference result comes from the compact text alone, starting at depth 0, and so does not
    // depend on the path through marshal_indent() that it is compared with.
    detail::append_laid_out(want, *flat, newlines, 0);
    EXPECT_EQ(show(marshal_indent(rich, prefix, indent)), want);
  }
}

// A text of many megabytes spans blocks larger than the pieces they are gathered in, some large
// enough to be given back as they are gathered: it comes out whole and in order, compact and
// laid out alike.
TEST(Marshal, ALongTextIsGatheredWhole) {
  std::vector<std::string> texts;
  std::string want = "[";
  for (int i = 0; i < 1700; ++i) {
    // Each text starts with its index and is padded to exactly 6000 bytes with letters that depend
    // on both position and index, so a lost, repeated or swapped piece changes the result. With
    // quotes, commas and brackets the whole comes to 10205101 bytes.
    std::string& text = texts.emplace_back(std::to_string(i) + ":");
    while (text.size() < 6000) text += static_cast<char>('a' + (text.size() + i) % 26);
    want += (i == 0 ? "\"" : ",\"") + text + "\"";
  }
  want += "]";
  const reflect::List<std::string> list = texts;
  // This local hides the compact() helper for the rest of the test.
  auto compact = marshal(list);
  ASSERT_TRUE(compact) << compact.error().message;
  ASSERT_EQ(compact->size(), want.size());
  // Compared as a plain truth value so that a mismatch does not print two texts of ten megabytes
  // each.
  EXPECT_TRUE(*compact == want);
  auto laid_out = marshal_indent(list, "", "");
  ASSERT_TRUE(laid_out) << laid_out.error().message;
  std::string lines = want;
  // The texts contain only digits, a colon and letters, so this three-byte pattern occurs only
  // between elements. The replacement is one byte longer, and the step of 3 lands on the next
  // element's opening quote, past the inserted break.
  for (std::size_t at = 0; (at = lines.find("\",\"", at)) != std::string::npos; at += 3) {
    lines.replace(at, 3, "\",\n\"");
  }
  // The brackets come last, and the closing one is found from the current size, since the earlier
  // replacements have lengthened the string.
  lines.replace(0, 1, "[\n");
  lines.replace(lines.size() - 1, 1, "\n]");
  EXPECT_TRUE(*laid_out == lines);
}

TEST(CompactValue, ChecksCompactsAndEscapes) {
  // Called directly, compact_value() reports the bare syntax error, without the MarshalJSON prefix
  // that marshal() puts before it. Escapes already in the input stay as written, and spaces within
  // strings are kept.
  check({
      {"spacing", show(compact_value(" { \"a\" : [ 1 , true , null ] } ")),
       R"({"a":[1,true,null]})"},
      {"html", show(compact_value("\"<a&b>\xe2\x80\xa9\"")), R"("\u003ca\u0026b\u003e\u2029")"},
      {"escapes kept", show(compact_value(R"(" \" \\ \n ")")), R"(" \" \\ \n ")"},
      {"invalid", show(compact_value("[1,]")),
       "error: invalid character ']' looking for beginning of value"},
  });
}

}  // namespace
}  // namespace zefra::json
