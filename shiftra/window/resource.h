/*
 * Resource numbers as plain macros, usable from resource scripts and C++.
 */
#pragma once
#define IDI_SHIFTRA 1
#define IDR_START_PNG 201
