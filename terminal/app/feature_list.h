// The features VornTerm builds, in one place: vorntermFeatures builds them in the order they
// install, each given the typed interfaces it needs from the ones before it.
#pragma once

#include "app/vornterm_app.h"

// Builds the program's features on a filled program; sets program.board to the configuration.
TermFeatureList vorntermFeatures(TermProgram& program);
