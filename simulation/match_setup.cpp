/*
 * Holds the one match set-up record, which starts zeroed, meaning practice.
 */
#include "simulation/match_setup.h"

MatchSetup matchSetup = {};
