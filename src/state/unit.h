#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zeltra {

// The units on the line. Each has an index (the enumerator's number: the per-unit arrays, the
// field tables' columns); unit_index and unit_of_index are the conversions, and PerUnit is
// the array indexed by the unit.
enum class Unit : uint8_t {
  Switch = 0,
  A = 1,  // the one transceiver of the single set-up
  B = 2,
};
constexpr std::size_t kUnitCount = 3;
constexpr std::array<Unit, kUnitCount> kUnits{Unit::Switch, Unit::A, Unit::B};

constexpr int unit_index(Unit u) { return static_cast<int>(u); }
// The unit of an index; none for an index outside 0-2.
constexpr std::optional<Unit> unit_of_index(int index) {
  if (index < 0 || index >= static_cast<int>(kUnitCount)) return std::nullopt;
  return static_cast<Unit>(index);
}

// The unit `steps` places after `u` in the order switch, A, B, round again after B (a negative
// count goes back).
constexpr Unit cycled_unit(Unit u, int steps) {
  constexpr int n = static_cast<int>(kUnitCount);
  return kUnits[static_cast<std::size_t>(((unit_index(u) + steps) % n + n) % n)];
}

// One value per unit (switch, A, B).
template <typename T>
struct PerUnit {
  std::array<T, kUnitCount> values{};
  constexpr T& operator[](Unit u) { return values[static_cast<std::size_t>(unit_index(u))]; }
  constexpr const T& operator[](Unit u) const {
    return values[static_cast<std::size_t>(unit_index(u))];
  }
  // The values in unit order, for what is done to every unit's alike.
  constexpr auto begin() { return values.begin(); }
  constexpr auto end() { return values.end(); }
  constexpr auto begin() const { return values.begin(); }
  constexpr auto end() const { return values.end(); }
};

}  // namespace zeltra
