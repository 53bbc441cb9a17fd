// Reaches up and out of the engine.
#include "flow/game.h"
#include "gameplay/avatar.h"
#include "engine/engine.h"
#include <SDL2/SDL.h>
