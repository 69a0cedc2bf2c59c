// SPDX-License-Identifier: Apache-2.0
// The kinds of a version, read from its entries file so that each kind is written once, as its
// API_OBJECT entry. expand_entries.h turns an entries file into an EntryList; KindsOf takes its
// kinds, in the order of the entries.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace zefra::api {

// A list of types, to be walked one type at a time or handed on whole.
template <class... Types>
struct TypeList {
  static constexpr std::size_t size = sizeof...(Types);
  // f.template operator()<T>() for each type, in order.
  template <class F>
  static void each(F&& f) {
    (f.template operator()<Types>(), ...);
  }
  // f.template operator()<Types...>().
  template <class F>
  static decltype(auto) apply(F&& f) {
    return f.template operator()<Types...>();
  }
};

// One record of an entries file, and whether it is a kind.
template <class Record, bool IsKind>
struct Entry {
  using type = Record;
  static constexpr bool kind = IsKind;
};

template <class... Entries>
struct EntryList {};

template <class... A, class... B>
EntryList<A..., B...> operator+(EntryList<A...>, EntryList<B...>);

// The list of one entry, as expand_entries.h writes it.
template <class Record, bool IsKind>
EntryList<Entry<Record, IsKind>> entry();

namespace detail {

template <class E>
using IfKind = std::conditional_t<E::kind, EntryList<E>, EntryList<>>;

template <class... E>
auto kind_entries(EntryList<E...>) -> decltype((EntryList<>{} + ... + IfKind<E>{}));

template <class... E>
TypeList<typename E::type...> types_of(EntryList<E...>);

}  // namespace detail

// The kinds of an entry list, in the order of the entries.
template <class Entries>
using KindsOf = decltype(detail::types_of(detail::kind_entries(std::declval<Entries>())));

// Every record of an entry list, kinds included, in the order of the entries.
template <class Entries>
using AllRecordsOf = decltype(detail::types_of(std::declval<Entries>()));

}  // namespace zefra::api
