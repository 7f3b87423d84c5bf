/*
 * The state is one NUL-terminated text per unit in link.reported_address, where an empty text
 * means that no report waits.
 */
#include "link/address_reports.h"

#include <cstring>

#include "state/fields.h"

namespace zeltra {

bool address_confirmed(Program& p, Unit unit, std::string_view reported) {
  char* waiting = p.link.reported_address[unit];
  constexpr std::size_t kCapacity = sizeof p.link.reported_address[Unit::Switch];
  if (reported == value_text(comm_field(p, unit, 0))) {
    waiting[0] = '\0';
    return true;
  }
  const bool agrees = !reported.empty() && reported == std::string_view(waiting, strnlen(waiting, kCapacity));
  // An agreeing report empties the slot, and so does one too long for it, since a shortened copy
  // could never match the full text next time.
  const std::size_t n = agrees || reported.size() >= kCapacity ? 0 : reported.size();
  if (n > 0) std::memcpy(waiting, reported.data(), n);
  waiting[n] = '\0';
  return agrees;
}

bool address_pending(const Program& p, Unit unit) {
  return p.link.reported_address[unit][0] != '\0';
}

void forget_address_report(Program& p, Unit unit) { p.link.reported_address[unit][0] = '\0'; }

}  // namespace zeltra
