#include "state/fields.h"

#include <algorithm>
#include <cstring>

namespace zeltra {

namespace {

// A unit's entry in a table that holds `entries` per unit, the units one after another.
std::size_t table_index(Unit unit, int entries, int entry) {
  return static_cast<std::size_t>(unit_index(unit) * entries + entry);
}

}  // namespace

FieldDesc& status_field(Program& p, Unit unit, int entry) {
  return p.screens.status_fields[table_index(unit, kStatusEntries, entry)];
}
FieldDesc& preselect_field(Program& p, Unit unit, int entry) {
  return p.screens.preselect_fields[table_index(unit, kPreselectEntries, entry)];
}
FieldDesc& comm_field(Program& p, Unit unit, int entry) {
  return p.screens.comm_fields[table_index(unit, kCommEntries, entry)];
}

int entries_per_unit(Screen screen) {
  if (screen == Screen::Status) return kStatusEntries;
  if (screen == Screen::Preselect) return kPreselectEntries;
  return kCommEntries;
}

FieldDesc& screen_field(Program& p, Screen screen, Unit unit, int entry) {
  // A selection is always in range; clamp anyway so that a stray index cannot leave the table.
  entry = std::clamp(entry, 0, entries_per_unit(screen) - 1);
  if (screen == Screen::Status) return status_field(p, unit, entry);
  if (screen == Screen::Preselect) return preselect_field(p, unit, entry);
  return comm_field(p, unit, entry);
}

FieldDesc& selected_field(Program& p) {
  return screen_field(p, p.screens.current_screen, p.screens.sel_unit, p.screens.sel_entry);
}

namespace {
// The part of a text that fits the field.
std::string_view fitting(const FieldDesc& f, std::string_view text) {
  const std::size_t room = std::min<std::size_t>(f.capacity, FieldDesc::kValueSize);
  return text.substr(0, room > 0 ? room - 1 : 0);
}
}  // namespace

void update_field(FieldDesc& f, std::string_view text) {
  // Compared as it would be stored: an overlong value that is cut to the same text is no
  // change, so it is not redrawn at every reply.
  text = fitting(f, text);
  if (text == f.value) {
    f.shown = 1;
    return;
  }
  set_field_text(f, text);
  f.shown = 0;
}

std::string_view value_text(const FieldDesc& f) {
  return {f.value, strnlen(f.value, FieldDesc::kValueSize)};
}

std::string_view label_name(const FieldDesc& f) {
  std::string_view label(f.label);
  label = label.substr(0, label.find('='));
  const std::size_t first = label.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return label.substr(first, label.find_last_not_of(' ') - first + 1);
}

void set_field_text(FieldDesc& f, std::string_view text) {
  text = fitting(f, text);
  if (!text.empty()) std::memmove(f.value, text.data(), text.size());
  f.value[text.size()] = '\0';
}

void invalidate_page(Program& p) {
  ScreenState& s = p.screens;
  switch (s.current_screen) {
    case Screen::Status:
      for (auto& f : s.status_fields) f.shown = 0;
      break;
    case Screen::Preselect:
      for (Unit u : {Unit::A, Unit::B})
        for (int e = 0; e < kPreselectEntries; ++e) preselect_field(p, u, e).shown = 0;
      break;
    case Screen::CommUtil:
      for (auto& f : s.comm_fields) f.shown = 0;
      break;
    default:
      break;
  }
}

EntryRange fault_entries(Unit unit) {
  return unit == Unit::Switch ? kSwitchFaultEntries : kUnitFaultEntries;
}

void clear_fault_marks(Program& p) {
  for (Unit u : kUnits) {
    const EntryRange flags = fault_entries(u);
    for (int e = flags.first; e <= flags.last; ++e) status_field(p, u, e).fault_latched = 0;
  }
  invalidate_page(p);
}

}  // namespace zeltra
