// Reaches up by the other ways an include can be written.
#include <flow/game.h>
#include "../flow/game.h"
#include "sdl.h"  // beside it, in engine/: fine
