// The simulator's orders: a small command language over the equipment model, used by the
// prompt, by scenario files and by tests. One table holds every order with its usage, so
// help, the usage errors and the parser are the same list.
#include "sim/orders.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <vector>

#include "sim/formats.h"
#include "sim/order_values.h"
#include "sim/setting_args.h"

namespace zeltra::sim {

// The order's words once checked against its form.
struct OrderCall {
  // The references are borrowed from run(), so a call must not be kept after the order returns.
  OrderTarget& target;
  UnitId unit;                          // when the form has one
  const std::vector<std::string>& w;    // upper case; w[0] is the order
  const std::vector<std::string>& raw;  // as written
  Equipment& eq() const { return target.equipment; }
};

// Done (with a text to show, often none), the order's usage not kept, or refused for the
// reason given. An order that ends in anything but Done has changed nothing.
struct OrderResult {
  // Usage makes run() print the order's usage line, while Refused prints the text given here. Both
  // come out behind "error: ".
  enum class Kind { Done, Usage, Refused };
  Kind kind = Kind::Done;
  std::string text;
};

namespace {

constexpr std::size_t kMaxSoftwareText = 24;
// Help texts start two characters beyond this, since make_help() adds the indent of the order's
// name.
constexpr std::size_t kHelpColumn = 34;
constexpr const char* kUnitsHint = " (units: S, A, B; single set-up: A)";

using R = OrderResult;
R done(std::string text = {}) { return {R::Kind::Done, std::move(text)}; }
R usage() { return {R::Kind::Usage, {}}; }
R refused(std::string why) { return {R::Kind::Refused, std::move(why)}; }

std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // A run of blanks yields no empty words. The clear() is needed because a moved-from string
      // has no promised content, and the next word is built in it.
      if (!w.empty()) words.push_back(std::move(w)), w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(std::move(w));
  return words;
}

std::string upper(std::string s) {
  // The cast matters: toupper is undefined for negative values, which a plain char may hold for
  // bytes above 127.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Expects upper case. T is another word for A, where the lone transceiver of a single set-up is
// kept. Whether the unit exists in the present set-up is checked by run().
std::optional<UnitId> unit_of(const std::string& w) {
  if (w == "S" || w == "SWU" || w == "SWITCH") return UnitId::Switch;
  if (w == "A" || w == "T") return UnitId::A;
  if (w == "B") return UnitId::B;
  return std::nullopt;
}

// The index found is the one FaultFlags takes for set_fault and set_na, so the table order
// matters; -1 means no such item.
template <std::size_t N>
int item_index(const std::array<FaultItem, N>& items, const std::string& name) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == items[i].name) return static_cast<int>(i);
  return -1;
}

std::string show(const Equipment& eq) {
  // The port's rate must be one from the baud table: baud_text gives nullptr for others, and a
  // std::string cannot be built from that. run_line keeps to this by taking rates from parse_baud.
  auto port = [](const PortSettings& p) {
    return std::string(baud_text(p.baud)) + " " + parity_text(p.parity);
  };
  std::string out;
  if (eq.redundant()) {
    const SwitchUnit& s = eq.switch_unit();
    out += "S: address " + std::to_string(s.address) + ", " + port(s.port) + ", " + s.software +
           (s.silent ? ", silent" : "") + (s.locked ? ", locked" : "") + ", uplink " +
           (s.uplink_on_a ? "A" : "B") + (s.uplink_auto ? " AUTO" : " MAN") + ", downlink " +
           (s.downlink_on_a ? "A" : "B") + (s.downlink_auto ? " AUTO" : " MAN") + "\n";
  }
  for (UnitId u : {UnitId::A, UnitId::B}) {
    if (!eq.redundant() && u == UnitId::B) break;
    const Transceiver& t = eq.transceiver(u);
    out += std::string(u == UnitId::A ? "A" : "B") + ": address " + std::to_string(t.address) +
           ", " + port(t.port) + ", " + t.software + (t.silent ? ", silent" : "") +
           (t.locked ? ", locked" : "") + ", UCF " + tenths_text(t.ucf_tenths) + ", DCF " +
           tenths_text(t.dcf_tenths) + ", UCT " + std::to_string(t.monitor[kUct]) + "\n";
  }
  return out;
}

// Returns the flag by reference so that silent, answer, lock and unlock can share the choice of
// unit and differ just in what they assign.
bool& unit_flag(Equipment& eq, UnitId u, bool silent_flag) {
  if (u == UnitId::Switch) return silent_flag ? eq.switch_unit().silent : eq.switch_unit().locked;
  return silent_flag ? eq.transceiver(u).silent : eq.transceiver(u).locked;
}

R run_help(OrderCall&) { return done(order_help()); }
R run_quit(OrderCall& c) { return c.target.quit = true, done(); }
R run_show(OrderCall& c) { return done(show(c.eq())); }

R run_setup(OrderCall& c) {
  if (c.w[1] != "REDUNDANT" && c.w[1] != "SINGLE") return usage();
  // Only the equipment starts afresh; the noise percentages and drift directions held by the
  // target stay as they are.
  c.eq().reset(c.w[1] == "REDUNDANT" ? Setup::Redundant : Setup::Single);
  return done();
}

R run_garble(OrderCall& c) {
  const auto p = parse_int_in(c.w[1], 0, 100);
  if (!p) return usage();
  c.target.noise.set_garble_percent(*p);
  return done();
}

R run_drop(OrderCall& c) {
  const auto p = parse_int_in(c.w[1], 0, 100);
  if (!p) return usage();
  c.target.noise.set_drop_percent(*p);
  return done();
}

R run_silent(OrderCall& c) { return unit_flag(c.eq(), c.unit, true) = true, done(); }
R run_answer(OrderCall& c) { return unit_flag(c.eq(), c.unit, true) = false, done(); }
R run_lock(OrderCall& c) { return unit_flag(c.eq(), c.unit, false) = true, done(); }
R run_unlock(OrderCall& c) { return unit_flag(c.eq(), c.unit, false) = false, done(); }

R run_address(OrderCall& c) {
  const auto a = parse_int_in(c.w[2], 1, 255);
  if (!a) return usage();
  (c.unit == UnitId::Switch ? c.eq().switch_unit().address : c.eq().transceiver(c.unit).address) = *a;
  return done();
}

R run_line(OrderCall& c) {
  const auto baud = parse_baud(c.w[2]);
  const auto parity = parse_parity(c.w[3]);
  // Both words are checked before the port is written, so a bad parity does not leave a new baud
  // rate behind.
  if (!baud || !parity) return usage();
  Equipment& eq = c.eq();
  (c.unit == UnitId::Switch ? eq.switch_unit().port : eq.transceiver(c.unit).port) =
      PortSettings{*baud, *parity};
  return done();
}

R run_version(OrderCall& c) {
  // The text keeps its case; it is everything after the unit.
  std::string text;
  // Taken from raw, since w is in upper case. The words are joined with one space each, so wider
  // gaps shrink, and the length limit applies to the joined text.
  for (std::size_t i = 2; i < c.raw.size(); ++i) text += (i > 2 ? " " : "") + c.raw[i];
  if (text.empty() || text.size() > kMaxSoftwareText) return usage();
  Equipment& eq = c.eq();
  if (c.unit == UnitId::Switch) {
    eq.switch_unit().software = text;
  } else {
    // The two transceivers of a pair run the same software: the program takes the
    // frequency step from both identifications.
    eq.transceiver(UnitId::A).software = text;
    if (eq.redundant()) eq.transceiver(UnitId::B).software = text;
  }
  return done();
}

R run_clear(OrderCall& c) {
  // An empty FaultFlags drops fault and not-available bits together. Clearing the switch leaves
  // the transceivers' own flags alone, and their UL and DL faults still count in what the switch
  // reports.
  Equipment& eq = c.eq();
  (c.unit == UnitId::Switch ? eq.switch_unit().faults : eq.transceiver(c.unit).faults) = FaultFlags{};
  return done();
}

// The fault bit or (not_available) the not-available bit of a fault-table item.
R set_fault_bit(OrderCall& c, bool not_available) {
  const auto& w = c.w;
  if (w[3] != "ON" && w[3] != "OFF") return usage();
  const bool sw = c.unit == UnitId::Switch;
  // The switch and the transceivers have separate item tables, so an index is valid only with the
  // table and flags of the same kind of unit.
  const int i = sw ? item_index(kSwitchFaultItems, w[2]) : item_index(kTransceiverFaultItems, w[2]);
  if (i < 0) return refused("no fault item " + w[2] + " on that unit");
  FaultFlags& f = sw ? c.eq().switch_unit().faults : c.eq().transceiver(c.unit).faults;
  if (!not_available) {
    f.set_fault(i, w[3] == "ON");
    return done();
  }
  const uint8_t na_bit = sw ? kSwitchFaultItems[i].na_bit : kTransceiverFaultItems[i].na_bit;
  // A zero na_bit marks an item without a not-available state. It is refused before set_na, so
  // nothing has changed.
  if (na_bit == 0) return refused(w[2] + " cannot be not available");
  f.set_na(i, w[3] == "ON");
  return done();
}

R run_fault(OrderCall& c) { return set_fault_bit(c, false); }
R run_na(OrderCall& c) { return set_fault_bit(c, true); }

// preselect UNIT K UCF DCF UCA DCA, or preselect UNIT K NONE.
R run_preselect(OrderCall& c) {
  if (c.unit == UnitId::Switch) return refused("the switch unit has no pre-selects");
  Transceiver& t = c.eq().transceiver(c.unit);
  const auto& w = c.w;
  const auto k = parse_int_in(w[2], 1, 3);
  if (!k) return usage();
  // K runs from 1 to 3 and the array from 0, hence the - 1.
  Preselect& p = t.preselects[*k - 1];
  // The size includes the order word: 4 is "preselect A 1 NONE" and 7 is the form with all four
  // values. The order's form also lets 5 and 6 through, which end in the usage error below.
  if (w.size() == 4 && w[3] == "NONE") {
    p = Preselect{};
    // Emptying the pre-select in use also takes the selection back to 0, so sel does not go on
    // naming an emptied entry.
    if (t.sel == *k) t.sel = 0;
    return done();
  }
  if (w.size() != 7) return usage();
  const auto ucf = parse_fixed(w[3], 1), dcf = parse_fixed(w[4], 1);
  const auto uca = parse_fixed(w[5], 1), dca = parse_fixed(w[6], 1);
  // Values are in tenths and have the same ceilings as in set_value. All four are checked before p
  // is assigned, so one bad number keeps the stored pre-select whole.
  if (!ucf || !dcf || !uca || !dca || *ucf > 99999 || *dcf > 99999 || *uca > 254 || *dca > 310)
    return usage();
  p = Preselect{true, *ucf, *dcf, static_cast<int>(*uca), static_cast<int>(*dca)};
  return done();
}

R run_set(OrderCall& c) {
  // An empty text from set_value means success; otherwise it is the reason shown to the user.
  const std::string why = set_value(c.eq(), c.unit, c.w[2], c.w[3]);
  return why.empty() ? done() : refused(why);
}

R run_add(OrderCall& c) {
  const auto ref = monitor_ref(c.eq(), c.unit, c.w[2]);
  // An unknown monitor leaves d empty too, so the one test below covers both cases before ref is
  // used. The delta is read with the monitor's own decimals: "0.5" on 5V is 5 tenths, while "3" on
  // UCT is 3 degrees. The sum is held within the monitor's limits, so UCT at 200 plus 10 stops at
  // 204.
  const auto d = ref ? signed_fixed(c.w[3], ref->decimals) : std::nullopt;
  if (!d) return usage();
  *ref->value = std::clamp(*ref->value + static_cast<int>(*d), ref->lo, ref->hi);
  return done();
}

R run_drift(OrderCall& c) {
  const auto& w = c.w;
  const auto ref = monitor_ref(c.eq(), c.unit, w[2]);
  const auto l = ref ? signed_fixed(w[3], ref->decimals) : std::nullopt;
  const auto h = ref ? signed_fixed(w[4], ref->decimals) : std::nullopt;
  if (!l || !h || *l > *h) return usage();
  // The asked range is cut to what the monitor can hold: for UCT, 20 to 300 becomes 20 to 204.
  const int lo = static_cast<int>(std::max<long>(*l, ref->lo));
  const int hi = static_cast<int>(std::min<long>(*h, ref->hi));
  // The direction is kept per unit word and monitor, such as "A UCT", so it carries over from one
  // drift order to the next. A new key starts as 0 and is made to climb.
  int& dir = c.target.drift_direction[w[1] + " " + w[2]];
  if (dir == 0) dir = 1;
  // Turns round before a step would leave the range. With 20 to 22 and UCT at 21 and climbing,
  // successive orders give 22, 21, 20, 21. A value starting outside is pulled to the nearest end
  // by the clamp below: 50 becomes 22.
  if (*ref->value + dir > hi || *ref->value + dir < lo) dir = -dir;
  *ref->value = std::clamp(*ref->value + dir, lo, hi);
  return done();
}

constexpr std::size_t kAny = OrderForm::kAny;
// The counts leave out the order word but include the unit, so {true, 2, 2} means a unit and one
// more word.
constexpr OrderForm kNoWords{false, 0, kAny};  // takes none, and what follows is not read
constexpr OrderForm kOneWord{false, 1, 1};
constexpr OrderForm kUnitOnly{true, 1, kAny};  // what follows the unit is not read

// Rows appear in help and in the unknown-order message in this order. The handlers index w without
// checking its size, so the minimum in each form must cover the words its handler reads.
constexpr Order kOrders[] = {
    {"setup", "", "redundant|single", "fresh equipment with default settings", kOneWord, run_setup},
    {"address", "", "UNIT 1-255", "a unit's address", {true, 2, 2}, run_address},
    {"line", "", "UNIT 300|600|1200|2400|4800|9600|19200 EV|OD|NO",
     "a unit's port (the switch's, or the single unit's, is the line)", {true, 3, 3}, run_line},
    {"version", "", "UNIT TEXT (1-24 characters)",
     "software text, e.g. version A TRX-4400 SW_1.6\n(A or B: both transceivers of a pair)",
     {true, 2, kAny}, run_version},
    {"silent", "", "UNIT", "stop answering", kUnitOnly, run_silent},
    {"answer", "", "UNIT", "answer again", kUnitOnly, run_answer},
    {"lock", "", "UNIT", "refuse settings", kUnitOnly, run_lock},
    {"unlock", "", "UNIT", "accept settings again", kUnitOnly, run_unlock},
    {"fault", "", "UNIT ITEM on|off", "fault bit of a fault-table item (XVA, UL, HPA, ...)",
     {true, 3, 3}, run_fault},
    {"na", "", "UNIT ITEM on|off", "not-available bit of an item that has one", {true, 3, 3}, run_na},
    {"clear", "", "UNIT", "all fault and not-available bits off", kUnitOnly, run_clear},
    {"set", "", "UNIT NAME VALUE",
     "UCF DCF UCA DCA RF SEL RFJ RSW LFE LPE XFE,\nUCT DCT HPT USV UVV DCV DVV TIV (NA allowed),\n"
     "switch: XVA XVB 5V 32V ULS ULM DLS DLM",
     {true, 3, 3}, run_set},
    {"preselect", "", "UNIT 1-3 UCF DCF UCA DCA|none",
     "store a pre-select (MHz, MHz, dB, dB); none empties it", {true, 3, 6}, run_preselect},
    {"add", "", "UNIT MONITOR DELTA", "move a monitor value", {true, 3, 3}, run_add},
    {"drift", "", "UNIT MONITOR LOW HIGH", "one step (1 C or 0.1 V) back and forth in LOW..HIGH",
     {true, 4, 4}, run_drift},
    {"garble", "", "PERCENT", "flip bits in that share of the bytes sent", kOneWord, run_garble},
    {"drop", "", "PERCENT", "leave out that share of the bytes sent", kOneWord, run_drop},
    {"show", "", "", "a summary of the units", kNoWords, run_show},
    {"help", "", "", "this list", kNoWords, run_help},
    {"quit", "exit", "", "stop the simulator", kNoWords, run_quit},
};

constexpr bool lower_word(std::string_view w) {
  if (w.empty()) return false;
  for (char c : w)
    if (c < 'a' || c > 'z') return false;
  return true;
}

// Each word names one order, in lower case; an order that takes words says which, and its
// form can be met.
constexpr bool every_order_sound() {
  std::vector<std::string_view> words;
  for (const Order& o : kOrders) {
    if (!lower_word(o.word) || (!o.alias.empty() && !lower_word(o.alias))) return false;
    words.push_back(o.word);
    if (!o.alias.empty()) words.push_back(o.alias);
    // An order has usage text exactly when it needs at least one word.
    if (o.args.empty() != (o.form.min_words == 0)) return false;
    // A unit form must need at least one word. Otherwise the unit could be left out, and run()
    // would pass Switch in its place.
    if (o.form.min_words > o.form.max_words || (o.form.unit && o.form.min_words == 0)) return false;
  }
  // Sorting brings equal words together, which is what adjacent_find needs to spot a word or alias
  // used twice.
  std::sort(words.begin(), words.end());
  return std::adjacent_find(words.begin(), words.end()) == words.end();
}
static_assert(every_order_sound(), "an order's word twice, not in lower case, or its form unmet");

bool names(const Order& o, const std::string& upper_word) {
  // The empty test keeps an order without an alias from matching on it. Table words are lower
  // case, so they are raised to compare with the typed word.
  auto same = [&](std::string_view w) { return !w.empty() && upper(std::string(w)) == upper_word; };
  return same(o.word) || same(o.alias);
}

std::string unknown_order(const std::string& written) {
  std::string known;
  for (const Order& o : kOrders) {
    known += (known.empty() ? "" : ", ") + std::string(o.word);
    if (!o.alias.empty()) known += ", " + std::string(o.alias);
  }
  return "unknown order " + written + "; the orders are " + known;
}

// Finds the row, resolves the unit, checks the word count, then calls the handler and turns its
// result into text. raw must hold at least one word, as w[0] is read at once; run_order returns
// early on an empty line.
std::string run(OrderTarget& t, const std::vector<std::string>& raw) {
  std::vector<std::string> w;
  for (const auto& r : raw) w.push_back(upper(r));
  const auto row = std::find_if(std::begin(kOrders), std::end(kOrders),
                                [&](const Order& o) { return names(o, w[0]); });
  if (row == std::end(kOrders)) return "error: " + unknown_order(raw[0]);
  const OrderForm& form = row->form;
  std::optional<UnitId> unit;
  // The unit is checked before the count so that a wrong one gets the hint about units. A missing
  // one falls through to the count check and fails there.
  if (form.unit && w.size() > 1) {
    unit = unit_of(w[1]);
    // In a single set-up S and B are turned down here, so handlers can use the unit without asking
    // about the set-up.
    if (unit && !t.equipment.redundant() && *unit != UnitId::A) unit.reset();
    if (!unit) return "error: " + order_usage(*row) + kUnitsHint;
  }
  const std::size_t n = w.size() - 1;
  if (n < form.min_words || n > form.max_words) return "error: " + order_usage(*row);
  // Switch is a filler for orders without a unit; their handlers do not read it.
  OrderCall call{t, unit.value_or(UnitId::Switch), w, raw};
  const OrderResult r = row->run(call);
  switch (r.kind) {
    case OrderResult::Kind::Done: return r.text;
    case OrderResult::Kind::Usage: return "error: " + order_usage(*row);
    case OrderResult::Kind::Refused: return "error: " + r.text;
  }
  return "error: " + order_usage(*row);
}

std::string make_help() {
  std::string out = "Units: S (switch unit), A, B; the single set-up has A only.";
  for (const Order& o : kOrders) {
    std::string head = "  " + std::string(o.word) + (o.args.empty() ? "" : " ") + std::string(o.args);
    if (!o.alias.empty()) head += " | " + std::string(o.alias);
    // The text starts in its column, or on the next line under it when the usage is wider.
    const std::string indent(kHelpColumn + 2, ' ');
    out += "\n" + head;
    // A head of up to 35 characters is padded to column 36, so at least one space remains: "
    // show" has 6 and gets 30. A longer one moves its text to the next line.
    out += head.size() < indent.size() ? std::string(indent.size() - head.size(), ' ') : "\n" + indent;
    // Line breaks inside a description get the same indent, so its further lines stay in the
    // column.
    for (char ch : o.what) out += ch == '\n' ? "\n" + indent : std::string(1, ch);
  }
  return out;
}

}  // namespace

std::string run_order(OrderTarget& t, std::string_view line) {
  // Everything from the first # on is a remark. A line left with no words gives an empty text,
  // just like an order that succeeds silently.
  const auto hash = line.find('#');
  if (hash != std::string_view::npos) line = line.substr(0, hash);
  const auto words = split(line);
  if (words.empty()) return "";
  const std::string out = run(t, words);
  // Orders can change faults or switch modes without a frame arriving, so the AUTO modes must be
  // applied here. This also runs after a failed order.
  t.equipment.apply_auto_switching();
  return out;
}

const char* order_help() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid
  // and callers must not free it.
  static const std::string text = make_help();
  return text.c_str();
}

// A view of the static table, not a copy; it stays valid for the whole run.
std::span<const Order> order_table() { return kOrders; }

std::string order_usage(const Order& order) {
  return std::string(order.word) + (order.args.empty() ? "" : " ") + std::string(order.args);
}

}  // namespace zeltra::sim
