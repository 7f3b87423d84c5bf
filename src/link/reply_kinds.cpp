#include "link/reply_kinds.h"

#include <cstddef>
#include <iterator>

#include "link/decoders.h"
#include "link/page_forms.h"

namespace zeltra {

namespace {

using K = ReplyKind;

constexpr ReplyKindInfo kReplyKinds[] = {
    {K::None, nullptr, {}},
    {K::SwitchId, decode_switch_id, {form::switch_id}},
    {K::SwitchOperating, decode_switch_operating, {form::switch_operating}},
    {K::SwitchMonitor, decode_switch_monitor, {form::hex<8>}},
    {K::SwitchFaults, decode_switch_faults, {form::switch_faults, true}},
    {K::UnitIdA, decode_unit_id_a, {form::unit_id}},
    {K::UnitIdB, decode_unit_id_b, {form::unit_id}},
    {K::UnitOperating, decode_unit_operating, {form::unit_operating}},
    {K::UnitMonitor, decode_unit_monitor, {form::hex<16>}},
    {K::UnitFaults, decode_unit_faults, {form::unit_faults, true}},
    {K::Preselects, decode_preselects, {form::preselects}},
    {K::Address, decode_address, {form::address}},
    {K::Baud, decode_baud, {form::baud_rate}},
    {K::Parity, decode_parity, {form::parity}},
    {K::Lock, decode_lock, {form::lock}},
    {K::Rfj, decode_rfj, {form::byte_number}},
    {K::Rsw, decode_rsw, {form::rsw}},
    {K::Lfe, decode_lfe, {form::on_off}},
    {K::Lpe, decode_lpe, {form::on_off}},
    {K::Xfe, decode_xfe, {form::on_off}},
    {K::Programmed, decode_programmed, {form::programmed}},
};

// Row i is kind i, and every kind has its row. (That every kind but None has a decoder and a
// form check, so that none falls back to taking any text, the link tests check: the compiler
// does not compare a function's address with nullptr here.)
constexpr bool every_kind_in_its_row() {
  for (std::size_t i = 0; i < std::size(kReplyKinds); ++i) {
    if (static_cast<std::size_t>(kReplyKinds[i].kind) != i) return false;
  }
  return true;
}
static_assert(std::size(kReplyKinds) == kReplyKindCount, "a reply kind without its row");
static_assert(every_kind_in_its_row(), "the reply kinds' rows out of the kinds' order");

}  // namespace

const ReplyKindInfo& reply_kind_info(ReplyKind kind) {
  return kReplyKinds[static_cast<std::size_t>(kind)];
}

}  // namespace zeltra
