/*
 * Stamps the time of the last good reply, and the time the serial port was found missing until it
 * is back.
 */
#include "link/link_watch.h"

#include <cstring>
#include <string>

namespace zeltra {

namespace {

void note_now(Program& p, char (&into)[9]) {
  const std::string t = time_text(p.platform.now());
  std::strncpy(into, t.c_str(), sizeof into - 1);
  into[sizeof into - 1] = '\0';
}

}  // namespace

void note_good_reply(Program& p) { note_now(p, p.link.last_reply_time); }

void follow_port_presence(Program& p) {
  const bool present = p.platform.serial().connected();
  char (&lost)[9] = p.link.port_lost_time;
  // Only the first call that finds the port gone writes the time; later ones keep it.
  if (!present && lost[0] == '\0') {
    note_now(p, lost);
  } else if (present && lost[0] != '\0') {
    lost[0] = '\0';
  }
}

}  // namespace zeltra
