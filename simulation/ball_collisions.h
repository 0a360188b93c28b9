// Ball-ball collisions: two balls, or a cluster of simultaneous contacts.
#pragma once

#include <cstdint>

#include "simulation/snapshot_ring.h"

// Called by the simulation step when the first event is a ball contact.
void ResolveBallContacts();

void TwoBallCollision(int ball, int other);
void ClusterCollision();

// Share of the impulse (16.16) of a ball with several simultaneous contacts:
// S sums the contacts' squared approaches, X their mutual projections (the
// 64-bit sum of the pair terms shifted right by 48).
std::int32_t ClusterShareFactor(std::int64_t S, std::int64_t X);
