/*
 * Defines an empty Engine, the type flow/ahead.h may declare ahead.
 */
#pragma once
class Engine {
};
