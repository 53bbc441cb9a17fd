// Moved to app/play.h (the flow below the screens never names the app above
// it); this forwarding header lets work that still includes the old path
// build while it lands. tools/check-includes lists it; delete it with that line.
#pragma once
#include "app/play.h"
