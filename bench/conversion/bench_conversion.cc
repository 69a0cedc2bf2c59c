// SPDX-License-Identifier: Apache-2.0
// Goals: conversion to internal and back within 5x of a plain typed copy; Decode of JSON data at
// least 3x faster than libyaml's parser alone over the same bytes, and the YAML reader on JSON
// within 2x of the JSON reader filling the same records; EncodeToVersion at least as fast as
// nlohmann::json's dump of the same content. Decoding YAML data is measured too.
#include <benchmark/benchmark.h>
#include <yaml.h>

#include <nlohmann/json.hpp>

#include "zefra/base/json/json.h"
#include "zefra/base/yaml/reader.h"
#include "zefra/base/yaml/reader_testing.h"
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/testing_objects.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace {

using zefra::runtime::Object;
namespace api = zefra::api;
namespace v1beta1 = zefra::api::v1beta1;

constexpr int kPods = 1000;

struct Fixture {
  std::shared_ptr<api::PodList> internal;
  std::shared_ptr<v1beta1::PodList> external;
  std::string json;
  std::string yaml;  // the same document as YAML
  // Two copies of the JSON text at other places, read in turn: the reader keeps the events of the
  // text it read last, which a loop over one text would measure instead of reading.
  std::string json_copies[2];
  std::string pod_json;  // the list's first pod alone, about a kilobyte

  Fixture() {
    v1beta1::Register();
    internal = std::make_shared<api::PodList>(api::testing::pod_list(kPods));
    external = std::make_shared<v1beta1::PodList>();
    if (!api::Scheme().Convert(Object::of(internal), Object::of(external)).ok()) std::abort();
    auto data = v1beta1::Codec().Encode(Object::of(internal));
    if (!data.ok()) std::abort();
    json = std::move(*data);
    json_copies[0] = json;
    json_copies[1] = json;
    auto pod =
        v1beta1::Codec().Encode(Object::of(std::make_shared<api::Pod>((*internal->Items)[0])));
    if (!pod.ok()) std::abort();
    pod_json = std::move(*pod);
    auto document = zefra::yaml::parse_dynamic(json);
    if (!document.ok()) std::abort();
    auto as_yaml = zefra::yaml::marshal_dynamic(*document);
    if (!as_yaml.ok()) std::abort();
    yaml = std::move(*as_yaml);
  }
};

const Fixture& fixture() {
  static const Fixture* f = new Fixture();
  return *f;
}

void BM_ConvertToInternalAndBack(benchmark::State& state) {
  const Fixture& f = fixture();
  Object external = Object::of(f.external);
  for (auto _ : state) {
    auto internal = std::make_shared<api::PodList>();
    auto back = std::make_shared<v1beta1::PodList>();
    if (!api::Scheme().Convert(external, Object::of(internal)).ok()) state.SkipWithError("to");
    if (!api::Scheme().Convert(Object::of(internal), Object::of(back)).ok())
      state.SkipWithError("back");
    benchmark::DoNotOptimize(back.get());
  }
}
BENCHMARK(BM_ConvertToInternalAndBack)->Unit(benchmark::kMillisecond);

// The floor: two typed copies of the same list, as a hand-written conversion there and back
// would make at best.
void BM_TypedCopyTwice(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    v1beta1::PodList there = *f.external;
    benchmark::DoNotOptimize(&there);
    v1beta1::PodList back = there;
    benchmark::DoNotOptimize(&back);
  }
}
BENCHMARK(BM_TypedCopyTwice)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
  const Fixture& f = fixture();
  std::size_t turn = 0;
  for (auto _ : state) {
    auto obj = api::Scheme().Decode(f.json_copies[turn++ % 2]);
    if (!obj.ok()) state.SkipWithError(obj.error().message.c_str());
    benchmark::DoNotOptimize(obj);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.json.size()));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

// Decodes the same text at every iteration.
void decode_each_time(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto obj = api::Scheme().Decode(text);
    if (!obj.ok()) state.SkipWithError(obj.error().message.c_str());
    benchmark::DoNotOptimize(obj);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// A small text: what each decoding costs beside the bytes it reads.
void BM_DecodeSmall(benchmark::State& state) { decode_each_time(state, fixture().pod_json); }
BENCHMARK(BM_DecodeSmall);

void BM_DecodeYaml(benchmark::State& state) { decode_each_time(state, fixture().yaml); }
BENCHMARK(BM_DecodeYaml)->Unit(benchmark::kMillisecond);

// The YAML reader alone filling the external records from the JSON text, by its JSON event
// source and by libyaml's parser.
void BM_YamlReaderOnJson(benchmark::State& state) {
  const Fixture& f = fixture();
  std::size_t turn = 0;
  for (auto _ : state) {
    v1beta1::PodList list;
    auto read = zefra::yaml::unmarshal(f.json_copies[turn++ % 2], list);
    if (!read.ok()) state.SkipWithError(read.error().message.c_str());
    benchmark::DoNotOptimize(&list);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.json.size()));
}
BENCHMARK(BM_YamlReaderOnJson)->Unit(benchmark::kMillisecond);

void BM_YamlReaderOnJsonViaLibyaml(benchmark::State& state) {
  const Fixture& f = fixture();
  const auto& type = zefra::reflect::type_of<v1beta1::PodList>();
  for (auto _ : state) {
    v1beta1::PodList list;
    auto read = zefra::yaml::detail::unmarshal_with_libyaml(f.json, type, &list);
    if (!read.ok()) state.SkipWithError(read.error().message.c_str());
    benchmark::DoNotOptimize(&list);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.json.size()));
}
BENCHMARK(BM_YamlReaderOnJsonViaLibyaml)->Unit(benchmark::kMillisecond);

// The reference: the project's JSON reader filling the same records from the same bytes.
void BM_JsonReader(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    v1beta1::PodList list;
    auto read = zefra::json::unmarshal(f.json, list);
    if (!read.ok()) state.SkipWithError(read.error().message.c_str());
    benchmark::DoNotOptimize(&list);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.json.size()));
}
BENCHMARK(BM_JsonReader)->Unit(benchmark::kMillisecond);

// The floor: libyaml's parser producing every event of the same bytes, doing nothing with them.
void BM_LibyamlParseOnly(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(f.json.data()),
                                 f.json.size());
    bool done = false;
    while (!done) {
      yaml_event_t event;
      if (!yaml_parser_parse(&parser, &event)) {
        state.SkipWithError("libyaml");
        break;
      }
      done = event.type == YAML_STREAM_END_EVENT;
      yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.json.size()));
}
BENCHMARK(BM_LibyamlParseOnly)->Unit(benchmark::kMillisecond);

void BM_EncodeToVersion(benchmark::State& state) {
  const Fixture& f = fixture();
  Object internal = Object::of(f.internal);
  for (auto _ : state) {
    auto data = api::Scheme().EncodeToVersion(internal, "v1beta1");
    if (!data.ok()) state.SkipWithError(data.error().message.c_str());
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.json.size()));
}
BENCHMARK(BM_EncodeToVersion)->Unit(benchmark::kMillisecond);

// The reference: nlohmann::json writing a document of the same content (built once from the
// same JSON text) as compact text.
void BM_NlohmannDump(benchmark::State& state) {
  const Fixture& f = fixture();
  nlohmann::ordered_json doc = nlohmann::ordered_json::parse(f.json);
  for (auto _ : state) {
    std::string text = doc.dump();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.json.size()));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace
