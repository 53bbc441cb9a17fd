#include <SDL2/SDL.h>
#include "engine/display.h"
