// SPDX-License-Identifier: Apache-2.0
// The kinds of a version, read from its entries file so that each kind is written once: an
// API_OBJECT entry, API_OBJECT(Name, internal, v1beta1), gives the kind's place in the
// registration of each version (1 for the first kind registered). expand_entries.h turns an
// entries file into an EntryList; KindsOf puts its kinds in a version's registration order.
#pragma once

#include <array>
#include <cstddef>
#include <tuple>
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

enum class Version { kInternal, kV1beta1 };

// One record of an entries file; a kind carries its registration places.
template <class Record, bool IsKind, int InternalPlace = 0, int V1beta1Place = 0>
struct Entry {
  using type = Record;
  static constexpr bool kind = IsKind;
  static constexpr int place(Version version) {
    return version == Version::kInternal ? InternalPlace : V1beta1Place;
  }
};

template <class... Entries>
struct EntryList {};

template <class... A, class... B>
EntryList<A..., B...> operator+(EntryList<A...>, EntryList<B...>);

// The list of one entry, as expand_entries.h writes it.
template <class Record, bool IsKind, int InternalPlace = 0, int V1beta1Place = 0>
EntryList<Entry<Record, IsKind, InternalPlace, V1beta1Place>> entry();

namespace detail {

template <class E>
using IfKind = std::conditional_t<E::kind, EntryList<E>, EntryList<>>;

template <class... E>
auto kind_entries(EntryList<E...>) -> decltype((EntryList<>{} + ... + IfKind<E>{}));

template <class... E>
TypeList<typename E::type...> types_of(EntryList<E...>);

// Whether the places are 1, 2, ... N, each once.
template <std::size_t N>
constexpr bool places_are_a_sequence(const std::array<int, N>& places) {
  std::array<bool, N> taken{};
  for (int place : places) {
    if (place < 1 || place > static_cast<int>(N) || taken[place - 1]) return false;
    taken[place - 1] = true;
  }
  return true;
}

// Where each place's entry is in the list: entry_at[place - 1].
template <std::size_t N>
constexpr std::array<std::size_t, N> entries_by_place(const std::array<int, N>& places) {
  std::array<std::size_t, N> entry_at{};
  for (std::size_t i = 0; i < N; ++i) entry_at[places[i] - 1] = i;
  return entry_at;
}

template <Version version, class... E>
struct RegistrationOrder {
  static constexpr std::array<int, sizeof...(E)> places = {E::place(version)...};
  static_assert(places_are_a_sequence(places),
                "the kinds of a version must take the places 1, 2, ... N, each exactly once");
  static constexpr std::array<std::size_t, sizeof...(E)> entry_at = entries_by_place(places);
  template <std::size_t... I>
  static auto kinds(std::index_sequence<I...>)
      -> TypeList<typename std::tuple_element_t<entry_at[I], std::tuple<E...>>::type...>;
  using type = decltype(kinds(std::make_index_sequence<sizeof...(E)>{}));
};

template <Version version, class... E>
auto in_registration_order(EntryList<E...>) -> typename RegistrationOrder<version, E...>::type;

}  // namespace detail

// The kinds of an entry list, in the version's registration order.
template <class Entries, Version version>
using KindsOf =
    decltype(detail::in_registration_order<version>(detail::kind_entries(std::declval<Entries>())));

// Every record of an entry list, kinds included, in the order of the entries.
template <class Entries>
using AllRecordsOf = decltype(detail::types_of(std::declval<Entries>()));

}  // namespace zefra::api
