// VornTerm's toolbar, menus, main tabs and status-line places: which command ids they show, where,
// and with which texts, for the running product and settings (arm mode, debug setting).
#pragma once

#include "core/term_program.h"
#include "core/window_layout.h"

// The layout for a filled program (settings loaded, texts in their language).
WindowLayout vorntermLayout(const TermProgram& program);
