/*
 * Names the number 1 for use as a resource identifier.
 */
#pragma once
#define IDI_VOROLOG 1
