// Goals: conversion to internal and back within 5x of a plain typed copy; Decode within 3x of
// libyaml's parser alone over the same bytes; EncodeToVersion at least as fast as
// nlohmann::json's dump of the same content.
#include <benchmark/benchmark.h>
#include <yaml.h>

#include <nlohmann/json.hpp>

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

  Fixture() {
    v1beta1::Register();
    internal = std::make_shared<api::PodList>(api::testing::pod_list(kPods));
    external = std::make_shared<v1beta1::PodList>();
    if (!api::Scheme().Convert(Object::of(internal), Object::of(external)).ok()) std::abort();
    auto data = v1beta1::Codec().Encode(Object::of(internal));
    if (!data.ok()) std::abort();
    json = std::move(*data);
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
  for (auto _ : state) {
    auto obj = api::Scheme().Decode(f.json);
    if (!obj.ok()) state.SkipWithError(obj.error().message.c_str());
    benchmark::DoNotOptimize(obj);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.json.size()));
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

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
