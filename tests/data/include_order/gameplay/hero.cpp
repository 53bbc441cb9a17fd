// A level's code that reaches for the whole game instead of its session.
#include "flow/play_session.h"
#include "flow/game.h"
