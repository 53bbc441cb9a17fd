#include "gameplay/avatar.h"  // below: fine
// "Level12" in a comment is fine
const char* a = "Level Template";
const char* b = "Level12";
bool c = Level_index == 3;
