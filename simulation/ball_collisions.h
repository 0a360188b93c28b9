// Ball-ball collisions: two balls, or a cluster of simultaneous contacts.
#pragma once

#include <cstdint>

#include "simulation/snapshot_ring.h"

// Called by the simulation step when the first event is a ball contact.
void ResolveBallContacts();

void TwoBallCollision(int ball, int other);
void ClusterCollision();
