// The rasteriser takes its own headers and the basics alone.
#include "engine/raster/lanes.h"
#include "lanes.h"
#include "engine/point.h"
#include "engine/display.h"
#include "../display.h"
#include <engine/display.h>
