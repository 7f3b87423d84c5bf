#pragma once
#include <string_view>

#include "state/program.h"

// Identifications: which texts are taken for a unit's, and when. The line has no checksum,
// so a text that differs from the one shown is taken only when two replies in a row agree.
namespace zeltra {

// The text every identification of the unit begins with: "SWU-880" for the switch unit,
// "TRX-4400" for a transceiver.
std::string_view model_text(Unit unit);

// Printable characters only, beginning with the unit's model text. A suffix or a trailing
// blank after it is the unit's own.
bool identification_form(Unit unit, std::string_view text);

// The software version: the digits, a dot and the digits that follow the first "SW_";
// empty when the text has none.
std::string_view software_version(std::string_view id);

// True when the unit's identification is now `text`: the first after "No Communication",
// the one already shown, or a different one that the reply before also gave. Otherwise
// `text` is kept as the one to confirm and nothing changes.
bool identification_accepted(Program& p, Unit unit, std::string_view text);

// True while a different identification waits for its second reply: the unit is asked for
// it again.
bool identification_unconfirmed(const Program& p, Unit unit);

// The unit lost its identification ("No Communication"): the next one needs only its form.
void forget_identification(Program& p, Unit unit);

}  // namespace zeltra
