// SPDX-License-Identifier: Apache-2.0
// One registered scheme used from several threads at once. Built with ThreadSanitizer as well
// (scripts/test.sh), where a data race anywhere below fails the run.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/testing_objects.h"
#include "zefra/pkg/runtime/print.h"

namespace zefra::api::v1beta1 {
namespace {

using runtime::Object;
namespace t = api::testing;
using t::own;

// Internal objects of many kinds, with every kind of field filled.
std::vector<Object> objects() {
  api::PodList two_pods = t::pod_list(2);
  two_pods.Items->at(1).TypeMeta.ResourceVersion.clear();
  api::EventList events;
  events.TypeMeta = t::meta("events", 0);
  events.Items = std::vector<api::Event>{t::event(1), t::event(2)};
  return {own(two_pods),           own(t::pod(1)),     own(t::replication_controller(1)),
          own(t::service(1)),      own(t::minion(1)),  own(t::status(1)),
          own(t::endpoints(1)),    own(events),        own(t::bound_pod(1)),
          own(api::PodList{}),     own(t::manifest(1))};
}

std::string text(const Result<std::string>& r) { return r ? *r : "error: " + r.error().message; }
template <class T>
std::string text(const Result<T>& r) {
  return r ? std::string("ok") : "error: " + r.error().message;
}
std::string text(const VoidResult& r) { return r ? std::string("ok") : "error: " + r.error().message; }

// What the scheme gives for `obj`, which is only read: its encoding, both printed forms, and
// the objects decoded, converted, filled and copied from them, each written again.
std::vector<std::string> uses(const Object& obj) {
  const runtime::Scheme& scheme = api::Scheme();
  std::vector<std::string> seen;
  const Result<std::string> data = scheme.EncodeToVersion(obj, "v1beta1");
  seen.push_back(text(data));
  const Result<std::string> yaml = runtime::encode_yaml(scheme, obj, "v1beta1");
  seen.push_back(text(yaml));
  seen.push_back(text(runtime::encode_indented_json(scheme, obj, "v1beta1")));
  if (!data.ok() || !yaml.ok()) return seen;
  for (const std::string& form : {*data, *yaml}) {
    auto decoded = scheme.Decode(form);
    seen.push_back(text(decoded));
    if (!decoded.ok()) continue;
    seen.push_back(text(scheme.EncodeToVersion(*decoded, "")));
    auto kind = scheme.ObjectVersionAndKind(*decoded);
    auto external = scheme.New("v1beta1", kind->kind);
    seen.push_back(text(scheme.Convert(*decoded, *external)));
    seen.push_back(text(scheme.EncodeToVersion(*external, "v1beta1")));
    auto filled = scheme.New("", kind->kind);
    seen.push_back(text(scheme.DecodeInto(form, *filled)));
    seen.push_back(text(runtime::encode_yaml(scheme, *filled, "v1beta1")));
    auto copy = scheme.Copy(*external);
    seen.push_back(text(copy));
    if (copy.ok()) seen.push_back(text(runtime::encode_indented_json(scheme, *copy, "v1beta1")));
  }
  return seen;
}

// Threads started together register the kinds (each call returns once they are registered),
// then use one scheme and share the objects they only read: each sees what one thread alone
// sees. They start at once so that what the layers below derive once and keep (member lists,
// conversion plans) is first derived by several of them at the same time.
TEST(Threads, OneSchemeServesManyThreadsAtOnce) {
  const std::vector<Object> shared = objects();
  constexpr int kThreads = 8;
  constexpr int kRounds = 2;
  std::vector<std::vector<std::string>> seen(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int id = 0; id < kThreads; ++id) {
    threads.emplace_back([&, id] {
      start.arrive_and_wait();
      Register();
      for (int round = 0; round < kRounds; ++round) {
        for (const Object& obj : shared) {
          for (std::string& s : uses(obj)) seen[id].push_back(std::move(s));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<std::string> alone;
  for (int round = 0; round < kRounds; ++round) {
    for (const Object& obj : shared) {
      for (std::string& s : uses(obj)) alone.push_back(std::move(s));
    }
  }
  ASSERT_GT(alone.size(), shared.size() * 3 * kRounds);
  for (int id = 0; id < kThreads; ++id) {
    ASSERT_EQ(seen[id].size(), alone.size()) << "thread " << id;
    for (std::size_t i = 0; i < alone.size(); ++i) {
      ASSERT_EQ(seen[id][i], alone[i]) << "thread " << id << ", use " << i;
    }
  }
  // The shared objects were only read.
  const std::vector<Object> fresh = objects();
  for (std::size_t i = 0; i < shared.size(); ++i) {
    EXPECT_EQ(text(api::Scheme().EncodeToVersion(shared[i], "")),
              text(api::Scheme().EncodeToVersion(fresh[i], "")));
  }
}

}  // namespace
}  // namespace zefra::api::v1beta1
