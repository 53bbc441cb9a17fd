// Builds the game with its modules' systems: the one gameplay file that may.
#include "flow/game.h"
