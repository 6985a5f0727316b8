#pragma once
// How the environment says mail travels: through the UUCP hand-off, and
// whether POP fetches it.  An environment switch is off when it is one of
// the words NO, FALSE, OFF and 0 (case ignored).

// True when USE_UUCP is set and is not off.
[[nodiscard]] bool using_uucp();

// True when USE_POP is unset or is not off.
[[nodiscard]] bool using_pop();
