// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/conversion/internal/decisions.h"

#include <algorithm>
#include <mutex>

namespace zefra::conversion::detail {

using reflect::Field;
using reflect::FieldPath;
using reflect::Kind;
using reflect::Type;

namespace {

// Decides once for each pair of source and destination types how a value is converted, and keeps
// the answer. A lookup goes from resolve to decide, which calls make_decision on a miss; that
// picks a step and, for two records, attaches the field plan from plan_for. Decisions and plans
// sit in separate maps, each under its own shared mutex, and are handed out by reference, so
// neither may be destroyed while a caller can still hold one.
bool is_numeric(Kind k) { return k == Kind::Int || k == Kind::Uint || k == Kind::Float; }
bool is_text(Kind k) { return k == Kind::String || k == Kind::Bytes; }

// The order of tests is the priority: a registered function wins even over plain assignment
// between equal types. Int to String gives IntText, while Float to String matches no case and ends
// as CannotCopy.
Step step_for(const Type& st, const Type& dt, const ConversionFunc* fn, bool identical_records) {
  if (fn != nullptr) return Step::Call;
  if (&st == &dt) return Step::Assign;
  if (is_numeric(st.kind) && is_numeric(dt.kind)) return Step::Number;
  if (is_text(dt.kind)) {
    if (is_text(st.kind)) return Step::Text;
    if (st.kind == Kind::Int) return Step::IntText;
    if (st.kind == Kind::Uint) return Step::UintText;
  }
  if (st.kind == Kind::Bool && dt.kind == Kind::Bool) return Step::Bool;
  if (st.kind == Kind::Record && dt.kind == Kind::Record) {
    return identical_records ? Step::CopyFields : Step::Record;
  }
  switch (dt.kind) {
    case Kind::Map:
      return st.kind == Kind::Map ? Step::Map : Step::CannotCopy;
    case Kind::Pointer:
      return st.kind == Kind::Pointer ? Step::Pointer : Step::CannotCopy;
    case Kind::List:
      return st.kind == Kind::List ? Step::List : Step::CannotCopy;
    default:
      return Step::CannotCopy;
  }
}

}  // namespace

// Decisions are moved aside, not destroyed, because links and callers may still point at them.
// Plans stay, since they depend on the two types alone and not on functions or names.
void DecisionTable::retire() {
  std::unique_lock lock(decisions_mutex_);
  for (auto& [pair, decision] : decisions_) retired_.push_back(std::move(decision));
  decisions_.clear();
}

const Decision& DecisionTable::resolve(Decision::Link& link, const Type& st,
                                       const Type& dt) const {
  const Decision& d = decide(st, dt);
  // Release order makes the finished decision visible to a thread that loads the link with
  // acquire.
  link.store(&d, std::memory_order_release);
  return d;
}

const Decision& DecisionTable::decide(const Type& st, const Type& dt) const {
  TypePair key{&st, &dt};
  {
    std::shared_lock lock(decisions_mutex_);
    if (auto it = decisions_.find(key); it != decisions_.end()) return *it->second;
  }
  // Built without holding the decisions lock, so two threads may both do the work.
  std::unique_ptr<Decision> d = make_decision(st, dt);
  std::unique_lock lock(decisions_mutex_);
  // Another thread may have decided the same pair meanwhile: the first decision stays.
  auto [it, inserted] = decisions_.try_emplace(key, std::move(d));
  return *it->second;
}

std::unique_ptr<Decision> DecisionTable::make_decision(const Type& st, const Type& dt) const {
  auto d = std::make_unique<Decision>();
  d->st = &st;
  d->dt = &dt;
  if (auto fn = funcs_.find(TypePair{&st, &dt}); fn != funcs_.end()) d->fn = &fn->second;
  d->names_match = names_(st) == names_(dt);
  if (st.kind == Kind::Record && dt.kind == Kind::Record) {
    d->plan = &plan_for(st, dt);
    // One link for each entry of both walk orders: 3 destination and 2 source fields give 5.
    d->fields = std::make_unique<Decision::Link[]>(d->plan->dest_order.size() +
                                                   d->plan->source_order.size());
  }
  d->step = step_for(st, dt, d->fn, d->plan != nullptr && d->plan->identical);
  d->nullable = d->step == Step::List || d->step == Step::Map || d->step == Step::Pointer;
  return d;
}

const RecordPlan& DecisionTable::plan_for(const Type& st, const Type& dt) const {
  TypePair key{&st, &dt};
  {
    std::shared_lock lock(plans_mutex_);
    auto it = plans_.find(key);
    if (it != plans_.end()) return *it->second;
  }
  auto plan = std::make_unique<RecordPlan>();
  auto side = [](std::optional<FieldPath> path) -> std::optional<RecordPlan::Side> {
    if (!path) return std::nullopt;
    const Field& f = *path->field;
    // A single index means the record's own field. A promoted field has a longer path, and its
    // offset counts from the embedded record, so it can't be used from the outer one.
    const bool direct = path->indices.size() == 1;
    return RecordPlan::Side{std::move(*path), &f.type(), f.tag, direct, f.offset};
  };
  auto add = [&side](std::vector<RecordPlan::Match>& order, std::string_view name,
                     std::optional<FieldPath> src, std::optional<FieldPath> dest) {
    order.push_back({name, side(std::move(src)), side(std::move(dest))});
  };
  for (std::size_t i = 0; i < dt.fields.size(); ++i) {
    const Field& f = dt.fields[i];
    add(plan->dest_order, f.name, reflect::find_field(st, f.name), FieldPath{&f, {i}});
  }
  for (std::size_t i = 0; i < st.fields.size(); ++i) {
    const Field& f = st.fields[i];
    add(plan->source_order, f.name, FieldPath{&f, {i}}, reflect::find_field(dt, f.name));
  }
  for (std::size_t i = 0; i < plan->dest_order.size(); ++i) {
    for (std::size_t j = 0; j < plan->dest_order.size(); ++j) {
      const auto& a = plan->dest_order[i].src;
      const auto& b = plan->dest_order[j].src;
      // A source path that equals or begins another is read twice: {0} and {0, 1} overlap, so
      // moving out the first would empty the second. Source order needs no such test, as its paths
      // {i} are distinct.
      if (i == j || !a || !b || a->path.indices.size() > b->path.indices.size()) continue;
      if (std::equal(a->path.indices.begin(), a->path.indices.end(), b->path.indices.begin())) {
        plan->dest_order_reads_once = false;
      }
    }
  }
  // Position counts too: the same fields in another order are not identical.
  plan->identical = st.fields.size() == dt.fields.size();
  for (std::size_t i = 0; plan->identical && i < st.fields.size(); ++i) {
    const Field& a = st.fields[i];
    const Field& b = dt.fields[i];
    plan->identical =
        a.name == b.name && &a.type() == &b.type() && a.tag == b.tag && a.embedded == b.embedded;
  }
  // Records that serialise themselves without described fields are opaque: never identical.
  if (st.fields.empty() && (st.hooks.marshal_json != nullptr || dt.hooks.marshal_json != nullptr)) {
    plan->identical = false;
  }
  if (plan->identical) {
    for (std::size_t i = 0; i < dt.fields.size(); ++i) {
      const Field& f = dt.fields[i];
      // Both types share the field's operations, but its offset may differ, so each side's is
      // kept.
      plan->copies.push_back(
          {st.fields[i].offset, f.offset, f.type().ops.assign, f.type().ops.move});
    }
  }
  std::unique_lock lock(plans_mutex_);
  auto [it, inserted] = plans_.try_emplace(key, std::move(plan));
  return *it->second;
}

}  // namespace zefra::conversion::detail
